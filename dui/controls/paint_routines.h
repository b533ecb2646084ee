// The routines every control shares when it paints itself into its own image:
// opening and closing a paint pass (with the hand-over to the host's
// composition and the start of a transition), a solid fill, frame selection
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
#include "dui/core/window_services.h"

namespace tandrel {

class ExControl;
class ExHost;

// One paint pass of one control.
struct PaintContext {
  HWND window = nullptr;                      // the control's window
  Gdiplus::GpGraphics* graphics = nullptr;    // graphics of the control's own image
  Rect rectangle;                             // the area painted, in the control's image
  bool clear = false;                         // cleared first; ends with a presentation
  // What the host's composition uses, for classes that draw past their image.
  ExHost* host = nullptr;
  HDC hostWindowDc = nullptr;
  HDC hostMemoryDc = nullptr;
  Gdiplus::GpGraphics* hostGraphics = nullptr;
  Gdiplus::GpBitmap* image = nullptr;         // the control's own image
};

// Whether a pass clears its area first (and ends by handing it to the host,
// with the armed transition if any) or draws over what is there.
enum class PaintMode { kClear, kOverlay };

// Opens a pass over the area, or over the whole image (0, 0, w, h) without
// one. A clearing pass drops an old transition snapshot; a control with frame
// count and interval gets a fresh snapshot of its image (the old look a
// transition fades from); the area is cleared to transparent. Then the
// control's BeforePaint. False when the control has no window, no host or no
// image. PaintScope pairs it with EndControlPaint.
bool BeginControlPaint(ExControl& control, PaintContext& context,
                       std::optional<Rect> area = std::nullopt, PaintMode mode = PaintMode::kClear);

// The control's AfterPaint; then, for a clearing pass of a refreshing, visible
// control: without a transition the host composes and presents the control's
// area at once (EXM_REDRAWRECT, sent); with one the transition starts.
void EndControlPaint(ExControl& control, PaintContext& context);

// One paint pass as a scope: opened on construction, ended when it goes (if it
// opened). Test it before drawing: a control without image has no pass.
//
//   PaintScope paint(*this);
//   if (!paint) return;
//   FillSolid(paint.graphics(), whole, colour);
class PaintScope {
 public:
  explicit PaintScope(ExControl& control, PaintMode mode = PaintMode::kClear,
                      std::optional<Rect> area = std::nullopt);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  [[nodiscard]] explicit operator bool() const noexcept { return open_; }
  [[nodiscard]] PaintContext& context() noexcept { return context_; }
  [[nodiscard]] Gdiplus::GpGraphics* graphics() const noexcept { return context_.graphics; }
  // The area painted, in the control's image.
  [[nodiscard]] const Rect& area() const noexcept { return context_.rectangle; }

 private:
  ExControl& control_;
  PaintContext context_;
  bool open_ = false;
};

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

// The text drawn five times around its place into a spare image, shrunk by
// scale and stretched back behind the rectangle: scale 3 a soft glow, 1 a
// sharp one-pixel outline.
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
