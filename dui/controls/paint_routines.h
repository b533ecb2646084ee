// The routines every control shares when it paints itself into its own image
// (the pass itself is dui/core/paint_scope.h): a solid fill, frame selection
// of multi-frame images, dark-colour tests, text with a halo, text measuring
// and the placing of an image beside a text.
//
// All of them run on the window's thread: a control's paint runs there
// (WM_PAINT travels as a relayed event).
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <optional>
#include <string_view>

#include "dui/core/drawing.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/paint_scope.h"
#include "dui/core/window_services.h"

namespace tandrel {

class ExControl;
class ExHost;

// A solid fill of (x, y, width - 1, height - 1).
bool FillSolid(Gdiplus::GpGraphics* graphics, const Rect& rect, Argb colour);

// Selects a frame along the time dimension (animated images).
bool SelectImageFrame(Gdiplus::GpImage* image, unsigned index);

// The control that got the host's focus from the keyboard, or null. Controls
// draw their dashed focus mark only when it names them.
[[nodiscard]] ExControl* KeyFocus(const ExHost* host) noexcept;

// A timer without a timer routine: WM_TIMER with the id reaches the window
// (the host hands it to the control whose handle is the id). Killed when the
// returned owner goes.
[[nodiscard]] WindowTimer StartTimer(HWND window, UINT_PTR id, UINT intervalMs);

// 0.299 R + 0.587 G + 0.114 B below 192.
[[nodiscard]] bool IsDarkColor(Argb colour) noexcept;

// Whether what lies behind a rectangle (host coordinates) of the window is
// dark: the majority of nine sample points of the host's skin image, or the
// host's background colour when it has no skin. False without a host.
[[nodiscard]] bool BackgroundIsDark(HWND window, const Rect& rect);

// Halo effects of DrawTextWithEffect.
inline constexpr int kEffectNone = 0;
inline constexpr int kEffectSoftHalo = 3;
inline constexpr int kEffectSharpHalo = 4;

// The halo colour chosen when the effect colour is 0 (automatic): a light
// halo behind dark text, a dark one behind light text.
inline constexpr Argb kHaloOnDarkText = 0x55FFFFFF;
inline constexpr Argb kHaloOnLightText = 0x4B000000;
[[nodiscard]] Argb AutomaticHaloColor(Argb textColour) noexcept;

// The text in the rectangle (truncated to whole pixels), with a soft (3) or
// sharp (4) halo behind it; an effect colour of 0 picks one automatically.
void DrawTextWithEffect(Gdiplus::GpGraphics* graphics, Rect rect, std::wstring_view text,
                        Gdiplus::GpFont* font, Argb colour, Gdiplus::GpStringFormat* format,
                        int effect, Argb effectColour);

// The text drawn five times around its place into a spare image at the
// target's device resolution, shrunk by scale (in logical pixels) and
// stretched back behind the rectangle: scale 3 a soft glow, 1 a sharp
// one-pixel outline.
void DrawHalo(Gdiplus::GpGraphics* graphics, const Rect& rect, std::wstring_view text,
              Gdiplus::GpFont* font, Gdiplus::GpStringFormat* format, Argb effectColour,
              float scale);

// The bounds of the characters (first, length) of the text laid out in the
// rectangle. The range stays set on the format. Empty on failure.
[[nodiscard]] std::optional<Rect> MeasureTextRange(Gdiplus::GpGraphics* graphics,
                                                   std::wstring_view text, Gdiplus::GpFont* font,
                                                   Gdiplus::GpStringFormat* format, int first,
                                                   int length, const Rect& layout);

// Where an image and a text go in a box.
struct ImageTextPlacement {
  Rect text;
  Rect image;
};
// Layout kinds of PlaceImageAndText.
inline constexpr int kImageLeftOfText = 0;       // both centred as a pair
inline constexpr int kImageRightOfText = 1;      // both centred as a pair
inline constexpr int kImageAboveText = 2;        // both centred as a column
inline constexpr int kImageBehindText = 3;       // each centred on its own
inline constexpr int kImageAtLeftEdge = 4;       // text fills the rest
inline constexpr int kImageAtRightEdge = 5;      // text fills the rest
inline constexpr int kImageAtTop = 6;            // text below it
// imageSize: the image's natural size (0 x 0 without an image); textSize: the
// measured text (width, height). Every coordinate is truncated.
[[nodiscard]] ImageTextPlacement PlaceImageAndText(int kind, const Rect& box,
                                                   Gdiplus::SizeF imageSize,
                                                   Gdiplus::SizeF textSize, float offsetX,
                                                   float offsetY, float gap) noexcept;
// The same with the image's own size.
[[nodiscard]] ImageTextPlacement PlaceImageAndText(Gdiplus::GpImage* image, int kind,
                                                   const Rect& box, Gdiplus::SizeF textSize,
                                                   float offsetX, float offsetY, float gap) noexcept;

}  // namespace tandrel
