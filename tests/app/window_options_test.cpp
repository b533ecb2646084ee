// The window menu's pin state, contact actions, and minimise and close items.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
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
  void ClearItems() override {
    items.clear();
    actions.clear();
  }
  void AddItem(std::string_view text, WindowMenuIcon icon, WindowMenuAction action) override {
    items.push_back(std::string(text) + "/" + std::to_string(static_cast<int>(icon)));
    actions.push_back(action);
  }
  void AddSeparator() override { items.push_back("-"); }

  std::vector<std::string> items;
  std::vector<WindowMenuAction> actions;
};

std::vector<std::string> ExpectedMenu(bool pinned) {
  return {pinned ? Gbk(u8"取消置顶") + "/1" : Gbk(u8"窗口置顶") + "/0", "-", Gbk(u8"联系QQ") + "/2", "-",
          Gbk(u8"联系旺旺") + "/3", "-", Gbk(u8"打开官网") + "/4", "-", Gbk(u8"最小化(&N)") + "/5",
          Gbk(u8"关闭(&C)") + "/5"};
}

bool Topmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

class WindowOptionsTest : public testsupport::HeadlessWindowTest {};

TEST_F(WindowOptionsTest, PinAndUnpinToggleTopmostAndRebuildTheMenu) {
  RECT before{};
  GetWindowRect(window_.hwnd(), &before);
  WindowOptions options({});
  RecordingMenu menu;
  FillWindowMenu(menu, options.Pinned());
  EXPECT_EQ(menu.items, ExpectedMenu(false));
  EXPECT_FALSE(Topmost(window_.hwnd()));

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

// The keyboard's way to the caption's buttons: the same window commands.
TEST_F(WindowOptionsTest, MinimiseAndCloseAskTheWindowAsItsButtonsDo) {
  std::vector<std::pair<UINT, WPARAM>> asked;
  window_.SetHook([&](HWND, UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_SYSCOMMAND && message != WM_CLOSE) return std::optional<LRESULT>();
    asked.emplace_back(message, wparam);
    return std::optional<LRESULT>(0);  // the test's window stays
  });
  WindowOptions options({});
  RecordingMenu menu;
  EXPECT_TRUE(options.Choose(WindowMenuAction::kMinimize, window_.hwnd(), menu));
  EXPECT_TRUE(options.Choose(WindowMenuAction::kClose, window_.hwnd(), menu));
  testsupport::HeadlessWindow::Pump();
  EXPECT_EQ(asked, (std::vector<std::pair<UINT, WPARAM>>{{WM_SYSCOMMAND, SC_MINIMIZE}, {WM_CLOSE, 0}}));
  EXPECT_TRUE(menu.items.empty());
}

}  // namespace
}  // namespace tandrel
