// The drawing routines every painting part of the toolkit shares: the colour
// rule, fonts, images from bytes, image drawing, rectangles,
// pens, rounded paths, frames, gradients and edge fades, and regions.
// All drawing goes through GDI+ on graphics the caller owns.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/com_ptr.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/handles.h"
#include "dui/core/surface.h"

namespace tandrel {

// ---- rectangles: (x, y, width, height) in floats ----

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

[[nodiscard]] constexpr Rect MakeRect(int x, int y, int width, int height) noexcept {
  return Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}
// Adds the four values to x, y, width and height.
void InflateRect(Rect& rect, float dx, float dy, float dw, float dh) noexcept;
// (left, top, right - left, bottom - top).
[[nodiscard]] Rect RectFromRECT(const RECT& rect) noexcept;
// (x, y, x + width, y + height), each truncated to whole pixels.
[[nodiscard]] RECT ToRECT(const Rect& rect) noexcept;
[[nodiscard]] inline Gdiplus::RectF ToRectF(const Rect& r) noexcept {
  return Gdiplus::RectF(r.x, r.y, r.width, r.height);
}

// ---- colour ----

// COLORREF (0x00BBGGRR) and alpha to 0xAARRGGBB. An absent alpha and 255 both
// store 254, so "opaque" toolkit colours are 0xFE......
[[nodiscard]] constexpr Argb ArgbFromRgb(COLORREF rgb, std::optional<int> alpha = std::nullopt) noexcept {
  std::uint32_t a = alpha ? static_cast<std::uint32_t>(*alpha) & 0xFFu : 255u;
  if (a == 255u) a = 254u;
  const std::uint32_t r = rgb & 0xFFu;
  const std::uint32_t g = (rgb >> 8) & 0xFFu;
  const std::uint32_t b = (rgb >> 16) & 0xFFu;
  return (a << 24) | (r << 16) | (g << 8) | b;
}
// Back to a COLORREF: red and blue swapped, alpha dropped.
[[nodiscard]] constexpr COLORREF RgbFromArgb(Argb argb) noexcept {
  return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

// ---- fonts (sizes in pixels) ----

// Style bits of MakeFont.
inline constexpr int kFontBold = 1;
inline constexpr int kFontItalic = 2;
inline constexpr int kFontUnderline = 4;
inline constexpr int kFontStrikeout = 8;

// Extra width given to a one-line caption laid out at its measured width, so
// a renderer that draws a few pixels wider than it measures (Wine's GDI+)
// still draws the whole caption. Near-aligned text keeps its place.
inline constexpr float kCaptionDrawSlack = 8.0f;

// The shared 12-pixel regular font made by StartToolkit; null before it.
// Never deleted by controls.
[[nodiscard]] Gdiplus::GpFont* DefaultFont() noexcept;
// The GBK face of a system font: kind 1 menu, 2 (or absent) caption, 3
// message. "Tahoma" and faces no font can be made from become "宋体".
[[nodiscard]] std::string SystemFontFace(std::optional<int> kind = std::nullopt);
// The same rule over a given metrics record.
[[nodiscard]] std::string SystemFontFace(const NONCLIENTMETRICSW& metrics, std::optional<int> kind = std::nullopt);
// A font of the GBK family; an unknown family falls back to the default
// font's family. Empty when neither can be made.
[[nodiscard]] FontHandle MakeFont(std::string_view family, float size, int style);
// The font's family name as GBK; empty on failure.
[[nodiscard]] std::string FontFamilyName(Gdiplus::GpFont* font);

// ---- images ----

// An image decoded straight from its stream, which must outlive it: the
// stream and its memory are released only after the image is disposed.
struct StreamImage {
  GlobalMemory block;
  ComPtr<IStream> stream;
  ImageHandle image;  // declared last: disposed first

  [[nodiscard]] Gdiplus::GpImage* get() const noexcept { return image.get(); }
  explicit operator bool() const noexcept { return static_cast<bool>(image); }
};

// Decodes the bytes (with the 8-byte PNG signature put in front when asked)
// and returns a 32-bit ARGB copy; the decoder's memory is freed at once.
// Empty for empty or undecodable bytes.
[[nodiscard]] ImageHandle ImageFromBytes(std::span<const std::uint8_t> bytes, bool prefixSignature = false);
// The same without the copy: the decoded image keeps its stream (animated
// images need it for their frames).
[[nodiscard]] StreamImage ImageFromBytesKeepingStream(std::span<const std::uint8_t> bytes,
                                                      bool prefixSignature = false);
[[nodiscard]] unsigned ImageWidth(Gdiplus::GpImage* image) noexcept;
[[nodiscard]] unsigned ImageHeight(Gdiplus::GpImage* image) noexcept;
// The image at its own size: top-left at (x, y), or centred in the rectangle
// (halved differences rounded half away from zero).
bool DrawImageAt(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const Rect& rect, bool centred);
// The image stretched into the rectangle at alpha 0..255.
bool DrawImageAlpha(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const Rect& rect, int alpha);
// Nine-part grid: corners at their own size, edges and centre stretched.
// centre is the stretchable middle in image pixels.
bool DrawNineSlice(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const Rect& dest, const Rect& centre,
                   std::optional<int> alpha = std::nullopt);
// The mean red, green and blue of all pixels, as a COLORREF.
[[nodiscard]] COLORREF AverageColor(HDC dc, Gdiplus::GpImage* image);

// ---- pens, paths and frames ----

// A pen for drawing on `graphics`, `width` logical pixels wide (default 1). On
// a scaled image the width becomes whole device pixels, at least one: a line
// of 1.5 would be drawn one or two pixels wide by where it falls.
[[nodiscard]] PenHandle MakePen(Gdiplus::GpGraphics* graphics, Argb argb, std::optional<float> width = std::nullopt);
// A closed path of four d x d arcs inside the rectangle.
[[nodiscard]] PathHandle RoundedPath(const Rect& rect, float d);
bool DrawRoundedOutline(Gdiplus::GpGraphics* graphics, const Rect& rect, float d, Argb argb,
                        std::optional<Gdiplus::DashStyle> dash = std::nullopt,
                        std::optional<float> width = std::nullopt);

// Frame styles of DrawFrame; any other style value is an ARGB colour.
inline constexpr std::uint32_t kFrameNone = 0;
inline constexpr std::uint32_t kFrameSunken = 1;
inline constexpr std::uint32_t kFrameRaised = 2;
inline constexpr std::uint32_t kFrameSingle = 3;
inline constexpr std::uint32_t kFrameDashed = 4;
void DrawFrame(Gdiplus::GpGraphics* graphics, const Rect& rect, std::uint32_t style,
               std::optional<Argb> argb = std::nullopt, std::optional<float> width = std::nullopt);

// ---- fills ----

// Linear gradient over the rectangle; mode defaults to vertical.
bool FillGradient(Gdiplus::GpGraphics* graphics, const Rect& rect, Argb from, Argb to,
                  std::optional<Gdiplus::LinearGradientMode> mode = std::nullopt);
// Fades the chosen edges into rgb over fade pixels (default 100). The
// rectangle is moved by (inset, inset) first (default 6); the caller's
// rectangle keeps the move.
void EdgeFade(Gdiplus::GpGraphics* graphics, Rect& rect, COLORREF rgb, std::optional<float> fade, bool top,
              bool left, bool bottom, bool right, std::optional<float> inset = std::nullopt);

// ---- regions ----

// CreateRoundRectRgn(inset, inset, width - inset + 1, height - inset + 1, e, e),
// e = corner when rounded, else 0.
[[nodiscard]] GdiRegion RoundRectRegion(int width, int height, int inset, int corner, bool rounded);
// The same as a GDI+ region.
[[nodiscard]] RegionHandle RoundRectGpRegion(int width, int height, int inset, int corner, bool rounded);
// Gives the window that rounded region (inset one less when maximised).
bool ApplyWindowRegion(HWND window, int width, int height, int inset, int corner, bool rounded, bool redraw = true);

}  // namespace tandrel
