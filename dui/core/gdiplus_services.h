// A thin layer over the GDI+ flat API: every creating call returns an owning
// handle, every other call reports success as a bool or an empty optional.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "dui/core/handles.h"

namespace tandrel {

// 0xAARRGGBB.
using Argb = std::uint32_t;

namespace gdip {

using Gdiplus::GpBitmap;
using Gdiplus::GpBrush;
using Gdiplus::GpFont;
using Gdiplus::GpFontFamily;
using Gdiplus::GpGraphics;
using Gdiplus::GpImage;
using Gdiplus::GpImageAttributes;
using Gdiplus::GpPath;
using Gdiplus::GpPen;
using Gdiplus::GpRegion;
using Gdiplus::GpStringFormat;

// ---- start-up ----

// GdiplusStartup with an input record of version 1; empty on failure, with
// GDI+'s status in `status` when given.
[[nodiscard]] GdiplusToken Startup(Gdiplus::Status* status = nullptr) noexcept;

// ---- images ----

// An empty width x height bitmap in 32-bit ARGB (all pixels 0).
[[nodiscard]] BitmapHandle CreateBitmap(int width, int height) noexcept;
// A 32-bit ARGB bitmap over pixels the caller keeps alive for the bitmap's life.
[[nodiscard]] BitmapHandle BitmapOnPixels(int width, int height, int stride, void* pixels) noexcept;
[[nodiscard]] ImageHandle LoadImageFromStream(IStream* stream) noexcept;
// Keeps the icon's colour without its alpha; see the picture box for an alpha-preserving path.
[[nodiscard]] BitmapHandle BitmapFromIcon(HICON icon) noexcept;
[[nodiscard]] BitmapHandle BitmapFromHbitmap(HBITMAP bitmap, HPALETTE palette = nullptr) noexcept;
[[nodiscard]] GdiBitmap HbitmapFromBitmap(GpBitmap* bitmap, Argb background) noexcept;
[[nodiscard]] BitmapHandle CloneArea(GpBitmap* bitmap, float x, float y, float width, float height,
                                     Gdiplus::PixelFormat format = PixelFormat32bppARGB) noexcept;
// A bitmap is an image: the same handle, now released by ImageHandle.
[[nodiscard]] ImageHandle AsImage(BitmapHandle&& bitmap) noexcept;

struct ImageSize {
  unsigned width = 0;
  unsigned height = 0;
};
// 0 x 0 for a null or failing image.
[[nodiscard]] ImageSize SizeOf(GpImage* image) noexcept;
[[nodiscard]] Gdiplus::PixelFormat PixelFormatOf(GpImage* image) noexcept;
// Frames along the time dimension (animated GIF); 0 when the image has none.
[[nodiscard]] unsigned TimeFrameCount(GpImage* image) noexcept;
bool SelectTimeFrame(GpImage* image, unsigned index) noexcept;
// The frame-delay property item, in hundredths of a second; empty when absent.
[[nodiscard]] std::vector<unsigned> TimeFrameDelays(GpImage* image);
[[nodiscard]] std::optional<Argb> PixelAt(GpBitmap* bitmap, int x, int y) noexcept;

// ---- graphics ----

[[nodiscard]] GraphicsHandle GraphicsOnImage(GpImage* image) noexcept;
[[nodiscard]] GraphicsHandle GraphicsOnDc(HDC dc) noexcept;
// The toolkit's usual quality: anti-aliased shapes (4) and text (3).
bool SetDefaultQuality(GpGraphics* graphics) noexcept;
bool SetInterpolation(GpGraphics* graphics, Gdiplus::InterpolationMode mode) noexcept;
bool SetCompositingQuality(GpGraphics* graphics, Gdiplus::CompositingQuality quality) noexcept;
// How many device pixels one world unit is across: the DPI factor on a
// control's image, 1 on the window's own surface or when it cannot be read.
[[nodiscard]] float WorldScale(GpGraphics* graphics) noexcept;
bool Clear(GpGraphics* graphics, Argb color) noexcept;
bool ClipToRect(GpGraphics* graphics, const Gdiplus::RectF& rect,
                Gdiplus::CombineMode mode = Gdiplus::CombineModeReplace) noexcept;
bool ClipToPath(GpGraphics* graphics, GpPath* path,
                Gdiplus::CombineMode mode = Gdiplus::CombineModeReplace) noexcept;
bool ClipToRegion(GpGraphics* graphics, GpRegion* region,
                  Gdiplus::CombineMode mode = Gdiplus::CombineModeReplace) noexcept;
bool ClipToHrgn(GpGraphics* graphics, HRGN region, Gdiplus::CombineMode mode = Gdiplus::CombineModeReplace) noexcept;
bool ResetClip(GpGraphics* graphics) noexcept;
[[nodiscard]] std::optional<Gdiplus::RectF> VisibleClipBounds(GpGraphics* graphics) noexcept;

// ---- drawing and filling ----

// Image attributes whose colour matrix is the identity with the alpha scale set.
[[nodiscard]] ImageAttributesHandle AlphaAttributes(float alphaScale) noexcept;
bool DrawImage(GpGraphics* graphics, GpImage* image, const Gdiplus::RectF& dest) noexcept;
// From a source rectangle in image pixels into a destination rectangle.
bool DrawImagePart(GpGraphics* graphics, GpImage* image, const Gdiplus::RectF& dest, const Gdiplus::RectF& source,
                   GpImageAttributes* attributes = nullptr) noexcept;
[[nodiscard]] PenHandle CreatePen(Argb color, float width = 1.0f, Gdiplus::Unit unit = Gdiplus::UnitWorld) noexcept;
bool SetDashStyle(GpPen* pen, Gdiplus::DashStyle style) noexcept;
[[nodiscard]] SolidBrushHandle CreateSolidBrush(Argb color) noexcept;
[[nodiscard]] LineBrushHandle CreateLineBrush(const Gdiplus::RectF& rect, Argb from, Argb to,
                                              Gdiplus::LinearGradientMode mode,
                                              Gdiplus::WrapMode wrap = Gdiplus::WrapModeTileFlipXY) noexcept;
bool DrawLine(GpGraphics* graphics, GpPen* pen, float x1, float y1, float x2, float y2) noexcept;
bool DrawRectangle(GpGraphics* graphics, GpPen* pen, const Gdiplus::RectF& rect) noexcept;
bool FillRectangle(GpGraphics* graphics, GpBrush* brush, const Gdiplus::RectF& rect) noexcept;
bool DrawPolygon(GpGraphics* graphics, GpPen* pen, const Gdiplus::PointF* points, int count) noexcept;
bool FillPolygon(GpGraphics* graphics, GpBrush* brush, const Gdiplus::PointF* points, int count) noexcept;
bool DrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) noexcept;
bool FillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) noexcept;

// ---- paths and regions ----

[[nodiscard]] PathHandle CreatePath(Gdiplus::FillMode mode = Gdiplus::FillModeAlternate) noexcept;
bool AddArc(GpPath* path, float x, float y, float width, float height, float start, float sweep) noexcept;
bool CloseFigure(GpPath* path) noexcept;
[[nodiscard]] RegionHandle CreateRegion(const Gdiplus::RectF& rect) noexcept;
[[nodiscard]] RegionHandle RegionFromHrgn(HRGN region) noexcept;
[[nodiscard]] std::optional<Gdiplus::RectF> RegionBounds(GpRegion* region, GpGraphics* graphics) noexcept;
// The region as rectangles (identity transform).
[[nodiscard]] std::vector<Gdiplus::RectF> RegionScans(GpRegion* region);

// ---- text ----

[[nodiscard]] FontFamilyHandle FontFamilyFromName(const wchar_t* name) noexcept;
// A font of the family at a size in the unit (pixels by default); style bits 1 bold,
// 2 italic, 4 underline, 8 strikeout.
[[nodiscard]] FontHandle FontFromFamily(GpFontFamily* family, float size, int style,
                                        Gdiplus::Unit unit = Gdiplus::UnitPixel) noexcept;
[[nodiscard]] std::optional<float> FontSize(GpFont* font) noexcept;
[[nodiscard]] std::optional<int> FontStyle(GpFont* font) noexcept;
// The font's line spacing in pixels when drawn on the graphics.
[[nodiscard]] std::optional<float> FontHeight(GpFont* font, GpGraphics* graphics) noexcept;
// The height of a layout that holds one line of the font (0 when the font
// cannot say): its line spacing and a pixel to spare. Wine measures a line
// whose height rounds past the layout as no line at all, and on a scaled
// image it does so even at the usual sizes.
[[nodiscard]] float OneLineLayoutHeight(GpFont* font, GpGraphics* graphics) noexcept;
[[nodiscard]] StringFormatHandle CreateStringFormat(int flags, LANGID language = 0) noexcept;
bool SetTabStops(GpStringFormat* format, float firstOffset, const std::vector<float>& stops) noexcept;
bool DrawString(GpGraphics* graphics, std::wstring_view text, GpFont* font, const Gdiplus::RectF& layout,
                GpStringFormat* format, GpBrush* brush) noexcept;
// The bounding box of the text laid out in the rectangle.
[[nodiscard]] std::optional<Gdiplus::RectF> MeasureString(GpGraphics* graphics, std::wstring_view text, GpFont* font,
                                                          const Gdiplus::RectF& layout,
                                                          GpStringFormat* format) noexcept;
// The bounds of each range (first, length) of the text, in order; empty on failure.
// Sets the ranges on the format.
[[nodiscard]] std::vector<Gdiplus::RectF> MeasureRanges(GpGraphics* graphics, std::wstring_view text, GpFont* font,
                                                        const Gdiplus::RectF& layout, GpStringFormat* format,
                                                        const std::vector<Gdiplus::CharacterRange>& ranges);

}  // namespace gdip
}  // namespace tandrel
