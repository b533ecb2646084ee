// The IAccessible objects over a fake node tree shaped like the main window:
// what a screen reader asks, by child id and through the child objects.
#include "dui/core/accessible_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "tests/dui/core/fake_accessible_tree.h"
#include "tests/support/accessible_client.h"

namespace tandrel {
namespace {

using testsupport::FakeList;
using testsupport::FakeNode;
using testsupport::ChildObject;
using testsupport::Id;
using testsupport::IntOf;
using testsupport::NameOf;
using testsupport::ObjectIn;
using testsupport::RoleOf;
using testsupport::StateOf;

// The root holds six children, numbered by Add order from 1: Start, status, keywords, password,
// list, hidden logo. The list's own children are its rows, ids 1 to kRows, followed by the scroll
// bar as kRows + 1.
class AccessibleObjectTest : public ::testing::Test {
 protected:
  // A large row count shows that rows are answered by id on request rather than built as objects.
  // The fake's itemsAsked counts each request.
  static constexpr LONG kRows = 100000;

  AccessibleObjectTest() {
    // Bounds are left, top, width and height in screen pixels, as accLocation reports them. Start
    // covers x 400 to 480 and y 60 to 90.
    start_ = &root_.Add(ROLE_SYSTEM_PUSHBUTTON, L"\u5F00\u59CB\u91C7\u96C6", AccessibleBounds{400, 60, 80, 30});
    start_->state = STATE_SYSTEM_FOCUSABLE;
    start_->shortcut = L"Alt+S";
    start_->defaultAction = L"Press";
    status_ = &root_.Add(ROLE_SYSTEM_STATICTEXT, L"\u8FD0\u884C\u72B6\u6001", AccessibleBounds{110, 340, 200, 20});
    status_->state = STATE_SYSTEM_READONLY;
    keywords_ = &root_.Add(ROLE_SYSTEM_TEXT, L"\u8BBE\u7F6E\u5173\u952E\u8BCD", AccessibleBounds{400, 100, 100, 150});
    keywords_->value = L"\u624B\u673A\r\nabc";
    keywords_->state = STATE_SYSTEM_FOCUSABLE;
    password_ = &root_.Add(ROLE_SYSTEM_TEXT, L"password", AccessibleBounds{400, 260, 100, 20});
    password_->value = L"secret";
    // With the protected state, get_accValue is refused with E_ACCESSDENIED instead of giving
    // "secret".
    password_->state = STATE_SYSTEM_PROTECTED;
    // The list's role and its name "results" come from FakeList, not from this call.
    list_ = &root_.Add<FakeList>(AccessibleBounds{110, 130, 280, 200}, kRows);
    list_->state = STATE_SYSTEM_FOCUSABLE;
    // The bar runs along the list's right edge, x 374 to 390. This both narrows the rows to 264
    // pixels and catches a list hit test at x 380.
    bar_ = &list_->Add(ROLE_SYSTEM_SCROLLBAR, L"", AccessibleBounds{374, 130, 16, 200});
    bar_->value = L"0";
    // Lies above the Start button but is hidden: hit tests must pass through it.
    hidden_ = &root_.Add(ROLE_SYSTEM_GRAPHIC, L"logo", AccessibleBounds{390, 55, 100, 40});
    hidden_->state = STATE_SYSTEM_INVISIBLE;
    // object_ is the root's IAccessible. Every test reaches the other nodes through it.
    object_ = AccessibleObjectOf(root_);
  }

  FakeNode root_{ROLE_SYSTEM_CLIENT, L"Tandrel", AccessibleBounds{100, 50, 414, 326}};
  FakeNode* start_ = nullptr;
  FakeNode* status_ = nullptr;
  FakeNode* keywords_ = nullptr;
  FakeNode* password_ = nullptr;
  FakeList* list_ = nullptr;
  FakeNode* bar_ = nullptr;
  FakeNode* hidden_ = nullptr;
  ComPtr<IAccessible> object_;
};

// Each child is asked twice: on the root with its child id, and on its own object with
// CHILDID_SELF. Both routes must give the same role, name, state and location.
TEST_F(AccessibleObjectTest, ChildrenAnswerRoleNameStateAndLocationByIdAndAsObjects) {
  struct Case {
    LONG id;
    LONG role;
    const wchar_t* name;
    DWORD state;
    AccessibleBounds bounds;
  };
  // Id 4, the password box, is left out here. Its value is refused, which the next test checks.
  const Case cases[] = {
      {1, ROLE_SYSTEM_PUSHBUTTON, L"\u5F00\u59CB\u91C7\u96C6", STATE_SYSTEM_FOCUSABLE, {400, 60, 80, 30}},
      {2, ROLE_SYSTEM_STATICTEXT, L"\u8FD0\u884C\u72B6\u6001", STATE_SYSTEM_READONLY, {110, 340, 200, 20}},
      {3, ROLE_SYSTEM_TEXT, L"\u8BBE\u7F6E\u5173\u952E\u8BCD", STATE_SYSTEM_FOCUSABLE, {400, 100, 100, 150}},
      {5, ROLE_SYSTEM_LIST, L"results", STATE_SYSTEM_FOCUSABLE, {110, 130, 280, 200}},
      {6, ROLE_SYSTEM_GRAPHIC, L"logo", STATE_SYSTEM_INVISIBLE, {390, 55, 100, 40}},
  };
  LONG count = 0;
  ASSERT_EQ(object_->get_accChildCount(&count), S_OK);
  // Six children: the list's rows and bar are counted under the list, not the root.
  EXPECT_EQ(count, 6);
  EXPECT_EQ(RoleOf(object_.get()), ROLE_SYSTEM_CLIENT);
  EXPECT_EQ(NameOf(object_.get()), L"Tandrel");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const ComPtr<IAccessible> child = ChildObject(object_.get(), c.id);
    ASSERT_TRUE(child);
    // Each pair holds the object to ask and the child id to ask it with.
    for (auto [object, id] : {std::pair{object_.get(), c.id}, std::pair{child.get(), LONG{CHILDID_SELF}}}) {
      EXPECT_EQ(RoleOf(object, id), c.role);
      EXPECT_EQ(NameOf(object, id), c.name);
      EXPECT_EQ(StateOf(object, id), c.state);
      LONG x = 0, y = 0, w = 0, h = 0;
      EXPECT_EQ(object->accLocation(&x, &y, &w, &h, Id(id)), S_OK);
      EXPECT_EQ((std::vector<LONG>{x, y, w, h}),
                (std::vector<LONG>{c.bounds.left, c.bounds.top, c.bounds.width, c.bounds.height}));
    }
    ComPtr<IDispatch> parent;
    ASSERT_EQ(child->get_accParent(parent.put()), S_OK);
    // COM identity is compared through IUnknown, because the IDispatch pointer alone need not
    // match.
    EXPECT_EQ(parent.As<IUnknown>().get(), object_.As<IUnknown>().get());
  }
}

TEST_F(AccessibleObjectTest, ValuesShortcutsAndDefaultActions) {
  Bstr text;
  EXPECT_EQ(object_->get_accValue(Id(3), text.put()), S_OK);
  EXPECT_EQ(text.View(), L"\u624B\u673A\r\nabc");
  EXPECT_EQ(object_->get_accValue(Id(4), text.put()), E_ACCESSDENIED);  // a password box
  // A refused value leaves the out string null.
  EXPECT_EQ(text.get(), nullptr);
  EXPECT_EQ(object_->get_accValue(Id(1), text.put()), DISP_E_MEMBERNOTFOUND);  // a button has none
  EXPECT_EQ(object_->get_accKeyboardShortcut(Id(1), text.put()), S_OK);
  EXPECT_EQ(text.View(), L"Alt+S");
  EXPECT_EQ(object_->get_accDefaultAction(Id(1), text.put()), S_OK);
  EXPECT_EQ(text.View(), L"Press");
  // A label without a default action gives S_FALSE. A missing value, as on the button above, gives
  // DISP_E_MEMBERNOTFOUND instead.
  EXPECT_EQ(object_->get_accDefaultAction(Id(2), text.put()), S_FALSE);
  // Child ids past the last child (6) and negative ids are both invalid arguments.
  EXPECT_EQ(object_->get_accName(Id(7), text.put()), E_INVALIDARG);
  EXPECT_EQ(object_->get_accName(Id(-3), text.put()), E_INVALIDARG);
}

TEST_F(AccessibleObjectTest, RowsAreVirtualItemsAnsweredOnlyWhenAsked) {
  const long before = LiveAccessibleObjects();
  const ComPtr<IAccessible> list = ChildObject(object_.get(), 5);
  LONG count = 0;
  ASSERT_EQ(list->get_accChildCount(&count), S_OK);
  // 100000 rows plus the bar give 100001.
  EXPECT_EQ(count, kRows + 1);  // every row, then the scroll bar
  ComPtr<IDispatch> row;
  // A row has no object of its own: get_accChild answers S_FALSE with a null pointer. Its
  // properties are asked on the list by child id.
  EXPECT_EQ(list->get_accChild(Id(kRows), row.put()), S_FALSE);
  EXPECT_FALSE(row);
  // The fake names a row "title N" after its 1-based id.
  EXPECT_EQ(NameOf(list.get(), kRows), L"title 100000");
  EXPECT_EQ(RoleOf(list.get(), kRows), ROLE_SYSTEM_LISTITEM);
  EXPECT_EQ(StateOf(list.get(), 99999),
            STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTED);
  LONG x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(list->accLocation(&x, &y, &w, &h, Id(3)), S_OK);
  // Row 3 starts at the list's top 130 plus two rows of 20, giving y 170. Its width is the list's
  // 280 minus the 16-pixel bar, giving 264.
  EXPECT_EQ((std::vector<LONG>{x, y, w, h}), (std::vector<LONG>{110, 170, 264, 20}));

  // The bar is the child right after the last row.
  const ComPtr<IAccessible> bar = ChildObject(list.get(), kRows + 1);
  EXPECT_EQ(RoleOf(bar.get()), ROLE_SYSTEM_SCROLLBAR);
  Bstr none;
  // Id kRows + 2 lies past the bar, the list's last child.
  EXPECT_EQ(list->get_accName(Id(kRows + 2), none.put()), E_INVALIDARG);
  // Only two objects were created, for the list and the bar. Asking about rows made none.
  EXPECT_EQ(LiveAccessibleObjects() - before, 2);  // the list's and the bar's, no row's
  // Four row requests were made: name, role, state and location. The failed get_accChild and the
  // out-of-range name are not counted.
  EXPECT_EQ(list_->itemsAsked, 4);
}

TEST_F(AccessibleObjectTest, NavigationWalksItemsThenChildNodes) {
  const ComPtr<IAccessible> list = ChildObject(object_.get(), 5);
  Variant end;
  EXPECT_EQ(list->accNavigate(NAVDIR_FIRSTCHILD, Id(CHILDID_SELF), end.put()), S_OK);
  // The first child is row 1, returned as a VT_I4 id rather than an object.
  EXPECT_EQ(IntOf(end), 1);
  EXPECT_EQ(list->accNavigate(NAVDIR_NEXT, Id(kRows - 1), end.put()), S_OK);
  EXPECT_EQ(IntOf(end), kRows);
  EXPECT_EQ(list->accNavigate(NAVDIR_NEXT, Id(kRows), end.put()), S_OK);
  // Stepping past the last row leaves the rows and lands on the bar, which comes back as an
  // object.
  EXPECT_EQ(RoleOf(ObjectIn(end).get()), ROLE_SYSTEM_SCROLLBAR);
  // Row 1 has nothing before it, so the answer is S_FALSE with an empty variant.
  EXPECT_EQ(list->accNavigate(NAVDIR_PREVIOUS, Id(1), end.put()), S_FALSE);
  EXPECT_EQ(end.Type(), VT_EMPTY);
  // From a node among its siblings.
  EXPECT_EQ(list->accNavigate(NAVDIR_PREVIOUS, Id(CHILDID_SELF), end.put()), S_OK);
  EXPECT_EQ(NameOf(ObjectIn(end).get()), L"password");
  // The root has no parent, so it has no siblings to step to.
  EXPECT_EQ(object_->accNavigate(NAVDIR_NEXT, Id(CHILDID_SELF), end.put()), S_FALSE);  // a root
  // NAVDIR_MAX is a bound, not a direction, and is rejected.
  EXPECT_EQ(list->accNavigate(NAVDIR_MAX, Id(CHILDID_SELF), end.put()), E_INVALIDARG);
}

// The last child in the order accChild numbers them: rows first, then the child controls.
TEST_F(AccessibleObjectTest, LastChildIsTheListsLastChildControlElseItsLastRow) {
  const ComPtr<IAccessible> list = ChildObject(object_.get(), 5);
  Variant last;
  ASSERT_EQ(list->accNavigate(NAVDIR_LASTCHILD, Id(CHILDID_SELF), last.put()), S_OK);
  // A row would come back as VT_I4. VT_DISPATCH means a child control, here the bar.
  ASSERT_EQ(last.Type(), VT_DISPATCH) << "a row, not the scroll bar";
  EXPECT_EQ(RoleOf(ObjectIn(last).get()), ROLE_SYSTEM_SCROLLBAR);
  // With the bar gone the list has no child controls, so its last child is the last row, returned
  // as an id.
  list_->RemoveChild(*bar_);
  ASSERT_EQ(list->accNavigate(NAVDIR_LASTCHILD, Id(CHILDID_SELF), last.put()), S_OK);
  EXPECT_EQ(IntOf(last), kRows);
  // A root without items: its last control.
  ASSERT_EQ(object_->accNavigate(NAVDIR_LASTCHILD, Id(CHILDID_SELF), last.put()), S_OK);
  ASSERT_EQ(last.Type(), VT_DISPATCH);
  // The invisible logo still counts as a child, so it is the root's last control.
  EXPECT_EQ(NameOf(ObjectIn(last).get()), L"logo");
}

TEST_F(AccessibleObjectTest, HitTestFindsTheElementUnderThePoint) {
  struct Case {
    POINT point;
    LONG id;              // VT_I4 answer; -1: a child object, named below
    const wchar_t* name;  // of the child object
  };
  const Case cases[] = {
      {{420, 70}, -1, L"\u5F00\u59CB\u91C7\u96C6"},  // through the hidden picture onto Start
      {{120, 175}, -1, L"results"},
      {{300, 60}, CHILDID_SELF, nullptr},  // the window between controls
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point.x);
    Variant hit;
    // accHitTest takes screen coordinates and searches from the root down.
    ASSERT_EQ(object_->accHitTest(c.point.x, c.point.y, hit.put()), S_OK);
    if (c.id >= 0) {
      EXPECT_EQ(IntOf(hit), c.id);
    } else {
      EXPECT_EQ(NameOf(ObjectIn(hit).get()), c.name);
    }
  }
  Variant hit;
  // x 99 lies just left of the root's left edge at 100.
  EXPECT_EQ(object_->accHitTest(99, 60, hit.put()), S_FALSE);  // left of the window
  EXPECT_EQ(hit.Type(), VT_EMPTY);
  const ComPtr<IAccessible> list = ChildObject(object_.get(), 5);
  ASSERT_EQ(list->accHitTest(120, 175, hit.put()), S_OK);
  // y 175 is 45 pixels below the list's top 130. With 20-pixel rows that falls in the third row,
  // so the answer is id 3.
  EXPECT_EQ(IntOf(hit), 3);  // the row's child id
  ASSERT_EQ(list->accHitTest(380, 175, hit.put()), S_OK);
  // x 380 falls within the bar's 374 to 390, so the bar is returned as an object instead of a row.
  EXPECT_EQ(RoleOf(ObjectIn(hit).get()), ROLE_SYSTEM_SCROLLBAR);
}

TEST_F(AccessibleObjectTest, FocusLeadsDownToTheFocusedRow) {
  Variant focus;
  // While no node is focused, get_accFocus answers S_FALSE with an empty variant.
  EXPECT_EQ(object_->get_accFocus(focus.put()), S_FALSE);
  EXPECT_EQ(focus.Type(), VT_EMPTY);

  keywords_->state |= STATE_SYSTEM_FOCUSED;
  ASSERT_EQ(object_->get_accFocus(focus.put()), S_OK);
  // A focused control comes back from the root as its object.
  EXPECT_EQ(NameOf(ObjectIn(focus).get()), keywords_->name);

  keywords_->state &= ~STATE_SYSTEM_FOCUSED;
  list_->state |= STATE_SYSTEM_FOCUSED;
  // Focus is resolved one level at a time. The root returns the focused list's object, and the
  // list then returns its focused row's id, 7.
  list_->focusedRow = 7;
  ASSERT_EQ(object_->get_accFocus(focus.put()), S_OK);
  const ComPtr<IAccessible> list = ObjectIn(focus);
  ASSERT_EQ(list->get_accFocus(focus.put()), S_OK);
  EXPECT_EQ(IntOf(focus), 7);
  EXPECT_TRUE(StateOf(list.get(), 7) & STATE_SYSTEM_FOCUSED);
}

TEST_F(AccessibleObjectTest, SelectionIsNoneOneOrAnEnumerationOfRows) {
  const ComPtr<IAccessible> list = ChildObject(object_.get(), 5);
  Variant selection;
  // An empty selection gives S_FALSE.
  EXPECT_EQ(list->get_accSelection(selection.put()), S_FALSE);
  list_->selected = {42};
  ASSERT_EQ(list->get_accSelection(selection.put()), S_OK);
  // A single selected row comes back as its id in VT_I4.
  EXPECT_EQ(IntOf(selection), 42);
  list_->selected = {3, 6, 99999};
  ASSERT_EQ(list->get_accSelection(selection.put()), S_OK);
  // Several selected rows come back as an IEnumVARIANT held in VT_UNKNOWN.
  ASSERT_EQ(selection.Type(), VT_UNKNOWN);
  const ComPtr<IEnumVARIANT> rows = ComPtr<IUnknown>::Share(selection.get()->punkVal).As<IEnumVARIANT>();
  ASSERT_TRUE(rows);
  std::vector<long> ids;
  // The enumeration yields the ids in the order the fake holds them.
  for (Variant id; rows->Next(1, id.put(), nullptr) == S_OK;) ids.push_back(IntOf(id));
  EXPECT_EQ(ids, (std::vector<long>{3, 6, 99999}));

  // A valid flag combination reaches the fake together with the row id.
  EXPECT_EQ(list->accSelect(SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS, Id(12)), S_OK);
  // Adding and removing the selection at once contradict each other. The call is rejected and the
  // fake never sees it, so only the first call is recorded.
  EXPECT_EQ(list->accSelect(SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION, Id(12)), E_INVALIDARG);
  EXPECT_EQ(list_->selections,
            (std::vector<std::pair<LONG, LONG>>{{12, SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS}}));
}

TEST_F(AccessibleObjectTest, DefaultActionReachesTheNodeUnlessItIsUnavailable) {
  EXPECT_EQ(object_->accDoDefaultAction(Id(1)), S_OK);
  EXPECT_EQ(ChildObject(object_.get(), 1)->accDoDefaultAction(Id(CHILDID_SELF)), S_OK);
  // Both routes, by id on the root and by CHILDID_SELF on the child, reach the same node, so it
  // counts two actions.
  EXPECT_EQ(start_->actions, 2);
  start_->state |= STATE_SYSTEM_UNAVAILABLE;  // a disabled Start button while a run lasts
  // An unavailable node refuses its default action with E_FAIL, and the node does not run it.
  EXPECT_EQ(object_->accDoDefaultAction(Id(1)), E_FAIL);
  EXPECT_EQ(start_->actions, 2);
  // The label has no default action to perform.
  EXPECT_EQ(object_->accDoDefaultAction(Id(2)), DISP_E_MEMBERNOTFOUND);  // a label
  const ComPtr<IAccessible> list = ChildObject(object_.get(), 5);
  // A row's default action is handed to the list, which records the row id in `opened`.
  EXPECT_EQ(list->accDoDefaultAction(Id(kRows)), S_OK);
  EXPECT_EQ(list_->opened, std::vector<LONG>{kRows});
}

TEST_F(AccessibleObjectTest, ARemovedNodesObjectAnswersNotConnected) {
  const ComPtr<IAccessible> bar = ChildObject(ChildObject(object_.get(), 5).get(), kRows + 1);
  const ComPtr<IAccessible> start = ChildObject(object_.get(), 1);
  // Both nodes are removed only after their objects are held, so the objects outlive their place
  // in the tree.
  list_->RemoveChild(*bar_);
  root_.RemoveChild(*start_);

  for (IAccessible* gone : {bar.get(), start.get()}) {
    Bstr text;
    Variant v;
    LONG n = 0;
    ComPtr<IDispatch> d;
    EXPECT_EQ(gone->get_accName(Id(CHILDID_SELF), text.put()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->get_accValue(Id(CHILDID_SELF), text.put()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->get_accRole(Id(CHILDID_SELF), v.put()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->get_accState(Id(CHILDID_SELF), v.put()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->get_accChildCount(&n), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->get_accParent(d.put()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->get_accFocus(v.put()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->accHitTest(420, 70, v.put()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->accNavigate(NAVDIR_NEXT, Id(CHILDID_SELF), v.put()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->accDoDefaultAction(Id(CHILDID_SELF)), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->put_accValue(Id(CHILDID_SELF), nullptr), CO_E_OBJNOTCONNECTED);
  }
  LONG count = 0;
  EXPECT_EQ(object_->get_accChildCount(&count), S_OK);
  // The root has five children left and ids are renumbered. Former id 2, the status text, is now
  // id 1.
  EXPECT_EQ(count, 5);
  EXPECT_EQ(NameOf(object_.get(), 1), status_->name);  // the ids moved up
}

TEST_F(AccessibleObjectTest, EveryMethodOfAGoneNodesObjectAnswersNotConnected) {
  using Call = HRESULT (*)(IAccessible*);
  const struct {
    const char* method;
    Call call;
  } cases[] = {
      {"get_accParent", [](IAccessible* o) { ComPtr<IDispatch> d; return o->get_accParent(d.put()); }},
      {"get_accChildCount", [](IAccessible* o) { LONG n = 0; return o->get_accChildCount(&n); }},
      {"get_accChild", [](IAccessible* o) { ComPtr<IDispatch> d; return o->get_accChild(Id(1), d.put()); }},
      {"get_accName", [](IAccessible* o) { Bstr t; return o->get_accName(Id(CHILDID_SELF), t.put()); }},
      {"get_accValue", [](IAccessible* o) { Bstr t; return o->get_accValue(Id(CHILDID_SELF), t.put()); }},
      {"get_accDescription", [](IAccessible* o) { Bstr t; return o->get_accDescription(Id(CHILDID_SELF), t.put()); }},
      {"get_accRole", [](IAccessible* o) { Variant v; return o->get_accRole(Id(CHILDID_SELF), v.put()); }},
      {"get_accState", [](IAccessible* o) { Variant v; return o->get_accState(Id(CHILDID_SELF), v.put()); }},
      {"get_accHelp", [](IAccessible* o) { Bstr t; return o->get_accHelp(Id(CHILDID_SELF), t.put()); }},
      {"get_accHelpTopic",
       [](IAccessible* o) {
         Bstr file;
         LONG topic = 0;
         return o->get_accHelpTopic(file.put(), Id(CHILDID_SELF), &topic);
       }},
      {"get_accKeyboardShortcut",
       [](IAccessible* o) { Bstr t; return o->get_accKeyboardShortcut(Id(CHILDID_SELF), t.put()); }},
      {"get_accFocus", [](IAccessible* o) { Variant v; return o->get_accFocus(v.put()); }},
      {"get_accSelection", [](IAccessible* o) { Variant v; return o->get_accSelection(v.put()); }},
      {"get_accDefaultAction",
       [](IAccessible* o) { Bstr t; return o->get_accDefaultAction(Id(CHILDID_SELF), t.put()); }},
      {"accSelect", [](IAccessible* o) { return o->accSelect(SELFLAG_TAKESELECTION, Id(1)); }},
      {"accSelect none", [](IAccessible* o) { return o->accSelect(SELFLAG_NONE, Id(CHILDID_SELF)); }},
      {"accLocation",
       [](IAccessible* o) {
         LONG x = 0, y = 0, w = 0, h = 0;
         return o->accLocation(&x, &y, &w, &h, Id(CHILDID_SELF));
       }},
      {"accNavigate", [](IAccessible* o) { Variant v; return o->accNavigate(NAVDIR_FIRSTCHILD, Id(CHILDID_SELF), v.put()); }},
      {"accHitTest", [](IAccessible* o) { Variant v; return o->accHitTest(120, 175, v.put()); }},
      {"accDoDefaultAction", [](IAccessible* o) { return o->accDoDefaultAction(Id(CHILDID_SELF)); }},
      {"put_accName", [](IAccessible* o) { return o->put_accName(Id(CHILDID_SELF), nullptr); }},
      {"put_accValue", [](IAccessible* o) { return o->put_accValue(Id(CHILDID_SELF), nullptr); }},
  };
  // The list: it has rows, a selection, a focus and a default action to give, were it there.
  list_->selected = {3};
  // Filling in selection and focus gives every call something real to answer.
  list_->state |= STATE_SYSTEM_FOCUSED;
  list_->focusedRow = 3;
  const ComPtr<IAccessible> list = ChildObject(object_.get(), 5);
  // Before removal no call answers CO_E_OBJNOTCONNECTED. That makes the second loop's answers a
  // result of the removal alone.
  for (const auto& c : cases) EXPECT_NE(c.call(list.get()), CO_E_OBJNOTCONNECTED) << c.method;
  root_.RemoveChild(*list_);
  for (const auto& c : cases) EXPECT_EQ(c.call(list.get()), CO_E_OBJNOTCONNECTED) << c.method;
}

TEST_F(AccessibleObjectTest, DisconnectingALivingNodeGivesAFreshObject) {
  const ComPtr<IAccessible> before = ChildObject(object_.get(), 3);
  // While an object is held, asking again for the same node returns that same object.
  EXPECT_EQ(ChildObject(object_.get(), 3).get(), before.get());  // one object while it is held
  // The node stays in the tree, but its current object is cut off from it.
  keywords_->AccDisconnect();  // detached, then attached again
  Bstr name;
  EXPECT_EQ(before->get_accName(Id(CHILDID_SELF), name.put()), CO_E_OBJNOTCONNECTED);
  const ComPtr<IAccessible> after = ChildObject(object_.get(), 3);
  // The next request builds a new object for the still-living node.
  EXPECT_NE(after.get(), before.get());
  EXPECT_EQ(NameOf(after.get()), keywords_->name);
}

TEST_F(AccessibleObjectTest, ReleasingTheLastReferenceFreesTheObject) {
  const long before = LiveAccessibleObjects();
  // release() takes the reference out of ComPtr, so the test can manage the count by hand,
  // starting from 1.
  IAccessible* start = AccessibleObjectOf(*start_).release();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(LiveAccessibleObjects(), before + 1);
  // AddRef and Release return the new count: 2, then 1. The object stays live while the count is
  // above 0.
  EXPECT_EQ(start->AddRef(), 2u);
  EXPECT_EQ(start->Release(), 1u);
  EXPECT_EQ(LiveAccessibleObjects(), before + 1);
  EXPECT_EQ(start->Release(), 0u);
  // The last Release frees the object, and the live count returns to where it began.
  EXPECT_EQ(LiveAccessibleObjects(), before);
  // The node outlives its objects and makes a new one when asked.
  EXPECT_EQ(NameOf(ChildObject(object_.get(), 1).get()), start_->name);
  // The temporary child object is released at the end of the full expression on the line above, so
  // the live count is unchanged.
  EXPECT_EQ(LiveAccessibleObjects(), before);

  // An object outliving its node is freed as well.
  {
    auto orphan = std::make_unique<FakeNode>(ROLE_SYSTEM_GRAPHIC, L"orphan", AccessibleBounds{});
    // The node is destroyed while its object is still held.
    IAccessible* object = AccessibleObjectOf(*orphan).release();
    orphan.reset();
    // The object is still counted after its node is gone, until its own last reference is
    // released.
    EXPECT_EQ(LiveAccessibleObjects(), before + 1);
    EXPECT_EQ(object->Release(), 0u);
  }
  EXPECT_EQ(LiveAccessibleObjects(), before);
}

TEST_F(AccessibleObjectTest, GetObjectAnswersTheClientAreaAndItsNodesOnly) {
  // COM is initialized for the marshalling that AnswerGetObject and ObjectFromLresult perform.
  ComInit com;
  const LONG barId = AccessibleObjectId(*bar_);
  // Nodes get positive ids, while the root is known as OBJID_CLIENT.
  EXPECT_GT(barId, 0);
  EXPECT_EQ(AccessibleObjectId(root_), OBJID_CLIENT);
  EXPECT_EQ(FindAccessibleNode(root_, barId), bar_);
  EXPECT_EQ(FindAccessibleNode(root_, OBJID_CLIENT), &root_);
  // An id that matches no node in the tree gives null.
  EXPECT_EQ(FindAccessibleNode(root_, barId + 1000), nullptr);

  struct Case {
    LPARAM id;
    FakeNode* node;  // null: no answer
  };
  const Case cases[] = {
      {static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT)), &root_},  // as a 64-bit lParam carries it
      {OBJID_CLIENT, &root_},
      {barId, bar_},
      {OBJID_WINDOW, nullptr},
      {OBJID_VSCROLL, nullptr},
      {barId + 1000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<long long>(c.id));
    // ObjectFromLresult below is given the same wParam, -1, that was passed here.
    const LRESULT answer = AnswerGetObject(root_, static_cast<WPARAM>(-1), c.id);
    if (!c.node) {
      // Ids this tree does not serve, such as the window, the standard scroll bar or an unknown
      // id, get 0 so that the default handling can answer them.
      EXPECT_EQ(answer, 0);
      continue;
    }
    if (answer == static_cast<LRESULT>(E_NOINTERFACE)) continue;  // Wine cannot marshal the object
    // A positive result is the marshalled reference that ObjectFromLresult turns back into an
    // object.
    ASSERT_GT(answer, 0);
    ComPtr<IAccessible> back;
    ASSERT_EQ(ObjectFromLresult(answer, __uuidof(IAccessible), static_cast<WPARAM>(-1), back.put_void()), S_OK);
    EXPECT_EQ(NameOf(back.get()), c.node->name);
  }
}

}  // namespace
}  // namespace tandrel
