/*
 * Checks the list view's layout arithmetic on its own, with no window or control.
 * ListLayout::Compute takes the control's width and height, the view kind, whether the header is
 * hidden and the font and icon metrics, and fills in the rectangles and row sizes. The later steps
 * build on that result: UpdateContentHeight takes a row count, UpdateTotalWidth a sum of column
 * widths, and UpdateVisibleRange and FitRows read fields the tests set directly, such as offsetY
 * and the scrollbar flags. So Compute has to come first whenever the size, kind or metrics change.
 */
#include "dui/controls/list_view/list_layout_p.h"

#include <gtest/gtest.h>

#include <vector>

namespace tandrel {
namespace {

// A font whose base height is 17 gives report rows of 20 pixels.
ListMetrics Base17() {
  // Only the base height is set; no icons, so the text alone decides the heights.
  ListMetrics m;
  m.baseHeight = 17;
  return m;
}

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, w);
  EXPECT_FLOAT_EQ(r.height, h);
}

TEST(ListLayoutTest, RectanglesOfTheResultsList) {
  ListLayout layout;
  layout.Compute(255, 257, kListReport, false, Base17());
  // The inner area is inset 2 on each side: 255 - 4 = 251 and 257 - 4 = 253.
  ExpectRect(layout.inner, 2, 2, 251, 253);
  EXPECT_EQ(layout.headerHeight, 17 + 6);
  ExpectRect(layout.header, 2, 2, 251, 23);
  // The content starts below the header, at 2 + 23 = 25, and is 253 - 23 = 230 high.
  ExpectRect(layout.content, 2, 25, 251, 230);
  ExpectRect(layout.rows, 2, 25, 251, 230);
  // The row height is the base height plus 3: 17 + 3 = 20.
  EXPECT_EQ(layout.rowHeight, 20);

  // true hides the header, so the content takes the whole inner area.
  layout.Compute(255, 257, kListReport, true, Base17());
  EXPECT_EQ(layout.headerHeight, 0);
  ExpectRect(layout.content, 2, 2, 251, 253);

  // Scrollbars shown take 10 pixels off the rows.
  layout.horizontalBar = layout.verticalBar = true;
  layout.FitRows();
  ExpectRect(layout.rows, 2, 2, 241, 243);
}

TEST(ListLayoutTest, IconsSetTheRowAndHeaderHeights) {
  ListMetrics m = Base17();
  m.headerIconHeight = 24;
  m.rowIconHeight = 24;
  ListLayout layout;
  layout.Compute(200, 200, kListReport, false, m);
  // An icon 24 high plus 6 sets both heights to 30.
  EXPECT_EQ(layout.headerHeight, 30);
  EXPECT_EQ(layout.rowHeight, 30);
  m.rowIconHeight = 16;  // lower than the text: the text decides
  layout.Compute(200, 200, kListReport, false, m);
  EXPECT_EQ(layout.rowHeight, 20);
  // The icon grid: text, icon and margins; items side by side.
  layout.Compute(200, 200, kListIconGrid, true, m);
  EXPECT_EQ(layout.rowHeight, 17 + 16 + 8);
  EXPECT_EQ(layout.itemWidth, 41 + 20);
  EXPECT_EQ(layout.itemsPerRow, 196 / 61);
}

TEST(ListLayoutTest, TotalWidthOfTheColumns) {
  ListLayout layout;
  layout.Compute(255, 257, kListReport, false, Base17());
  struct Case {
    std::vector<int> widths;
    int total;
  } const cases[] = {{{45, 196, 20}, 273}, {{45, 196, 10}, 251}, {{45, 100}, 251}, {{}, 251}};
  for (const Case& c : cases) {
    int sum = 0;
    for (int w : c.widths) sum += w;
    layout.UpdateTotalWidth(sum);
    EXPECT_EQ(layout.totalWidth, c.total) << "sum " << sum;
  }
  layout.Compute(255, 257, kListSingleColumn, true, Base17());
  // In the single-column view, the inner width is kept whatever the sum.
  layout.UpdateTotalWidth(900);
  EXPECT_EQ(layout.totalWidth, 251);
}

// 20 rows of 20 pixels in a view 200 high.
ListLayout TwentyRows() {
  ListLayout layout;
  // 204 - 4 leaves 200 for the rows, since the header is hidden.
  layout.Compute(100, 204, kListReport, true, Base17());
  // The argument is a row count: 20 rows of 20 make 400.
  layout.UpdateContentHeight(20);
  layout.UpdateTotalWidth(0);
  return layout;
}

TEST(ListLayoutTest, ScrollRangeAndWheelStep) {
  ListLayout layout = TwentyRows();
  ASSERT_EQ(layout.rows.height, 200);
  EXPECT_EQ(layout.contentHeight, 400);
  // The maximum scroll is 400 - 200 = 200, and a wheel step here is 60, three rows.
  EXPECT_EQ(layout.MaxScrollY(), 200);
  EXPECT_EQ(layout.WheelStep(), 60);
  // Scroll positions are clamped to the range 0 to 200.
  EXPECT_EQ(layout.ClampScrollY(-5), 0);
  EXPECT_EQ(layout.ClampScrollY(260), 200);
  EXPECT_EQ(layout.RowsPerPage(), 10);
  layout.UpdateContentHeight(5);
  // Five rows, 100 high, fit the view, so there is nothing to scroll.
  EXPECT_EQ(layout.MaxScrollY(), 0);
}

TEST(ListLayoutTest, VisibleRowsFollowTheOffset) {
  ListLayout layout = TwentyRows();
  struct Case {
    int offset;
    int first, last;
  } const cases[] = {{0, 1, 10}, {-60, 4, 13}, {-70, 4, 14}, {-200, 11, 20}, {-19, 1, 11}, {-20, 2, 11}};
  for (const Case& c : cases) {
    layout.offsetY = c.offset;
    layout.UpdateVisibleRange();
    EXPECT_EQ(layout.firstVisible, c.first) << "offset " << c.offset;
    EXPECT_EQ(layout.lastVisible, c.last) << "offset " << c.offset;
  }
  layout.offsetY = -70;
  // Row 4 starts at 60, so at offset -70 its top is -10; its width is 100 - 4 = 96.
  ExpectRect(layout.RowRect(4), 0, -10, 96, 20);
  // The argument is a content position: 70 falls in row 4, which covers 60 to 80.
  EXPECT_EQ(layout.RowAtOffset(70), 4);
  EXPECT_FALSE(layout.RowFullyShown(4));
  EXPECT_TRUE(layout.RowFullyShown(5));
  // Row 14 is cut at the bottom, since it spans 190 to 210 in a view 200 high.
  EXPECT_FALSE(layout.RowFullyShown(14));
}

TEST(ListLayoutTest, AlignedPositionsShowTheWholeRow) {
  ListLayout layout = TwentyRows();
  // Aligning to the bottom gives the row's end minus 200: 400 - 200 = 200 and 300 - 200 = 100; for
  // row 3, 60 - 200 is clamped to 0.
  EXPECT_EQ(layout.BottomAlignedPosition(20), 200);
  EXPECT_EQ(layout.BottomAlignedPosition(15), 100);
  EXPECT_EQ(layout.BottomAlignedPosition(3), 0);  // never above the first row
  layout.offsetY = -100;
  // Aligning to the top gives the row's start, (3 - 1) * 20 = 40, whatever the current offset.
  EXPECT_EQ(layout.TopAlignedPosition(3), 40);
  EXPECT_EQ(layout.BottomAlignedPosition(15), 100);
  // Row 20 starts at 380, which is clamped to the maximum of 200.
  EXPECT_EQ(layout.TopAlignedPosition(20), 200);  // never past the end
}

TEST(ListLayoutTest, IconGridPlacesItemsByLine) {
  ListMetrics m = Base17();
  m.rowIconHeight = 16;
  ListLayout layout;
  layout.Compute(200, 204, kListIconGrid, true, m);  // 3 items of 61 per line, lines of 41
  ASSERT_EQ(layout.itemsPerRow, 3);
  layout.UpdateContentHeight(7);
  // Seven items at 3 per line fill 3 lines of 41.
  EXPECT_EQ(layout.contentHeight, 3 * 41);
  ExpectRect(layout.RowRect(5), 61, 41, 61, 41);
  EXPECT_EQ(layout.RowAtOffset(45), 4);
  layout.UpdateVisibleRange();
  EXPECT_EQ(layout.firstVisible, 1);
  EXPECT_EQ(layout.lastVisible, 15);  // five lines start inside 200 pixels
  layout.UpdateContentHeight(30);
  EXPECT_EQ(layout.BottomAlignedPosition(15), 5 * 41 - 200);
  // In the grid, a wheel step is one line.
  EXPECT_EQ(layout.WheelStep(), 41);
}

}  // namespace
}  // namespace tandrel
