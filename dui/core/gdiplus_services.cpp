/*
 * Wraps GDI+ flat calls so that results never escape half made. Each creating function fills its
 * handle through put() and resets it when GDI+ does not answer Ok. Queries and drawing calls treat
 * a null argument as failure before GDI+ sees it, and report with a bool, an optional or an empty
 * vector. A matrix handle local to this file is closed on every exit from the transform and
 * region-scan queries. The animated-image calls share one locally defined time-dimension GUID.
 * MeasureRanges leaves its ranges set on the caller's string format.
 */
#include "dui/core/gdiplus_services.h"

#include <cstring>
#include <memory>

namespace tandrel::gdip {

namespace {

using Gdiplus::Ok;

// The time dimension of animated images; defined here so no import library must provide it.
constexpr GUID kFrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};

// Traits for UniqueHandle: a null matrix is the empty value, and closing deletes the matrix
// through GdipDeleteMatrix.
struct MatrixTraits {
  using pointer = Gdiplus::GpMatrix*;
  static constexpr pointer Empty() noexcept { return nullptr; }
  static void Close(pointer p) noexcept { gp::GdipDeleteMatrix(p); }
};
using MatrixHandle = UniqueHandle<MatrixTraits>;

// GDI+ takes lengths as INT, and passing the exact length lets views without a terminator be drawn
// and measured.
int Length(std::wstring_view text) noexcept { return static_cast<int>(text.size()); }

}  // namespace

// The status is written out before the check, so a caller learns GDI+'s reason even when the token
// comes back empty.
GdiplusToken Startup(Gdiplus::Status* status) noexcept {
  // The default input has no debug callback and does not suppress GDI+'s background thread, which
  // is why the output argument may be null.
  Gdiplus::GdiplusStartupInput input;  // version 1
  ULONG_PTR token = 0;
  const Gdiplus::Status result = Gdiplus::GdiplusStartup(&token, &input, nullptr);
  if (status != nullptr) *status = result;
  if (result != Ok) return GdiplusToken();
  return GdiplusToken(token);
}

BitmapHandle CreateBitmap(int width, int height) noexcept {
  BitmapHandle bitmap;
  // Sizes of zero or below give an empty handle without calling GDI+; for example, 0 x 10 returns
  // empty.
  if (width <= 0 || height <= 0) return bitmap;
  // Stride 0 and a null scan0 let GDI+ allocate and own the pixel memory itself.
  if (gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, bitmap.put()) != Ok)
    bitmap.reset();
  return bitmap;
}

BitmapHandle BitmapOnPixels(int width, int height, int stride, void* pixels) noexcept {
  BitmapHandle bitmap;
  // Unlike CreateBitmap, the sizes and pointer go to GDI+ unchecked; stride is the byte distance
  // between rows, for example 4 * width for packed 32-bit rows.
  if (gp::GdipCreateBitmapFromScan0(width, height, stride, PixelFormat32bppARGB, static_cast<BYTE*>(pixels),
                                    bitmap.put()) != Ok)
    bitmap.reset();
  return bitmap;
}

ImageHandle LoadImageFromStream(IStream* stream) noexcept {
  ImageHandle image;
  if (!stream || gp::GdipLoadImageFromStream(stream, image.put()) != Ok) image.reset();
  return image;
}

BitmapHandle BitmapFromIcon(HICON icon) noexcept {
  BitmapHandle bitmap;
  if (!icon || gp::GdipCreateBitmapFromHICON(icon, bitmap.put()) != Ok) bitmap.reset();
  return bitmap;
}

BitmapHandle BitmapFromHbitmap(HBITMAP source, HPALETTE palette) noexcept {
  BitmapHandle bitmap;
  if (!source || gp::GdipCreateBitmapFromHBITMAP(source, palette, bitmap.put()) != Ok) bitmap.reset();
  return bitmap;
}

GdiBitmap HbitmapFromBitmap(GpBitmap* bitmap, Argb background) noexcept {
  GdiBitmap out;
  // The background colour is what the bitmap's transparent pixels are laid over in the resulting
  // GDI bitmap.
  if (!bitmap || gp::GdipCreateHBITMAPFromBitmap(bitmap, out.put(), background) != Ok) out.reset();
  return out;
}

BitmapHandle CloneArea(GpBitmap* bitmap, float x, float y, float width, float height,
                       Gdiplus::PixelFormat format) noexcept {
  BitmapHandle clone;
  // GdipCloneBitmapArea takes the rectangle first and the source bitmap after the format, the
  // reverse of this function's order.
  if (!bitmap || gp::GdipCloneBitmapArea(x, y, width, height, format, bitmap, clone.put()) != Ok) clone.reset();
  return clone;
}

// Ownership moves without a copy: the bitmap handle gives up its pointer and the image handle
// frees it later, which works because GpBitmap derives from GpImage.
ImageHandle AsImage(BitmapHandle&& bitmap) noexcept { return ImageHandle(bitmap.release()); }

ImageSize SizeOf(GpImage* image) noexcept {
  ImageSize size;
  if (!image) return size;
  UINT w = 0, h = 0;
  // If either dimension fails, both stay 0, so a half-read size never escapes.
  if (gp::GdipGetImageWidth(image, &w) != Ok || gp::GdipGetImageHeight(image, &h) != Ok) return size;
  size.width = w;
  size.height = h;
  return size;
}

Gdiplus::PixelFormat PixelFormatOf(GpImage* image) noexcept {
  Gdiplus::PixelFormat format = PixelFormatUndefined;
  // GDI+'s status is not checked here; a null image yields PixelFormatUndefined.
  if (image) gp::GdipGetImagePixelFormat(image, &format);
  return format;
}

unsigned TimeFrameCount(GpImage* image) noexcept {
  UINT count = 0;
  // Any failure, including a null image, counts as no frames.
  if (!image || gp::GdipImageGetFrameCount(image, &kFrameDimensionTime, &count) != Ok) return 0;
  return count;
}

bool SelectTimeFrame(GpImage* image, unsigned index) noexcept {
  return image && gp::GdipImageSelectActiveFrame(image, &kFrameDimensionTime, index) == Ok;
}

std::vector<unsigned> TimeFrameDelays(GpImage* image) {
  std::vector<unsigned> delays;
  UINT size = 0;
  // The reported size covers the PropertyItem header and its value bytes together; anything
  // smaller than the header holds no usable value.
  if (!image || gp::GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size) != Ok ||
      size < sizeof(Gdiplus::PropertyItem))
    return delays;
  // PropertyItem is followed by its value in the same block; keep it aligned.
  auto block = std::make_unique<std::uint64_t[]>((size + 7) / 8);
  // The buffer is rounded up to 8-byte words so the header starts on an 8-byte boundary; for
  // example, size 28 becomes 4 words, that is 32 bytes.
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(block.get());
  // item->value is read only while block is alive, since block is freed when the function returns.
  if (gp::GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item) != Ok || !item->value) return delays;
  const auto* values = static_cast<const std::uint8_t*>(item->value);
  // Each delay is 4 bytes, copied with memcpy because the value bytes need not be 4-aligned; a
  // trailing partial value is dropped, so length 10 gives 2 delays.
  for (ULONG at = 0; at + 4 <= item->length; at += 4) {
    std::uint32_t v = 0;
    std::memcpy(&v, values + at, 4);
    delays.push_back(v);
  }
  return delays;
}

std::optional<Argb> PixelAt(GpBitmap* bitmap, int x, int y) noexcept {
  Gdiplus::ARGB color = 0;
  // Any non-Ok status from GDI+ gives nullopt rather than a colour of 0.
  if (!bitmap || gp::GdipBitmapGetPixel(bitmap, x, y, &color) != Ok) return std::nullopt;
  return color;
}

GraphicsHandle GraphicsOnImage(GpImage* image) noexcept {
  GraphicsHandle graphics;
  if (!image || gp::GdipGetImageGraphicsContext(image, graphics.put()) != Ok) graphics.reset();
  return graphics;
}

GraphicsHandle GraphicsOnDc(HDC dc) noexcept {
  GraphicsHandle graphics;
  if (!dc || gp::GdipCreateFromHDC(dc, graphics.put()) != Ok) graphics.reset();
  return graphics;
}

// Reads the world transform into a scoped matrix and returns its first element; a transform scaled
// by 1.5 yields 1.5. Any failed step, or a first element of 0 or below such as a mirrored
// transform, falls back to 1.
float WorldScale(GpGraphics* graphics) noexcept {
  MatrixHandle matrix;
  float elements[6] = {};
  if (graphics == nullptr || gp::GdipCreateMatrix(matrix.put()) != Ok ||
      gp::GdipGetWorldTransform(graphics, matrix.get()) != Ok ||
      gp::GdipGetMatrixElements(matrix.get(), elements) != Ok || elements[0] <= 0) {
    return 1.0f;
  }
  return elements[0];
}

bool SetDefaultQuality(GpGraphics* graphics) noexcept {
  // The && stops at the first failing setting, so on false the text hint may be left unchanged.
  return graphics && gp::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias) == Ok &&
         gp::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit) == Ok;
}

bool SetInterpolation(GpGraphics* graphics, Gdiplus::InterpolationMode mode) noexcept {
  return graphics && gp::GdipSetInterpolationMode(graphics, mode) == Ok;
}

bool SetCompositingQuality(GpGraphics* graphics, Gdiplus::CompositingQuality quality) noexcept {
  return graphics && gp::GdipSetCompositingQuality(graphics, quality) == Ok;
}

bool Clear(GpGraphics* graphics, Argb color) noexcept {
  return graphics && gp::GdipGraphicsClear(graphics, color) == Ok;
}

bool ClipToRect(GpGraphics* graphics, const Gdiplus::RectF& r, Gdiplus::CombineMode mode) noexcept {
  return graphics && gp::GdipSetClipRect(graphics, r.X, r.Y, r.Width, r.Height, mode) == Ok;
}

bool ClipToPath(GpGraphics* graphics, GpPath* path, Gdiplus::CombineMode mode) noexcept {
  return graphics && path && gp::GdipSetClipPath(graphics, path, mode) == Ok;
}

bool ClipToRegion(GpGraphics* graphics, GpRegion* region, Gdiplus::CombineMode mode) noexcept {
  return graphics && region && gp::GdipSetClipRegion(graphics, region, mode) == Ok;
}

bool ClipToHrgn(GpGraphics* graphics, HRGN region, Gdiplus::CombineMode mode) noexcept {
  return graphics && region && gp::GdipSetClipHrgn(graphics, region, mode) == Ok;
}

bool ResetClip(GpGraphics* graphics) noexcept { return graphics && gp::GdipResetClip(graphics) == Ok; }

std::optional<Gdiplus::RectF> VisibleClipBounds(GpGraphics* graphics) noexcept {
  Gdiplus::RectF bounds;
  if (!graphics || gp::GdipGetVisibleClipBounds(graphics, &bounds) != Ok) return std::nullopt;
  return bounds;
}

// With 1 on the diagonal and alphaScale at row and column 3, colours pass through and alpha is
// multiplied; 0.5 turns a pixel's alpha of 200 into 100.
ImageAttributesHandle AlphaAttributes(float alphaScale) noexcept {
  ImageAttributesHandle attributes;
  // A failed creation returns at once so no matrix is set on an empty handle.
  if (gp::GdipCreateImageAttributes(attributes.put()) != Ok) {
    attributes.reset();
    return attributes;
  }
  Gdiplus::ColorMatrix matrix{};
  for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
  matrix.m[3][3] = alphaScale;
  // TRUE turns the adjustment on, and the default flags use no gray matrix, so null is passed for
  // it.
  if (gp::GdipSetImageAttributesColorMatrix(attributes.get(), Gdiplus::ColorAdjustTypeDefault, TRUE, &matrix,
                                            nullptr, Gdiplus::ColorMatrixFlagsDefault) != Ok)
    attributes.reset();
  return attributes;
}

bool DrawImage(GpGraphics* graphics, GpImage* image, const Gdiplus::RectF& d) noexcept {
  return graphics && image && gp::GdipDrawImageRect(graphics, image, d.X, d.Y, d.Width, d.Height) == Ok;
}

bool DrawImagePart(GpGraphics* graphics, GpImage* image, const Gdiplus::RectF& d, const Gdiplus::RectF& s,
                   GpImageAttributes* attributes) noexcept {
  // UnitPixel makes the source rectangle image pixels; the trailing nulls pass no abort callback
  // or callback data.
  return graphics && image &&
         gp::GdipDrawImageRectRect(graphics, image, d.X, d.Y, d.Width, d.Height, s.X, s.Y, s.Width, s.Height,
                                   Gdiplus::UnitPixel, attributes, nullptr, nullptr) == Ok;
}

PenHandle CreatePen(Argb color, float width, Gdiplus::Unit unit) noexcept {
  PenHandle pen;
  if (gp::GdipCreatePen1(color, width, unit, pen.put()) != Ok) pen.reset();
  return pen;
}

bool SetDashStyle(GpPen* pen, Gdiplus::DashStyle style) noexcept {
  return pen && gp::GdipSetPenDashStyle(pen, style) == Ok;
}

SolidBrushHandle CreateSolidBrush(Argb color) noexcept {
  SolidBrushHandle brush;
  if (gp::GdipCreateSolidFill(color, brush.put()) != Ok) brush.reset();
  return brush;
}

LineBrushHandle CreateLineBrush(const Gdiplus::RectF& rect, Argb from, Argb to, Gdiplus::LinearGradientMode mode,
                                Gdiplus::WrapMode wrap) noexcept {
  LineBrushHandle brush;
  // The rectangle sets where the gradient runs from `from` to `to` along the mode's direction; the
  // wrap mode decides how it repeats outside that span.
  if (gp::GdipCreateLineBrushFromRect(&rect, from, to, mode, wrap, brush.put()) != Ok) brush.reset();
  return brush;
}

bool DrawLine(GpGraphics* graphics, GpPen* pen, float x1, float y1, float x2, float y2) noexcept {
  return graphics && pen && gp::GdipDrawLine(graphics, pen, x1, y1, x2, y2) == Ok;
}

bool DrawRectangle(GpGraphics* graphics, GpPen* pen, const Gdiplus::RectF& r) noexcept {
  return graphics && pen && gp::GdipDrawRectangle(graphics, pen, r.X, r.Y, r.Width, r.Height) == Ok;
}

bool FillRectangle(GpGraphics* graphics, GpBrush* brush, const Gdiplus::RectF& r) noexcept {
  return graphics && brush && gp::GdipFillRectangle(graphics, brush, r.X, r.Y, r.Width, r.Height) == Ok;
}

bool DrawPolygon(GpGraphics* graphics, GpPen* pen, const Gdiplus::PointF* points, int count) noexcept {
  return graphics && pen && points && gp::GdipDrawPolygon(graphics, pen, points, count) == Ok;
}

bool FillPolygon(GpGraphics* graphics, GpBrush* brush, const Gdiplus::PointF* points, int count) noexcept {
  // FillModeAlternate is the even-odd rule: a five-pointed star drawn as one crossing outline
  // leaves its centre pentagon unfilled.
  return graphics && brush && points &&
         gp::GdipFillPolygon(graphics, brush, points, count, Gdiplus::FillModeAlternate) == Ok;
}

bool DrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) noexcept {
  return graphics && pen && path && gp::GdipDrawPath(graphics, pen, path) == Ok;
}

bool FillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) noexcept {
  return graphics && brush && path && gp::GdipFillPath(graphics, brush, path) == Ok;
}

PathHandle CreatePath(Gdiplus::FillMode mode) noexcept {
  PathHandle path;
  if (gp::GdipCreatePath(mode, path.put()) != Ok) path.reset();
  return path;
}

// Start and sweep are in degrees, measured clockwise from the x axis, on the ellipse bounded by
// the rectangle.
bool AddArc(GpPath* path, float x, float y, float width, float height, float start, float sweep) noexcept {
  return path && gp::GdipAddPathArc(path, x, y, width, height, start, sweep) == Ok;
}

// Closing joins the figure's last point to its first, so a stroked outline of arcs has no gap, and
// the next shape added starts a new figure.
bool CloseFigure(GpPath* path) noexcept { return path && gp::GdipClosePathFigure(path) == Ok; }

RegionHandle CreateRegion(const Gdiplus::RectF& rect) noexcept {
  RegionHandle region;
  if (gp::GdipCreateRegionRect(&rect, region.put()) != Ok) region.reset();
  return region;
}

RegionHandle RegionFromHrgn(HRGN source) noexcept {
  RegionHandle region;
  if (!source || gp::GdipCreateRegionHrgn(source, region.put()) != Ok) region.reset();
  return region;
}

// The graphics supplies the world transform that the bounds are given in, so both arguments are
// required.
std::optional<Gdiplus::RectF> RegionBounds(GpRegion* region, GpGraphics* graphics) noexcept {
  Gdiplus::RectF bounds;
  if (!region || !graphics || gp::GdipGetRegionBounds(region, graphics, &bounds) != Ok) return std::nullopt;
  return bounds;
}

// Asks GDI+ for the scan count, sizes the vector to it, then fills it; a failing fill discards
// everything, while a smaller fill trims to the count GDI+ wrote.
std::vector<Gdiplus::RectF> RegionScans(GpRegion* region) {
  std::vector<Gdiplus::RectF> scans;
  MatrixHandle identity;
  // A newly created matrix is the identity, so the scans come back in the region's own
  // coordinates.
  if (!region || gp::GdipCreateMatrix(identity.put()) != Ok) return scans;
  UINT count = 0;
  if (gp::GdipGetRegionScansCount(region, &count, identity.get()) != Ok || count == 0) return scans;
  scans.resize(count);
  INT filled = static_cast<INT>(count);
  if (gp::GdipGetRegionScans(region, scans.data(), &filled, identity.get()) != Ok) return {};
  scans.resize(static_cast<std::size_t>(filled));
  return scans;
}

FontFamilyHandle FontFamilyFromName(const wchar_t* name) noexcept {
  FontFamilyHandle family;
  // The null collection makes GDI+ look the name up among the installed fonts.
  if (!name || gp::GdipCreateFontFamilyFromName(name, nullptr, family.put()) != Ok) family.reset();
  return family;
}

FontHandle FontFromFamily(GpFontFamily* family, float size, int style, Gdiplus::Unit unit) noexcept {
  FontHandle font;
  if (!family || gp::GdipCreateFont(family, size, style, unit, font.put()) != Ok) font.reset();
  return font;
}

std::optional<float> FontSize(GpFont* font) noexcept {
  Gdiplus::REAL size = 0;
  if (!font || gp::GdipGetFontSize(font, &size) != Ok) return std::nullopt;
  return size;
}

std::optional<int> FontStyle(GpFont* font) noexcept {
  INT style = 0;
  if (!font || gp::GdipGetFontStyle(font, &style) != Ok) return std::nullopt;
  return style;
}

std::optional<float> FontHeight(GpFont* font, GpGraphics* graphics) noexcept {
  Gdiplus::REAL height = 0;
  if (!font || gp::GdipGetFontHeight(font, graphics, &height) != Ok) return std::nullopt;
  return height;
}

float OneLineLayoutHeight(GpFont* font, GpGraphics* graphics) noexcept {
  const std::optional<float> height = FontHeight(font, graphics);
  // One pixel is added to the line spacing, so 15.2 gives a layout 16.2 high, and a font that
  // cannot be read gives 0.
  return height ? *height + 1.0f : 0.0f;
}

StringFormatHandle CreateStringFormat(int flags, LANGID language) noexcept {
  StringFormatHandle format;
  // flags are StringFormatFlags bits, and the default language 0 is LANG_NEUTRAL.
  if (gp::GdipCreateStringFormat(flags, language, format.put()) != Ok) format.reset();
  return format;
}

bool SetTabStops(GpStringFormat* format, float firstOffset, const std::vector<float>& stops) noexcept {
  // An empty list passes a null array with a count of 0, so data() of an empty vector is never
  // handed on.
  return format && gp::GdipSetStringFormatTabStops(format, firstOffset, static_cast<INT>(stops.size()),
                                                   stops.empty() ? nullptr : stops.data()) == Ok;
}

bool DrawString(GpGraphics* graphics, std::wstring_view text, GpFont* font, const Gdiplus::RectF& layout,
                GpStringFormat* format, GpBrush* brush) noexcept {
  return graphics && font && brush &&
         gp::GdipDrawString(graphics, text.data(), Length(text), font, &layout, format, brush) == Ok;
}

std::optional<Gdiplus::RectF> MeasureString(GpGraphics* graphics, std::wstring_view text, GpFont* font,
                                            const Gdiplus::RectF& layout, GpStringFormat* format) noexcept {
  Gdiplus::RectF box;
  // GDI+ also reports how many characters fitted and how many lines were used; both are read and
  // then discarded.
  INT fitted = 0, lines = 0;
  if (!graphics || !font ||
      gp::GdipMeasureString(graphics, text.data(), Length(text), font, &layout, format, &box, &fitted, &lines) != Ok)
    return std::nullopt;
  return box;
}

std::vector<Gdiplus::RectF> MeasureRanges(GpGraphics* graphics, std::wstring_view text, GpFont* font,
                                          const Gdiplus::RectF& layout, GpStringFormat* format,
                                          const std::vector<Gdiplus::CharacterRange>& ranges) {
  std::vector<Gdiplus::RectF> bounds;
  // Unlike MeasureString, a format is required here because the ranges are stored on it before
  // measuring.
  if (!graphics || !font || !format || ranges.empty()) return bounds;
  const INT count = static_cast<INT>(ranges.size());
  if (gp::GdipSetStringFormatMeasurableCharacterRanges(format, count, ranges.data()) != Ok) return bounds;
  // One empty region is made per range, and GDI+ writes each range's area into the region at the
  // same index; if any region cannot be created, the call returns no bounds.
  std::vector<RegionHandle> regions(ranges.size());
  std::vector<GpRegion*> raw(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    regions[i] = CreateRegion(Gdiplus::RectF());
    if (!regions[i]) return bounds;
    raw[i] = regions[i].get();
  }
  // Here layout is passed by reference, whereas GdipMeasureString takes it by pointer.
  if (gp::GdipMeasureCharacterRanges(graphics, text.data(), Length(text), font, layout, format, count, raw.data()) !=
      Ok)
    return bounds;
  for (auto& region : regions) {
    Gdiplus::RectF r;
    // One failed bounds query discards all of them, so the result is either one rectangle per
    // range in order or nothing; ranges {0,3} and {5,2} give two rectangles.
    if (gp::GdipGetRegionBounds(region.get(), graphics, &r) != Ok) return {};
    bounds.push_back(r);
  }
  return bounds;
}

}  // namespace tandrel::gdip
