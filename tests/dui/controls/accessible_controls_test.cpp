// Each control class as a screen reader meets it: role, name, value, states
// and default action through the objects of the host's tree, and the events
// the classes raise.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dui/controls/button.h"
#include "dui/controls/caption/caption_button.h"
#include "dui/controls/edit/edit.h"
#include "dui/controls/group_box.h"
#include "dui/controls/label.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/controls/picture.h"
#include "dui/controls/scroll_bar.h"
#include "dui/core/accessible_object.h"
#include "tests/dui/core/probe_control.h"
#include "tests/support/accessible_client.h"
#include "tests/support/gbk_text.h"

namespace tandrel::testing {
namespace {

using testsupport::Gbk;
using testsupport::HeardEvent;
using testsupport::Id;
using testsupport::IntOf;
using testsupport::LocationOf;
using testsupport::NameOf;
using testsupport::ObjectIn;
using testsupport::RoleOf;
using testsupport::StateOf;

// The text answer of a getter, or its failure code as text.
template <class Getter>
std::wstring TextOf(IAccessible* object, Getter getter, LONG id = CHILDID_SELF) {
  Bstr text;
  // Calls through the member-function pointer, so one helper serves get_accValue,
  // get_accKeyboardShortcut and get_accDefaultAction alike. Id wraps the child id into the VARIANT
  // these getters take.
  const HRESULT hr = (object->*getter)(Id(id), text.put());
  // A failure comes back as "error " plus the HRESULT as unsigned decimal. This lets the case
  // table compare texts and refusals in one column; DISP_E_MEMBERNOTFOUND, for example, becomes
  // "error 2147614723".
  if (FAILED(hr)) return L"error " + std::to_wstring(static_cast<unsigned long>(hr));
  return std::wstring(text.View());
}

// Places one control of each class in the HostFixture window, each created from GBK text. The
// names checked later are the UTF-16 form of that text.
class AccessibleControlsTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ButtonOptions start;
    // "(&S)" marks S as the access key. The table expects the name without the ampersand and the
    // shortcut "Alt+S".
    start.text = Gbk(u8"开始(&S)");
    ASSERT_NE(button.Create(window.hwnd(), 10, 10, 60, 24, start), nullptr);
    LabelOptions status;
    status.text = Gbk(u8"运行状态：空闲");
    ASSERT_NE(label.Create(window.hwnd(), 80, 10, 100, 20, status), nullptr);
    GroupBoxOptions frame;
    frame.title = Gbk(u8"分组");
    ASSERT_NE(group.Create(window.hwnd(), 10, 40, 60, 40, frame), nullptr);
    EditOptions words;
    words.text = Gbk(u8"手机");
    ASSERT_NE(edit.Create(window.hwnd(), 80, 40, 100, 20, words), nullptr);
    // The accessible name is set apart from the edit's text, so the table can tell name ("关键词")
    // and value ("手机") apart.
    edit.AccessibleName(Gbk(u8"关键词"));
    EditOptions secret;
    secret.text = "secret";
    // Password mode: the table expects an empty name, a value refused with E_ACCESSDENIED, and the
    // protected state.
    secret.mode = kEditModePassword;
    ASSERT_NE(password.Create(window.hwnd(), 80, 65, 100, 20, secret), nullptr);
    ScrollBarOptions vertical;
    vertical.orientation = kScrollVertical;
    // The table expects the value "50" from this position of 25 and maximum of 50.
    vertical.position = 25;
    vertical.maximum = 50;
    ASSERT_NE(bar.Create(window.hwnd(), 185, 10, 10, 100, vertical), nullptr);
    ASSERT_NE(picture.Create(window.hwnd(), 10, 90, 20, 20, {}), nullptr);
    // The picture has no text of its own. Its tooltip is what the table expects as its accessible
    // name.
    picture.Tooltip(Gbk(u8"图标"));
    // The close caption button is named "关闭" in the table, shows no focusable state, and offers
    // the default action "Press".
    ASSERT_NE(close.Create(window.hwnd(), 40, 90, 28, 19, static_cast<int>(CaptionStyle::kClose)), nullptr);
  }

  ExButton button;
  ExLabel label;
  ExGroupBox group;
  ExEdit edit;
  ExEdit password;
  ExScrollBar bar;
  ExPicture picture;
  ExCaptionButton close;
};

// Each case reads the role, name, value, shortcut and default action through the control's
// accessible object.
TEST_F(AccessibleControlsTest, EachClassAnswersItsRoleNameValueAndStates) {
  struct Case {
    ExControl* control;
    LONG role;
    std::wstring name;
    std::wstring value;  // "none": no value
    DWORD state;         // of the bits below
    std::wstring shortcut;
    std::wstring action;
  };
  // States are compared only on these three bits, so other bits such as visibility or focus cannot
  // break a case.
  constexpr DWORD kBits = STATE_SYSTEM_READONLY | STATE_SYSTEM_PROTECTED | STATE_SYSTEM_FOCUSABLE;
  // What TextOf returns when a getter answers DISP_E_MEMBERNOTFOUND, meaning the control has no
  // such property.
  const std::wstring none = L"error " + std::to_wstring(static_cast<unsigned long>(DISP_E_MEMBERNOTFOUND));
  const Case cases[] = {
      {&button, ROLE_SYSTEM_PUSHBUTTON, L"开始(S)", none, STATE_SYSTEM_FOCUSABLE, L"Alt+S", L"Press"},
      {&label, ROLE_SYSTEM_STATICTEXT, L"运行状态：空闲", none, STATE_SYSTEM_READONLY, L"", L""},
      {&group, ROLE_SYSTEM_GROUPING, L"分组", none, 0, L"", L""},
      {&edit, ROLE_SYSTEM_TEXT, L"关键词", L"手机", STATE_SYSTEM_FOCUSABLE, L"", L""},
      {&password, ROLE_SYSTEM_TEXT, L"", L"error " + std::to_wstring(static_cast<unsigned long>(E_ACCESSDENIED)),
       STATE_SYSTEM_PROTECTED | STATE_SYSTEM_FOCUSABLE, L"", L""},
      {&bar, ROLE_SYSTEM_SCROLLBAR, L"垂直滚动条", L"50", STATE_SYSTEM_FOCUSABLE, L"", L""},
      {&picture, ROLE_SYSTEM_GRAPHIC, L"图标", none, STATE_SYSTEM_FOCUSABLE, L"", L""},
      {&close, ROLE_SYSTEM_PUSHBUTTON, L"关闭", none, 0, L"", L"Press"},
  };
  for (const Case& c : cases) {
    const ComPtr<IAccessible> object = AccessibleObjectOf(*c.control);
    SCOPED_TRACE(::testing::PrintToString(c.name));
    EXPECT_EQ(RoleOf(object.get()), c.role);
    EXPECT_EQ(NameOf(object.get()), c.name);
    EXPECT_EQ(TextOf(object.get(), &IAccessible::get_accValue), c.value);
    EXPECT_EQ(StateOf(object.get()) & kBits, c.state);
    EXPECT_EQ(TextOf(object.get(), &IAccessible::get_accKeyboardShortcut), c.shortcut);
    EXPECT_EQ(TextOf(object.get(), &IAccessible::get_accDefaultAction), c.action);
  }
  // Switching the edit to read-only afterwards must add the read-only state, which its case in the
  // table lacked.
  edit.Mode(kEditModeReadOnly);
  EXPECT_TRUE(StateOf(AccessibleObjectOf(edit).get()) & STATE_SYSTEM_READONLY);
}

TEST_F(AccessibleControlsTest, DefaultActionPressesTheButtonAsAClickDoes) {
  int clicks = 0;
  std::vector<std::string> heard;
  // The control's EXM_CLICK handler and the host's press and click callbacks are all watched. The
  // default action must reach each of them, as a mouse click does.
  button.Bind(EXM_CLICK, [&](ExControl*, UINT, WPARAM, LPARAM) { ++clicks; });
  host.SetPressCallback([&](HWND, ExControl* c, WPARAM, LPARAM, ControlKind) {
    if (c == &button) heard.push_back("press");
  });
  host.SetClickCallback([&](HWND, ExControl* c, WPARAM, LPARAM, ControlKind) {
    if (c == &button) heard.push_back("click");
  });
  const ComPtr<IAccessible> object = AccessibleObjectOf(button);
  // The click is handled after accDoDefaultAction returns, so the pump loop waits up to 5000 ms
  // for the bound handler to count it.
  ASSERT_EQ(object->accDoDefaultAction(Id(CHILDID_SELF)), S_OK);
  EXPECT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return clicks == 1; }, 5000));
  Pump();
  // The host hears the press before the click, in that order.
  EXPECT_EQ(heard, (std::vector<std::string>{"press", "click"}));
  EXPECT_EQ(host.Focus(), &button) << "a click focuses the button";
  EXPECT_TRUE(StateOf(object.get()) & STATE_SYSTEM_FOCUSED);

  // Disabled: nothing, as for the mouse. Covered: the click would reach the cover.
  button.Disabled(1);
  // A disabled button refuses with E_FAIL and raises no click, just as it ignores the mouse.
  EXPECT_EQ(object->accDoDefaultAction(Id(CHILDID_SELF)), E_FAIL);
  button.Disabled(0);
  // Make places a control over part of the button. While the cover is there, the action answers
  // DISP_E_MEMBERNOTFOUND rather than clicking the button.
  auto cover = Make("cover", Rect{30, 15, 20, 15});
  EXPECT_EQ(object->accDoDefaultAction(Id(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);
  Pump();
  // Still 1: neither refused action reached the button's handler, even after pumping.
  EXPECT_EQ(clicks, 1);
}

TEST_F(AccessibleControlsTest, AButtonHeldByTheMouseIsPressed) {
  const struct {
    ExControl* control;
    POINT inside;
  } cases[] = {{&button, {30, 20}}, {&close, {50, 95}}};
  for (const auto& c : cases) {
    const ComPtr<IAccessible> object = AccessibleObjectOf(*c.control);
    SCOPED_TRACE(::testing::PrintToString(NameOf(object.get())));
    const LPARAM inside = Point(c.inside.x, c.inside.y);
    // Hovering alone must not set the pressed state.
    Send(WM_MOUSEMOVE, 0, inside);
    EXPECT_FALSE(StateOf(object.get()) & STATE_SYSTEM_PRESSED);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, inside);
    // Holding the left button down over the control sets the pressed state before any release.
    EXPECT_TRUE(StateOf(object.get()) & STATE_SYSTEM_PRESSED);
    // Let go away from it: no click, and no longer pressed.
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(195, 145));
    Send(WM_LBUTTONUP, 0, Point(195, 145));
    // Leaving and releasing at (195,145), outside both controls, clears the pressed state.
    EXPECT_FALSE(StateOf(object.get()) & STATE_SYSTEM_PRESSED);
  }
  // The label, not a button, never shows the pressed state.
  EXPECT_FALSE(StateOf(AccessibleObjectOf(label).get()) & STATE_SYSTEM_PRESSED);
}

TEST_F(AccessibleControlsTest, StatusTextEditsAndVisibilityAreAnnounced) {
  // Hooked before the changes below so that none of their events is missed.
  testsupport::WinEventRecorder recorder;
  ASSERT_TRUE(recorder.Hooked());
  const HWND w = window.hwnd();
  label.Text(Gbk(u8"运行状态：任务完成"));
  // Setting the same text again must raise no second name change; the expected list holds just
  // one.
  label.Text(Gbk(u8"运行状态：任务完成"));  // unchanged: nothing new to read
  edit.Text("abc");
  host.FocusControl(&edit, true);
  group.Visible(0);
  // Follows the order of the calls above: the label's name change, the edit's value change, focus
  // moving to the edit, then the group being hidden.
  const std::vector<HeardEvent> expected = {
      {EVENT_OBJECT_NAMECHANGE, w, AccessibleObjectId(label), CHILDID_SELF},
      {EVENT_OBJECT_VALUECHANGE, w, AccessibleObjectId(edit), CHILDID_SELF},
      {EVENT_OBJECT_FOCUS, w, AccessibleObjectId(edit), CHILDID_SELF},
      {EVENT_OBJECT_HIDE, w, AccessibleObjectId(group), CHILDID_SELF},
  };
  // Events arrive asynchronously. The loop waits up to 5000 ms for enough of them, then a further
  // pump lets any extra event arrive and fail the comparison.
  testsupport::HeadlessWindow::PumpUntil([&] { return recorder.heard.size() >= expected.size(); }, 5000);
  Pump();
  std::vector<HeardEvent> ours;
  for (const HeardEvent& e : recorder.heard) {
    // Keeps only events on this window with a positive object id. This drops system objects such
    // as OBJID_WINDOW (0) and OBJID_CLIENT (negative).
    if (e.window == w && e.object > 0) ours.push_back(e);
  }
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(NameOf(AccessibleObjectOf(label).get()), L"运行状态：任务完成");
}

// A multi-selection list with two columns and three rows; column 1 holds the row number and column
// 2 a word.
class AccessibleListTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ListViewOptions options;
    // 0 allows several selected rows, which the add and remove steps in these tests rely on.
    options.singleSelection = 0;
    ASSERT_NE(list.Create(window.hwnd(), 10, 10, 180, 130, options), nullptr);
    NewColumn id;
    id.title = "ID";
    list.InsertColumn(id);
    NewColumn title;
    title.title = Gbk(u8"问题标题列表");
    title.width = 120;
    list.InsertColumn(title);
    for (const char* text : {"first", "second", "third"}) {
      // Rows are numbered from 1, the same numbers later used as child ids; the second row is
      // named "2 second".
      const int row = list.InsertRow();
      list.SetCellText(row, 1, std::to_string(row));
      list.SetCellText(row, 2, text);
    }
    // Fetched once the rows exist, and reused by each test through the fixture.
    object = AccessibleObjectOf(list);
  }

  ExListView list;
  ComPtr<IAccessible> object;
};

TEST_F(AccessibleListTest, RowsAreItemsNamedByTheirCellsWithTheirStatesAndPlaces) {
  EXPECT_EQ(RoleOf(object.get()), ROLE_SYSTEM_LIST);
  // The list's own name joins the column titles with a space, and a row's name joins its cells the
  // same way.
  EXPECT_EQ(NameOf(object.get()), L"ID 问题标题列表");
  LONG count = 0;
  ASSERT_EQ(object->get_accChildCount(&count), S_OK);
  // The count can exceed 3 because shown scroll bars follow the rows as children.
  EXPECT_GE(count, 3) << "the rows, then any scroll bar shown";
  EXPECT_EQ(NameOf(object.get(), 2), L"2 second");
  EXPECT_EQ(RoleOf(object.get(), 2), ROLE_SYSTEM_LISTITEM);

  // Once row 2 is current and the list has focus, row 2 is selected, focused and selectable, while
  // row 1 is only selectable.
  list.CurrentRow(2);
  host.FocusControl(&list, true);
  constexpr DWORD kBits = STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTABLE;
  EXPECT_EQ(StateOf(object.get(), 1) & kBits, STATE_SYSTEM_SELECTABLE);
  EXPECT_EQ(StateOf(object.get(), 2) & kBits, kBits);
  Variant focus;
  // get_accFocus reports the focused row by its child id, 2.
  ASSERT_EQ(object->get_accFocus(focus.put()), S_OK);
  EXPECT_EQ(IntOf(focus), 2);

  // The row's place on the screen is where a hit lands on it.
  const auto [left, top, width, height] = LocationOf(object.get(), 3);
  EXPECT_GT(width, 0);
  // Row 3 lies below row 2; index 1 is the top.
  EXPECT_GT(top, LocationOf(object.get(), 2)[1]);
  Variant hit;
  // A point 5 px in from the row's left edge and halfway down its height must hit child 3.
  ASSERT_EQ(object->accHitTest(left + 5, top + height / 2, hit.put()), S_OK);
  EXPECT_EQ(IntOf(hit), 3);

  // Selecting through the object: take, add, remove.
  ASSERT_EQ(object->accSelect(SELFLAG_TAKESELECTION, Id(3)), S_OK);
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{3});
  ASSERT_EQ(object->accSelect(SELFLAG_ADDSELECTION, Id(1)), S_OK);
  Variant selection;
  ASSERT_EQ(object->get_accSelection(selection.put()), S_OK);
  // With rows 1 and 3 selected, get_accSelection answers with an enumeration object rather than a
  // single child id.
  EXPECT_EQ(selection.Type(), VT_UNKNOWN) << "two rows: an enumeration";
  // Removing row 3 leaves row 1, which was added.
  ASSERT_EQ(object->accSelect(SELFLAG_REMOVESELECTION, Id(3)), S_OK);
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{1});
}

TEST_F(AccessibleListTest, ManyRowsNeedNoObjectEach) {
  constexpr int kRows = 100000;
  // Adds rows after the three from setup until 100000 exist.
  for (int row = list.RowCount() + 1; row <= kRows; ++row) list.InsertRow();
  list.SetCellText(kRows, 2, "last");
  // The live-object count must not grow while rows are queried. That shows rows are answered as
  // child ids of the list's object, not as objects of their own.
  const long before = LiveAccessibleObjects();
  LONG count = 0;
  ASSERT_EQ(object->get_accChildCount(&count), S_OK);
  EXPECT_GE(count, kRows);
  EXPECT_EQ(NameOf(object.get(), kRows), L"last");
  // The last row lies far below the 130 px list, so it reports the offscreen state.
  EXPECT_TRUE(StateOf(object.get(), kRows) & STATE_SYSTEM_OFFSCREEN);
  EXPECT_EQ(LiveAccessibleObjects(), before);
}

TEST_F(AccessibleListTest, SelectionAndFocusedRowAreAnnounced) {
  host.FocusControl(&list, true);
  testsupport::WinEventRecorder recorder;
  ASSERT_TRUE(recorder.Hooked());
  const HWND w = window.hwnd();
  const LONG id = AccessibleObjectId(list);
  // Making row 2 current raises a selection event, then a focus event, both for child 2. The add
  // below raises SELECTIONADD for child 3.
  list.CurrentRow(2);
  const std::vector<HeardEvent> expected = {
      {EVENT_OBJECT_SELECTION, w, id, 2},
      {EVENT_OBJECT_FOCUS, w, id, 2},
      {EVENT_OBJECT_SELECTIONADD, w, id, 3},
  };
  ASSERT_EQ(object->accSelect(SELFLAG_ADDSELECTION, Id(3)), S_OK);
  testsupport::HeadlessWindow::PumpUntil([&] { return recorder.heard.size() >= expected.size(); }, 5000);
  Pump();
  std::vector<HeardEvent> ours;
  for (const HeardEvent& e : recorder.heard) {
    if (e.window == w && e.object == id) ours.push_back(e);
  }
  EXPECT_EQ(ours, expected);
}

// The arrow keys move the selection as a click does, and screen readers hear of it.
TEST_F(AccessibleListTest, SelectionMovedByTheKeyboardIsAnnounced) {
  // Row 1 is current and focused, and its events are pumped away, before recording starts, so only
  // the key's events are heard.
  list.CurrentRow(1);
  host.FocusControl(&list, true);
  Pump();
  testsupport::WinEventRecorder recorder;
  ASSERT_TRUE(recorder.Hooked());
  const HWND w = window.hwnd();
  const LONG id = AccessibleObjectId(list);
  // The down arrow goes to the host window as key messages and moves the current row from 1 to 2.
  SendMessageW(w, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(w, WM_KEYUP, VK_DOWN, 0);
  ASSERT_TRUE(list.IsSelected(2));
  testsupport::HeadlessWindow::PumpUntil([&] { return !recorder.heard.empty(); }, 2000);
  Pump();
  std::vector<HeardEvent> ours;
  for (const HeardEvent& e : recorder.heard) {
    if (e.window == w && e.object == id) ours.push_back(e);
  }
  // The same pair that setting the current row raises: selection, then focus, for row 2.
  const std::vector<HeardEvent> expected = {{EVENT_OBJECT_SELECTION, w, id, 2}, {EVENT_OBJECT_FOCUS, w, id, 2}};
  EXPECT_EQ(ours, expected);
}

// The last child in the order accChild numbers them: the rows, then the scroll bars.
TEST_F(AccessibleListTest, LastChildIsTheShownScrollBarElseTheLastRow) {
  Variant last;
  ASSERT_EQ(object->accNavigate(NAVDIR_LASTCHILD, Id(CHILDID_SELF), last.put()), S_OK);
  // Three rows fit in the list's height, so no scroll bar shows and the last child is row 3 as a
  // plain child id.
  EXPECT_EQ(IntOf(last), 3) << "no scroll bar for three rows";
  constexpr int kRows = 40;
  while (list.RowCount() < kRows) list.InsertRow();
  LONG count = 0;
  // The bar appears asynchronously, so the loop pumps until the count passes 40.
  ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil(
      [&] { return object->get_accChildCount(&count) == S_OK && count > kRows; }, 5000))
      << "the vertical bar never showed";
  ASSERT_EQ(object->accNavigate(NAVDIR_LASTCHILD, Id(CHILDID_SELF), last.put()), S_OK);
  // The scroll bar is reported as its own dispatch object, which ObjectIn extracts to ask its
  // role.
  ASSERT_EQ(last.Type(), VT_DISPATCH) << "a row, not the scroll bar";
  EXPECT_EQ(RoleOf(ObjectIn(last).get()), ROLE_SYSTEM_SCROLLBAR);
}

TEST_F(AccessibleListTest, DroppingARowFromTheSelectionNamesThatRow) {
  host.FocusControl(&list, true);
  const HWND w = window.hwnd();
  const LONG id = AccessibleObjectId(list);
  // Row 1 current and rows 1 to 3 selected; then one is dropped.
  const struct {
    const char* how;
    int row;
    bool click;  // Ctrl+click rather than accSelect
  } cases[] = {
      {"a middle row", 2, false},
      {"the last row selected", 3, false},
      {"the current row", 1, false},
      {"a middle row by Ctrl+click", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Each case rebuilds the same state: row 1 current (and so selected), then rows 2 and 3 added,
    // giving three selected rows before one is dropped.
    list.CurrentRow(1);
    ASSERT_EQ(object->accSelect(SELFLAG_ADDSELECTION, Id(2)), S_OK);
    ASSERT_EQ(object->accSelect(SELFLAG_ADDSELECTION, Id(3)), S_OK);
    Pump();
    // Made after the setup pump, so only the events of dropping a row are recorded.
    testsupport::WinEventRecorder recorder;
    ASSERT_TRUE(recorder.Hooked());
    if (c.click) {
      // The row's screen rectangle is converted to client coordinates, because the mouse messages
      // carry client points.
      const auto [left, top, width, height] = LocationOf(object.get(), c.row);
      POINT at{left + width / 2, top + height / 2};
      ScreenToClient(w, &at);
      Send(WM_MOUSEMOVE, 0, Point(at.x, at.y));
      // Ctrl held through press and release toggles the row out of the selection instead of making
      // it the only selected row.
      Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Point(at.x, at.y));
      Send(WM_LBUTTONUP, MK_CONTROL, Point(at.x, at.y));
    } else {
      ASSERT_EQ(object->accSelect(SELFLAG_REMOVESELECTION, Id(c.row)), S_OK);
    }
    ASSERT_FALSE(list.IsSelected(c.row));
    ASSERT_EQ(list.SelectedCount(), 2);
    // Waits for any SELECTIONREMOVE, then pumps again so a stray second one would also be
    // recorded.
    testsupport::HeadlessWindow::PumpUntil(
        [&] {
          for (const HeardEvent& e : recorder.heard) {
            if (e.event == EVENT_OBJECT_SELECTIONREMOVE) return true;
          }
          return false;
        },
        5000);
    Pump();
    std::vector<LONG> removed;
    for (const HeardEvent& e : recorder.heard) {
      if (e.window == w && e.object == id && e.event == EVENT_OBJECT_SELECTIONREMOVE) removed.push_back(e.child);
    }
    // Exactly one removal event, naming the dropped row, whether it was a middle row, the last row
    // or the current row.
    EXPECT_EQ(removed, std::vector<LONG>{c.row});
  }
}

}  // namespace
}  // namespace tandrel::testing
