#include "dui/core/host.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dui/core/control_word.h"
#include "tests/dui/core/probe_control.h"
#include "tests/support/gbk_text.h"

namespace tandrel::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using testsupport::Gbk;

class HostTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    auto record = [this](const char* what) {
      return [this, what](HWND, ExControl* c, WPARAM, LPARAM, ControlKind kind) {
        journal.push_back(std::string(what) + ":" +
                          (c != nullptr ? static_cast<Probe*>(c)->name() : std::string("-")) +
                          (kind != ControlKind::kNone ? "" : "/0"));
      };
    };
    host.SetPressCallback(record("press"));
    host.SetReleaseCallback(record("release"));
    host.SetClickCallback(record("click"));
    host.SetDoubleClickCallback(record("dblclick"));
    host.SetEnterCallback(record("enter"));
    host.SetLeaveCallback(record("leave"));
    host.SetFocusInCallback(record("focusin"));
    host.SetFocusOutCallback(record("focusout"));
    host.SetRightDownCallback(record("rdown"));
    host.SetRightUpCallback(record("rup"));
  }
};

TEST_F(HostTest, PressCapturesAndClicksOnlyOverThePressedControl) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  auto b = Make("b", Rect{60, 10, 40, 40});
  journal.clear();
  Send(WM_MOUSEMOVE, 0, Point(20, 20));
  EXPECT_THAT(journal, ElementsAre("a:10242", "enter:a"));
  EXPECT_EQ(host.Hover(), a.get());

  journal.clear();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 20));
  EXPECT_THAT(journal, ElementsAre("a:10250", "press:a", "focusout:-/0", "a:10240", "focusin:a",
                                   "a:513"));
  EXPECT_TRUE(host.Pressing());
  EXPECT_EQ(host.Focus(), a.get());
  EXPECT_EQ(host.KeyFocus(), nullptr);
  EXPECT_EQ(GetCapture(), window.hwnd());

  // While pressed every mouse message goes to the pressed control, with its handle.
  journal.clear();
  a->recordMouseMoves = true;
  b->recordMouseMoves = true;
  Send(WM_MOUSEMOVE, MK_LBUTTON, Point(70, 20));
  EXPECT_THAT(journal, ElementsAre("a:512"));
  EXPECT_EQ(host.Hover(), nullptr);

  // Released over another control: no click; leave for the pressed one, enter for the other.
  journal.clear();
  Send(WM_LBUTTONUP, 0, Point(70, 20));
  EXPECT_THAT(journal, ElementsAre("a:514", "release:a", "a:10243", "leave:a", "b:10242", "enter:b"));
  EXPECT_FALSE(host.Pressing());
  EXPECT_EQ(host.Hover(), b.get());
  EXPECT_NE(GetCapture(), window.hwnd());

  // Pressed and released over the same control: a click.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(70, 20));
  journal.clear();
  Send(WM_LBUTTONUP, 0, Point(75, 25));
  EXPECT_THAT(journal, ElementsAre("b:514", "release:b", "b:10244", "click:b"));
}

TEST_F(HostTest, LeaveAndEnterOnMoves) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  auto b = Make("b", Rect{60, 10, 40, 40});
  Send(WM_MOUSEMOVE, 0, Point(20, 20));
  journal.clear();
  Send(WM_MOUSEMOVE, 0, Point(70, 20));
  EXPECT_THAT(journal, ElementsAre("a:10243", "leave:a", "b:10242", "enter:b"));
  journal.clear();
  Send(WM_MOUSEMOVE, 0, Point(150, 120));  // empty area
  EXPECT_THAT(journal, ElementsAre("b:10243", "leave:b", "enter:-/0"));
  journal.clear();
  Send(WM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(journal.empty());  // nothing hovered
  Send(WM_MOUSEMOVE, 0, Point(20, 20));
  journal.clear();
  Send(WM_MOUSELEAVE, 0, 0);
  EXPECT_THAT(journal, ElementsAre("a:10243", "leave:a"));
  EXPECT_EQ(host.Hover(), nullptr);
}

TEST_F(HostTest, PressOnAControlThatTakesNoPressIsNotCapturedAndDrags) {
  auto label = Make("l", Rect{10, 10, 40, 40}, nullptr, 0);
  host.DragAnywhere(1);
  int drags = 0;
  host.SetMessageHook([&](HWND, UINT message, WPARAM wparam, LPARAM) -> LRESULT {
    if (message == WM_NCLBUTTONDOWN && wparam == HTCAPTION) {
      ++drags;
      return 0;  // no modal move loop in a test
    }
    return -1;
  });
  journal.clear();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 20));
  EXPECT_FALSE(host.Pressing());
  EXPECT_EQ(drags, 1);
  EXPECT_THAT(journal, ElementsAre("l:10250", "l:513"));
  // Answering the press query takes the press although not focusable.
  label->answer = [](UINT code, WPARAM, LPARAM) -> LRESULT { return code == EXM_QUERYPRESS ? 1 : -1; };
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 20));
  EXPECT_TRUE(host.Pressing());
  EXPECT_EQ(host.Focus(), nullptr);
  EXPECT_EQ(drags, 1);
  Send(WM_LBUTTONUP, 0, Point(20, 20));
  // Empty area drags too.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(150, 120));
  EXPECT_EQ(drags, 2);
}

TEST_F(HostTest, DoubleClickTurnsIntoAPressThatSaysSo) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  std::vector<std::pair<UINT, WPARAM>> dblRoutine;
  a->Bind(WM_LBUTTONDBLCLK, [&](ExControl*, UINT code, WPARAM wparam, LPARAM) {
    dblRoutine.emplace_back(code, wparam);
  });
  journal.clear();
  EXPECT_EQ(Send(WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, Point(20, 25)), 0);
  EXPECT_THAT(journal, ElementsAre("a:10250", "press:a", "focusout:-/0", "a:10240", "focusin:a",
                                   "dblclick:a", "a:513"));
  // The routine sees the press with the double click's own key state.
  EXPECT_THAT(dblRoutine, ElementsAre(std::pair<UINT, WPARAM>(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT)));
  ASSERT_FALSE(a->mice.empty());
  const MouseInput press = a->mice.back();
  EXPECT_TRUE(press.doubleClick);
  EXPECT_EQ(press.button, MouseButton::kLeft);
  EXPECT_EQ(press.modifiers, KeyModifiers::kShift);
  EXPECT_FLOAT_EQ(press.local.X, 10);
  EXPECT_FLOAT_EQ(press.local.Y, 15);
  Send(WM_LBUTTONUP, 0, Point(20, 20));
  // The release goes to the pressed control, which its record names.
  EXPECT_TRUE(a->mice.back().captured);
  EXPECT_EQ(a->mice.back().pressed, a.get());
  EXPECT_FALSE(a->mice.back().doubleClick);
}

TEST_F(HostTest, RightButtonCallbacksNameTheControlUnderTheMouse) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  journal.clear();
  Send(WM_RBUTTONDOWN, MK_RBUTTON, Point(20, 20));
  Send(WM_RBUTTONUP, 0, Point(150, 120));
  // Only moves raise the enter sequence.
  EXPECT_THAT(journal, ElementsAre("rdown:a", "a:516", "a:10243", "leave:a", "rup:-/0"));
}

TEST_F(HostTest, HitTestPassesThroughDisabledAndHiddenControls) {
  auto bottom = Make("bottom", Rect{0, 0, 100, 100});
  auto top = Make("top", Rect{10, 10, 50, 50});
  auto child = Make("child", Rect{20, 20, 10, 10}, top.get());
  EXPECT_EQ(host.HitTest(25, 25), child.get());
  EXPECT_EQ(host.HitTest(15, 15), top.get());
  EXPECT_EQ(host.HitTest(60, 60), bottom.get());  // right and bottom edges are outside
  EXPECT_EQ(host.HitTest(100, 5), nullptr);
  top->Disabled(1);
  EXPECT_EQ(host.HitTest(25, 25), bottom.get());
  top->Disabled(0);
  top->Visible(0);
  EXPECT_EQ(host.HitTest(25, 25), bottom.get());
  // A disabled control over another lets the press reach the one beneath.
  top->Visible(1);
  top->Disabled(1);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(15, 15));
  EXPECT_EQ(host.Pressed(), bottom.get());
  Send(WM_LBUTTONUP, 0, Point(15, 15));
  Pump();
}

TEST_F(HostTest, DeactivationEndsThePressAndOnlyTheNextActivationGivesTheFocusBack) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  auto b = Make("b", Rect{60, 10, 40, 40});
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 20));
  journal.clear();
  Send(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_THAT(journal, ElementsAre("a:10243", "a:10241"));
  EXPECT_FALSE(host.Pressing());
  EXPECT_EQ(host.Pressed(), nullptr);
  journal.clear();
  Send(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_THAT(journal, ElementsAre("a:10240"));
  // The focus moves on: later activations give the old press nothing.
  host.FocusControl(b.get(), false);
  for (int round = 0; round < 2; ++round) {
    journal.clear();
    Send(WM_ACTIVATE, WA_INACTIVE, 0);
    Send(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_THAT(journal, Not(Contains("a:10240"))) << "round " << round;
  }
  // A press cut off while another control has the focus does not take it back either.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 20));
  host.FocusControl(b.get(), false);
  journal.clear();
  Send(WM_ACTIVATE, WA_INACTIVE, 0);
  Send(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_THAT(journal, Not(Contains("a:10240")));
}

// Shift held (or not) for the keys sent while it lives.
class ShiftKey {
 public:
  explicit ShiftKey(bool down) {
    GetKeyboardState(saved_);
    BYTE keys[256];
    std::copy(std::begin(saved_), std::end(saved_), std::begin(keys));
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  ~ShiftKey() { SetKeyboardState(saved_); }
  ShiftKey(const ShiftKey&) = delete;
  ShiftKey& operator=(const ShiftKey&) = delete;

 private:
  BYTE saved_[256]{};
};

struct TabCase {
  ExControl* focusBefore;
  bool backward;
  ExControl* expected;
};

// Presses Tab (Shift+Tab backward) from each case's focus and checks where
// the focus lands; it comes from the keyboard, so the mark shows. The
// control `clicked` takes its focus from a click at `at` (a child control
// takes the focus only so); any other by FocusControl.
void RunTabCases(ExHost& host, const std::vector<TabCase>& cases, const ExControl* clicked = nullptr,
                 LPARAM at = 0) {
  HWND window = host.Window();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TabCase& c = cases[i];
    if (c.focusBefore != nullptr && c.focusBefore == clicked) {
      SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageW(window, WM_LBUTTONUP, 0, at);
      ASSERT_EQ(host.Focus(), clicked) << "case " << i;
    } else if (c.focusBefore != nullptr) {
      host.FocusControl(c.focusBefore, true);
    } else {
      host.ClearFocus();
    }
    {
      const ShiftKey shift(c.backward);
      SendMessageW(window, WM_KEYDOWN, VK_TAB, 0);
    }
    EXPECT_EQ(host.Focus(), c.expected) << "case " << i;
    EXPECT_EQ(host.KeyFocus(), c.expected) << "case " << i;
  }
}

// Tab over the top-level list: hidden, disabled, non-focusable and caption
// controls are skipped, children never take the focus, and it wraps both ways.
TEST_F(HostTest, TabWalksTopLevelControlsAndWraps) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  auto child = Make("child", Rect{0, 0, 5, 5}, a.get());
  auto hidden = Make("hidden", Rect{20, 0, 10, 10});
  hidden->Visible(0);
  auto disabled = Make("disabled", Rect{20, 0, 10, 10});
  disabled->Disabled(1);
  auto plain = Make("plain", Rect{20, 0, 10, 10}, nullptr, 0);
  auto caption = Make("caption", Rect{20, 0, 10, 10}, nullptr, 1, ControlKind::kCaptionButton);
  auto b = Make("b", Rect{20, 0, 10, 10});
  Pump();
  const std::vector<TabCase> cases = {
      {nullptr, false, a.get()},  // from no focus: the first control that takes it
      {nullptr, true, b.get()},   // backward: the last
      {b.get(), false, a.get()},  // wraps from the last to the first
      {a.get(), true, b.get()},   // and back
      {a.get(), false, b.get()},
      {b.get(), true, a.get()},
      {child.get(), false, b.get()},  // climbs to the top-level ancestor (focused by a click)
  };
  RunTabCases(host, cases, child.get(), Point(2, 2));
}

// The window's own order wins over the sibling order; a control that cannot
// take the focus (disabled, hidden, or inside a hidden parent) is passed by,
// and a focus lost to Disabled lets Tab go on from where it was.
TEST_F(HostTest, TabFollowsTheOrderTheWindowSets) {
  auto panel = Make("panel", Rect{0, 0, 100, 100}, nullptr, 0);
  auto list = Make("list", Rect{0, 0, 50, 50});
  auto box = Make("box", Rect{0, 0, 10, 10});
  auto start = Make("start", Rect{0, 0, 10, 10});
  auto stop = Make("stop", Rect{0, 0, 10, 10});
  auto inner = Make("inner", Rect{0, 0, 10, 10}, panel.get());
  auto bar = Make("bar", Rect{40, 0, 10, 50}, list.get());  // the list's scroll bar
  host.SetTabOrder({box.get(), start.get(), stop.get(), inner.get(), list.get()});
  Pump();
  RunTabCases(host,
              {
                  {nullptr, false, box.get()},
                  {nullptr, true, list.get()},
                  {box.get(), false, start.get()},
                  {stop.get(), false, inner.get()},
                  {list.get(), false, box.get()},  // wraps
                  {box.get(), true, list.get()},
                  {bar.get(), false, box.get()},  // a child counts as its listed parent
              },
              bar.get(), Point(45, 5));
  stop->Disabled(1);
  panel->Visible(0);
  RunTabCases(host,
              {
                  {start.get(), false, list.get()},  // past the disabled and the hidden parent's child
                  {list.get(), true, start.get()},
              });
  // Start disables itself when pressed: Tab goes on from it, not from the top.
  stop->Disabled(0);
  host.FocusControl(start.get(), true);
  start->Disabled(1);
  Pump();
  ASSERT_EQ(host.Focus(), nullptr);
  Send(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(host.Focus(), stop.get());
  // A control that goes away leaves the order.
  list.reset();
  bar.reset();
  Send(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(host.Focus(), box.get());
}

TEST_F(HostTest, TabWithoutAnEligibleControlKeepsTheFocus) {
  auto only = Make("only", Rect{0, 0, 10, 10});
  host.FocusControl(only.get(), false);
  journal.clear();
  Send(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(host.Focus(), only.get());
  EXPECT_THAT(journal, ElementsAre("only:256"));
}

// Enter clicks when it goes down, Space when it comes up again on the same
// control (as native buttons do); a held key clicks once; a control that
// answers the key keeps it.
TEST_F(HostTest, EnterAndSpaceClickOnceAndOnlyWhenTheControlDidNotAnswer) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  auto b = Make("b", Rect{20, 0, 10, 10});
  constexpr LPARAM kRepeat = static_cast<LPARAM>(KF_REPEAT) << 16;
  struct Step {
    UINT message;
    WPARAM key;
    LPARAM lparam;
  };
  const struct {
    const char* name;
    bool answers;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  } cases[] = {
      {"enter", false, {{WM_KEYDOWN, VK_RETURN, 0}, {WM_KEYDOWN, VK_RETURN, kRepeat}},
       {"a:256", "a:10244", "click:a", "a:256"}},
      {"space", false,
       {{WM_KEYDOWN, VK_SPACE, 0}, {WM_KEYDOWN, VK_SPACE, kRepeat}, {WM_KEYUP, VK_SPACE, 0}},
       {"a:256", "a:256", "a:257", "a:10244", "click:a"}},
      {"space up alone", false, {{WM_KEYUP, VK_SPACE, 0}}, {"a:257"}},
      {"answered", true, {{WM_KEYDOWN, VK_RETURN, 0}, {WM_KEYDOWN, VK_SPACE, 0}, {WM_KEYUP, VK_SPACE, 0}},
       {"a:256", "a:256", "a:257"}},
  };
  for (const auto& c : cases) {
    host.FocusControl(a.get(), true);
    a->answer = c.answers ? std::function<LRESULT(UINT, WPARAM, LPARAM)>(
                                [](UINT code, WPARAM, LPARAM) -> LRESULT { return code == WM_KEYDOWN ? 0 : -1; })
                          : nullptr;
    journal.clear();
    for (const Step& step : c.steps) Send(step.message, step.key, step.lparam);
    EXPECT_EQ(journal, c.expected) << c.name;
  }
  a->answer = nullptr;
  // The focus moving on while Space is held: nobody is clicked.
  Send(WM_KEYDOWN, VK_SPACE, 0);
  host.FocusControl(b.get(), true);
  journal.clear();
  Send(WM_KEYUP, VK_SPACE, 0);
  EXPECT_THAT(journal, ElementsAre("b:257"));
}

// A control hidden while it holds the focus, or inside a panel hidden so,
// is clicked by neither key.
TEST_F(HostTest, EnterAndSpaceNeverClickAHiddenControl) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  auto panel = Make("panel", Rect{20, 0, 40, 40});
  auto b = Make("b", Rect{5, 5, 10, 10}, panel.get());
  struct Step {
    UINT message;
    WPARAM key;
  };
  const struct {
    const char* name;
    Probe* focus;
    Probe* hidden;
    std::vector<Step> before;  // while still shown
    std::vector<Step> after;
  } cases[] = {
      {"enter", a.get(), a.get(), {}, {{WM_KEYDOWN, VK_RETURN}}},
      {"space", a.get(), a.get(), {}, {{WM_KEYDOWN, VK_SPACE}, {WM_KEYUP, VK_SPACE}}},
      {"space held as it hides", a.get(), a.get(), {{WM_KEYDOWN, VK_SPACE}}, {{WM_KEYUP, VK_SPACE}}},
      {"enter, panel hidden", b.get(), panel.get(), {}, {{WM_KEYDOWN, VK_RETURN}}},
      {"space, panel hidden", b.get(), panel.get(), {}, {{WM_KEYDOWN, VK_SPACE}, {WM_KEYUP, VK_SPACE}}},
  };
  for (const auto& c : cases) {
    c.hidden->Visible(1);
    host.FocusControl(c.focus, true);
    journal.clear();
    for (const Step& step : c.before) Send(step.message, step.key, 0);
    c.hidden->Visible(0);
    for (const Step& step : c.after) Send(step.message, step.key, 0);
    EXPECT_THAT(journal, Not(Contains("click:" + c.focus->name()))) << c.name;
  }
  // Shown again, the same keys click.
  panel->Visible(1);
  host.FocusControl(b.get(), true);
  journal.clear();
  Send(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_THAT(journal, Contains("click:b"));
}

// Alt+Space asks the window for its menu at the caption's left, and so does
// a right click in the caption band; Alt alone enters no hidden menu bar.
TEST_F(HostTest, AltSpaceAndTheCaptionsRightClickOpenTheWindowMenu) {
  std::vector<POINT> opened;
  host.SetWindowMenuCallback([&](HWND owner, POINT at, bool byKeyboard) {
    EXPECT_EQ(owner, window.hwnd());
    EXPECT_TRUE(byKeyboard);
    opened.push_back(at);
  });
  auto screen = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(window.hwnd(), &p);
    return p;
  };
  // The keyboard's way: Alt+Space comes as a system character, which the
  // default procedure turns into the menu command.
  EXPECT_EQ(Send(WM_SYSCHAR, ' ', static_cast<LPARAM>(KF_ALTDOWN) << 16), 0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].x, screen(7, 30).x);
  EXPECT_EQ(opened[0].y, screen(7, 30).y);
  EXPECT_EQ(Send(WM_SYSCOMMAND, SC_KEYMENU, 0), 0);  // Alt alone
  EXPECT_EQ(opened.size(), 1u);
  // This host has no caption: its top band is no caption band.
  Send(WM_RBUTTONUP, 0, Point(50, 10));
  EXPECT_EQ(opened.size(), 1u);
}


TEST_F(HostTest, MnemonicsIgnoreCaseAndSkipHiddenOwners) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  auto hidden = Make("hidden", Rect{0, 0, 10, 10});
  auto b = Make("b", Rect{0, 0, 10, 10});
  hidden->Visible(0);
  EXPECT_EQ(Send(EXM_ADDMNEMONIC, ControlWord<WPARAM>(a.get()), 'x'), 1);
  Send(EXM_ADDMNEMONIC, ControlWord<WPARAM>(hidden.get()), 'y');
  Send(EXM_ADDMNEMONIC, ControlWord<WPARAM>(b.get()), 'Y');
  journal.clear();
  EXPECT_EQ(Send(WM_SYSCHAR, 'X', 0), 0);
  EXPECT_THAT(journal, ElementsAre("a:10244", "click:a"));
  journal.clear();
  EXPECT_EQ(Send(WM_SYSCHAR, 'y', 0), 0);
  EXPECT_THAT(journal, ElementsAre("b:10244", "click:b"));
  // Letter 0 removes the entry.
  Send(EXM_ADDMNEMONIC, ControlWord<WPARAM>(a.get()), 0);
  journal.clear();
  Send(WM_SYSCHAR, 'x', 0);
  EXPECT_TRUE(journal.empty());
}

TEST_F(HostTest, FocusControlSendsFocusEventsWithoutCallbacks) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  auto b = Make("b", Rect{20, 0, 10, 10});
  auto caption = Make("k", Rect{40, 0, 10, 10}, nullptr, 1, ControlKind::kCaptionButton);
  host.FocusControl(a.get(), false);
  journal.clear();
  host.FocusControl(b.get(), true);
  EXPECT_THAT(journal, ElementsAre("a:10241", "b:10240"));
  EXPECT_EQ(host.KeyFocus(), b.get());
  host.FocusControl(caption.get(), true);
  EXPECT_EQ(host.Focus(), b.get());
  // A control asks for the focus with EXM_FOCUSCONTROL to the window.
  PostMessageW(window.hwnd(), EXM_FOCUSCONTROL, ControlWord<WPARAM>(a.get()), 0);
  Pump();
  EXPECT_EQ(host.Focus(), a.get());
  EXPECT_EQ(host.KeyFocus(), nullptr);
}

TEST_F(HostTest, MessagesNamingAControlThatWentAwayDoNothing) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  auto b = Make("b", Rect{20, 0, 10, 10});
  host.FocusControl(a.get(), false);
  // The focus request is queued while b still exists; b goes before it is handled.
  PostMessageW(window.hwnd(), EXM_FOCUSCONTROL, ControlWord<WPARAM>(b.get()), 0);
  const auto gone = ControlWord<WPARAM>(b.get());
  b.reset();
  journal.clear();
  Pump();
  EXPECT_EQ(host.Focus(), a.get());
  EXPECT_EQ(Send(EXM_MOVED, gone, 1), 1);
  EXPECT_EQ(Send(EXM_ADDMNEMONIC, gone, 'g'), 1);
  Send(WM_SYSCHAR, 'g', 0);
  Send(WM_TIMER, gone, 0);
  Send(EXM_PRESS, gone, MAKELPARAM(25, 5));
  // The letter is no access key now: it reaches the focused control as any key does.
  EXPECT_THAT(journal, ElementsAre("a:262"));
}

TEST_F(HostTest, TimerIsDeliveredToTheControlWithThatHandle) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  journal.clear();
  Send(WM_TIMER, ControlWord<WPARAM>(a.get()), 0);
  Send(WM_TIMER, 12345, 0);  // nobody's
  EXPECT_THAT(journal, ElementsAre("a:275"));
}

TEST_F(HostTest, KeysGoToTheFocusedControl) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  host.FocusControl(a.get(), false);
  journal.clear();
  for (UINT message : {WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_MOUSEWHEEL}) {
    Send(message, 'A', 0);
  }
  EXPECT_THAT(journal, ElementsAre("a:257", "a:258", "a:260", "a:261", "a:522"));
}

TEST_F(HostTest, OneTooltipToolFollowsTheControlTheMouseEntered) {
  auto a = Make("a", Rect{10, 10, 40, 40});
  auto b = Make("b", Rect{60, 10, 40, 40});
  a->Tooltip(Gbk(u8"第一"));      // stored without apply
  b->Tooltip("second", true);   // applied at once
  HWND tooltip = host.TooltipWindow();
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
  Send(WM_MOUSEMOVE, 0, Point(20, 20));
  ASSERT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
  wchar_t text[64] = {};
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.lpszText = text;
  ASSERT_TRUE(SendMessageW(tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_STREQ(text, L"\u7B2C\u4E00");  // the GBK text, as characters
  EXPECT_EQ(info.rect.left, 10);
  EXPECT_EQ(info.rect.bottom, 50);
  // Entering empty area drops the tool.
  Send(WM_MOUSEMOVE, 0, Point(150, 120));
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);  // the control has none: kept
  host.SetTooltip(a.get(), std::string());
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(HostTest, AttachRefusesBadWindowsAndDetachesOnDestroy) {
  EXPECT_FALSE(host.AttachWindow(nullptr));
  EXPECT_FALSE(host.AttachWindow(window.hwnd()));  // already served
  ExHost second;
  EXPECT_FALSE(second.AttachWindow(window.hwnd()));  // another host's window
  testsupport::HeadlessWindow dead(50, 50);
  HWND gone = dead.hwnd();
  DestroyWindow(gone);
  EXPECT_FALSE(second.AttachWindow(gone));

  auto a = Make("a", Rect{0, 0, 10, 10});
  EXPECT_EQ(ExHost::FromWindow(window.hwnd()), &host);
  // A hook that answers WM_DESTROY itself does not keep the host attached.
  host.SetMessageHook([](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    return message == WM_DESTROY ? 0 : -1;
  });
  journal.clear();
  DestroyWindow(window.hwnd());
  EXPECT_THAT(journal, ElementsAre("a:2"));
  EXPECT_EQ(a->Handle(), nullptr);
  EXPECT_EQ(host.FirstTopLevel(), nullptr);
  EXPECT_EQ(host.Window(), nullptr);
}

class ResizableHostTest : public HostFixture {
 protected:
  AttachOptions Options() override {
    AttachOptions options = HostFixture::Options();
    options.resizable = 1;
    return options;
  }
};

TEST_F(ResizableHostTest, BorderZones) {
  const int w = host.DeviceWidth();
  const int h = host.DeviceHeight();
  ASSERT_EQ(w, 200);
  const struct {
    int x, y;
    bool border;
  } cases[] = {
      {7, 100, true},       {8, 100, false},      {w - 10, 100, false}, {w - 9, 100, true},
      {9, 7, true},         {100, 7, true},       {100, 8, false},      {100, h - 10, false},
      {100, h - 9, true},   {9, h - 5, true},     {10, h - 5, true},    {w - 5, h - 5, true},
  };
  // A control under the whole window: the border takes the mouse from it.
  auto all = Make("all", Rect{0, 0, static_cast<float>(w), static_cast<float>(h)});
  for (const auto& c : cases) {
    Send(WM_MOUSEMOVE, 0, Point(c.x, c.y));
    EXPECT_EQ(host.Hover() == nullptr, c.border) << c.x << "," << c.y;
    journal.clear();
    Send(WM_LBUTTONUP, 0, Point(c.x, c.y));  // only moves and presses meet the border
    EXPECT_THAT(journal, ElementsAre("all:514")) << c.x << "," << c.y;
  }
  all->Destroy();
  // The border takes the mouse from the hovered control.
  auto a = Make("a", Rect{0, 0, 50, 140});
  Send(WM_MOUSEMOVE, 0, Point(20, 20));
  ASSERT_EQ(host.Hover(), a.get());
  journal.clear();
  Send(WM_MOUSEMOVE, 0, Point(3, 100));
  EXPECT_THAT(journal, ElementsAre("a:10243"));
  EXPECT_EQ(host.Hover(), nullptr);
}

class CaptionStyleHostTest : public HostFixture {
 protected:
  AttachOptions Options() override {
    AttachOptions options = HostFixture::Options();
    options.style = CaptionStyle::kClose | CaptionStyle::kMinimize | CaptionStyle::kMenu;
    return options;
  }
};

TEST_F(CaptionStyleHostTest, MinimumTrackingSizeCountsTheCaptionButtons) {
  EXPECT_EQ(host.Style(),
            CaptionStyle::kClose | CaptionStyle::kMinimize | CaptionStyle::kMenu | CaptionStyle::kShadow);
  MINMAXINFO info{};
  EXPECT_EQ(Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.ptMinTrackSize.x, 131);
  EXPECT_EQ(info.ptMinTrackSize.y, 38);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(info.ptMaxSize.x, work.right - work.left + 14);
  EXPECT_EQ(info.ptMaxPosition.y, work.top - 7);
}

TEST_F(HostTest, MinimumTrackingSizeWithoutCaptionButtons) {
  // No caption style still gets the drawn shadow on attaching.
  EXPECT_EQ(host.Style(), CaptionStyle::kShadow);
  MINMAXINFO info{};
  Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 36);
  EXPECT_EQ(info.ptMinTrackSize.y, 38);
}

// Caption elements come from the classes that register a factory; here probes stand in.
class CaptionFactoryTest : public HostFixture {
 protected:
  void SetUp() override {
    CaptionFactory factory;
    factory.makeIcon = [this](HWND w, HICON, const Rect& bounds) {
      auto icon = std::make_unique<Probe>("icon", &journal);
      icon->Attach(w, {.bounds = bounds, .kind = ControlKind::kPicture, .focusable = 0});
      return std::unique_ptr<ExControl>(std::move(icon));
    };
    factory.makeTitle = [this](HWND w, const std::string& text, const Rect& bounds) {
      titleText = text;
      auto title = std::make_unique<Probe>("title", &journal);
      title->Attach(w, {.bounds = bounds, .kind = ControlKind::kLabel, .focusable = 0});
      return std::unique_ptr<ExControl>(std::move(title));
    };
    factory.setTitleText = [this](ExControl&, const std::wstring& text) { newTitle = text; };
    factory.makeCaptionButton = [this](HWND w, int id, const Rect& bounds) {
      auto button = std::make_unique<Probe>("button" + std::to_string(id), &journal);
      button->Attach(w, {.bounds = bounds, .kind = ControlKind::kCaptionButton});
      return std::unique_ptr<ExControl>(std::move(button));
    };
    SetCaptionFactory(std::move(factory));
    SetWindowTextW(window.hwnd(), L"Tandrel");
    HostFixture::SetUp();
  }
  void TearDown() override { SetCaptionFactory(CaptionFactory{}); }
  AttachOptions Options() override {
    AttachOptions options = HostFixture::Options();
    options.style = CaptionStyle::kIcon | CaptionStyle::kTitle | CaptionStyle::kClose |
                    CaptionStyle::kMinimize | CaptionStyle::kMenu;
    return options;
  }

  std::string titleText;
  std::wstring newTitle;
};

TEST_F(CaptionFactoryTest, CaptionElementsAreMadeAndLaidOut) {
  ASSERT_NE(host.Icon(), nullptr);
  ASSERT_NE(host.Title(), nullptr);
  ASSERT_EQ(host.CaptionButtons().size(), 3u);
  EXPECT_EQ(titleText, "Tandrel");
  const Rect icon = host.Icon()->Bounds();
  EXPECT_EQ(icon.x, 11.0f);
  EXPECT_EQ(icon.width, 16.0f);
  // From the right edge leftwards: close (39 wide), minimise, menu (28 wide).
  const float expectedX[] = {155, 127, 99};
  const float expectedWidth[] = {39, 28, 28};
  for (std::size_t i = 0; i < 3; ++i) {
    const Rect b = host.CaptionButtons()[i]->Bounds();
    EXPECT_EQ(b.x, expectedX[i]) << i;
    EXPECT_EQ(b.y, 7.0f) << i;
    EXPECT_EQ(b.width, expectedWidth[i]) << i;
    EXPECT_EQ(b.height, 19.0f) << i;
  }
  const Rect title = host.Title()->Bounds();
  EXPECT_EQ(title.x, 28.0f);
  EXPECT_EQ(title.y, 10.0f);
  EXPECT_EQ(title.width, 71.0f);
  EXPECT_EQ(title.height, 20.0f);

  MINMAXINFO info{};
  Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 131);

  // Tab never lands on a caption button, the icon or the title.
  Send(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(host.Focus(), nullptr);
  auto a = Make("a", Rect{50, 50, 10, 10});
  Send(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(host.Focus(), a.get());

  EXPECT_EQ(SendMessageW(window.hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"New")), TRUE);
  EXPECT_EQ(newTitle, L"New");
}

// The caption band opens the window menu on a right click, where no control
// that takes the focus is under the mouse.
TEST_F(CaptionStyleHostTest, RightClickInTheCaptionBandOpensTheWindowMenu) {
  std::vector<POINT> opened;
  host.SetWindowMenuCallback([&](HWND, POINT at, bool byKeyboard) {
    EXPECT_FALSE(byKeyboard);
    opened.push_back(at);
  });
  auto label = Make("label", Rect{10, 5, 40, 20}, nullptr, 0);
  auto button = Make("button", Rect{55, 5, 20, 20});
  Send(WM_RBUTTONUP, 0, Point(30, 10));  // on the title: it takes no focus
  Send(WM_RBUTTONUP, 0, Point(5, 29));   // on the empty band
  Send(WM_RBUTTONUP, 0, Point(60, 10));  // a control of its own
  Send(WM_RBUTTONUP, 0, Point(30, 30));  // below the band
  ASSERT_EQ(opened.size(), 2u);
  POINT first{30, 10};
  ClientToScreen(window.hwnd(), &first);
  EXPECT_EQ(opened[0].x, first.x);
  EXPECT_EQ(opened[0].y, first.y);
}

class MaximiseHostTest : public HostFixture {
 protected:
  AttachOptions Options() override {
    AttachOptions options = HostFixture::Options();
    options.style = CaptionStyle::kMaximize;
    return options;
  }
};

TEST_F(MaximiseHostTest, DoubleClickNearTheTopTogglesMaximisation) {
  int toggles = 0;
  host.SetMessageHook([&](HWND, UINT message, WPARAM wparam, LPARAM) -> LRESULT {
    if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_MAXIMIZE) {
      ++toggles;
      return 0;
    }
    if (message == WM_NCLBUTTONDOWN) return 0;
    return -1;
  });
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(100, 29));
  Pump();
  EXPECT_EQ(toggles, 1);
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(100, 30));
  Pump();
  EXPECT_EQ(toggles, 1);
}

}  // namespace
}  // namespace tandrel::testing
