/*
 * Implements the shared GDI+ drawing helpers: conversions between float and integer rectangles,
 * GBK font faces and fonts, images decoded from bytes through an HGLOBAL stream, and drawing of
 * plain images, nine-slice images and frames. It also covers pens whose width snaps to whole
 * device pixels, rounded paths, gradient fills, edge fades and round-rectangle regions.
 * ImageFromBytes wraps ImageFromBytesKeepingStream to make a standalone copy of the decoded image.
 * DrawFrame and DrawRoundedOutline build their pens with MakePen, so frames and outlines snap to
 * device pixels the same way. Failures show up as false, as an empty handle, or as black from
 * AverageColor.
 */
#include "dui/core/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/text_conversion.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

using Gdiplus::Ok;

// "宋体" in GBK.
constexpr char kSongTi[] = "\xCB\xCE\xCC\xE5";
constexpr std::uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Rounds half away from zero: a difference of 3 gives 2 and -3 gives -2. So centring a 10-pixel
// image in 7 pixels moves it 2 left, and centring a 7-pixel image in 10 moves it 2 right.
float HalfAwayFromZero(float difference) noexcept { return std::round(difference / 2.0f); }

bool DrawPiece(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float dx, float dy, float dw, float dh,
               float sx, float sy, float sw, float sh, Gdiplus::GpImageAttributes* attributes) {
  // Returning true for an empty piece keeps a zero-width border, or a destination smaller than its
  // margins, from making the whole nine-slice report failure.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return true;  // an empty piece has nothing to draw
  return gdip::DrawImagePart(graphics, image, Gdiplus::RectF(dx, dy, dw, dh), Gdiplus::RectF(sx, sy, sw, sh),
                             attributes);
}

}  // namespace

// ---- rectangles ----

void InflateRect(Rect& rect, float dx, float dy, float dw, float dh) noexcept {
  rect.x += dx;
  rect.y += dy;
  rect.width += dw;
  rect.height += dh;
}

Rect RectFromRECT(const RECT& r) noexcept { return MakeRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

RECT ToRECT(const Rect& r) noexcept {
  // The static_cast truncates toward zero, so 2.9 becomes 2 and -0.5 becomes 0; right and bottom
  // come from the float sums, not from a truncated width.
  return RECT{static_cast<LONG>(r.x), static_cast<LONG>(r.y), static_cast<LONG>(r.x + r.width),
              static_cast<LONG>(r.y + r.height)};
}

// ---- fonts ----

std::string SystemFontFace(std::optional<int> kind) {
  // Wide metrics: the ANSI call answers in the system's code page, which need not be GBK.
  const std::optional<NONCLIENTMETRICSW> metrics = NonClientMetrics();
  // Without metrics the same fallback face is used as for an unusable system face.
  if (!metrics) return kSongTi;
  return SystemFontFace(*metrics, kind);
}

std::string SystemFontFace(const NONCLIENTMETRICSW& metrics, std::optional<int> kind) {
  const LOGFONTW* font = nullptr;
  switch (kind.value_or(2)) {
    case 1: font = &metrics.lfMenuFont; break;
    case 2: font = &metrics.lfCaptionFont; break;
    case 3: font = &metrics.lfMessageFont; break;
    default: return kSongTi;  // not a system font kind: the safe face rather than a crash
  }
  // wcsnlen keeps the face name within LF_FACESIZE even if it lacks a terminator.
  std::wstring_view wide(font->lfFaceName, ::wcsnlen(font->lfFaceName, LF_FACESIZE));
  std::string face = WideToGbk(wide);
  if (face.empty() || face == "Tahoma") return kSongTi;
  if (!MakeFont(face, 12.0f, 0)) return kSongTi;
  return face;
}

FontHandle MakeFont(std::string_view family, float size, int style) {
  const std::wstring name = GbkToWide(family);
  FontFamilyHandle found = gdip::FontFamilyFromName(name.c_str());
  // An unknown family falls back to the family of the shared default font, looked up by its name
  // sent through GBK and back. Before StartToolkit there is no default font, so the result stays
  // empty.
  if (!found) {
    if (Gdiplus::GpFont* fallback = DefaultFont()) {
      const std::wstring fallbackName = GbkToWide(FontFamilyName(fallback));
      found = gdip::FontFamilyFromName(fallbackName.c_str());
    }
  }
  if (!found) return FontHandle();
  return gdip::FontFromFamily(found.get(), size, style, Gdiplus::UnitPixel);
}

std::string FontFamilyName(Gdiplus::GpFont* font) {
  if (!font) return {};
  FontFamilyHandle family;
  if (gp::GdipGetFamily(font, family.put()) != Ok || !family) return {};
  WCHAR name[LF_FACESIZE] = {};
  if (gp::GdipGetFamilyName(family.get(), name, 0) != Ok) return {};
  return WideToGbk(std::wstring_view(name, ::wcsnlen(name, LF_FACESIZE)));
}

// ---- images ----

StreamImage ImageFromBytesKeepingStream(std::span<const std::uint8_t> bytes, bool prefixSignature) {
  StreamImage out;
  if (bytes.empty()) return out;
  const std::size_t prefix = prefixSignature ? sizeof(kPngSignature) : 0;
  // The block holds the optional signature followed by the bytes; it is allocated moveable, as
  // CreateStreamOnHGlobal expects.
  out.block.reset(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size() + prefix));
  if (!out.block) return out;
  {
    // The lock is scoped, so the block is unlocked again before a stream is made on it.
    LockedGlobal locked(out.block.get());
    auto* data = static_cast<std::uint8_t*>(locked.data());
    // Returning a new empty StreamImage drops `out`, and the block is freed along with it.
    if (!data) return StreamImage();
    if (prefix) std::memcpy(data, kPngSignature, prefix);
    std::memcpy(data + prefix, bytes.data(), bytes.size());
  }
  // The stream does not free the block: StreamImage does, after the image and the stream.
  if (FAILED(::CreateStreamOnHGlobal(out.block.get(), FALSE, out.stream.put()))) return StreamImage();
  out.image = gdip::LoadImageFromStream(out.stream.get());
  if (!out.image) return StreamImage();
  return out;
}

ImageHandle ImageFromBytes(std::span<const std::uint8_t> bytes, bool prefixSignature) {
  // The decoded image and its stream live only inside this function; drawing them into a fresh
  // bitmap gives an image that needs neither.
  StreamImage decoded = ImageFromBytesKeepingStream(bytes, prefixSignature);
  if (!decoded) return ImageHandle();
  const gdip::ImageSize size = gdip::SizeOf(decoded.get());
  BitmapHandle copy = gdip::CreateBitmap(static_cast<int>(size.width), static_cast<int>(size.height));
  if (!copy) return ImageHandle();
  {
    // The graphics object is scoped so it is released before the bitmap is handed on.
    GraphicsHandle graphics = gdip::GraphicsOnImage(copy.get());
    if (!graphics ||
        gp::GdipDrawImageRect(graphics.get(), decoded.get(), 0, 0, static_cast<float>(size.width),
                              static_cast<float>(size.height)) != Ok)
      return ImageHandle();
  }
  return gdip::AsImage(std::move(copy));
}

unsigned ImageWidth(Gdiplus::GpImage* image) noexcept { return gdip::SizeOf(image).width; }

unsigned ImageHeight(Gdiplus::GpImage* image) noexcept { return gdip::SizeOf(image).height; }

bool DrawImageAt(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const Rect& rect, bool centred) {
  const gdip::ImageSize size = gdip::SizeOf(image);
  const float w = static_cast<float>(size.width);
  const float h = static_cast<float>(size.height);
  float x = rect.x;
  float y = rect.y;
  if (centred) {
    x -= HalfAwayFromZero(w - rect.width);
    y -= HalfAwayFromZero(h - rect.height);
  }
  return gdip::DrawImage(graphics, image, Gdiplus::RectF(x, y, w, h));
}

bool DrawImageAlpha(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const Rect& rect, int alpha) {
  // At 255 no alpha attributes are built.
  if (alpha == 255) return gdip::DrawImage(graphics, image, ToRectF(rect));
  ImageAttributesHandle attributes = gdip::AlphaAttributes(static_cast<float>(alpha) / 255.0f);
  if (!attributes) return false;
  return gdip::DrawImagePart(graphics, image, ToRectF(rect), Gdiplus::RectF(0, 0, rect.width, rect.height),
                             attributes.get());
}

bool DrawNineSlice(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const Rect& dest, const Rect& centre,
                   std::optional<int> alpha) {
  const gdip::ImageSize size = gdip::SizeOf(image);
  // A zero-sized image counts as failure, not as an empty drawing.
  if (!graphics || size.width == 0 || size.height == 0) return false;
  ImageAttributesHandle attributes = gdip::AlphaAttributes(alpha ? static_cast<float>(*alpha) / 255.0f : 1.0f);
  if (!attributes) return false;
  // Stretched pieces sample their neighbours at the edges; mirroring keeps them from bleeding in.
  gp::GdipSetImageAttributesWrapMode(attributes.get(), Gdiplus::WrapModeTileFlipXY, 0, FALSE);
  const float iw = static_cast<float>(size.width);
  const float ih = static_cast<float>(size.height);
  // L, T, R and B are the fixed left, top, right and bottom margins in image pixels; R and B are
  // what remains of the image beyond the centre. Example: a 30 x 30 image with centre {10, 10, 10,
  // 10}, drawn into 100 x 40, gives margins of 10, a middle of 80 x 20, the right column at x + 90
  // and the bottom row at y + 30.
  const float L = centre.x;
  const float T = centre.y;
  const float R = iw - L - centre.width;
  const float B = ih - T - centre.height;
  const float cw = centre.width;
  const float ch = centre.height;
  const float x = dest.x;
  const float y = dest.y;
  // When dest is narrower or shorter than its margins, mw or mh is zero or less, and DrawPiece
  // skips those pieces.
  const float mw = dest.width - L - R;   // stretched middle width
  const float mh = dest.height - T - B;  // stretched middle height
  const float right = x + dest.width - R;
  const float bottom = y + dest.height - B;
  auto* a = attributes.get();
  bool ok = true;
  // The four corners come first at their own size, then the top and bottom edges stretched across,
  // then the left and right edges stretched down, and last the centre stretched both ways; ok
  // stays true only if every piece drawn succeeded.
  ok &= DrawPiece(graphics, image, x, y, L, T, 0, 0, L, T, a);
  ok &= DrawPiece(graphics, image, right, y, R, T, iw - R, 0, R, T, a);
  ok &= DrawPiece(graphics, image, x, bottom, L, B, 0, ih - B, L, B, a);
  ok &= DrawPiece(graphics, image, right, bottom, R, B, iw - R, ih - B, R, B, a);
  ok &= DrawPiece(graphics, image, x + L, y, mw, T, L, 0, cw, T, a);
  ok &= DrawPiece(graphics, image, x + L, bottom, mw, B, L, ih - B, cw, B, a);
  ok &= DrawPiece(graphics, image, x, y + T, L, mh, 0, T, L, ch, a);
  ok &= DrawPiece(graphics, image, right, y + T, R, mh, iw - R, T, R, ch, a);
  ok &= DrawPiece(graphics, image, x + L, y + T, mw, mh, L, T, cw, ch, a);
  return ok;
}

COLORREF AverageColor(HDC dc, Gdiplus::GpImage* image) {
  const gdip::ImageSize size = gdip::SizeOf(image);
  // Black (0) is the answer for an empty image and for every failure below.
  if (size.width == 0 || size.height == 0) return 0;
  // Images decoded from raster data are bitmaps.
  GdiBitmap bitmap = gdip::HbitmapFromBitmap(static_cast<Gdiplus::GpBitmap*>(image), 0);
  if (!bitmap) return 0;
  // A positive height asks for a bottom-up DIB; the row order does not matter for a mean.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(size.width);
  info.bmiHeader.biHeight = static_cast<LONG>(size.height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
  std::vector<std::uint32_t> pixels(count);
  WindowDc screen;
  // Without a caller's DC the screen DC is used, held by `screen` until the function returns.
  if (!dc) {
    screen = WindowDc(nullptr);
    dc = screen.get();
  }
  if (::GetDIBits(dc, bitmap.get(), 0, size.height, pixels.data(), &info, DIB_RGB_COLORS) == 0) return 0;
  // Sums are 64-bit, since each channel adds at most 255 per pixel; the final division truncates,
  // so a mean of 127.9 becomes 127.
  std::uint64_t red = 0, green = 0, blue = 0;
  for (std::uint32_t p : pixels) {
    blue += p & 0xFFu;
    green += (p >> 8) & 0xFFu;
    red += (p >> 16) & 0xFFu;
  }
  return RGB(static_cast<BYTE>(red / count), static_cast<BYTE>(green / count), static_cast<BYTE>(blue / count));
}

// ---- pens, paths and frames ----

PenHandle MakePen(Gdiplus::GpGraphics* graphics, Argb argb, std::optional<float> width) {
  float logical = width.value_or(1.0f);
  // Only a magnifying world scale snaps the width. At f = 1.25, a width of 1.5 gives floor(1.876)
  // = 1 device pixel, stored as 0.8 world units; at f = 2, a width of 1 gives floor(2.001) = 2,
  // stored as 1. The 0.001 keeps a product just under a whole number from losing a pixel, and max
  // keeps at least one pixel.
  if (const float f = gdip::WorldScale(graphics); f > 1.0f) {
    logical = std::max(1.0f, std::floor(logical * f + 0.001f)) / f;
  }
  return gdip::CreatePen(argb, logical, Gdiplus::UnitWorld);
}

PathHandle RoundedPath(const Rect& r, float d) {
  PathHandle path = gdip::CreatePath(Gdiplus::FillModeAlternate);
  if (!path) return path;
  // The minus one ends the right and bottom arcs at r.x + width - 1 and r.y + height - 1, inside
  // the last pixel column and row.
  const float right = r.x + r.width - d - 1;
  const float bottom = r.y + r.height - d - 1;
  // Arcs run clockwise from the top-left corner through top-right, bottom-right and bottom-left,
  // and CloseFigure joins the last arc back to the first.
  gdip::AddArc(path.get(), r.x, r.y, d, d, 180, 90);
  gdip::AddArc(path.get(), right, r.y, d, d, 270, 90);
  gdip::AddArc(path.get(), right, bottom, d, d, 0, 90);
  gdip::AddArc(path.get(), r.x, bottom, d, d, 90, 90);
  gdip::CloseFigure(path.get());
  return path;
}

bool DrawRoundedOutline(Gdiplus::GpGraphics* graphics, const Rect& rect, float d, Argb argb,
                        std::optional<Gdiplus::DashStyle> dash, std::optional<float> width) {
  PathHandle path = RoundedPath(rect, d);
  PenHandle pen = MakePen(graphics, argb, width);
  // If either the path or the pen failed, nothing is drawn and the call reports failure.
  if (!path || !pen) return false;
  gdip::SetDashStyle(pen.get(), dash.value_or(Gdiplus::DashStyleSolid));
  return gdip::DrawPath(graphics, pen.get(), path.get());
}

void DrawFrame(Gdiplus::GpGraphics* graphics, const Rect& rect, std::uint32_t style, std::optional<Argb> argb,
               std::optional<float> width) {
  if (!graphics || style == kFrameNone) return;
  const float w = width.value_or(1.0f);
  const float x = rect.x;
  const float y = rect.y;
  // r and b are the last pixel column and row, so lines fall on the rectangle's own pixels; box is
  // likewise one pixel smaller than rect.
  const float r = rect.x + rect.width - 1;
  const float b = rect.y + rect.height - 1;
  const Gdiplus::RectF box(x, y, rect.width - 1, rect.height - 1);
  // The dark edges are black at alpha 160 or 168, and the light edge is white at alpha 245.
  const Argb shadow160 = ArgbFromRgb(0, 160);
  const Argb shadow168 = ArgbFromRgb(0, 168);
  const Argb light = ArgbFromRgb(0xFFFFFF, 245);
  switch (style) {
    // Sunken: dark top and left edges, with light bottom and right edges at half the width.
    case kFrameSunken: {
      PenHandle dark = MakePen(graphics, shadow160, w);
      PenHandle bright = MakePen(graphics, light, w / 2);
      gdip::DrawLine(graphics, dark.get(), x, y, r, y);
      gdip::DrawLine(graphics, dark.get(), x, y, x, b);
      gdip::DrawLine(graphics, bright.get(), x, b, r, b);
      gdip::DrawLine(graphics, bright.get(), r, y, r, b);
      return;
    }
    case kFrameRaised: {
      PenHandle bright = MakePen(graphics, light, w / 2);
      PenHandle dark = MakePen(graphics, shadow168, w);
      // The light lines stop one pixel short of r and b, so the dark bottom and right lines own
      // the corners.
      gdip::DrawLine(graphics, bright.get(), x, y, r - 1, y);
      gdip::DrawLine(graphics, bright.get(), x, y, x, b - 1);
      gdip::DrawLine(graphics, dark.get(), x, b, r, b);
      gdip::DrawLine(graphics, dark.get(), r, y, r, b - 1);
      return;
    }
    case kFrameSingle: {
      PenHandle pen = MakePen(graphics, argb.value_or(ArgbFromRgb(0x646464)), w);
      gdip::DrawRectangle(graphics, pen.get(), box);
      return;
    }
    case kFrameDashed: {
      PenHandle pen = MakePen(graphics, argb.value_or(ArgbFromRgb(0, 120)), w);
      gdip::SetDashStyle(pen.get(), Gdiplus::DashStyleDash);
      gdip::DrawRectangle(graphics, pen.get(), box);
      return;
    }
    default: {
      PenHandle pen = MakePen(graphics, style, w);
      gdip::DrawRectangle(graphics, pen.get(), box);
      return;
    }
  }
}

// ---- fills ----

bool FillGradient(Gdiplus::GpGraphics* graphics, const Rect& rect, Argb from, Argb to,
                  std::optional<Gdiplus::LinearGradientMode> mode) {
  // The brush spans the whole rectangle, while the fill stops one pixel short on the right and
  // bottom; callers that need that edge covered add one, as EdgeFade does.
  LineBrushHandle brush = gdip::CreateLineBrush(ToRectF(rect), from, to,
                                                mode.value_or(Gdiplus::LinearGradientModeVertical),
                                                Gdiplus::WrapModeTileFlipXY);
  if (!brush) return false;
  return gdip::FillRectangle(graphics, brush.get(), Gdiplus::RectF(rect.x, rect.y, rect.width - 1, rect.height - 1));
}

void EdgeFade(Gdiplus::GpGraphics* graphics, Rect& rect, COLORREF rgb, std::optional<float> fade, bool top,
              bool left, bool bottom, bool right, std::optional<float> inset) {
  const float length = fade.value_or(100.0f);
  const float in = inset.value_or(6.0f);
  rect.x += in;
  rect.y += in;
  const float x = rect.x;
  const float y = rect.y;
  const float w = rect.width;
  const float h = rect.height;
  // Each fade is at most `fade` long, and half the side when the side is not longer than that: a
  // width of 150 with fade 100 gives a = 100, and a width of 80 gives a = 40.
  const float a = w > length ? length : w / 2;
  const float c = h > length ? length : h / 2;
  const Argb opaque = ArgbFromRgb(rgb, 255);
  const Argb clear = ArgbFromRgb(rgb, 0);
  using Gdiplus::LinearGradientModeHorizontal;
  using Gdiplus::LinearGradientModeVertical;
  // Top and left strips run from opaque at the edge to clear inward; bottom and right strips run
  // from clear to opaque, one pixel longer so that FillGradient's one-pixel shrink still reaches
  // the edge.
  if (top) FillGradient(graphics, Rect{x - in, y - in, w, c}, opaque, clear, LinearGradientModeVertical);
  if (left) FillGradient(graphics, Rect{x - in, y - in, a, h}, opaque, clear, LinearGradientModeHorizontal);
  if (bottom) FillGradient(graphics, Rect{x, y + h - c, w, c + 1}, clear, opaque, LinearGradientModeVertical);
  if (right) FillGradient(graphics, Rect{x + w - a, y, a + 1, h}, clear, opaque, LinearGradientModeHorizontal);
}

// ---- regions ----

GdiRegion RoundRectRegion(int width, int height, int inset, int corner, bool rounded) {
  // A corner of 0 gives square corners.
  const int e = rounded ? corner : 0;
  return GdiRegion(::CreateRoundRectRgn(inset, inset, width - inset + 1, height - inset + 1, e, e));
}

RegionHandle RoundRectGpRegion(int width, int height, int inset, int corner, bool rounded) {
  GdiRegion region = RoundRectRegion(width, height, inset, corner, rounded);
  return gdip::RegionFromHrgn(region.get());  // the HRGN goes with `region`
}

bool ApplyWindowRegion(HWND window, int width, int height, int inset, int corner, bool rounded, bool redraw) {
  // A maximised window gets an inset one smaller, so its region reaches one pixel further on every
  // side.
  if (::IsZoomed(window)) --inset;
  return SetWindowRegion(window, RoundRectRegion(width, height, inset, corner, rounded), redraw);
}

}  // namespace tandrel
