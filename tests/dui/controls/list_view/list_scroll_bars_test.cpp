// The list's scrollbars follow its content: shown while it outgrows the view,
// and the view never scrolled past the last row.
#include "dui/controls/list_view/list_scroll_bars_p.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

// A content rectangle of 200 x 100; the bars are 10 thick.
ListLayout Layout(int contentHeight, bool verticalBar, int offsetY) {
  // The content rectangle stays the same in every case; only the content height, the bar flag and
  // the offset vary.
  ListLayout layout;
  layout.content = Rect{2, 20, 200, 100};
  layout.contentHeight = contentHeight;
  layout.verticalBar = verticalBar;
  layout.offsetY = offsetY;
  // FitRows derives layout.rows from the content and the bar flags, so a case that starts with a
  // bar starts with rows 190 wide.
  layout.FitRows();
  return layout;
}

// One case: the layout before FitContent and what FitContent must leave. The layout's offset is
// negative when scrolled, and the bar's position is the same amount made positive.
struct ContentCase {
  const char* name;
  int contentHeight;
  bool barBefore;
  int offsetBefore;
  bool redraw;
  bool bar;
  int offset;
  int maximum;          // of the vertical bar, when shown
  int horizontalWidth;  // the rows' width less 2
};

// The view is 100 tall, so 300 of content gives a maximum of 300 - 100 = 200. Content of 150
// allows only 50 of scroll, so an offset of -120 is pulled back to -50. The horizontal bar is 2
// narrower than the rows: 198 alone, 188 beside the 10-thick vertical bar.
TEST(ListScrollBars, VerticalBarAndOffsetFollowTheContentHeight) {
  const ContentCase cases[] = {
      {"fits, stays plain", 80, false, 0, false, false, 0, 0, 198},
      {"outgrows the view", 300, false, 0, true, true, 0, 200, 188},
      {"tall, scrolled within range", 300, true, -50, false, true, -50, 200, 188},
      {"shrinks below the scroll position", 150, true, -120, true, true, -50, 50, 188},
      {"shrinks to fit", 80, true, -30, true, false, 0, 0, 198},
  };
  for (const ContentCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListScrollBars bars;
    ListLayout layout = Layout(c.contentHeight, c.barBefore, c.offsetBefore);
    // No case expects a maximum of 1000, so a matching maximum shows that FitContent set it.
    bars.vertical().Maximum(1000);
    bars.vertical().Position(-c.offsetBefore);
    EXPECT_EQ(bars.FitContent(layout), c.redraw);
    EXPECT_EQ(layout.verticalBar, c.bar);
    EXPECT_EQ(bars.vertical().Visible(), c.bar ? 1 : 0);
    EXPECT_EQ(layout.rows.width, c.bar ? 190.0f : 200.0f);
    EXPECT_EQ(layout.offsetY, c.offset);
    EXPECT_EQ(bars.vertical().Position(), -c.offset);
    if (c.bar) {
      EXPECT_EQ(bars.vertical().Maximum(), c.maximum);
    }
    EXPECT_EQ(bars.horizontal().Width(), c.horizontalWidth);
  }
}

// Header widths up to the content's 200 need no bar. At 320 the bar shows, takes 10 off the rows'
// height (100 to 90) and gets a maximum of 320 - 200 - 2 = 118.
TEST(ListScrollBars, AHeaderWiderThanTheContentShowsTheHorizontalBar) {
  const struct {
    int headerWidth;
    bool wide;
  } cases[] = {{150, false}, {200, false}, {320, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headerWidth);
    ListScrollBars bars;
    ListLayout layout = Layout(0, false, 0);
    bars.FitHeader(layout, c.headerWidth);
    EXPECT_EQ(layout.horizontalBar, c.wide);
    EXPECT_EQ(bars.horizontal().Visible(), c.wide ? 1 : 0);
    EXPECT_EQ(layout.rows.height, c.wide ? 90.0f : 100.0f);
    if (c.wide) {
      EXPECT_EQ(bars.horizontal().Maximum(), c.headerWidth - 200 - 2);
    }
  }
}

TEST(ListScrollBars, PlacedAlongTheContentsBottomAndRightEdges) {
  ListScrollBars bars;
  const Rect list{30, 40, 210, 130};
  ListLayout layout = Layout(300, true, 0);  // taller than the view: both bars
  // Positions add the list origin (30, 40) to the content origin (2, 20). The horizontal bar's top
  // sits 10 above the content's bottom, 40 + 20 + 100 - 10 = 150. The vertical bar's left sits 10
  // inside the right edge, 30 + 2 + 200 - 10 = 222.
  bars.Place(list, layout);
  const Rect h = bars.horizontal().Bounds();
  const Rect v = bars.vertical().Bounds();
  EXPECT_EQ(h.x, 30 + 2 + 1.0f);
  EXPECT_EQ(h.y, 40 + 20 + 100 - 10.0f);
  EXPECT_EQ(h.width, 200 - 2 - 10.0f);  // stops short of the vertical bar
  EXPECT_EQ(v.x, 30 + 2 + 200 - 10.0f);
  EXPECT_EQ(v.y, 40 + 20 + 1.0f);
  EXPECT_EQ(v.height, 100 - 2.0f);
  layout = Layout(80, false, 0);
  bars.Place(list, layout);
  EXPECT_EQ(bars.horizontal().Bounds().width, 200 - 2.0f);  // alone: the whole width
}

}  // namespace
}  // namespace tandrel
