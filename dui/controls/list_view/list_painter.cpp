/*
 * Draws a list view into three cached GDI+ images and composes them onto the control's graphics.
 * ListPainter holds references to the layout, model, looks and icon lists, and owns only the
 * images. The caller sets the DPI with SetScale, then builds the images: DrawRow does nothing
 * until NewRowsImage has made the rows image and its graphics. Compose copies the header,
 * background and rows onto the control, and ComposeArea recopies one area after a single row
 * changed. Release drops every image and zeroes the header width, so the next BuildHeader always
 * makes a new header.
 */
#include "base/text_conversion.h"
#include "dui/controls/list_view/list_painter_p.h"

#include <algorithm>
#include <string>

#include "base/no_destructor.h"
#include "base/text_conversion.h"
#include "dui/controls/list_view/check_box_artwork_150_p.h"
#include "dui/controls/list_view/check_box_artwork_200_p.h"
#include "dui/controls/list_view/check_box_artwork_p.h"
#include "dui/controls/paint_routines.h"
#include "dui/core/gdiplus_services.h"

namespace tandrel {

namespace {

constexpr Argb kLineColour = 0x33000000;
constexpr Argb kHeaderTop = 0xCCFFFFFF;
constexpr Argb kHeaderBottom = 0x99FFFFFF;
constexpr Argb kInnerRim = 0x33FFFFFF;
constexpr Argb kDefaultHeaderText = 0xD2000000;
// Alpha put on the host's background colour for hot rows when looks.hotBack is 0: 51 of 255, about
// a fifth opaque; selected rows use 102, about two fifths.
constexpr int kHotAlpha = 51;
constexpr int kSelectedAlpha = 102;

// Makes a new pen in the line colour on each call; if the pen cannot be made, nothing is drawn.
void Line(Gdiplus::GpGraphics* graphics, float x1, float y1, float x2, float y2) {
  PenHandle pen = MakePen(graphics, kLineColour);
  if (pen) gdip::DrawLine(graphics, pen.get(), x1, y1, x2, y2);
}

// Colour 0 is fully transparent, so it is skipped rather than filled; rows in neither the hot nor
// the selected state get fill 0 from ColoursOf and keep the cleared slot.
void Fill(Gdiplus::GpGraphics* graphics, const Rect& rect, Argb colour) {
  if (colour == 0) return;
  SolidBrushHandle brush = gdip::CreateSolidBrush(colour);
  if (brush) gdip::FillRectangle(graphics, brush.get(), ToRectF(rect));
}

// Size of the whole string laid out in the box; empty text or a failed measurement gives 0 x 0,
// which PlaceImageAndText receives as the text size.
Gdiplus::SizeF MeasureWhole(Gdiplus::GpGraphics* graphics, const std::wstring& text,
                            const ListLooks& looks, const Rect& box) {
  if (text.empty()) return Gdiplus::SizeF(0, 0);
  const std::optional<Rect> bounds = MeasureTextRange(
      graphics, text, looks.font, looks.format, 0, static_cast<int>(text.size()), box);
  return bounds ? Gdiplus::SizeF(bounds->width, bounds->height) : Gdiplus::SizeF(0, 0);
}

void DrawText(Gdiplus::GpGraphics* graphics, const Rect& rect, const std::wstring& text,
              const ListLooks& looks, int alignment, Argb colour) {
  if (text.empty()) return;
  // The format is shared by every column and the header, so its alignment is set again before each
  // draw.
  gp::GdipSetStringFormatAlign(looks.format, static_cast<Gdiplus::StringAlignment>(alignment));
  DrawTextWithEffect(graphics, rect, text, looks.font, colour, looks.format, kEffectNone, 0);
}

}  // namespace

Gdiplus::GpImage* CheckBoxImage(ArtworkScale scale) {
  // Never released: they serve every list until the process ends.
  static NoDestructor<ImageHandle> image(ImageFromBytes(kCheckBoxArtwork, true));
  // All three artworks are decoded on the first call, whatever scale that call asks for.
  static NoDestructor<ImageHandle> image150(ImageFromBytes(kCheckBoxArtwork150, true));
  static NoDestructor<ImageHandle> image200(ImageFromBytes(kCheckBoxArtwork200, true));
  switch (scale) {
    case ArtworkScale::k150: return image150->get();
    case ArtworkScale::k200: return image200->get();
    // k100 and any value without a case of its own fall through to the base artwork.
    case ArtworkScale::k100: break;
  }
  return image->get();
}

// Hot and selected rows use the colours set in looks when they are non-zero; otherwise the fill is
// the host background at alpha 51 or 102, and the text keeps the row's own colour. Any other state
// gets fill 0 and the row's colour.
RowColours ColoursOf(const ListRow& row, const ListLooks& looks) noexcept {
  switch (row.state) {
    case kRowHot:
      return {looks.hotBack != 0 ? looks.hotBack : ArgbFromRgb(looks.hostBackground, kHotAlpha),
              looks.hotText != 0 ? looks.hotText : row.color};
    case kRowSelected:
      return {looks.selectedBack != 0 ? looks.selectedBack
                                      : ArgbFromRgb(looks.hostBackground, kSelectedAlpha),
              looks.selectedText != 0 ? looks.selectedText : row.color};
    default:
      return {0, row.color};
  }
}

// --- images -----------------------------------------------------------------

void ListPainter::BuildBackground(int width, int height) {
  // The old image is dropped first, so a zero or negative size leaves no background and Compose
  // skips it.
  background_.reset();
  if (width <= 0 || height <= 0) return;
  ScaledImage made = MakeScaledImage(static_cast<float>(width), static_cast<float>(height), scale_);
  background_ = std::move(made.image);
  GraphicsHandle graphics = std::move(made.graphics);
  if (!graphics) return;
  // A background of 0 leaves the image uncleared rather than filling it.
  if (looks_.background != 0) gdip::Clear(graphics.get(), looks_.background);
  const Rect whole = MakeRect(0, 0, width, height);
  DrawFrame(graphics.get(), whole, looks_.border);
  // Border values above kFrameDashed also get a light rim one pixel inside the outer frame.
  if (looks_.border > kFrameDashed) {
    DrawFrame(graphics.get(), MakeRect(1, 1, width - 2, height - 2), kInnerRim);
  }
}

bool ListPainter::BuildHeader(bool force) {
  // The header spans the wider of the header rect and the sum of the column widths, so titles past
  // the view's right edge are in the image for horizontal scrolling.
  const int width = std::max(static_cast<int>(layout_.header.width), layout_.totalWidth);
  const int height = layout_.headerHeight;
  // Kept when not forced and a header already exists at the same width and scale; false tells the
  // caller nothing changed.
  if (!force && headerWidth_ != 0 && width == headerWidth_ && headerScale_ == scale_) return false;
  // Width and scale are recorded before the size check, so a zero-height header still counts as
  // built and returns true with no image.
  headerWidth_ = width;
  headerScale_ = scale_;
  header_.reset();
  if (width <= 0 || height <= 0) return true;
  ScaledImage made = MakeScaledImage(static_cast<float>(width), static_cast<float>(height), scale_);
  header_ = std::move(made.image);
  GraphicsHandle graphics = std::move(made.graphics);
  if (!graphics) return true;
  Gdiplus::GpGraphics* g = graphics.get();
  gdip::Clear(g, 0);
  FillGradient(g, MakeRect(0, 0, width, height), kHeaderTop, kHeaderBottom,
               Gdiplus::LinearGradientModeVertical);
  const Argb textColour = looks_.headerText != 0 ? looks_.headerText : kDefaultHeaderText;
  int x = 0;
  for (const ListColumn& column : model_.Columns()) {
    // Zero-width columns are skipped and take no room.
    if (column.width <= 0) continue;
    // The cell starts one pixel in and stops before the column's last pixel, which holds the
    // separator. Example: a 100-wide column at x 0 gives a cell from 1, 99 wide, and a separator
    // at 99.
    const Rect cell = MakeRect(x + 1, 1, column.width - 1, height - 3);
    DrawCell(g, cell, GbkToWide(column.title), headerIcons_.Bitmap(column.image), column.alignment,
             textColour);
    const auto edge = static_cast<float>(x + column.width - 1);
    // Separators stop short of the top and bottom; the rule below sits at height - 2, under the
    // cells' height - 3.
    Line(g, edge, 3, edge, static_cast<float>(height - 5));
    x += column.width;
  }
  Line(g, 0, static_cast<float>(height - 2), static_cast<float>(width),
       static_cast<float>(height - 2));
  return true;
}

void ListPainter::NewRowsImage() {
  rowsGraphics_.reset();
  rows_.reset();
  // At least one pixel high, so an image is still made when the content has no height.
  const int height = std::max(1, static_cast<int>(layout_.content.height));
  ScaledImage made = MakeScaledImage(static_cast<float>(layout_.RowsImageWidth()),
                                     static_cast<float>(height), scale_);
  rows_ = std::move(made.image);
  rowsGraphics_ = std::move(made.graphics);
}

void ListPainter::Release() noexcept {
  // The graphics goes before the image it draws on.
  rowsGraphics_.reset();
  rows_.reset();
  header_.reset();
  background_.reset();
  headerWidth_ = 0;
}

// --- rows -------------------------------------------------------------------

void ListPainter::DrawCell(Gdiplus::GpGraphics* graphics, const Rect& box, const std::wstring& wide,
                           Gdiplus::GpBitmap* icon, int alignment, Argb colour) {
  // The icon goes at the box's left edge, then the text in the place left beside it; empty text
  // measures 0 x 0 and draws nothing.
  const Gdiplus::SizeF size = MeasureWhole(graphics, wide, looks_, box);
  const ImageTextPlacement place = PlaceImageAndText(icon, kImageAtLeftEdge, box, size, 1, 0, 0);
  if (icon != nullptr) DrawImageAt(graphics, icon, place.image, false);
  DrawText(graphics, place.text, wide, looks_, alignment, colour);
}

void ListPainter::DrawRow(int row, bool focusMark) {
  Gdiplus::GpGraphics* g = rowsGraphics_.get();
  if (g == nullptr) return;
  const Rect rect = layout_.RowRect(row);
  // Clipped to this row's slot and cleared to transparent, so only this row changes; an index with
  // no model row leaves its slot empty.
  gdip::ClipToRect(g, ToRectF(rect));
  gdip::Clear(g, 0);
  if (const ListRow* r = model_.Row(row)) {
    const RowColours colours = ColoursOf(*r, looks_);
    if (layout_.view == kListReport) {
      DrawReportRow(g, *r, rect, colours, row);
    } else {
      DrawItem(g, rect, colours, row);
    }
    // The icon grid never gets row lines, whatever gridLines says.
    if (layout_.view != kListIconGrid && (looks_.gridLines & kGridRows) != 0) {
      const float bottom = rect.y + rect.height - 1;
      Line(g, rect.x, bottom, rect.x + rect.width, bottom);
    }
    if (focusMark && row == model_.CurrentRow()) {
      DrawFrame(g, rect, kFrameDashed);
    }
  }
  // The clip is reset so later rows and copies are not confined to this slot.
  gdip::ResetClip(g);
}

void ListPainter::DrawReportRow(Gdiplus::GpGraphics* g, const ListRow& row, const Rect& rect,
                                const RowColours& colours, int rowIndex) {
  Fill(g, rect, colours.fill);
  const auto& columns = model_.Columns();
  const int height = layout_.rowHeight;
  const auto top = static_cast<int>(rect.y);
  // x counts from 0 in the rows image, adding each drawn column's width.
  int x = 0;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ListColumn& column = columns[c];
    if (column.width <= 0) continue;
    Rect cell = MakeRect(x + 1, top + 1, column.width - 3, height - 2);
    if (c == 0) {
      // Only the first column is indented: row.indent times the row icon width, e.g. indent 2 with
      // 16-pixel icons moves the text 32 pixels right.
      const int indent = row.indent * rowIcons_.Width();
      cell.x += static_cast<float>(indent);
      cell.width -= static_cast<float>(indent);
      if (looks_.checkBoxes) {
        const Rect box = layout_.CheckBoxRect(rowIndex, indent);
        // The source cell is chosen by x in the artwork and scaled by the artwork factor: at 200%
        // a checked box reads from x 68 a square twice kCheckBoxSize.
        const float sprite = row.checked ? kCheckBoxCheckedX : kCheckBoxUncheckedX;
        const ArtworkScale artwork = scale_.Artwork();
        const auto f = static_cast<float>(ArtworkFactor(artwork));
        gdip::DrawImagePart(g, CheckBoxImage(artwork), ToRectF(box),
                            Gdiplus::RectF(sprite * f, 0, ListLayout::kCheckBoxSize * f,
                                           ListLayout::kCheckBoxSize * f));
        cell.x += ListLayout::kCheckBoxRoom;
        cell.width -= ListLayout::kCheckBoxRoom;
      }
    }
    // Column c shows the model's cell c + 1 (cells count from 1); a missing cell draws as an empty
    // default cell.
    const ListCell text = model_.Cell(rowIndex, static_cast<int>(c) + 1).value_or(ListCell{});
    DrawCell(g, cell, CellWide(text), rowIcons_.Bitmap(text.image), column.alignment, colours.text);
    x += column.width;
    if ((looks_.gridLines & kGridColumns) != 0) {
      // Computed after x moved past the column, so the line lies on the column's last pixel, from
      // the row's top to its bottom.
      const auto edge = static_cast<float>(x - 1);
      Line(g, edge, rect.y, edge, rect.y + rect.height);
    }
  }
}

void ListPainter::DrawItem(Gdiplus::GpGraphics* g, const Rect& rect, const RowColours& colours,
                           int rowIndex) {
  const bool grid = layout_.view == kListIconGrid;
  Rect item = rect;
  if (grid) InflateRect(item, 1, 1, -2, -2);
  Fill(g, item, colours.fill);
  // Only the first cell is drawn in these views; without one the item keeps just its fill.
  const std::optional<ListCell> first = model_.Cell(rowIndex, 1);
  if (!first) return;
  const std::wstring text = CellWide(*first);
  Gdiplus::GpBitmap* icon = rowIcons_.Bitmap(first->image);
  const Gdiplus::SizeF size = MeasureWhole(g, text, looks_, item);
  // Spacing differs by view: the icon grid passes 0 and 3, the other views 2 and 0.
  ImageTextPlacement place = PlaceImageAndText(icon, looks_.iconPlacement, item, size,
                                               grid ? 0.0f : 2.0f, grid ? 3.0f : 0.0f, 2);
  // The text box is moved 2 pixels left and given the item's full width, whatever width the
  // placement gave it.
  place.text.x -= 2;
  place.text.width = item.width;
  if (icon != nullptr) DrawImageAt(g, icon, place.image, false);
  DrawText(g, place.text, text, looks_, model_.Columns().front().alignment, colours.text);
}

// --- composing ----------------------------------------------------------------

void ListPainter::Compose(Gdiplus::GpGraphics* graphics, bool withHeader) const {
  const Rect& header = layout_.header;
  if (withHeader && header_) {
    // The header is clipped one pixel short of its right and bottom edges and shifted by offsetX,
    // so it scrolls sideways with the rows.
    gdip::ClipToRect(graphics, Gdiplus::RectF(header.x, header.y, header.width - 1,
                                              header.height - 1));
    DrawScaledImageAt(graphics, header_.get(), header.x + static_cast<float>(layout_.offsetX), header.y,
                      scale_);
    gdip::ResetClip(graphics);
    // The header is then cut out of the clip, so the full-size background drawn next cannot cover
    // it.
    gdip::ClipToRect(graphics, ToRectF(header), Gdiplus::CombineModeExclude);
  }
  if (background_) DrawScaledImageAt(graphics, background_.get(), 0, 0, scale_);
  gdip::ClipToRect(graphics, ToRectF(layout_.rows));
  if (rows_) {
    // Only the horizontal offset is applied here; the rows image is placed at the content origin.
    DrawScaledImageAt(graphics, rows_.get(), layout_.content.x + static_cast<float>(layout_.offsetX),
                      layout_.content.y, scale_);
  }
  gdip::ResetClip(graphics);
}

void ListPainter::ComposeArea(Gdiplus::GpGraphics* graphics, const Rect& area) const {
  // Clip is the rows area intersected with the given area, so the header and everything else
  // outside stay as they are.
  gdip::ClipToRect(graphics, ToRectF(layout_.rows));
  gdip::ClipToRect(graphics, ToRectF(area), Gdiplus::CombineModeIntersect);
  // Clearing first lets the background and rows be drawn again over a transparent area without
  // stacking on the old pixels.
  gdip::Clear(graphics, 0);
  if (background_) DrawScaledImageAt(graphics, background_.get(), 0, 0, scale_);
  if (rows_) {
    DrawScaledImageAt(graphics, rows_.get(), layout_.content.x + static_cast<float>(layout_.offsetX),
                      layout_.content.y, scale_);
  }
  gdip::ResetClip(graphics);
}

}  // namespace tandrel
