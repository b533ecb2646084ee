// The window menu's pin state and contact actions.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/window_options.h"
#include "tests/support/gbk_text.h"
#include "tests/support/headless_window.h"

namespace tandrel {
namespace {

using testsupport::Gbk;

// Records the menu as "text/icon" lines and "-" for separators.
class RecordingMenu : public WindowMenuSink {
 public:
  // Clears both lists together so each recorded item keeps the same index as its action.
  void ClearItems() override {
    items.clear();
    actions.clear();
  }
  // Records "text/icon number"; the text arrives as GBK bytes, which is why ExpectedMenu builds
  // its labels with Gbk.
  void AddItem(std::string_view text, WindowMenuIcon icon, WindowMenuAction action) override {
    items.push_back(std::string(text) + "/" + std::to_string(static_cast<int>(icon)));
    actions.push_back(action);
  }
  void AddSeparator() override { items.push_back("-"); }

  std::vector<std::string> items;
  std::vector<WindowMenuAction> actions;
};

// Only the first item depends on the pin state: the unpin label with icon 1 when pinned, the pin
// label with icon 0 otherwise. A separator follows every item but the last, and the settings item
// comes last.
std::vector<std::string> ExpectedMenu(bool pinned) {
  return {pinned ? Gbk(u8"取消置顶") + "/1" : Gbk(u8"窗口置顶") + "/0", "-", Gbk(u8"联系QQ") + "/2", "-",
          Gbk(u8"联系旺旺") + "/3", "-", Gbk(u8"打开官网") + "/4", "-", Gbk(u8"设置…") + "/5"};
}

bool Topmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

class WindowOptionsTest : public testsupport::HeadlessWindowTest {};

// Choosing the first item toggles Pinned and WS_EX_TOPMOST and refills the sink, while the
// window's position and size stay unchanged.
TEST_F(WindowOptionsTest, PinAndUnpinToggleTopmostAndRebuildTheMenu) {
  RECT before{};
  GetWindowRect(window_.hwnd(), &before);
  WindowOptions options({});
  RecordingMenu menu;
  FillWindowMenu(menu, options.Pinned());
  EXPECT_EQ(menu.items, ExpectedMenu(false));
  EXPECT_FALSE(Topmost(window_.hwnd()));

  // front() is read again after the refill, so the second Choose uses the unpin action.
  ASSERT_TRUE(options.Choose(menu.actions.front(), window_.hwnd(), menu));
  EXPECT_TRUE(options.Pinned());
  EXPECT_TRUE(Topmost(window_.hwnd()));
  EXPECT_EQ(menu.items, ExpectedMenu(true));

  ASSERT_TRUE(options.Choose(menu.actions.front(), window_.hwnd(), menu));
  EXPECT_FALSE(options.Pinned());
  EXPECT_FALSE(Topmost(window_.hwnd()));
  EXPECT_EQ(menu.items, ExpectedMenu(false));

  RECT after{};
  GetWindowRect(window_.hwnd(), &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

// The contacts are indexed in the order QQ, Wangwang, site. Choose returns false and skips the
// opener for an empty entry or one that is not a link.
TEST_F(WindowOptionsTest, ContactItemsOpenOnlyConfiguredLinks) {
  std::vector<std::wstring> opened;
  const std::array<std::wstring, kContactCount> contacts = {
      L"tencent://message/?uin=10001&Menu=yes", L"", L"C:\\Windows\\System32\\cmd.exe"};
  WindowOptions options(contacts, [&](const std::wstring& link) {
    opened.push_back(link);
    return true;
  });
  RecordingMenu menu;
  EXPECT_TRUE(options.Choose(WindowMenuAction::kContactQq, window_.hwnd(), menu));
  EXPECT_FALSE(options.Choose(WindowMenuAction::kContactWangwang, window_.hwnd(), menu));  // not configured
  EXPECT_FALSE(options.Choose(WindowMenuAction::kContactSite, window_.hwnd(), menu));      // not a link
  EXPECT_EQ(opened, std::vector<std::wstring>{contacts[0]});
  EXPECT_TRUE(menu.items.empty());  // contact actions leave the menu alone
  EXPECT_FALSE(Topmost(window_.hwnd()));
}

// Choose returns false for settings until OnSettings supplies a handler; after that it returns the
// handler's result.
TEST_F(WindowOptionsTest, TheSettingsItemOpensTheSettingsWhereTheWindowSaysHow) {
  WindowOptions options({});
  RecordingMenu menu;
  EXPECT_FALSE(options.Choose(WindowMenuAction::kSettings, window_.hwnd(), menu));  // nothing to open yet
  int opened = 0;
  options.OnSettings([&] { return ++opened > 0; });
  FillWindowMenu(menu, false);
  ASSERT_EQ(menu.actions.back(), WindowMenuAction::kSettings);  // the last item
  // Cleared so that the empty check below shows Choose did not refill the menu.
  menu.items.clear();
  EXPECT_TRUE(options.Choose(WindowMenuAction::kSettings, window_.hwnd(), menu));
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(menu.items.empty());
}

}  // namespace
}  // namespace tandrel
