// Names, shortcuts, screen bounds and scroll values as the controls will hand them on.
#include "dui/core/accessible_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/headless_window.h"

namespace tandrel {
namespace {

TEST(AccessibleTextTest, CaptionsGiveNameAndShortcut) {
  struct Case {
    const wchar_t* caption;
    const wchar_t* name;
    const wchar_t* shortcut;
  };
  const Case cases[] = {
      {L"&Start", L"Start", L"Alt+S"},
      {L"st&op", L"stop", L"Alt+O"},
      {L"Save && &quit", L"Save & quit", L"Alt+Q"},
      {L"\u5F00\u59CB\u91C7\u96C6(&S)", L"\u5F00\u59CB\u91C7\u96C6(S)", L"Alt+S"},  // 开始采集(&S)
      {L"&\u91C7\u96C6", L"\u91C7\u96C6", L"Alt+\u91C7"},
      {L"a&", L"a&", L""},  // a trailing marker marks nothing
      {L"Plain", L"Plain", L""},
      {L"", L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AccessibleNameOfCaption(c.caption), c.name) << c.name;
    EXPECT_EQ(AccessibleShortcutOfCaption(c.caption), c.shortcut) << c.name;
  }
}

TEST(AccessibleTextTest, ScrollValueIsAWholePercentage) {
  struct Case {
    int position, minimum, maximum;
    const wchar_t* value;
  };
  const Case cases[] = {
      {0, 0, 200, L"0"},   {100, 0, 200, L"50"}, {200, 0, 200, L"100"}, {1, 0, 3, L"33"},
      {2, 0, 3, L"67"},    {15, 10, 20, L"50"},  {5, 10, 20, L"0"},     {25, 10, 20, L"100"},
      {7, 7, 7, L"0"},     {0, 0, 0x7FFFFFFF, L"0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScrollPercentValue(c.position, c.minimum, c.maximum), c.value) << c.position << "/" << c.maximum;
  }
}

using AccessibleBoundsTest = testsupport::HeadlessWindowTest;

TEST_F(AccessibleBoundsTest, ScreenBoundsFollowTheWindow) {
  ASSERT_TRUE(SetWindowPos(window_.hwnd(), nullptr, 120, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window_.hwnd(), &origin));
  const std::optional<AccessibleBounds> bounds = ScreenBoundsOf(window_.hwnd(), Rect{10.9f, 20.5f, 80.7f, 30.2f}, DpiScale());
  ASSERT_TRUE(bounds);
  EXPECT_EQ(origin.x, 120);  // a popup's client area starts at its corner
  // Edges round as at every other DPI (not cut), so the bounds are the pixels drawn.
  EXPECT_EQ((std::vector<LONG>{bounds->left, bounds->top, bounds->width, bounds->height}),
            (std::vector<LONG>{131, 91, 81, 30}));
  // At 150% the logical rectangle lands on device pixels, and a screen point
  // inside it goes back to the logical point a hit test takes.
  const DpiScale scaled(144);
  const std::optional<AccessibleBounds> device = ScreenBoundsOf(window_.hwnd(), Rect{10, 20, 80, 30}, scaled);
  ASSERT_TRUE(device);
  EXPECT_EQ((std::vector<LONG>{device->left, device->top, device->width, device->height}),
            (std::vector<LONG>{135, 100, 120, 45}));
  const std::optional<LogicalPoint> back = ClientPointOf(window_.hwnd(), POINT{135, 100}, scaled);
  ASSERT_TRUE(back);
  EXPECT_EQ((std::vector<float>{back->x, back->y}), (std::vector<float>{10, 20}));
  const HWND gone = window_.hwnd();
  DestroyWindow(gone);
  EXPECT_FALSE(ScreenBoundsOf(gone, Rect{}, DpiScale()));
  EXPECT_FALSE(ClientPointOf(gone, POINT{}, DpiScale()));
}

}  // namespace
}  // namespace tandrel
