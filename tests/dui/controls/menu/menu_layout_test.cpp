#include "dui/controls/menu/menu_layout_p.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dui/controls/menu/menu.h"

namespace tandrel::testing {
namespace {

// Every text is 10 pixels per character, so widths are easy to follow.
int TenPerCharacter(std::wstring_view text) { return static_cast<int>(text.size()) * 10; }

MenuItem Item(std::wstring text, MenuItemKind type = MenuItemKind::kCommand, int state = kMenuItemNormal) {
  MenuItem item;
  item.text = std::move(text);
  item.type = type;
  item.state = state;
  return item;
}

struct SizeCase {
  const char* name;
  std::vector<MenuItem> items;
  int fixedWidth;
  int width;
  int height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class MenuSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(MenuSizeTest, MeasuresRowsSeparatorsAndTexts) {
  const SizeCase& c = GetParam();
  const MenuSize size = MeasureMenu(c.items, c.fixedWidth, TenPerCharacter);
  EXPECT_EQ(size.width, c.width);
  EXPECT_EQ(size.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuSizeTest,
    ::testing::Values(
        // Rows 22, separators 3, 16 for the panel; the widest text plus 50.
        SizeCase{"Measured", {Item(L"abc"), Item(L"", MenuItemKind::kSeparator), Item(L"abcdefgh")}, 0,
                 130, 22 + 3 + 22 + 16},
        // A submenu item anywhere adds room for the arrow.
        SizeCase{"MeasuredWithSubmenu", {Item(L"abcdefgh"), Item(L"ab", MenuItemKind::kSubmenu)}, 0, 145,
                 60},
        // A fixed width is kept, and no text or arrow changes it.
        SizeCase{"Fixed", {Item(L"abcdefghijklmnop"), Item(L"x", MenuItemKind::kSubmenu)}, 120, 120, 60},
        SizeCase{"FixedBelowMinimum", {Item(L"a")}, 30, 50, 38},
        SizeCase{"FixedOne", {Item(L"a")}, 1, 50, 38},
        // A left-out item takes neither height nor width.
        SizeCase{"LeftOut", {Item(L"ab"), Item(L"abcdefghij", MenuItemKind::kCommand, kMenuItemLeftOut)}, 0,
                 70, 38},
        SizeCase{"Empty", {}, 0, 0, 16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuItemRects, StackRowsAndSeparatorsFromTheTopMargin) {
  const std::vector<MenuItem> items = {
      Item(L"a"), Item(L"", MenuItemKind::kSeparator),
      Item(L"gone", MenuItemKind::kCommand, kMenuItemLeftOut), Item(L"b")};
  const std::vector<Rect> rects = MenuItemRects(items, 100);
  ASSERT_EQ(rects.size(), 4u);
  auto expect = [&](std::size_t i, Rect r) {
    EXPECT_FLOAT_EQ(rects[i].x, r.x) << i;
    EXPECT_FLOAT_EQ(rects[i].y, r.y) << i;
    EXPECT_FLOAT_EQ(rects[i].width, r.width) << i;
    EXPECT_FLOAT_EQ(rects[i].height, r.height) << i;
  };
  expect(0, Rect{8, 8, 84, 22});
  expect(1, Rect{33, 30, 60, 3});
  expect(2, Rect{8, 33, 84, 22});  // hidden where the next item goes
  expect(3, Rect{8, 33, 84, 22});
}

struct PlaceCase {
  const char* name;
  RECT work;
  POINT cursor;
  POINT expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceAtCursorTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceAtCursorTest, FlipsLeftAndUpAtTheWorkAreasEdges) {
  const PlaceCase& c = GetParam();
  const POINT at = PlaceAtCursor(c.cursor, MenuSize{100, 80}, c.work);
  EXPECT_EQ(at.x, c.expected.x);
  EXPECT_EQ(at.y, c.expected.y);
}

constexpr RECT kScreen{0, 0, 1024, 768};
// A taskbar on the left and at the top: the work area does not start at 0.
constexpr RECT kShifted{200, 100, 1024, 768};

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceAtCursorTest,
    ::testing::Values(
        PlaceCase{"RoomEverywhere", kScreen, {500, 300}, {500, 300}},
        // x + w - 5 up to the right edge still fits; one more flips.
        PlaceCase{"RightEdgeFits", kScreen, {929, 300}, {929, 300}},
        PlaceCase{"RightEdgeFlips", kScreen, {930, 300}, {830, 300}},
        // y + h up to the bottom still fits; one more opens above, 5 short of the cursor.
        PlaceCase{"BottomEdgeFits", kScreen, {500, 688}, {500, 688}},
        PlaceCase{"BottomEdgeFlips", kScreen, {500, 689}, {500, 614}},
        PlaceCase{"Corner", kScreen, {1000, 760}, {900, 685}},
        PlaceCase{"ShiftedWorkAreaFitsNearItsRightEdge", kShifted, {900, 600}, {900, 600}},
        PlaceCase{"ShiftedWorkAreaFlips", kShifted, {950, 700}, {850, 625}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SubmenuCase {
  const char* name;
  RECT owner;
  RECT work;
  POINT expected;
  bool opensLeft;
};

void PrintTo(const SubmenuCase& c, std::ostream* os) { *os << c.name; }

class PlaceSubmenuTest : public ::testing::TestWithParam<SubmenuCase> {};

TEST_P(PlaceSubmenuTest, OpensBesideTheItemOrFlips) {
  const SubmenuCase& c = GetParam();
  // The item: 22 high at y 30 of its popup; the submenu is 100 x 80.
  const SubmenuPlace place = PlaceSubmenu(c.owner, Rect{8, 30, 84, 22}, MenuSize{100, 80}, c.work);
  EXPECT_EQ(place.at.x, c.expected.x);
  EXPECT_EQ(place.at.y, c.expected.y);
  EXPECT_EQ(place.opensLeft, c.opensLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceSubmenuTest,
    ::testing::Values(
        // Overlapping the owner by 10, raised by 7 against the item's top.
        SubmenuCase{"Right", {300, 200, 400, 300}, kScreen, {390, 223}, false},
        SubmenuCase{"Left", {900, 200, 1000, 300}, kScreen, {810, 223}, true},
        // Its bottom 7 below the item's bottom.
        SubmenuCase{"Up", {300, 680, 400, 780}, kScreen, {390, 659}, false},
        SubmenuCase{"LeftAndUp", {900, 680, 1000, 780}, kScreen, {810, 659}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExMenuItems, InvalidIndexesChangeNothingAndAnswerEmpty) {
  ExMenu menu;
  menu.AddItem("a");
  menu.AddItem("b", MenuItemOptions::Command(7));
  for (int index : {0, -1, 3}) {
    EXPECT_FALSE(menu.IsValidItem(index)) << index;
    EXPECT_EQ(menu.ItemState(index, 4), 0) << index;
    EXPECT_EQ(menu.ItemText(index, "x"), "") << index;
    EXPECT_EQ(menu.ItemTextWide(index, L"x"), L"") << index;
    EXPECT_TRUE(menu.ItemImage(index, std::vector<std::uint8_t>{1}).empty()) << index;
    EXPECT_FALSE(menu.RemoveItem(index)) << index;
  }
  ASSERT_EQ(menu.Items().size(), 2u);
  EXPECT_EQ(menu.Items()[0].text, L"a");
  EXPECT_EQ(menu.Items()[0].state, 0);
  EXPECT_TRUE(menu.RemoveItem(1));
  EXPECT_EQ(menu.ItemText(1), "b");
  EXPECT_EQ(menu.Items()[0].command, 7u);
}

TEST(ExMenuItems, MenuColorFillsOnlyMissingHighlightColours) {
  ExMenu menu;
  menu.AddItem("plain");
  MenuItemOptions own;
  own.highlightColor = 0xFE112233;
  menu.AddItem("own", own);
  menu.MenuColor(0);
  EXPECT_EQ(menu.Items()[0].highlightColor, 0u);
  menu.MenuColor(0xFE445566);
  EXPECT_EQ(menu.Color(), 0xFE445566u);
  EXPECT_EQ(menu.Items()[0].highlightColor, 0xFE445566u);
  EXPECT_EQ(menu.Items()[1].highlightColor, 0xFE112233u);
  // An item added later keeps its own (none) until the colour is given again.
  menu.AddItem("late");
  EXPECT_EQ(menu.Items()[2].highlightColor, 0u);
  EXPECT_EQ(menu.Items()[2].textColor, ArgbFromRgb(0, 210));
}

}  // namespace
}  // namespace tandrel::testing
