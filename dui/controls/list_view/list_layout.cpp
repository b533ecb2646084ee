/*
 * Turns a control's size and its font and image sizes into the rectangles, row sizes and
 * scroll-dependent positions that a list view draws and hit-tests with. Compute sets the geometry
 * and calls FitRows. FitRows must run again whenever horizontalBar or verticalBar changes, because
 * the total width, content height, visible range and hit tests all read the rows rectangle it
 * leaves. Every query reads the public fields, so changing offsetY or the bar flags changes what
 * they return.
 */
#include "dui/controls/list_view/list_layout_p.h"

#include <algorithm>
#include <cmath>

namespace tandrel {

void ListLayout::Compute(float width, float height, int viewKind, bool headerHidden,
                         const ListMetrics& metrics) {
  view = viewKind;
  inner = Rect{2, 2, width - 4, height - 4};
  baseHeight = metrics.baseHeight;
  // Example: a base height of 17 and a 16-pixel header image give max(17, 16) + 6 = 23. A hidden
  // header takes no height.
  headerHeight = headerHidden ? 0 : std::max(baseHeight, metrics.headerIconHeight) + 6;
  header = Rect{inner.x, inner.y, inner.width, static_cast<float>(headerHeight)};
  content = Rect{inner.x, inner.y + static_cast<float>(headerHeight), inner.width,
                 inner.height - static_cast<float>(headerHeight)};
  // The rows rectangle is fitted before the grid branch because itemsPerRow divides its width.
  FitRows();
  if (view == kListIconGrid) {
    // Example: base 17 and 32-pixel icons give 57-pixel item lines and 77-pixel items, so a
    // 400-pixel rows width holds 5 items.
    rowHeight = baseHeight + metrics.rowIconHeight + 8;
    itemWidth = rowHeight + 20;
    itemsPerRow = std::max(1, static_cast<int>(rows.width) / std::max(1, itemWidth));
  } else {
    // A row icon at least as tall as the text sets the height (icon + 6); otherwise, or without
    // icons, it is base + 3, e.g. 17 + 3 = 20.
    rowHeight = metrics.rowIconHeight >= baseHeight && metrics.rowIconHeight > 0
                    ? metrics.rowIconHeight + 6
                    : baseHeight + 3;
    itemWidth = 0;
    itemsPerRow = 1;
  }
  // At least 1, since RowAtOffset, RowsPerPage and HitRow divide by it.
  rowHeight = std::max(rowHeight, 1);
}

void ListLayout::FitRows() noexcept {
  rows = content;
  if (horizontalBar) rows.height -= kScrollBarSize;
  if (verticalBar) rows.width -= kScrollBarSize;
}

void ListLayout::UpdateTotalWidth(int columnWidthSum) noexcept {
  if (view != kListReport) {
    totalWidth = static_cast<int>(rows.width);
    return;
  }
  const int contentWidth = static_cast<int>(content.width);
  // Example: columns summing 600 in a 500-wide content give 612; columns summing 400 give 500.
  totalWidth = columnWidthSum > contentWidth ? columnWidthSum + kOverflowMargin : contentWidth;
}

void ListLayout::UpdateContentHeight(int rowCount) noexcept {
  if (view == kListIconGrid) {
    // Rounds up: 11 items at 5 per line take 3 lines.
    const int lines = (rowCount + itemsPerRow - 1) / itemsPerRow;
    contentHeight = lines * rowHeight;
  } else {
    contentHeight = rowCount * rowHeight;
  }
}

int ListLayout::RowTop(int row) const noexcept {
  const int line = view == kListIconGrid ? (row - 1) / itemsPerRow : row - 1;
  // offsetY is 0 or negative, so a row scrolled above the view gets a negative top.
  return line * rowHeight + offsetY;
}

Rect ListLayout::RowRect(int row) const noexcept {
  const auto top = static_cast<float>(RowTop(row));
  if (view == kListIconGrid) {
    const int column = (row - 1) % itemsPerRow;
    return Rect{static_cast<float>(column * itemWidth), top, static_cast<float>(itemWidth),
                static_cast<float>(rowHeight)};
  }
  const float width = view == kListReport ? static_cast<float>(totalWidth) : rows.width;
  return Rect{0, top, width, static_cast<float>(rowHeight)};
}

int ListLayout::RowAtOffset(int offset) const noexcept {
  if (offset <= 0) return 1;
  const int line = offset / rowHeight;
  return view == kListIconGrid ? line * itemsPerRow + 1 : line + 1;
}

int ListLayout::MaxScrollY() const noexcept {
  return std::max(0, contentHeight - static_cast<int>(rows.height));
}

int ListLayout::ClampScrollY(int position) const noexcept {
  return std::clamp(position, 0, MaxScrollY());
}

bool ListLayout::RowFullyShown(int row) const noexcept {
  const int top = RowTop(row);
  return top >= 0 && top + rowHeight <= static_cast<int>(rows.height);
}

int ListLayout::BottomAlignedPosition(int row) const noexcept {
  // RowTop less offsetY is the row's distance from the top of all rows. Example: row 10, 20-pixel
  // rows, a 100-pixel view: 180 + 20 - 100 = 100, then clamped.
  return ClampScrollY(RowTop(row) - offsetY + rowHeight - static_cast<int>(rows.height));
}

int ListLayout::TopAlignedPosition(int row) const noexcept {
  return ClampScrollY(RowTop(row) - offsetY);
}

int ListLayout::WheelStep() const noexcept {
  return view == kListReport ? 3 * rowHeight : rowHeight;
}

int ListLayout::RowsPerPage() const noexcept {
  return std::max(1, static_cast<int>(rows.height) / rowHeight);
}

void ListLayout::UpdateVisibleRange() noexcept {
  // Steps line by line until a line's top reaches the view's bottom. Example: rows of 20, view
  // 100, offsetY -30: first is row 2 (top -10), row 8's top 110 stops the walk, so last is 7.
  firstVisible = RowAtOffset(-offsetY);
  const int step = view == kListIconGrid ? itemsPerRow : 1;
  int last = firstVisible;
  while (RowTop(last) < static_cast<int>(rows.height)) last += step;
  lastVisible = last - 1;
}

int ListLayout::HitRow(float x, float y, int rowCount) const noexcept {
  const float px = x - rows.x;
  const float py = y - rows.y;
  // Points outside the rows rectangle, over a scrollbar included, hit nothing.
  if (px < 0 || py < 0 || px >= rows.width || py >= rows.height) return 0;
  const float rx = px - static_cast<float>(offsetX);
  const int line = static_cast<int>(py - static_cast<float>(offsetY)) / rowHeight;
  int row = 0;
  if (view == kListIconGrid) {
    const int column = static_cast<int>(rx) / std::max(1, itemWidth);
    // Space right of the last item in a grid line hits nothing.
    if (column >= itemsPerRow) return 0;
    row = line * itemsPerRow + column + 1;
  } else {
    if (rx >= RowRect(1).width) return 0;
    row = line + 1;
  }
  return row >= 1 && row <= rowCount ? row : 0;
}

int ListLayout::HitColumn(float x, const std::vector<int>& widths) const noexcept {
  const float at = x - rows.x - static_cast<float>(offsetX);
  float right = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    right += static_cast<float>(widths[i]);
    // A point left of the first column also returns 1. Example: widths 50 and 80, a point at 60
    // gives column 2.
    if (right >= at) return static_cast<int>(i) + 1;
  }
  return 1;
}

Rect ListLayout::CheckBoxRect(int row, int indentPixels) const noexcept {
  // Example: a 20-pixel row puts the box 1 pixel below the row's top.
  const int top = RowTop(row) + 1 + (rowHeight - 2 - kCheckBoxSize) / 2;
  return MakeRect(1 + indentPixels, top, kCheckBoxSize, kCheckBoxSize);
}

int ListLayout::RowsImageWidth() const noexcept {
  return std::max({totalWidth, static_cast<int>(rows.width), 1});
}

}  // namespace tandrel
