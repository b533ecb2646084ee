/*
 * Drives ExListView through the host fixture's window. Send delivers mouse, key and wheel messages
 * and Pump runs posted work; the tests then read the list's Geometry, its scrollbars, its
 * callbacks and pixels from its rows, header and composed images. MakeList creates a two-column
 * list at (10, 10) whose row n shows "n" in column 1. TenRowView sizes a list so its view holds
 * exactly ten rows, which the keyboard, wheel and scroll counts rely on. Parameterised suites turn
 * tables of grid options, clicks, keys and scroll methods into cases.
 */
#include "dui/controls/list_view/list_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "tests/dui/core/probe_control.h"
#include "tests/support/headless_window.h"

namespace tandrel {
namespace {

using testing::Alpha;

constexpr Argb kSelectedBack = 0x320088FF;  // the results list's: RGB 0xFF8800 at alpha 50
// The list's origin in the window; RowPoint adds it to turn list coordinates into window client
// coordinates.
constexpr int kListX = 10;
constexpr int kListY = 10;

// The host fixture's window is smaller than the lists: composition is cut
// to the window, while the lists' own images and input are whole.
class ListViewTest : public testing::HostFixture {
 protected:
  // A report list of two columns (45 and 196 wide) with rows numbered 1, 2, ...
  ExListView& MakeList(int rows, ListViewOptions options = {}, int width = 255, int height = 257) {
    // Each list lives behind a unique_ptr, so references already handed out stay valid as the
    // vector grows.
    lists.push_back(std::make_unique<ExListView>());
    ExListView& list = *lists.back();
    // gtest's fatal ASSERT macros need a void function, and this one returns a reference, so
    // EXPECT is used.
    EXPECT_NE(list.Create(window.hwnd(), kListX, kListY, width, height, options), nullptr);
    NewColumn id;
    id.title = "ID";
    id.width = 45;
    list.InsertColumn(id);
    NewColumn title;
    title.title = "title";
    title.width = 196;
    list.InsertColumn(title);
    // Row n holds n in column 1, and the click and worker tests compare CellText against that.
    for (int i = 1; i <= rows; ++i) {
      const int row = list.InsertRow();
      list.SetCellText(row, 1, std::to_string(i));
    }
    // Runs the work the inserts posted, so the layout and scrollbars are settled before the caller
    // reads them.
    Pump();
    return list;
  }

  // A list whose view holds exactly ten rows, without a header.
  ExListView& TenRowView(int rows, ListViewOptions options = {}) {
    options.headerHidden = 1;
    // This throwaway list only measures the row height for these options; pop_back destroys it
    // before the real list is made.
    ExListView& probe = MakeList(0, options);
    const int rowHeight = probe.Geometry().rowHeight;
    lists.pop_back();
    // The inner area is 4 smaller than the list (257 tall gives 253 inside), so 10 * rowHeight + 4
    // leaves room for exactly ten rows.
    return MakeList(rows, options, 255, 10 * rowHeight + 4);
  }

  // The client point over a row of the list (x inside the list).
  static LPARAM RowPoint(ExListView& list, int row, int x = 120) {
    const ListLayout& g = list.Geometry();
    // Gives the vertical middle of the row. content.y moves from rows coordinates to list
    // coordinates. RowTop already includes the scroll offset: once scrolled, RowTop(25) +
    // rowHeight equals rows.height in the EnsureVisible test.
    const int y = static_cast<int>(g.content.y) + g.RowTop(row) + g.rowHeight / 2;
    return MAKELPARAM(kListX + x, kListY + y);
  }
  void Click(ExListView& list, int row, WPARAM keys = MK_LBUTTON) {
    // The press and release use the same point, because a release over another row calls no click.
    Send(WM_MOUSEMOVE, 0, RowPoint(list, row));
    Send(WM_LBUTTONDOWN, keys, RowPoint(list, row));
    Send(WM_LBUTTONUP, 0, RowPoint(list, row));
  }
  static void HoldShift(bool down) {
    // Key messages carry no modifier state, so Shift is set in this thread's keyboard state for
    // the list's key handling to read.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  static std::uint32_t RowsPixel(ExListView& list, int x, int y) {
    // A read outside the image gives a value no check expects, so it fails rather than passing as
    // an empty 0.
    return gdip::PixelAt(list.Images().RowsImage(), x, y).value_or(0xDEADBEEF);
  }
  // A pixel of a row in the rows image, right of the text of the title column.
  static std::uint32_t RowFill(ExListView& list, int row) {
    const ListLayout& g = list.Geometry();
    // x 230 lies inside the title column (45 to 241) beyond short texts; 2 below the row's top
    // keeps clear of the line under the row above.
    return RowsPixel(list, 230, g.RowTop(row) + 2);
  }
  static std::vector<int> States(ExListView& list) {
    std::vector<int> states;
    for (int row = 1; row <= list.RowCount(); ++row) states.push_back(list.RowState(row));
    return states;
  }

  std::vector<std::unique_ptr<ExListView>> lists;
};

TEST_F(ListViewTest, LaysOutTheResultsList) {
  ExListView& list = MakeList(0);
  const ListLayout& g = list.Geometry();
  // A 255 by 257 list leaves a 2-pixel frame: the inner area is 251 by 253, starting at x 2.
  EXPECT_EQ(g.inner.x, 2);
  EXPECT_EQ(g.inner.width, 251);
  EXPECT_EQ(g.inner.height, 253);
  EXPECT_EQ(g.headerHeight, g.baseHeight + 6);
  EXPECT_EQ(g.rowHeight, g.baseHeight + 3);
  // The columns, 45 + 196 = 241, are narrower than 251, so the total takes the whole inner width.
  EXPECT_EQ(g.totalWidth, 251);  // 45 + 196 fit
  EXPECT_EQ(list.VerticalBar().Visible(), 0);
  EXPECT_EQ(list.HorizontalBar().Visible(), 0);
  // The scrollbars are the list's children, placed along its content.
  EXPECT_EQ(list.VerticalBar().Parent(), &list);
  // The bar's x is list x plus inner x plus inner width, less its 10 thickness: 10 + 2 + 251 - 10
  // = 253.
  EXPECT_EQ(list.VerticalBar().X(), kListX + 2 + 251 - 10);
  EXPECT_EQ(list.VerticalBar().Height(), static_cast<int>(g.content.height) - 2);
  // A third column wider than the rest shows the horizontal bar.
  NewColumn wide;
  wide.width = 20;
  list.InsertColumn(wide);
  // 45 + 196 + 20 = 261 exceeds 251, and the total becomes 273, which is 12 more than the columns;
  // the bar takes 10 from the rows' height.
  EXPECT_EQ(list.Geometry().totalWidth, 273);
  EXPECT_EQ(list.HorizontalBar().Visible(), 1);
  EXPECT_EQ(list.Geometry().rows.height, g.content.height - 10);
  // A wider list lays itself out anew: the columns fit, the bars follow.
  list.Width(300);
  // At 300 wide the inner width is 296, enough for the columns again, so the total fills it and
  // the horizontal bar hides.
  EXPECT_EQ(list.Geometry().inner.width, 296);
  EXPECT_EQ(list.Geometry().totalWidth, 296);
  EXPECT_EQ(list.HorizontalBar().Visible(), 0);
  EXPECT_EQ(list.VerticalBar().X(), kListX + 2 + 296 - 10);
  EXPECT_EQ(list.Images().HeaderWidth(), 296);
}

// lines is the gridLines option. The table pairs 1 with lines under the rows, 2 with lines after
// the columns and 3 with both.
struct GridCase {
  int lines;
  bool underRows;
  bool afterColumns;
};

class ListGridTest : public ListViewTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(ListGridTest, DrawsTheGridLinesAskedFor) {
  ListViewOptions options;
  options.gridLines = GetParam().lines;
  ExListView& list = MakeList(3, options);
  const ListLayout& g = list.Geometry();
  // The last pixel line of row 2, where a line under the row is drawn.
  const int bottom = g.RowTop(2) + g.rowHeight - 1;
  // Under row 2, right of every text; after column 1, below its text.
  const std::uint32_t under = RowsPixel(list, 230, bottom);
  // x 44 is the last pixel of the 45-wide ID column, and one line below row 2's top keeps off the
  // line above it.
  const std::uint32_t after = RowsPixel(list, 44, g.RowTop(2) + 1);
  EXPECT_EQ(under, GetParam().underRows ? 0x33000000u : 0u);
  EXPECT_EQ(after, GetParam().afterColumns ? 0x33000000u : 0u);
  // The header always has its separators and its bottom line.
  Gdiplus::GpBitmap* header = list.Images().HeaderImage();
  ASSERT_NE(header, nullptr);
  // The header is checked the same way for every gridLines value: its separator pixel differs from
  // the one beside it, and its bottom line is more opaque than the pixels just above.
  const std::uint32_t separator = gdip::PixelAt(header, 44, 5).value_or(0);
  const std::uint32_t beside = gdip::PixelAt(header, 40, 5).value_or(0);
  EXPECT_NE(separator, beside);
  EXPECT_GT(Alpha(gdip::PixelAt(header, 230, g.headerHeight - 2).value_or(0)),
            Alpha(gdip::PixelAt(header, 230, g.headerHeight - 4).value_or(0)));
}

INSTANTIATE_TEST_SUITE_P(Table, ListGridTest,
                         ::testing::Values(GridCase{0, false, false}, GridCase{1, true, false},
                                           GridCase{2, false, true}, GridCase{3, true, true}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                           return "Lines" + std::to_string(info.param.lines);
                         });

TEST_F(ListViewTest, RowsAreFilledByTheirState) {
  ListViewOptions options;
  options.singleSelection = 0;
  options.selectedBackColor = kSelectedBack;
  options.gridLines = 0;
  ExListView& list = MakeList(4, options);
  // With multiple selection allowed, Select returns 1; in single-selection mode the search test
  // shows it returning 0.
  EXPECT_EQ(list.Select(2), 1);
  Send(WM_MOUSEMOVE, 0, RowPoint(list, 3));
  EXPECT_EQ(list.RowState(3), kRowHot);
  EXPECT_EQ(RowFill(list, 1), 0u);  // normal rows are not filled
  EXPECT_EQ(RowFill(list, 2), kSelectedBack);
  // Without a hot colour of its own: the host's background at alpha 51.
  EXPECT_EQ(RowFill(list, 3), ArgbFromRgb(kGreen, 51));
  // The composed control shows the selected row over the list's background.
  const ListLayout& g = list.Geometry();
  // content.y moves from the rows image to the composed image, where the list's own background
  // lies under the fill.
  const auto y = static_cast<int>(g.content.y) + g.RowTop(2) + 2;
  const std::uint32_t selected = gdip::PixelAt(list.Image(), 232, y).value_or(0);
  // Two rows below row 2 is row 4, a normal row with no fill.
  const std::uint32_t plain = gdip::PixelAt(list.Image(), 232, y + g.rowHeight * 2).value_or(0);
  EXPECT_NE(selected, plain);
  EXPECT_GT(testing::Blue(selected), testing::Red(selected));
}

TEST_F(ListViewTest, HotTrackingFollowsTheMouse) {
  ExListView& list = MakeList(6);
  // Making row 5 current also selects it, as the states below show.
  list.CurrentRow(5);
  Send(WM_MOUSEMOVE, 0, RowPoint(list, 3));
  EXPECT_EQ(list.HotRow(), 3);
  Send(WM_MOUSEMOVE, 0, RowPoint(list, 4));
  EXPECT_EQ(list.HotRow(), 4);
  // States are listed in row order; 0 is normal.
  EXPECT_EQ(States(list), (std::vector<int>{0, 0, 0, kRowHot, kRowSelected, 0}));
  // A selected row under the mouse keeps its state.
  Send(WM_MOUSEMOVE, 0, RowPoint(list, 5));
  // Row 5 stays selected and row 4 loses the hot state, so no row shows hot.
  EXPECT_EQ(States(list), (std::vector<int>{0, 0, 0, 0, kRowSelected, 0}));
  Send(WM_MOUSEMOVE, 0, RowPoint(list, 2));
  // y 250 lies below the sixth row of this 257-high list.
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(kListX + 120, kListY + 250));  // below the rows
  EXPECT_EQ(list.HotRow(), 0);
  EXPECT_EQ(States(list), (std::vector<int>{0, 0, 0, 0, kRowSelected, 0}));
}

TEST_F(ListViewTest, HoverSelectMakesTheRowUnderTheMouseCurrent) {
  ExListView& list = MakeList(6);
  list.HoverSelect(true);
  std::vector<int> pressed;
  // With hover select, moving onto a new row fires OnPress and makes that row current and the only
  // one selected.
  list.OnPress([&](ExListView&, int row, int) { pressed.push_back(row); });
  Send(WM_MOUSEMOVE, 0, RowPoint(list, 3));
  Send(WM_MOUSEMOVE, 0, RowPoint(list, 3, 30));  // the same row: nothing new
  Send(WM_MOUSEMOVE, 0, RowPoint(list, 5));
  // The second move stays within row 3 (at x 30) and fires nothing, so only 3 and 5 are reported.
  EXPECT_EQ(pressed, (std::vector<int>{3, 5}));
  EXPECT_EQ(list.CurrentRow(), 5);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{5}));
  EXPECT_EQ(States(list), (std::vector<int>{0, 0, 0, 0, kRowSelected, 0}));
}

TEST_F(ListViewTest, ColumnChangesRedrawTheHeader) {
  ExListView& list = MakeList(2);
  // Counts dark pixels (red under 0x80) over the second column's title area, from x 48 to 229,
  // between the header's top and bottom edges.
  const auto inkOf = [&] {
    int ink = 0;
    Gdiplus::GpBitmap* header = list.Images().HeaderImage();
    for (int x = 48; x < 230; ++x) {
      for (int y = 2; y < list.Geometry().headerHeight - 3; ++y) {
        if (testing::Red(gdip::PixelAt(header, x, y).value_or(0)) < 0x80) ++ink;
      }
    }
    return ink;
  };
  const int shortTitle = inkOf();
  EXPECT_TRUE(list.SetColumnTitle(2, "a much longer column title"));
  EXPECT_EQ(list.ColumnTitle(2), "a much longer column title");
  EXPECT_GT(inkOf(), shortTitle);
  // A wider column: the total width and the horizontal bar follow once the
  // posted notification ran.
  EXPECT_TRUE(list.SetColumnWidth(2, 300));
  // The total changes at once, 45 + 300 + 12 = 357, but the bar only shows after Pump runs the
  // posted notification.
  EXPECT_EQ(list.Geometry().totalWidth, 45 + 300 + 12);
  Pump();
  EXPECT_EQ(list.HorizontalBar().Visible(), 1);
  EXPECT_EQ(list.Images().HeaderWidth(), 357);
  // There is no column 3.
  EXPECT_FALSE(list.SetColumnWidth(3, 10));
  EXPECT_TRUE(list.DeleteColumn(2));
  // Column 1 alone (45) fits again, so the total goes back to the inner width of 251, and row 1's
  // ID cell keeps its text.
  EXPECT_EQ(list.Geometry().totalWidth, 251);
  EXPECT_EQ(list.HorizontalBar().Visible(), 0);
  EXPECT_EQ(list.CellText(1, 1), "1");
}

TEST_F(ListViewTest, HoveringACellShowsItsTextAsTooltip) {
  ExListView& list = MakeList(2);
  list.SetCellText(2, 2, "a long title");
  // x 100 lies in the title column, past the ID column's 45, so the tooltip takes that cell's
  // text.
  Send(WM_MOUSEMOVE, 0, RowPoint(list, 2, 100));
  char text[64] = {};
  TTTOOLINFOA info{};
  info.cbSize = sizeof(info);
  info.lpszText = text;
  // TTM_ENUMTOOLSA with index 0 fills info for the first tool and copies its text into the buffer
  // that lpszText points to.
  ASSERT_TRUE(SendMessageA(host.TooltipWindow(), TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_STREQ(text, "a long title");
  Send(WM_MOUSEMOVE, 0, RowPoint(list, 2, 20));  // the ID column of the same row
  ASSERT_TRUE(SendMessageA(host.TooltipWindow(), TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_STREQ(text, "2");
}

struct ClickCase {
  const char* name;
  int singleSelection;
  std::vector<std::pair<int, WPARAM>> presses;  // row, keys
  std::vector<int> selection;
  int current;
};

class ListClickTest : public ListViewTest, public ::testing::WithParamInterface<ClickCase> {};

// Each case is a sequence of left clicks under one selection mode, then the selection expected in
// its order and the current row.
TEST_P(ListClickTest, SelectsByClickCtrlAndShift) {
  const ClickCase& c = GetParam();
  ListViewOptions options;
  options.singleSelection = c.singleSelection;
  ExListView& list = MakeList(8, options);
  std::vector<int> pressed;
  list.OnPress([&](ExListView&, int row, int) { pressed.push_back(row); });
  // Each press is a full click with MK_LBUTTON plus the case's keys.
  for (const auto& [row, keys] : c.presses) Click(list, row, MK_LBUTTON | keys);
  EXPECT_EQ(list.SelectedRows(), c.selection);
  EXPECT_EQ(list.CurrentRow(), c.current);
  // Every click fires OnPress once, whatever keys were held.
  EXPECT_EQ(pressed.size(), c.presses.size());
  // IsSelected and a nonzero FindSelected must agree for every row.
  for (int row = 1; row <= 8; ++row) {
    const bool selected = list.FindSelected(row) != 0;
    EXPECT_EQ(list.IsSelected(row), selected) << "row " << row;
  }
}

// Shift selects from the current row to the pressed one, listed in that order, so going upwards
// gives {5, 4, 3, 2}. A Ctrl-click on a selected row unselects it but still makes it current. With
// no current row, Shift selects the pressed row alone.
INSTANTIATE_TEST_SUITE_P(
    Table, ListClickTest,
    ::testing::Values(
        ClickCase{"SingleKeepsOne", 1, {{2, 0}, {5, 0}}, {5}, 5},
        ClickCase{"SingleIgnoresCtrl", 1, {{2, 0}, {5, MK_CONTROL}}, {5}, 5},
        ClickCase{"MultiPlainClickReplaces", 0, {{2, 0}, {5, 0}}, {5}, 5},
        ClickCase{"CtrlAdds", 0, {{2, 0}, {5, MK_CONTROL}, {7, MK_CONTROL}}, {2, 5, 7}, 7},
        ClickCase{"CtrlOnSelectedDeselects", 0, {{2, 0}, {5, MK_CONTROL}, {2, MK_CONTROL}}, {5}, 2},
        ClickCase{"ShiftUpwards", 0, {{5, 0}, {2, MK_SHIFT}}, {5, 4, 3, 2}, 2},
        ClickCase{"ShiftDownwards", 0, {{3, 0}, {6, MK_SHIFT}}, {3, 4, 5, 6}, 6},
        ClickCase{"ShiftWithoutCurrentTakesThePressedRow", 0, {{4, MK_SHIFT}}, {4}, 4}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(ListViewTest, RightPressInsideASelectionKeepsIt) {
  ListViewOptions options;
  options.singleSelection = 0;
  ExListView& list = MakeList(6, options);
  // A click on 2 and a Shift-click on 4 leave {2, 3, 4} selected.
  Click(list, 2);
  Click(list, 4, MK_SHIFT);
  int rightClicked = 0;
  list.OnRightClick([&](ExListView&, int row, int) { rightClicked = row; });
  // The right press on row 3 falls inside the selection, so the selection stays and the callback
  // receives row 3.
  Send(WM_RBUTTONDOWN, MK_RBUTTON, RowPoint(list, 3));
  Send(WM_RBUTTONUP, 0, RowPoint(list, 3));
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(rightClicked, 3);
  // Outside the selection it selects the row alone.
  Send(WM_RBUTTONDOWN, MK_RBUTTON, RowPoint(list, 6));
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{6}));
}

TEST_F(ListViewTest, ReleaseOverAnotherRowCallsNoClick) {
  ExListView& list = MakeList(6);
  std::vector<int> clicked;
  list.OnLeftClick([&](ExListView&, int row, int) { clicked.push_back(row); });
  // Press on row 2 and release on row 4: no click; the full click on row 3 that follows gives
  // exactly one.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, RowPoint(list, 2));
  Send(WM_LBUTTONUP, 0, RowPoint(list, 4));
  EXPECT_TRUE(clicked.empty());
  Click(list, 3);
  EXPECT_EQ(clicked, (std::vector<int>{3}));
}

TEST_F(ListViewTest, CheckBoxPressTogglesOnlyTheFlag) {
  ListViewOptions options;
  options.checkBoxes = 1;
  ExListView& list = MakeList(3, options);
  list.CurrentRow(3);
  std::vector<std::pair<int, int>> checks;
  int presses = 0;
  list.OnCheck([&](ExListView&, int row, int flag) { checks.emplace_back(row, flag); });
  list.OnPress([&](ExListView&, int, int) { ++presses; });
  // CheckBoxRect is in rows-image coordinates. Adding the content origin and the list's position
  // turns it into a window point 8 pixels inside the box.
  const Rect box = list.Geometry().CheckBoxRect(2, 0);
  const LPARAM inBox = MAKELPARAM(kListX + static_cast<int>(list.Geometry().content.x + box.x) + 8,
                                  kListY + static_cast<int>(list.Geometry().content.y + box.y) + 8);
  // Dark pixels inside the box, within its border: the tick.
  const auto tickPixels = [&] {
    // Counts opaque (alpha over 0x80), dark (red under 0x60) pixels from 3 to 13 inside the box,
    // off its border.
    int dark = 0;
    for (int y = 3; y < 14; ++y) {
      for (int x = 3; x < 14; ++x) {
        const std::uint32_t p = RowsPixel(list, static_cast<int>(box.x) + x, static_cast<int>(box.y) + y);
        if (Alpha(p) > 0x80 && testing::Red(p) < 0x60) ++dark;
      }
    }
    return dark;
  };
  EXPECT_EQ(tickPixels(), 0);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, inBox);
  Send(WM_LBUTTONUP, 0, inBox);
  EXPECT_TRUE(list.Checked(2));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, inBox);
  Send(WM_LBUTTONUP, 0, inBox);
  EXPECT_FALSE(list.Checked(2));
  // Each toggle reports the row and its new flag. OnPress never fires, and the selection stays on
  // row 3, set by CurrentRow(3).
  EXPECT_EQ(checks, (std::vector<std::pair<int, int>>{{2, 1}, {2, 0}}));
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{3}));
  // The tick shows when checked from the program too.
  list.SetChecked(2, true);
  // SetChecked redraws the rows image as a press does.
  EXPECT_GT(tickPixels(), 5);
}

struct KeyCase {
  const char* name;
  std::vector<int> keys;
  bool shift;
  int current;
  std::vector<int> selection;
};

class ListKeyTest : public ListViewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ListKeyTest, MovesTheCurrentRowAndShowsIt) {
  const KeyCase& c = GetParam();
  ListViewOptions options;
  options.singleSelection = 0;
  // Forty rows in a ten-row view, starting from current row 12.
  ExListView& list = TenRowView(40, options);
  list.CurrentRow(12);
  host.FocusControl(&list, false);
  ASSERT_EQ(host.Focus(), &list);
  // Shift is held for every key of the case and released after.
  HoldShift(c.shift);
  for (int key : c.keys) Send(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
  HoldShift(false);
  EXPECT_EQ(list.CurrentRow(), c.current);
  EXPECT_EQ(list.SelectedRows(), c.selection);
  // Whatever the key, the new current row ends fully in view, and the bar's position mirrors the
  // offset.
  EXPECT_TRUE(list.Geometry().RowFullyShown(c.current)) << "offset " << list.Geometry().offsetY;
  EXPECT_EQ(list.VerticalBar().Position(), -list.Geometry().offsetY);
}

// A page moves ten rows: Page Down goes from 12 to 22, and Page Up goes to 2 and then stops at 1.
// With Shift the selection runs from the anchor, 12, to the current row, so moving back towards
// the anchor shrinks it: down, down, up leaves {12, 13}.
INSTANTIATE_TEST_SUITE_P(
    Table, ListKeyTest,
    ::testing::Values(KeyCase{"Down", {VK_DOWN}, false, 13, {13}},
                      KeyCase{"Up", {VK_UP, VK_UP}, false, 10, {10}},
                      KeyCase{"Home", {VK_HOME}, false, 1, {1}},
                      KeyCase{"End", {VK_END}, false, 40, {40}},
                      KeyCase{"PageDown", {VK_NEXT}, false, 22, {22}},
                      KeyCase{"PageUp", {VK_PRIOR}, false, 2, {2}},
                      KeyCase{"PageUpStopsAtTheFirst", {VK_PRIOR, VK_PRIOR}, false, 1, {1}},
                      KeyCase{"DownStopsAtTheLast", {VK_END, VK_DOWN}, false, 40, {40}},
                      KeyCase{"ShiftDownExtends", {VK_DOWN, VK_DOWN}, true, 14, {12, 13, 14}},
                      KeyCase{"ShiftUpExtends", {VK_UP}, true, 11, {12, 11}},
                      KeyCase{"ShiftBackShrinksFromTheAnchor", {VK_DOWN, VK_DOWN, VK_UP}, true, 13, {12, 13}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Tabbed to with no current row, the list puts its focus mark on the top row
// fully in view (selecting nothing); Space selects that row and is no click;
// the arrows go on from it. A click's focus leaves the rows alone. A mark
// scrolled away comes back into view with the next Tab, a selection stays.
TEST_F(ListViewTest, TabbedToItMarksTheTopRowInViewAndSpaceSelectsIt) {
  ExListView& list = TenRowView(30);
  list.EnsureVisible(25);
  Pump();
  const ListLayout& g = list.Geometry();
  // The row at firstVisible may be cut off at the top, so the loop steps on to the first row shown
  // whole.
  int top = g.firstVisible;
  while (!g.RowFullyShown(top)) ++top;
  // Shows that the view really scrolled away from row 1.
  ASSERT_GT(top, 1);
  int clicks = 0;
  list.Bind(EXM_CLICK, [&](ExControl*, UINT, WPARAM, LPARAM) { ++clicks; });
  auto rowPixels = [&](int row) {
    std::vector<std::uint32_t> pixels;
    const int y0 = list.Geometry().RowTop(row);
    for (int y = y0; y < y0 + list.Geometry().rowHeight; ++y) {
      for (int x = 0; x < 240; ++x) pixels.push_back(RowsPixel(list, x, y));
    }
    return pixels;
  };
  const std::vector<std::uint32_t> plain = rowPixels(top);
  // Focus given as a click gives it leaves the current row at 0. ClearFocus then lets the Tab
  // below bring fresh keyboard focus.
  host.FocusControl(&list, false);
  EXPECT_EQ(list.CurrentRow(), 0);
  host.ClearFocus();

  // Tab moves key focus to the list, which marks the top row but selects nothing.
  Send(WM_KEYDOWN, VK_TAB, 0);
  ASSERT_EQ(host.KeyFocus(), &list);
  EXPECT_EQ(list.CurrentRow(), top);
  EXPECT_TRUE(list.SelectedRows().empty());
  const std::vector<std::uint32_t> marked = rowPixels(top);
  int differing = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) differing += plain[i] != marked[i] ? 1 : 0;
  EXPECT_GT(differing, 100);  // a dotted frame around the row

  // Scrolled away and tabbed to again: the unselected mark comes along.
  list.EnsureVisible(1);
  Pump();
  host.ClearFocus();
  Send(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(list.CurrentRow(), 1);

  // Space selects the marked row without an EXM_CLICK.
  Send(WM_KEYDOWN, VK_SPACE, 0);
  Send(WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(clicks, 0);
  // Down moves on from the marked row and selects row 2 alone.
  Send(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(list.CurrentRow(), 2);
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{2});
  // A selected current row keeps its place when it is out of view.
  list.EnsureVisible(25);
  Pump();
  host.ClearFocus();
  Send(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(list.CurrentRow(), 2);
}

TEST_F(ListViewTest, WheelScrollsThreeRowsAndStopsAtTheEnds) {
  ExListView& list = TenRowView(20);
  const int rowHeight = list.Geometry().rowHeight;
  ASSERT_EQ(list.Geometry().rows.height, 10 * rowHeight);
  EXPECT_EQ(list.VerticalBar().Visible(), 1);
  // Twenty rows in a ten-row view give a maximum of ten rows' height.
  EXPECT_EQ(list.VerticalBar().Maximum(), 10 * rowHeight);
  host.FocusControl(&list, false);
  // The wheel delta sits in WPARAM's high word; a negative delta is a turn towards the user, which
  // scrolls down.
  const WPARAM towardsUser = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  const WPARAM away = MAKEWPARAM(0, WHEEL_DELTA);
  Send(WM_MOUSEWHEEL, towardsUser, 0);
  // One notch moves 3 rows: the offset is -3 rows and row 4 is at the top.
  EXPECT_EQ(list.Geometry().offsetY, -3 * rowHeight);
  EXPECT_EQ(list.Geometry().firstVisible, 4);
  EXPECT_EQ(list.VerticalBar().Position(), 3 * rowHeight);
  // Five more notches would reach 18 rows, but the offset stops at the maximum of 10.
  for (int i = 0; i < 5; ++i) Send(WM_MOUSEWHEEL, towardsUser, 0);
  EXPECT_EQ(list.Geometry().offsetY, -10 * rowHeight);
  Send(WM_MOUSEWHEEL, away, 0);
  // One notch back gives 10 - 3 = 7 rows, so row 8 is at the top.
  EXPECT_EQ(list.Geometry().offsetY, -7 * rowHeight);
  // The rows image now holds row 8 at the top: its number is drawn there.
  EXPECT_EQ(list.Geometry().firstVisible, 8);
  // A list that fits does not scroll.
  ExListView& few = MakeList(3);
  host.FocusControl(&few, false);
  Send(WM_MOUSEWHEEL, towardsUser, 0);
  EXPECT_EQ(few.Geometry().offsetY, 0);
}

TEST_F(ListViewTest, EnsureVisibleScrollsTheLastRowExactlyIntoView) {
  ExListView& list = TenRowView(25);
  const ListLayout& g = list.Geometry();
  EXPECT_TRUE(list.EnsureVisible(5));  // in view: nothing moves
  EXPECT_EQ(g.offsetY, 0);
  // For row 25 in a ten-row view, an offset of -15 rows puts its bottom at the view's bottom, and
  // the bar position is 15 rows.
  EXPECT_TRUE(list.EnsureVisible(25));
  EXPECT_EQ(g.RowTop(25) + g.rowHeight, static_cast<int>(g.rows.height));
  EXPECT_EQ(list.VerticalBar().Position(), 15 * g.rowHeight);
  EXPECT_EQ(g.lastVisible, 25);
  EXPECT_TRUE(list.EnsureVisible(3));
  EXPECT_TRUE(g.RowFullyShown(3));
  // There is no row 26.
  EXPECT_FALSE(list.EnsureVisible(26));
  // Rows appended at once: the scroll range follows before the queue runs.
  for (int i = 0; i < 5; ++i) list.InsertRow();
  // No Pump comes between: the inserts update the scroll range at once, so EnsureVisible(30) can
  // reach row 30.
  EXPECT_TRUE(list.EnsureVisible(30));
  EXPECT_EQ(g.RowTop(30) + g.rowHeight, static_cast<int>(g.rows.height));
}

// How a person scrolls the list before clicking.
struct ScrollCase {
  const char* name;
  // Receives the fixture window and the list, and scrolls in one of the ways in the table.
  void (*scroll)(HWND window, ExListView& list);
};

// gtest prints parameters through PrintTo, so a failing case shows its name.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ListScrolledClickTest : public ListViewTest, public ::testing::WithParamInterface<ScrollCase> {};

// A click picks the row drawn under the pointer, whichever way the view was
// scrolled. The point is taken from the view's lines and the scroll offset,
// not from the list's own row arithmetic.
TEST_P(ListScrolledClickTest, ClickPicksTheRowUnderThePointer) {
  ExListView& list = TenRowView(40);
  host.FocusControl(&list, false);
  // The list holds focus first, so the wheel case reaches it.
  GetParam().scroll(window.hwnd(), list);
  Pump();
  const ListLayout& g = list.Geometry();
  // The view must be scrolled by more than one row, so a row picked without the offset would be
  // wrong.
  ASSERT_LT(g.offsetY, -g.rowHeight) << "the list did not scroll";
  std::vector<int> clicked;
  list.OnLeftClick([&](ExListView&, int row, int) { clicked.push_back(row); });
  std::vector<int> expected;
  for (const int line : {0, 4, 9}) {
    const int inRows = line * g.rowHeight + g.rowHeight / 2;
    // Row n is drawn from (n - 1) * rowHeight below the top of the content, moved up by the scroll.
    const int row = (inRows - g.offsetY) / g.rowHeight + 1;
    expected.push_back(row);
    const LPARAM at = MAKELPARAM(kListX + 120, kListY + static_cast<int>(g.content.y) + inRows);
    Send(WM_MOUSEMOVE, 0, at);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
    Send(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(list.CurrentRow(), row) << "line " << line;
    // Row n shows n in column 1, so the text confirms which row is drawn there.
    EXPECT_EQ(list.CellText(list.CurrentRow(), 1), std::to_string(row)) << "line " << line;
  }
  EXPECT_EQ(clicked, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListScrolledClickTest,
    ::testing::Values(
        ScrollCase{"Wheel",
                   [](HWND window, ExListView&) {
                     // Two notches towards the user in one message, sent straight to the window.
                     SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
                   }},
        ScrollCase{"ThumbDrag",
                   [](HWND window, ExListView& list) {
                     ExScrollBar& bar = list.VerticalBar();
                     const int x = bar.X() + 5;
                     // Presses 3 pixels into the thumb, then drags 60 pixels down with the button
                     // held.
                     const int y = bar.Y() + bar.ThumbOffset() + 3;
                     SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
                     SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                     SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + 60));
                     SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y + 60));
                   }},
        ScrollCase{"EnsureVisible", [](HWND, ExListView& list) { list.EnsureVisible(33); }}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return info.param.name; });

TEST_F(ListViewTest, DeleteAllRowsResetsScrollAndSelection) {
  ListViewOptions options;
  options.singleSelection = 0;
  ExListView& list = TenRowView(30, options);
  list.Select(3);
  list.Select(25);
  list.EnsureVisible(30);
  // The scroll must have moved, or the reset below would prove nothing.
  ASSERT_NE(list.Geometry().offsetY, 0);
  list.DeleteAllRows();
  Pump();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.SelectedCount(), 0);
  EXPECT_EQ(list.CurrentRow(), 0);
  EXPECT_EQ(list.Geometry().offsetY, 0);
  EXPECT_EQ(list.VerticalBar().Visible(), 0);
  EXPECT_EQ(list.VerticalBar().Position(), 0);
  EXPECT_EQ(RowFill(list, 1), 0u);
  // New rows start at the top again.
  list.InsertRow();
  EXPECT_EQ(list.Geometry().firstVisible, 1);
}

TEST_F(ListViewTest, DeletingRowsBelowTheEndPullsTheViewBack) {
  ExListView& list = TenRowView(15);
  list.EnsureVisible(15);
  const int rowHeight = list.Geometry().rowHeight;
  ASSERT_EQ(list.Geometry().offsetY, -5 * rowHeight);
  // Fifteen rows scrolled to the bottom sit at -5 rows. Deleting two leaves 13, whose furthest
  // scroll is 3 rows, so the view is pulled back to -3 rows. Deleting three more leaves 10, which
  // fit: offset 0 and no bar.
  list.DeleteRow(15);
  list.DeleteRow(14);
  EXPECT_EQ(list.Geometry().offsetY, -3 * rowHeight);
  for (int i = 0; i < 3; ++i) list.DeleteRow(1);
  EXPECT_EQ(list.Geometry().offsetY, 0);
  EXPECT_EQ(list.VerticalBar().Visible(), 0);
}

TEST_F(ListViewTest, SearchesSelectsAndChecksThroughTheControl) {
  ExListView& list = MakeList(3);
  list.SetCellText(2, 2, "the ABC book");
  // An empty start searches from the top, and whole set to false matches inside "the ABC book".
  EXPECT_EQ(list.FindText("abc", std::nullopt, false, 2), 2);
  // With whole left unset, "abc" is not found inside row 2.
  EXPECT_EQ(list.FindText("abc", std::nullopt, std::nullopt, 2), 0);
  EXPECT_EQ(list.FindText("3", std::nullopt, true, -1), 3);
  EXPECT_EQ(list.Select(2), 0);  // single selection refuses
  EXPECT_EQ(list.CurrentRow(2), 2);
  // There is no row 9, so 0 comes back.
  EXPECT_EQ(list.CurrentRow(9), 0);
  EXPECT_EQ(list.SelectedCount(), 0);
  // Invalid rows read as empty text, and setting one fails.
  EXPECT_EQ(list.CellText(0), "");
  EXPECT_EQ(list.CellText(4), "");
  EXPECT_FALSE(list.SetCellText(4, 1, "x"));
  EXPECT_TRUE(list.SetRowTag(3, 42));
  EXPECT_EQ(list.FindTag(std::nullopt, 42), 3);
}

TEST_F(ListViewTest, ScrollBarsNeverTakeTheFocusFromTheList) {
  ExListView& list = TenRowView(30);
  Click(list, 2);
  ASSERT_EQ(host.Focus(), &list);
  ExScrollBar& bar = list.VerticalBar();
  // The middle of the vertical bar.
  const LPARAM onBar = MAKELPARAM(bar.X() + 5, bar.Y() + bar.Height() / 2);
  Send(WM_MOUSEMOVE, 0, onBar);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, onBar);
  Send(WM_LBUTTONUP, 0, onBar);
  EXPECT_EQ(host.Focus(), &list);
}

TEST_F(ListViewTest, TheMainWindowsRowlessListsDraw) {
  // The status frame: no header, no rows, only background and border.
  ListViewOptions status;
  status.headerHidden = 1;
  status.gridLines = 0;
  lists.push_back(std::make_unique<ExListView>());
  ExListView& frame = *lists.back();
  frame.Create(window.hwnd(), 12, 200, 390, 20, status);
  NewColumn one;
  one.width = 167;
  frame.InsertColumn(one);
  Pump();
  // headerHidden leaves no header at all.
  EXPECT_EQ(frame.Geometry().headerHeight, 0);
  // The border darkens the white background at the edge.
  const std::uint32_t edge = gdip::PixelAt(frame.Image(), 0, 10).value_or(0);
  // The middle stays the plain background; x 0 is on the border.
  EXPECT_EQ(gdip::PixelAt(frame.Image(), 100, 10).value_or(0), 0xD2FFFFFFu);
  EXPECT_GT(Alpha(edge), 0xD2);
  EXPECT_LT(testing::Red(edge), 0xC0);
  // The keyword caption: its second column's title is drawn in the header.
  lists.push_back(std::make_unique<ExListView>());
  ExListView& caption = *lists.back();
  // Created without options, so its header shows.
  caption.Create(window.hwnd(), 272, 30, 130, 25);
  NewColumn hidden;
  // A zero-wide first column leaves the whole caption to the second column's title.
  hidden.width = 0;
  caption.InsertColumn(hidden);
  NewColumn title;
  title.title = "Keywords";
  title.width = 126;
  title.alignment = 1;
  caption.InsertColumn(title);
  Pump();
  int dark = 0;
  // Dark, opaque pixels across the caption come from the drawn title.
  for (int x = 2; x < 128; ++x) {
    for (int y = 3; y < 20; ++y) {
      if (testing::Red(gdip::PixelAt(caption.Image(), x, y).value_or(0)) < 0x60 &&
          Alpha(gdip::PixelAt(caption.Image(), x, y).value_or(0)) > 0x80) {
        ++dark;
      }
    }
  }
  EXPECT_GT(dark, 20);
}

TEST_F(ListViewTest, RowsAppendedFromAWorkerWhileTheWindowPaints) {
  ExListView& list = TenRowView(50);
  // Starts scrolled, so the worker's DeleteAllRows also has a scroll offset to reset.
  list.EnsureVisible(50);
  constexpr int kRows = 300;
  std::atomic<bool> done{false};
  // The worker thread calls the list's methods while this thread keeps repainting.
  std::thread worker([&] {
    // As a harvest does: empty the list, then append and scroll.
    list.DeleteAllRows();
    for (int i = 1; i <= kRows; ++i) {
      const int row = list.InsertRow();
      list.SetCellText(row, 1, std::to_string(i));
      list.SetCellText(row, 2, "title " + std::to_string(i));
      // Every tenth row scrolls to the last row; i = 300 is the last such call, so the view ends
      // on row 300.
      if (i % 10 == 0) list.EnsureVisible(list.RowCount());
    }
    done = true;
  });
  // The window thread keeps painting while the rows arrive.
  ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] {
    // Repainting on each pump turn makes painting overlap the worker's changes; PumpUntil returns
    // false if the 60000 limit passes before done.
    list.Repaint();
    return done.load();
  }, 60000));
  worker.join();
  Pump();
  // Every row's two texts must arrive intact, none lost or swapped.
  ASSERT_EQ(list.RowCount(), kRows);
  for (int row = 1; row <= kRows; ++row) {
    ASSERT_EQ(list.CellText(row, 1), std::to_string(row));
    ASSERT_EQ(list.CellText(row, 2), "title " + std::to_string(row));
  }
  const ListLayout& g = list.Geometry();
  EXPECT_EQ(g.RowTop(kRows) + g.rowHeight, static_cast<int>(g.rows.height));
  // The bar's maximum is the content height less the view's height.
  EXPECT_EQ(list.VerticalBar().Maximum(), g.contentHeight - static_cast<int>(g.rows.height));
}

TEST_F(ListViewTest, RowIconsSetTheRowHeightAndAreDrawn) {
  ExListView& list = MakeList(2);
  const int baseHeight = list.Geometry().baseHeight;
  // One 24 x 24 icon, solid red.
  const std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, decltype(&ImageList_Destroy)> owned(
      ImageList_Create(24, 24, ILC_COLOR32, 1, 1), &ImageList_Destroy);
  // `owned` destroys the image list through ImageList_Destroy at the end of the test.
  HIMAGELIST icons = owned.get();
  ASSERT_NE(icons, nullptr);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = 24;
  // A negative height makes the DIB top-down; each of its 24 * 24 pixels is then set to the same
  // value.
  format.bmiHeader.biHeight = -24;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  GdiBitmap colour(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(colour);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int i = 0; i < 24 * 24; ++i) pixels[i] = 0xFFFF0000;
  // ImageList_Add returns the index of the first image it adds, 0 here.
  ASSERT_EQ(ImageList_Add(icons, colour.get(), nullptr), 0);
  list.SetImageLists(std::nullopt, std::nullopt, icons);
  ASSERT_GE(24, baseHeight);
  // A 24-high icon, taller than baseHeight, sets the row height to 30, 6 more than the icon.
  EXPECT_EQ(list.Geometry().rowHeight, 30);
  list.SetCellImage(2, 2, 0, true);
  EXPECT_EQ(list.CellImage(2, 2), 0);
  // The icon sits at the left edge of the title cell, centred in the row.
  const ListLayout& g = list.Geometry();
  // x skips the 45-wide ID column, adds 1 + 1, then 12 to reach the icon's middle; y is the middle
  // of a 30-high row.
  const std::uint32_t icon = RowsPixel(list, 45 + 1 + 1 + 12, g.RowTop(2) + 15);
  EXPECT_EQ(testing::Red(icon), 0xFF);
  EXPECT_EQ(testing::Blue(icon), 0);
  // Row 1 has no icon, so there is no red there.
  EXPECT_EQ(RowsPixel(list, 45 + 1 + 1 + 12, g.RowTop(1) + 15) & 0x00FF0000u, 0u);
  // The list lets go of the image list before `owned` destroys it.
  list.SetImageLists(std::nullopt, std::nullopt, nullptr);
}

}  // namespace
}  // namespace tandrel
