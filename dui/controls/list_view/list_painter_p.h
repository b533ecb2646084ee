// ListPainter: the three cached images of a list view and how they are drawn
// and composed. The background image holds the fill and the border, the
// header image the column titles, and the rows image only the rows in view,
// at their scrolled positions; so a row change redraws one row and a scroll
// redraws the rows in view, whatever the number of rows.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>

#include "dui/controls/list_view/list_icons_p.h"
#include "dui/controls/list_view/list_layout_p.h"
#include "dui/controls/list_view/list_model_p.h"
#include "dui/core/control_image.h"
#include "dui/core/drawing.h"
#include "dui/core/handles.h"

namespace tandrel {

// Grid line bits.
inline constexpr int kGridRows = 1;     // a line under each row
inline constexpr int kGridColumns = 2;  // a line after each column (report view)

// Colours, font and switches the painter reads.
struct ListLooks {
  Gdiplus::GpFont* font = nullptr;
  Gdiplus::GpStringFormat* format = nullptr;  // its alignment is set per column
  Argb background = 0xD2FFFFFF;               // 0 = none
  std::uint32_t border = 0x50000000;          // DrawFrame style 0..4, else an ARGB colour
  Argb hotBack = 0;                           // 0: the host's background at alpha 51
  Argb selectedBack = 0;                      // 0: the host's background at alpha 102
  Argb hotText = 0;                           // 0: the row's own colour
  Argb selectedText = 0;                      // 0: the row's own colour
  Argb headerText = 0;                        // 0: 0xD2000000
  COLORREF hostBackground = 0;
  int gridLines = kGridRows | kGridColumns;
  bool checkBoxes = false;
  int iconPlacement = 4;  // PlaceImageAndText kind in list view and icon grid
};

// The check boxes' artwork: four 17 x 17 cells (unchecked, unchecked lit,
// checked, checked lit). Made on first use; lives as long as the process.
// The copy drawn at the scale has its cells times the scale's factor.
[[nodiscard]] Gdiplus::GpImage* CheckBoxImage(ArtworkScale scale = ArtworkScale::k100);
inline constexpr int kCheckBoxUncheckedX = 0;
inline constexpr int kCheckBoxCheckedX = 34;

// The fill and text colour of a row in its state.
struct RowColours {
  Argb fill = 0;
  Argb text = 0;
};
[[nodiscard]] RowColours ColoursOf(const ListRow& row, const ListLooks& looks) noexcept;

class ListPainter {
 public:
  ListPainter(const ListLayout& layout, const ListModel& model, const ListLooks& looks,
              ListIcons& headerIcons, ListIcons& rowIcons) noexcept
      : layout_(layout), model_(model), looks_(looks), headerIcons_(headerIcons),
        rowIcons_(rowIcons) {}

  // The DPI the next images are made at (device pixels, logical drawing).
  void SetScale(DpiScale scale) noexcept { scale_ = scale; }
  // A new background image of the control's size.
  void BuildBackground(int width, int height);
  // The header image, made anew when missing, forced or of another width.
  // True when a new image was made.
  bool BuildHeader(bool force);
  // A new, transparent rows image of the rows' width and the view's height.
  void NewRowsImage();
  // One row into the rows image; a row that does not exist is only cleared.
  // focusMark: the dashed frame of the current row of a list with the key focus.
  void DrawRow(int row, bool focusMark);
  // The whole control image from the three images (the graphics of the
  // control's image, cleared).
  void Compose(Gdiplus::GpGraphics* graphics, bool withHeader) const;
  // The part of the control image inside the area (control coordinates):
  // cleared, background, rows.
  void ComposeArea(Gdiplus::GpGraphics* graphics, const Rect& area) const;
  void Release() noexcept;

  [[nodiscard]] Gdiplus::GpBitmap* BackgroundImage() const noexcept { return background_.get(); }
  [[nodiscard]] Gdiplus::GpBitmap* HeaderImage() const noexcept { return header_.get(); }
  [[nodiscard]] Gdiplus::GpBitmap* RowsImage() const noexcept { return rows_.get(); }
  // The header image's width, 0 without one.
  [[nodiscard]] int HeaderWidth() const noexcept { return headerWidth_; }

 private:
  void DrawReportRow(Gdiplus::GpGraphics* graphics, const ListRow& row, const Rect& rect,
                     const RowColours& colours, int rowIndex);
  void DrawItem(Gdiplus::GpGraphics* graphics, const Rect& rect, const RowColours& colours, int rowIndex);
  // Icon and text of one cell placed in the box (kind 4, x offset 1).
  void DrawCell(Gdiplus::GpGraphics* graphics, const Rect& box, const std::wstring& wide,
                Gdiplus::GpBitmap* icon, int alignment, Argb colour);

  const ListLayout& layout_;
  const ListModel& model_;
  const ListLooks& looks_;
  ListIcons& headerIcons_;
  ListIcons& rowIcons_;
  BitmapHandle background_;
  BitmapHandle header_;
  BitmapHandle rows_;
  GraphicsHandle rowsGraphics_;
  int headerWidth_ = 0;
  DpiScale scale_;
  DpiScale headerScale_;
};

}  // namespace tandrel
