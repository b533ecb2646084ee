// Popup menus as a person meets them: real popup windows with their own
// hosts, opened from a host window, driven by posted input while their modal
// loops run (see menu_script.h).
#include "dui/controls/menu/menu_item_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/text_conversion.h"
#include "dui/controls/edit/edit_context_menu_p.h"
#include "dui/controls/menu/menu.h"
#include "dui/controls/menu/menu_popup_p.h"
#include "dui/controls/menu/menu_window_p.h"
#include "dui/core/host.h"
#include "dui/core/host_accessible.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"
#include "tests/dui/desktop/menu_script.h"
#include "tests/dui/core/probe_control.h"
#include "tests/support/accessible_client.h"
#include "tests/support/pixel_canvas.h"
#include "tests/support/host_probe.h"

namespace tandrel::testing {
namespace {

using testsupport::HostProbe;

// A place for popups away from the owner window (0, 0, 200, 150).
constexpr int kPopupX = 300;
constexpr int kPopupY = 200;

struct Command {
  WPARAM id;
  LPARAM control;
  bool operator==(const Command&) const = default;
};

// Fixture whose owner window has a target control under the cursor and a hook that records each
// WM_COMMAND the owner gets. Tests call Track on each menu, so popups lists its popups in the
// order they were shown, and scripts refer to them by that index.
class MenuTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The target lies under the point PointAtTarget puts the cursor on. The submenu command test
    // expects this control to get the focus and to be named in the command's lparam.
    target = Make("target", Rect{10, 10, 100, 50});
    // Records commands in the order they arrive. Returning an empty optional gives no LRESULT of
    // its own.
    window.SetHook([this](HWND, UINT message, WPARAM wparam, LPARAM lparam) {
      if (message == WM_COMMAND) commands.push_back(Command{wparam, lparam});
      return std::optional<LRESULT>();
    });
    PointAtTarget();
  }
  // Closes any popups a failed or stopped script left open, so the next test does not start with
  // them.
  void TearDown() override { CloseAllMenus(); }

  // The cursor rests on the owner's target control.
  void PointAtTarget() {
    // The offset of 30 is taken from the window rectangle, in screen coordinates, because
    // SetCursorPos works in those.
    RECT owner{};
    GetWindowRect(owner_(), &owner);
    SetCursorPos(owner.left + 30, owner.top + 30);
  }
  HWND owner_() const { return window.hwnd(); }

  // Every popup the menu shows is recorded, in order.
  void Track(ExMenu& menu) {
    // Replaces any earlier popup callback and ignores the positioned flag. Submenus reopened later
    // get new indices, so a reopened submenu is counted again.
    menu.SetPopupCallback([this](HWND popup, bool) { popups.push_back(popup); });
  }
  // Gives nullptr past the end, so predicates can poll for a popup that has not been shown yet.
  [[nodiscard]] HWND PopupNo(std::size_t i) const { return i < popups.size() ? popups[i] : nullptr; }
  [[nodiscard]] bool Ready(std::size_t i) const { return PopupReady(PopupNo(i)); }
  // False until the popup has been recorded, so a popup that never opened is not taken for one
  // that closed.
  [[nodiscard]] bool Gone(std::size_t i) const {
    HWND popup = PopupNo(i);
    return popup != nullptr && !IsWindow(popup);
  }
  // Gives nullptr when the popup is missing or has fewer items.
  [[nodiscard]] ExControl* ItemOf(std::size_t popup, std::size_t index) const {
    const std::vector<ExControl*> items = PopupItems(PopupNo(popup));
    return index < items.size() ? items[index] : nullptr;
  }

  // A root with one submenu item whose submenu has one item; both tracked.
  void NestOneLevel(ExMenu& menu, ExMenu& sub) {
    sub.AddItem("Inner");
    menu.AddItem("More(&M)", MenuItemOptions::Submenu(sub));
    Track(menu);
    Track(sub);
  }

  // Shows the menu at the popup place and runs the script while it is open.
  void OpenAndRun(ExMenu& menu, MenuScript& script) {
    // PopupAt runs the menu's modal loop and the script runs inside it, so it returns only after
    // the menu has closed. Both checks then see the finished run: no failed step, and no menu
    // popup left.
    menu.PopupAt(owner_(), kPopupX, kPopupY);
    EXPECT_EQ(script.failure(), "");
    EXPECT_TRUE(MenuPopups().empty());
  }

  // Closes the menu whose popup has the keyboard with Escape, root last.
  static void EndWithEscape(MenuScript& script, std::function<bool()> rootGone) {
    // Presses Escape once and then waits for rootGone. A test whose submenu is still open must
    // close that submenu first.
    script.Do([] { PressKey(VK_ESCAPE); }).Until(std::move(rootGone), "the root popup to close");
  }

  std::unique_ptr<Probe> target;
  std::vector<HWND> popups;
  std::vector<Command> commands;
};

// Turns GBK bytes into a wide string so they can be compared with item texts.
std::wstring Wide(const char* gbk) { return GbkToWide(gbk); }

RECT WindowRect(HWND window) {
  // Stays an all-zero rectangle if GetWindowRect fails, for example on a destroyed window.
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

TEST_F(MenuTest, PopupTakesTheFixedOrTheMeasuredSize) {
  ExMenu sub;
  struct Case {
    int fixedWidth;
    bool withSubmenu;
  };
  // With a fixed width of 30 the expected popup is 50 wide. With a width of 0 the width is
  // measured: the longest text plus 50, plus 15 when a submenu item is present.
  for (const Case c : {Case{30, false}, Case{0, false}, Case{0, true}}) {
    SCOPED_TRACE(::testing::Message() << c.fixedWidth << " " << c.withSubmenu);
    ExMenu menu;
    menu.SetWidth(c.fixedWidth);
    menu.AddItem("Open");
    menu.AddItem("", MenuItemOptions::Separator());
    menu.AddItem("A longer entry");
    if (c.withSubmenu) menu.AddItem("More", MenuItemOptions::Submenu(sub));
    RECT shown{};
    // PopupAt with explicit coordinates must report positioned as true.
    menu.SetPopupCallback([&](HWND popup, bool positioned) {
      EXPECT_TRUE(positioned);
      shown = WindowRect(popup);
      popups.push_back(popup);
    });
    // Cleared for each case, so index 0 names this case's popup.
    popups.clear();
    MenuScript script;
    script.Until([this] { return Ready(0); }, "the popup");
    EndWithEscape(script, [this] { return Gone(0); });
    OpenAndRun(menu, script);

    int width = 50;
    if (c.fixedWidth == 0) width = MenuTextWidth(L"A longer entry") + 50 + (c.withSubmenu ? 15 : 0);
    // The separator is not counted as a row. The expected height is 22 per row plus 3 and 16, so
    // two rows give 63 and three rows give 85.
    const int rows = c.withSubmenu ? 3 : 2;
    EXPECT_EQ(shown.left, kPopupX);
    EXPECT_EQ(shown.top, kPopupY);
    EXPECT_EQ(shown.right - shown.left, width);
    EXPECT_EQ(shown.bottom - shown.top, 22 * rows + 3 + 16);
  }
}

TEST_F(MenuTest, OpensAtTheCursorAndFlipsAtTheWorkAreasEdges) {
  const RECT work = WorkArea();
  ExMenu menu;
  menu.SetWidth(120);
  menu.AddItem("One");
  menu.AddItem("Two");  // 120 x 60
  struct Case {
    POINT cursor;
    POINT expected;
  };
  // The menu is 120 wide. At the right edge the popup ends at the cursor: work.right-10-120 =
  // work.right-130. At the bottom edge its top is 65 above the work area's bottom.
  const Case cases[] = {
      {{work.left + 100, work.top + 100}, {work.left + 100, work.top + 100}},
      {{work.right - 10, work.top + 100}, {work.right - 130, work.top + 100}},
      {{work.left + 100, work.bottom - 10}, {work.left + 100, work.bottom - 65}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cursor.x << "," << c.cursor.y);
    popups.clear();
    Track(menu);
    SetCursorPos(c.cursor.x, c.cursor.y);
    MenuScript script;
    script.Until([this] { return Ready(0); }, "the popup");
    EndWithEscape(script, [this] { return Gone(0); });
    RECT shown{};
    // Set after Track so the callback also records the shown rectangle; this callback is the one
    // that takes effect.
    menu.SetPopupCallback([&](HWND popup, bool) {
      shown = WindowRect(popup);
      popups.push_back(popup);
    });
    // With no coordinates given, the popup opens at the cursor set above.
    menu.PopupAt(owner_());
    EXPECT_EQ(script.failure(), "");
    EXPECT_EQ(shown.left, c.expected.x);
    EXPECT_EQ(shown.top, c.expected.y);
  }
}

TEST_F(MenuTest, ALetterWithoutAltChoosesItsItemAndClosesTheMenu) {
  int alpha = 0;
  int beta = 0;
  ExMenu menu;
  Track(menu);
  menu.AddItem("Alpha(&A)", MenuItemOptions::Routine([&] { ++alpha; }));
  menu.AddItem("Beta(&B)", MenuItemOptions::Routine([&] { ++beta; }));
  MenuScript script;
  // Waits for the focus because PressKey's input goes to the focused window.
  script.Until([this] { return Ready(0) && GetFocus() == PopupNo(0); }, "the popup's keyboard")
      .Do([] { PressKey('B'); })
      .Until([this] { return Gone(0); }, "the chain to close");
  OpenAndRun(menu, script);
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(beta, 1);
}

TEST_F(MenuTest, EscapeClosesOnlyThePopupWithTheKeyboard) {
  ExMenu sub;
  ExMenu menu;
  NestOneLevel(menu, sub);
  MenuScript script;
  // Clicking item 0 opens the submenu, which then takes the keyboard.
  script.Until([this] { return Ready(0); }, "the popup")
      .Do([this] { ClickOn(PopupNo(0), ItemOf(0, 0)); })
      .Until([this] { return Ready(1) && GetFocus() == PopupNo(1); }, "the submenu's keyboard")
      .Do([] { PressKey(VK_ESCAPE); })
      .Until([this] { return Gone(1); }, "the submenu to close")
      .Until([this] { return GetFocus() == PopupNo(0); }, "the keyboard back on the root")
      .Do([this] { EXPECT_TRUE(IsWindow(PopupNo(0))); });
  EndWithEscape(script, [this] { return Gone(0); });
  OpenAndRun(menu, script);
  // Exactly two popups were shown, so the Escape did not reopen anything.
  EXPECT_EQ(popups.size(), 2u);
}

// Up, Down, Home and End move one highlight over the items a person can
// choose (no separator, no disabled item), wrapping; Enter chooses it.
TEST_F(MenuTest, ArrowsMoveTheHighlightAndEnterChooses) {
  std::vector<int> chosen;
  ExMenu menu;
  Track(menu);
  menu.AddItem("One", MenuItemOptions::Routine([&] { chosen.push_back(1); }));
  menu.AddItem("", MenuItemOptions::Separator());
  MenuItemOptions off = MenuItemOptions::Routine([&] { chosen.push_back(2); });
  off.state = kMenuItemDisabled;
  menu.AddItem("Two", off);
  menu.AddItem("Three", MenuItemOptions::Routine([&] { chosen.push_back(3); }));
  menu.AddItem("Four", MenuItemOptions::Routine([&] { chosen.push_back(4); }));
  const struct {
    WPARAM key;
    std::size_t lit;  // the item highlighted afterwards
  } steps[] = {{VK_DOWN, 0}, {VK_DOWN, 3}, {VK_UP, 0}, {VK_UP, 4}, {VK_DOWN, 0},
               {VK_END, 4},  {VK_HOME, 0}, {VK_DOWN, 3}};
  // True only when exactly the given item is highlighted and every other item is not.
  auto onlyLit = [this](std::size_t lit) {
    const std::vector<ExControl*> items = PopupItems(PopupNo(0));
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (static_cast<ExMenuItem*>(items[i])->Highlighted() != (i == lit)) return false;
    }
    return true;
  };
  MenuScript script;
  script.Until([this] { return Ready(0) && GetFocus() == PopupNo(0); }, "the popup's keyboard");
  for (const auto& step : steps) {
    // The key and lit values are copied because these lambdas run later, inside the loop. onlyLit
    // is taken by reference and lives until OpenAndRun returns.
    script.Do([key = step.key] { PressKey(key); })
        .Until([&onlyLit, lit = step.lit] { return onlyLit(lit); },
               "item " + std::to_string(step.lit) + " alone highlighted");
  }
  script.Do([] { PressKey(VK_RETURN); }).Until([this] { return Gone(0); }, "the menu to close");
  OpenAndRun(menu, script);
  EXPECT_EQ(chosen, std::vector<int>{3});
}

TEST_F(MenuTest, RightOpensTheHighlightedSubmenuAndLeftClosesIt) {
  ExMenu sub;
  ExMenu menu;
  NestOneLevel(menu, sub);
  MenuScript script;
  // Down lights item 0, which is the submenu item, and Right opens that submenu.
  script.Until([this] { return Ready(0) && GetFocus() == PopupNo(0); }, "the popup's keyboard")
      .Do([] { PressKey(VK_DOWN); })
      .Do([] { PressKey(VK_RIGHT); })
      .Until([this] { return Ready(1) && GetFocus() == PopupNo(1); }, "the submenu's keyboard")
      .Do([] { PressKey(VK_LEFT); })
      .Until([this] { return Gone(1); }, "the submenu to close")
      .Until([this] { return GetFocus() == PopupNo(0); }, "the keyboard back on the root")
      .Do([] { PressKey(VK_LEFT); })  // the root menu stays
      .Do([this] { EXPECT_TRUE(IsWindow(PopupNo(0))); });
  EndWithEscape(script, [this] { return Gone(0); });
  OpenAndRun(menu, script);
}

// Alt+Space opens the menu the window gives its host, below the caption at
// its left, with its first choosable item highlighted; Escape closes it.
TEST_F(MenuTest, AltSpaceOpensTheWindowMenuAndEscapeClosesIt) {
  ExMenu menu;
  menu.AddItem("", MenuItemOptions::Separator());
  menu.AddItem("Pin");
  Track(menu);
  // Opens the menu from the host's window menu request. Because the first item is a separator, the
  // checks below expect item 1 to be highlighted.
  host.SetWindowMenuCallback([&menu](HWND owner, POINT at, bool byKeyboard) {
    EXPECT_TRUE(byKeyboard);
    menu.PopupFromKeyboard(owner, at);
  });
  // The expected top-left corner in client coordinates, turned into screen coordinates for
  // comparison with the popup's rectangle.
  POINT below{7, 30};
  ClientToScreen(owner_(), &below);
  MenuScript script;
  script.Until([this] { return Ready(0) && GetFocus() == PopupNo(0); }, "the popup's keyboard")
      .Do([this, below] {
        const RECT shown = WindowRect(PopupNo(0));
        EXPECT_EQ(shown.left, below.x);
        EXPECT_EQ(shown.top, below.y);
        EXPECT_FALSE(static_cast<ExMenuItem*>(ItemOf(0, 0))->Highlighted());
        EXPECT_TRUE(static_cast<ExMenuItem*>(ItemOf(0, 1))->Highlighted());
      });
  EndWithEscape(script, [this] { return Gone(0); });
  // As the keyboard sends it: a system character with Alt down. The focus
  // stays off the control under the mouse.
  host.ClearFocus();
  // KF_ALTDOWN shifted by 16 sets the Alt bit of the lparam. SendMessageW returns only after the
  // menu's loop has ended, so the checks below see the finished script.
  SendMessageW(owner_(), WM_SYSCHAR, ' ', static_cast<LPARAM>(KF_ALTDOWN) << 16);
  EXPECT_EQ(script.failure(), "");
  EXPECT_EQ(host.Focus(), nullptr);
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_TRUE(MenuPopups().empty());
}

// A plain visible window of the same program, outside every menu.
class ForeignWindow {
 public:
  // An unowned popup of the STATIC class, placed away from the owner and the menus, that can take
  // the foreground.
  ForeignWindow()
      : window_(CreateWindowExW(0, L"STATIC", L"foreign", WS_POPUP | WS_VISIBLE, 600, 500, 80, 60,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
  [[nodiscard]] HWND get() const { return window_.get(); }

 private:
  OwnedWindow window_;
};

// Activation moving between the root and its submenu must keep the chain open. Activation moving
// to a window outside the chain must close every popup in it.
TEST_F(MenuTest, AForeignWindowTakingTheActivationClosesTheWholeChain) {
  ForeignWindow foreign;
  ExMenu sub;
  ExMenu menu;
  NestOneLevel(menu, sub);
  int ticks = 0;
  MenuScript script;
  script.Until([this] { return Ready(0); }, "the popup")
      .Do([this] { ClickOn(PopupNo(0), ItemOf(0, 0)); })
      // The submenu took the activation from the root: the root stays.
      .Until([this] { return Ready(1) && GetActiveWindow() == PopupNo(1); }, "the submenu active")
      .Until([&ticks] { return ++ticks > 5; }, "a few more turns of the loop")
      .Do([this] { EXPECT_TRUE(IsWindow(PopupNo(0))); })
      .Do([&foreign] { SetForegroundWindow(foreign.get()); })
      .Until([this] { return Gone(0) && Gone(1); }, "the whole chain to close");
  OpenAndRun(menu, script);
}

TEST_F(MenuTest, SubmenuOpensAfterTheMouseRestsAtOnceOnAClickAndClosesOnAnotherItem) {
  ExMenu sub;
  sub.AddItem("Inner");
  ExMenu menu;
  menu.AddItem("More", MenuItemOptions::Submenu(sub));
  menu.AddItem("Plain");
  Track(menu);
  bool clicking = false;
  bool openedByClick = false;
  // Submenu popups report positioned as false. The callback notes whether the popup opened while
  // the button-up message was being handled.
  sub.SetPopupCallback([&](HWND popup, bool positioned) {
    EXPECT_FALSE(positioned);
    openedByClick = clicking;
    popups.push_back(popup);
  });
  // Moves the real cursor and sends a move message to the root. The coordinates are taken relative
  // to the root's window rectangle.
  auto sendMove = [this](std::size_t item) {
    const POINT at = ScreenCentre(PopupNo(0), ItemOf(0, item));
    const RECT root = WindowRect(PopupNo(0));
    SetCursorPos(at.x, at.y);
    SendMessageW(PopupNo(0), WM_MOUSEMOVE, 0, MAKELPARAM(at.x - root.left, at.y - root.top));
  };
  MenuScript script;
  script.Until([this] { return Ready(0); }, "the popup")
      .Do([&] {
        sendMove(0);
        // Right after the move, only the root has been shown: the submenu waits for the mouse to
        // rest.
        EXPECT_EQ(popups.size(), 1u) << "opened before the mouse rested";
        EXPECT_TRUE(static_cast<ExMenuItem*>(ItemOf(0, 0))->Highlighted());
      })
      .Until([this] { return Ready(1); }, "the submenu after a rest")
      .Do([&] { EXPECT_FALSE(openedByClick); })
      // Onto the submenu and back is no leaving; onto another item closes it.
      .Do([&] { sendMove(1); })
      .Until([this] { return Gone(1); }, "the submenu to close")
      .Do([&] {
        sendMove(0);
        const POINT at = ScreenCentre(PopupNo(0), ItemOf(0, 0));
        const RECT root = WindowRect(PopupNo(0));
        const LPARAM client = MAKELPARAM(at.x - root.left, at.y - root.top);
        // clicking is true only around WM_LBUTTONUP. The submenu's loop runs inside that
        // SendMessageW, so its callback sees true only if the click itself opened it.
        SendMessageW(PopupNo(0), WM_LBUTTONDOWN, MK_LBUTTON, client);
        clicking = true;
        SendMessageW(PopupNo(0), WM_LBUTTONUP, 0, client);  // runs the submenu's loop
        clicking = false;
      })
      .Until([this] { return popups.size() == 3 && Ready(2); }, "the submenu after the click")
      .Do([&] { EXPECT_TRUE(openedByClick); })
      .Do([] { CloseAllMenus(); })
      .Until([this] { return Gone(0); }, "the chain to close");
  OpenAndRun(menu, script);
}

TEST_F(MenuTest, ACommandOfASubmenuClosesTheChainAndReachesTheOwner) {
  ExMenu sub;
  sub.AddItem("Do it(&D)", MenuItemOptions::Command(1234));
  ExMenu menu;
  menu.AddItem("More", MenuItemOptions::Submenu(sub));
  Track(menu);
  Track(sub);
  MenuScript script;
  script.Until([this] { return Ready(0); }, "the popup")
      .Do([this] { ClickOn(PopupNo(0), ItemOf(0, 0)); })
      .Until([this] { return Ready(1); }, "the submenu")
      .Do([this] { ClickOn(PopupNo(1), ItemOf(1, 0)); })
      .Until([this] { return Gone(0) && Gone(1); }, "the whole chain to close");
  OpenAndRun(menu, script);
  // The control under the mouse when the menu opened took the focus and is named.
  EXPECT_EQ(host.Focus(), target.get());
  ASSERT_EQ(commands.size(), 1u);
  // The command reaches the owner with the id as wparam and the target control's pointer as
  // lparam.
  EXPECT_EQ(commands[0], (Command{1234, reinterpret_cast<LPARAM>(target.get())}));
}

TEST_F(MenuTest, TheEditMenuSendsItsFourCommands) {
  ExMenu* edit = EditMenu();
  ASSERT_NE(edit, nullptr);
  // Four choosable items and one separator.
  ASSERT_EQ(edit->Items().size(), 5u);
  EXPECT_EQ(edit->Items()[0].text, Wide("\xBC\xF4\xC7\xD0(&T)"));                  // 剪切
  EXPECT_EQ(edit->Items()[1].text, Wide("\xB8\xB4\xD6\xC6(&C)"));                  // 复制
  EXPECT_EQ(edit->Items()[2].text, Wide("\xD5\xB3\xCC\xF9(&P)"));                  // 粘贴
  EXPECT_EQ(edit->Items()[3].type, MenuItemKind::kSeparator);
  EXPECT_EQ(edit->Items()[4].text, Wide("\xC8\xAB\xB2\xBF\xD1\xA1\xD4\xF1(&A)"));  // 全部选择
  // Each letter is pressed without Alt in a fresh popup, and the commands are expected in this
  // same order.
  for (const char key : {'T', 'C', 'P', 'A'}) {
    popups.clear();
    Track(*edit);
    MenuScript script;
    script.Until([this] { return Ready(0) && GetFocus() == PopupNo(0); }, "the popup's keyboard")
        .Do([key] { PressKey(static_cast<WPARAM>(key)); })
        .Until([this] { return Gone(0); }, "the menu to close");
    OpenAndRun(*edit, script);
  }
  // The edit menu is not owned by the test, and its callback captures this fixture, so the
  // callback is cleared before the test ends.
  edit->SetPopupCallback({});
  const auto control = reinterpret_cast<LPARAM>(target.get());
  EXPECT_EQ(commands, (std::vector<Command>{{88, control}, {67, control}, {86, control}, {65, control}}));
}

// Straight (not premultiplied) channels of a composed pixel.
struct Straight {
  int a, r, g, b;
};
// Divides each colour channel by alpha and caps it at 255, giving 0 when alpha is 0. For example,
// a = 128 and c = 64 give 64 * 255 / 128 = 127.
Straight Unpremultiplied(std::uint32_t p) {
  const int a = Alpha(p);
  auto channel = [a](int c) { return a == 0 ? 0 : std::min(255, c * 255 / a); };
  return Straight{a, channel(Red(p)), channel(Green(p)), channel(Blue(p))};
}

TEST_F(MenuTest, DefaultPainterDrawsPanelBorderShadowAndIconColumn) {
  struct Case {
    Argb menuColor;
    bool redColumn;  // else green, the owner's background
  };
  // A menu colour is expected to give a red-dominant column. A colour of 0 is expected to give the
  // owner's green background.
  for (const Case c : {Case{ArgbFromRgb(0x0000FF), true}, Case{0, false}}) {
    SCOPED_TRACE(c.menuColor);
    ExMenu menu;
    menu.SetWidth(200);
    menu.AddItem("ab");
    menu.AddItem("cd");
    menu.MenuColor(c.menuColor);
    popups.clear();
    Track(menu);
    std::vector<Straight> seen;
    MenuScript script;
    script.Until([this] { return Ready(0); }, "the popup")
        .Do([&] {
          ExHost* popup = ExHost::FromWindow(PopupNo(0));
          const int middle = popup->DeviceHeight() / 2;
          // Samples at x = 150 going down: y = 1 outside the panel, 4 in the shadow, 6 on the
          // border, and the middle of the panel. The last sample, at x = 20, falls in the icon
          // column.
          for (POINT at : {POINT{150, 1}, POINT{150, 4}, POINT{150, 6}, POINT{150, middle},
                           POINT{20, middle}}) {
            seen.push_back(Unpremultiplied(HostProbe(*popup).ComposedPixel(at.x, at.y)));
          }
        });
    EndWithEscape(script, [this] { return Gone(0); });
    OpenAndRun(menu, script);
    ASSERT_EQ(seen.size(), 5u);
    const Straight outside = seen[0], shadow = seen[1], border = seen[2], panel = seen[3],
                   column = seen[4];
    EXPECT_EQ(outside.a, 0);
    EXPECT_GT(shadow.a, 0);
    // A faint shadow: visible, but under 25 alpha.
    EXPECT_LT(shadow.a, 25);
    // The border lies on the panel's edge: black at 125 over the white.
    EXPECT_GE(border.a, 234);
    EXPECT_LT(border.r, 170);
    EXPECT_NEAR(panel.a, 234, 3);
    EXPECT_GE(std::min({panel.r, panel.g, panel.b}), 250);  // white
    // The column: the menu colour, or the owner's background (green) without one.
    EXPECT_GT(column.a, 234);
    if (c.redColumn) {
      EXPECT_GT(column.r, column.g + 60);
    } else {
      EXPECT_GT(column.g, column.r + 60);
    }
  }
}

TEST_F(MenuTest, DisabledItemsShowDimmedAndIgnoreClicksTickedOnesShowTheTick) {
  int chosen = 0;
  const std::vector<std::uint8_t> red = testsupport::BmpBytes(12, 12, 0xFFFF0000);
  ExMenu menu;
  menu.SetWidth(200);
  MenuItemOptions normal = MenuItemOptions::Routine([&] { ++chosen; });
  MenuItemOptions disabled = normal;
  disabled.state = kMenuItemDisabled;
  MenuItemOptions ownImage;
  ownImage.image = red;
  MenuItemOptions ticked = ownImage;
  ticked.state = kMenuItemTicked;
  menu.AddItem("WWWW", normal);
  menu.AddItem("WWWW", disabled);
  menu.AddItem("Own", ownImage);
  menu.AddItem("Ticked", ticked);
  Track(menu);

  // How strongly a row's text stands out of the panel in the composed image.
  auto ink = [this](ExControl* item) {
    ExHost* popup = ExHost::FromWindow(PopupNo(0));
    const Rect b = item->Bounds();
    long total = 0;
    for (int y = static_cast<int>(b.y); y < static_cast<int>(b.y + b.height); ++y) {
      for (int x = static_cast<int>(b.x) + 30; x < static_cast<int>(b.x) + 90; ++x) {
        total += std::abs(Red(HostProbe(*popup).ComposedPixel(x, y)) - Red(HostProbe(*popup).BackgroundPixel(x, y)));
      }
    }
    return total;
  };
  // Pixels of the icon cell in an item's own image: red ones and opaque grey ones.
  auto icon = [](ExControl* item) {
    std::pair<int, int> counts{0, 0};
    for (int y = 1; y < 21; ++y) {
      for (int x = 2; x < 22; ++x) {
        const Argb p = gdip::PixelAt(item->Image(), x, y).value_or(0);
        if (Alpha(p) > 200 && Red(p) > 200 && Green(p) < 60) ++counts.first;
        if (Alpha(p) > 200 && Red(p) < 140 && std::abs(Red(p) - Green(p)) < 10) ++counts.second;
      }
    }
    return counts;
  };
  MenuScript script;
  script.Until([this] { return Ready(0); }, "the popup")
      .Do([&] {
        const long plain = ink(ItemOf(0, 0));
        const long dimmed = ink(ItemOf(0, 1));
        EXPECT_GT(plain, 0);
        // A dimmed row must show 30% to 70% of the plain row's ink. A plain total of 1000 allows
        // between 301 and 699.
        EXPECT_LT(dimmed, plain * 7 / 10);
        EXPECT_GT(dimmed, plain * 3 / 10);
        const auto own = icon(ItemOf(0, 2));
        const auto tick = icon(ItemOf(0, 3));
        EXPECT_GT(own.first, 100);  // the item's own red image
        EXPECT_EQ(tick.first, 0);   // replaced by the grey tick
        EXPECT_GT(tick.second, 10);
      })
      .Do([this] { ClickOn(PopupNo(0), ItemOf(0, 1)); })
      .Do([this] { MoveOnto(PopupNo(0), ItemOf(0, 2)); })
      .Until([this] { return ExHost::FromWindow(PopupNo(0))->Hover() == ItemOf(0, 2); },
             "the mouse past the disabled item")
      .Do([&] { EXPECT_TRUE(IsWindow(PopupNo(0))); });
  EndWithEscape(script, [this] { return Gone(0); });
  OpenAndRun(menu, script);
  EXPECT_EQ(chosen, 0);
}

TEST_F(MenuTest, ThePopupIsAnAccessibleMenuWhoseItemsAreChosenByTheirDefaultAction) {
  int alpha = 0;
  int beta = 0;
  ExMenu menu;
  ExMenu sub;
  sub.AddItem("Inner");
  menu.AddItem("Alpha(&A)", MenuItemOptions::Routine([&] { ++alpha; }));
  menu.AddItem("", MenuItemOptions::Separator());
  MenuItemOptions ticked = MenuItemOptions::Routine([&] { ++beta; });
  ticked.state = kMenuItemTicked;
  menu.AddItem("Beta(&B)", ticked);
  MenuItemOptions off = MenuItemOptions::Routine([&] { ++alpha; });
  off.state = kMenuItemDisabled;
  menu.AddItem("Off", off);
  menu.AddItem("More", MenuItemOptions::Submenu(sub));
  Track(menu);
  // Created before the popup opens, so the menu-start event is recorded.
  testsupport::WinEventRecorder recorder;
  ASSERT_TRUE(recorder.Hooked());

  struct Seen {
    LONG role;
    std::wstring name;
    DWORD state;  // of the bits below
    bool operator==(const Seen&) const = default;
  };
  // Only these three state bits are compared, so other state bits such as focus do not affect the
  // result.
  constexpr DWORD kBits = STATE_SYSTEM_CHECKED | STATE_SYSTEM_HASPOPUP | STATE_SYSTEM_UNAVAILABLE;
  std::vector<Seen> seen;
  LONG popupRole = 0;
  std::wstring shortcut;
  HRESULT onDisabled = S_OK;
  HRESULT onBeta = E_FAIL;
  MenuScript script;
  script.Until([this] { return Ready(0); }, "the popup")
      .Do([&] {
        const ComPtr<IAccessible> root = WindowAccessibleObject(PopupNo(0));
        ASSERT_TRUE(root);
        popupRole = testsupport::RoleOf(root.get());
        for (const ComPtr<IAccessible>& item : testsupport::ChildObjects(root.get())) {
          seen.push_back({testsupport::RoleOf(item.get()), testsupport::NameOf(item.get()),
                          testsupport::StateOf(item.get()) & kBits});
        }
        // Child ids are 1-based and the separator counts, so 3 is Beta and 4 is Off.
        const ComPtr<IAccessible> betaItem = testsupport::ChildObject(root.get(), 3);
        Bstr keys;
        betaItem->get_accKeyboardShortcut(testsupport::Id(CHILDID_SELF), keys.put());
        shortcut = std::wstring(keys.View());
        // Tried while the menu is still open: the disabled item must refuse with E_FAIL. Beta's
        // default action then chooses it and closes the chain.
        onDisabled = testsupport::ChildObject(root.get(), 4)->accDoDefaultAction(testsupport::Id(CHILDID_SELF));
        onBeta = betaItem->accDoDefaultAction(testsupport::Id(CHILDID_SELF));
      })
      .Until([this] { return Gone(0); }, "the chain to close");
  OpenAndRun(menu, script);

  EXPECT_EQ(popupRole, ROLE_SYSTEM_MENUPOPUP);
  const std::vector<Seen> expected = {
      {ROLE_SYSTEM_MENUITEM, L"Alpha(A)", 0},
      {ROLE_SYSTEM_SEPARATOR, L"", 0},
      {ROLE_SYSTEM_MENUITEM, L"Beta(B)", STATE_SYSTEM_CHECKED},
      {ROLE_SYSTEM_MENUITEM, L"Off", STATE_SYSTEM_UNAVAILABLE},
      {ROLE_SYSTEM_MENUITEM, L"More", STATE_SYSTEM_HASPOPUP},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(shortcut, L"Alt+B");
  EXPECT_EQ(onDisabled, E_FAIL);
  EXPECT_EQ(onBeta, S_OK);
  EXPECT_EQ(beta, 1) << "the default action chose the item";
  EXPECT_EQ(alpha, 0);
  // The popup's start and end, naming its client area.
  const HWND popup = PopupNo(0);
  const testsupport::HeardEvent start{EVENT_SYSTEM_MENUPOPUPSTART, popup, OBJID_CLIENT, CHILDID_SELF};
  const testsupport::HeardEvent end{EVENT_SYSTEM_MENUPOPUPEND, popup, OBJID_CLIENT, CHILDID_SELF};
  // Events arrive out of context as the thread pumps messages, so pumping continues for up to 5000
  // ms until the end event has been heard.
  testsupport::HeadlessWindow::PumpUntil([&] { return recorder.Heard(end); }, 5000);
  EXPECT_TRUE(recorder.Heard(start));
  EXPECT_TRUE(recorder.Heard(end));
}

}  // namespace
}  // namespace tandrel::testing
