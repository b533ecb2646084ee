// ListLayout: the geometry of a list view - its rectangles, row and header
// heights, the width of its columns, the scroll offsets and the rows in view.
// Pure arithmetic; the list view feeds it sizes and reads positions back.
//
// Rows rectangle coordinates: the rows image and RowRect put row 1 at the
// top of the content rectangle, moved by the vertical offset.
#pragma once

#include <vector>

#include "dui/core/drawing.h"

namespace tandrel {

// Views of a list.
inline constexpr int kListReport = 0;
inline constexpr int kListIconGrid = 1;
inline constexpr int kListSingleColumn = 2;

// What the layout needs to know of the list's font and image lists.
struct ListMetrics {
  int baseHeight = 0;       // truncate(font height + 3)
  int headerIconHeight = 0; // 0 without a header image list
  int rowIconWidth = 0;     // 0 without a row image list
  int rowIconHeight = 0;
};

class ListLayout {
 public:
  // Extra width when the columns are wider than the content: room for the
  // vertical scrollbar.
  static constexpr int kOverflowMargin = 12;
  static constexpr int kScrollBarSize = 10;

  // The rectangles and heights for a control of the size; offsets stay.
  void Compute(float width, float height, int view, bool headerHidden, const ListMetrics& metrics);

  // Report view: the column widths' sum, + 12 when it exceeds the content
  // width, else the content width. Other views: the rows width.
  void UpdateTotalWidth(int columnWidthSum) noexcept;
  // The content height of so many rows.
  void UpdateContentHeight(int rowCount) noexcept;

  // A row's rectangle in the rows image.
  [[nodiscard]] Rect RowRect(int row) const noexcept;
  // The row at a distance from the top of all rows (not the view).
  [[nodiscard]] int RowAtOffset(int offset) const noexcept;
  // The top of a row's line (grid: its grid row) in the rows image.
  [[nodiscard]] int RowTop(int row) const noexcept;
  // Largest scroll position: content height - rows height, at least 0.
  [[nodiscard]] int MaxScrollY() const noexcept;
  [[nodiscard]] int ClampScrollY(int position) const noexcept;
  // Whether the whole row lies inside the rows rectangle.
  [[nodiscard]] bool RowFullyShown(int row) const noexcept;
  // The scroll position that puts the row's bottom at the bottom of the view.
  [[nodiscard]] int BottomAlignedPosition(int row) const noexcept;
  // The scroll position that puts the row's top at the top of the view.
  [[nodiscard]] int TopAlignedPosition(int row) const noexcept;
  // One wheel notch: three rows in report view, one row otherwise.
  [[nodiscard]] int WheelStep() const noexcept;
  // Whole rows that fit in the view, at least 1.
  [[nodiscard]] int RowsPerPage() const noexcept;
  // First and last visible row from the vertical offset (the last may lie
  // beyond the row count and is partly shown).
  void UpdateVisibleRange() noexcept;
  [[nodiscard]] bool InView(int row) const noexcept {
    return row >= firstVisible && row <= lastVisible && row >= 1;
  }
  // The width the rows image needs.
  [[nodiscard]] int RowsImageWidth() const noexcept;
  // The rows rectangle: the content less the scrollbars shown.
  void FitRows() noexcept;

  // Hit testing, with points in the control's own coordinates.
  // The row under the point; 0 outside the rows rectangle or past the rows.
  [[nodiscard]] int HitRow(float x, float y, int rowCount) const noexcept;
  // Report view: the first column whose right edge is not left of x; 1 when none.
  [[nodiscard]] int HitColumn(float x, const std::vector<int>& widths) const noexcept;
  // A point of the control in rows image coordinates.
  [[nodiscard]] float RowsImageX(float x) const noexcept { return x - content.x - static_cast<float>(offsetX); }
  [[nodiscard]] float RowsImageY(float y) const noexcept { return y - content.y; }
  // The check box square of a row in the rows image: 17 x 17, in front of
  // the first cell (moved right by the indent), centred in the row.
  [[nodiscard]] Rect CheckBoxRect(int row, int indentPixels) const noexcept;
  static constexpr int kCheckBoxSize = 17;
  static constexpr int kCheckBoxRoom = 18;

  int view = kListReport;
  Rect inner;    // the control inset by 2
  Rect header;   // the top of the inner rectangle
  Rect content;  // the inner rectangle below the header
  Rect rows;     // the content less visible scrollbars
  int headerHeight = 0;
  int baseHeight = 0;
  int rowHeight = 1;
  int itemWidth = 0;     // icon grid
  int itemsPerRow = 1;   // icon grid
  int totalWidth = 0;
  int contentHeight = 0;
  int offsetX = 0;  // 0 or negative
  int offsetY = 0;  // 0 or negative
  int firstVisible = 1;
  int lastVisible = 1;
  bool horizontalBar = false;  // shown: the rows end 10 above the content's bottom
  bool verticalBar = false;    // shown: the rows end 10 left of the content's right
};

}  // namespace tandrel
