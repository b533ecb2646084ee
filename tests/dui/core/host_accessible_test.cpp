// The host's accessible root and the control base's defaults: the tree a
// screen reader reads from a host window, and how it agrees with the host's
// own hit testing and focus.
#include "dui/core/host_accessible.h"

#include <gtest/gtest.h>

#include "dui/core/accessible_object.h"
#include "tests/dui/core/probe_control.h"
#include "tests/support/accessible_client.h"

namespace tandrel::testing {
namespace {

using testsupport::ChildObject;
using testsupport::ChildObjects;
using testsupport::HeardEvent;
using testsupport::Id;
using testsupport::IntOf;
using testsupport::LocationOf;
using testsupport::NameOf;
using testsupport::ObjectIn;
using testsupport::RoleOf;
using testsupport::StateOf;

// a and b at the top, c inside b, d hidden; each named after itself.
class HostAccessibleTest : public HostFixture {
 protected:
  // Builds a host window that holds the probe controls a to d, then reads them back through the
  // IAccessible objects that WindowAccessibleObject and AccessibleObjectOf hand out, as a screen
  // reader would. Each test compares what those objects report with the host's own controls and
  // focus: children, states, focus, hit tests, disconnection after controls go, WM_GETOBJECT
  // answers and win events. SetUp names the window and each probe so that objects can be told
  // apart by accName. It hides d and fetches the root only after every control exists.
  void SetUp() override {
    HostFixture::SetUp();
    SetWindowTextW(window.hwnd(), L"Probe window");
    a = Named("a", Rect{10, 10, 40, 40});
    b = Named("b", Rect{60, 10, 100, 100});
    c = Named("c", Rect{70, 20, 30, 30}, b.get());
    d = Named("d", Rect{10, 60, 40, 40});
    d->Visible(0);
    root = WindowAccessibleObject(window.hwnd());
    ASSERT_TRUE(root);
  }

  // With a parent given, the probe is made inside it; otherwise it is made at the top of the host.
  // Its accessible name is the same as its probe name.
  std::unique_ptr<Probe> Named(const char* name, Rect bounds, ExControl* parent = nullptr) {
    auto probe = parent != nullptr ? Make(name, bounds, parent) : Make(name, bounds);
    probe->AccessibleName(name);
    return probe;
  }

  // A client point of the window on the screen.
  POINT Screen(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(window.hwnd(), &p);
    return p;
  }

  // What accHitTest answers at a client point: the object's name, "self" or "none".
  std::wstring HitName(IAccessible* object, int x, int y) const {
    // accHitTest takes screen coordinates, so the client point is converted first. S_FALSE maps to
    // "none", a VT_I4 of CHILDID_SELF to "self", any other child id to "item", and an object to
    // its accName.
    const POINT p = Screen(x, y);
    Variant hit;
    const HRESULT hr = object->accHitTest(p.x, p.y, hit.put());
    if (hr == S_FALSE) return L"none";
    EXPECT_EQ(hr, S_OK);
    if (hit.Type() == VT_I4) return IntOf(hit) == CHILDID_SELF ? L"self" : L"item";
    return NameOf(ObjectIn(hit).get());
  }

  // Declared before the probes and root, so COM is set up before them and torn down only after
  // root has been released.
  ComInit com;
  std::unique_ptr<Probe> a, b, c, d;
  ComPtr<IAccessible> root;
};

TEST_F(HostAccessibleTest, RootListsTheVisibleControlsNestedAsTheTree) {
  EXPECT_EQ(RoleOf(root.get()), ROLE_SYSTEM_CLIENT);
  EXPECT_EQ(NameOf(root.get()), L"Probe window");
  std::vector<std::wstring> names;
  for (const ComPtr<IAccessible>& child : ChildObjects(root.get())) names.push_back(NameOf(child.get()));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b"})) << "d is hidden";

  // Child ids are 1-based: 2 is b, the second visible control, and c is b's first child.
  const ComPtr<IAccessible> bObject = ChildObject(root.get(), 2);
  ASSERT_TRUE(bObject);
  const ComPtr<IAccessible> cObject = ChildObject(bObject.get(), 1);
  ASSERT_TRUE(cObject);
  EXPECT_EQ(NameOf(cObject.get()), L"c");
  EXPECT_EQ(RoleOf(cObject.get()), ROLE_SYSTEM_CLIENT) << "the default of a class without its own";
  // Screen coordinates of the client rectangle; the parent is the control above.
  const POINT origin = Screen(70, 20);
  EXPECT_EQ(LocationOf(cObject.get()), (testsupport::ScreenBox{origin.x, origin.y, 30, 30}));
  ComPtr<IDispatch> parent;
  ASSERT_EQ(cObject->get_accParent(parent.put()), S_OK);
  EXPECT_EQ(parent.As<IAccessible>().get(), bObject.get());
  ASSERT_EQ(bObject->get_accParent(parent.put()), S_OK);
  EXPECT_EQ(parent.As<IAccessible>().get(), root.get());

  // Showing d raises the count to 3 on the same root object, so the children are counted from the
  // controls at each call.
  d->Visible(1);
  LONG count = 0;
  EXPECT_EQ(root->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 3);
}

TEST_F(HostAccessibleTest, StatesFollowTheControlsFlagsAndTheHostsFocus) {
  b->Disabled(1);
  a->Focusable(0);
  host.FocusControl(c.get(), false);
  // Only these four bits are compared, so any other state bits the objects report do not affect
  // the cases.
  const DWORD always = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSABLE |
                       STATE_SYSTEM_FOCUSED;
  struct Case {
    ExControl* control;
    DWORD state;
  };
  // a reports no FOCUSABLE once made unfocusable; the disabled b reports UNAVAILABLE and no
  // FOCUSABLE; the hidden d is INVISIBLE yet still FOCUSABLE.
  const Case cases[] = {
      {a.get(), 0},
      {b.get(), STATE_SYSTEM_UNAVAILABLE},
      {c.get(), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED},
      {d.get(), STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_FOCUSABLE},
  };
  for (const Case& k : cases) {
    const ComPtr<IAccessible> object = AccessibleObjectOf(*k.control);
    SCOPED_TRACE(NameOf(object.get()));
    EXPECT_EQ(StateOf(object.get()) & always, k.state);
  }
  // accFocus leads from the root through b down to c.
  Variant focus;
  ASSERT_EQ(root->get_accFocus(focus.put()), S_OK);
  const ComPtr<IAccessible> holder = ObjectIn(focus);
  EXPECT_EQ(NameOf(holder.get()), L"b");
  ASSERT_EQ(holder->get_accFocus(focus.put()), S_OK);
  EXPECT_EQ(NameOf(ObjectIn(focus).get()), L"c");
}

TEST_F(HostAccessibleTest, TheRootIsFocusedOnlyWhileNoControlHasTheFocus) {
  // The window is shown and given the keyboard focus first, so the cases differ only in which
  // control, if any, the host focuses.
  ShowWindow(window.hwnd(), SW_SHOWNA);
  SetFocus(window.hwnd());
  ASSERT_EQ(GetFocus(), window.hwnd());
  const struct {
    ExControl* focus;  // null: none of the window's controls
    bool rootFocused;
  } cases[] = {{nullptr, true}, {a.get(), false}, {c.get(), false}, {nullptr, true}};
  for (const auto& k : cases) {
    if (k.focus != nullptr) {
      host.FocusControl(k.focus, false);
    } else {
      host.ClearFocus();
    }
    SCOPED_TRACE(k.focus != nullptr ? NameOf(AccessibleObjectOf(*k.focus).get()) : L"none");
    EXPECT_EQ((StateOf(root.get()) & STATE_SYSTEM_FOCUSED) != 0, k.rootFocused);
    Variant focus;
    ASSERT_EQ(root->get_accFocus(focus.put()), S_OK);
    if (k.rootFocused) {
      EXPECT_EQ(IntOf(focus), CHILDID_SELF);
    } else {
      EXPECT_EQ(focus.Type(), VT_DISPATCH) << "the control's branch, not the root";
    }
  }
}

TEST_F(HostAccessibleTest, HitTestAgreesWithTheHostsOwn) {
  // cover spans 10 to 30 on both axes over a's top-left corner, so (15, 15) falls inside both
  // controls.
  auto cover = Named("cover", Rect{10, 10, 20, 20});
  cover->Disabled(1);  // the host's hit test passes a disabled control by
  struct Case {
    int x, y;
    const wchar_t* fromRoot;
    const wchar_t* fromB;
  };
  // From b, points outside b give none, points inside b but not c give self, and points inside c
  // give c itself.
  const Case cases[] = {
      {15, 15, L"a", L"none"},    // under the disabled cover
      {65, 15, L"b", L"self"},
      {75, 25, L"b", L"c"},       // the root names its child that holds the deepest hit
      {20, 70, L"self", L"none"}, // d is hidden
      {190, 140, L"self", L"none"},
  };
  const ComPtr<IAccessible> bObject = AccessibleObjectOf(*b);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
    EXPECT_EQ(HitName(root.get(), k.x, k.y), k.fromRoot);
    EXPECT_EQ(HitName(bObject.get(), k.x, k.y), k.fromB);
  }
}

TEST_F(HostAccessibleTest, ObjectsOfGoneControlsAnswerNotConnected) {
  const ComPtr<IAccessible> aObject = AccessibleObjectOf(*a);
  const ComPtr<IAccessible> cObject = AccessibleObjectOf(*c);
  a.reset();     // the control object is gone
  b->Destroy();  // detached, and its child with it
  // Each call on an object whose control is gone returns CO_E_OBJNOTCONNECTED rather than reaching
  // the control.
  for (IAccessible* gone : {aObject.get(), cObject.get()}) {
    Bstr name;
    EXPECT_EQ(gone->get_accName(Id(CHILDID_SELF), name.put()), CO_E_OBJNOTCONNECTED);
    LONG left = 0, top = 0, width = 0, height = 0;
    EXPECT_EQ(gone->accLocation(&left, &top, &width, &height, Id(CHILDID_SELF)), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(gone->accDoDefaultAction(Id(CHILDID_SELF)), CO_E_OBJNOTCONNECTED);
  }
  LONG count = 0;
  EXPECT_EQ(root->get_accChildCount(&count), S_OK);
  // The count is zero because a and b are gone and d is still hidden.
  EXPECT_EQ(count, 0);

  // The window going: the root too.
  host.Detach(window.hwnd());
  EXPECT_EQ(root->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  // After Detach no root object is handed out for the window.
  EXPECT_FALSE(WindowAccessibleObject(window.hwnd()));
}

TEST_F(HostAccessibleTest, GetObjectAnswersForTheClientAreaAndItsControls) {
  struct Case {
    LPARAM id;
    const wchar_t* name;  // null: the system's default object serves
  };
  // OBJID_CLIENT is negative; going through DWORD places the 32-bit id into LPARAM zero-extended.
  // An id 1000 past c names no control, and OBJID_WINDOW is left to the system.
  const Case cases[] = {
      {static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT)), L"Probe window"},
      {AccessibleObjectId(*c), L"c"},
      {OBJID_WINDOW, nullptr},
      {AccessibleObjectId(*c) + 1000, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<long long>(k.id));
    // The same wParam of -1 goes to ObjectFromLresult later, which needs the value the message
    // carried.
    const LRESULT answer = Send(WM_GETOBJECT, static_cast<WPARAM>(-1), k.id);
    if (k.name == nullptr) {
      // A result of 0 means the host left this id unanswered.
      EXPECT_EQ(answer, 0);
      continue;
    }
    // Wine 8 cannot marshal a hand-written IAccessible; Windows can.
    if (answer == static_cast<LRESULT>(E_NOINTERFACE)) continue;
    // A positive result is a marshalled reference that ObjectFromLresult turns back into an
    // IAccessible.
    ASSERT_GT(answer, 0);
    ComPtr<IAccessible> back;
    ASSERT_EQ(ObjectFromLresult(answer, __uuidof(IAccessible), static_cast<WPARAM>(-1), back.put_void()), S_OK);
    EXPECT_EQ(NameOf(back.get()), k.name);
  }
}

TEST_F(HostAccessibleTest, FocusShowHideAndNameChangesAreAnnounced) {
  testsupport::WinEventRecorder recorder;
  ASSERT_TRUE(recorder.Hooked());
  const HWND w = window.hwnd();
  // Each of the four changes is expected to raise one event, in this order, naming the control's
  // object id with CHILDID_SELF.
  host.FocusControl(a.get(), true);
  d->Visible(1);
  a->Visible(0);
  c->AccessibleName("renamed");
  const std::vector<HeardEvent> expected = {
      {EVENT_OBJECT_FOCUS, w, AccessibleObjectId(*a), CHILDID_SELF},
      {EVENT_OBJECT_SHOW, w, AccessibleObjectId(*d), CHILDID_SELF},
      {EVENT_OBJECT_HIDE, w, AccessibleObjectId(*a), CHILDID_SELF},
      {EVENT_OBJECT_NAMECHANGE, w, AccessibleObjectId(*c), CHILDID_SELF},
  };
  // Events arrive through the message loop, so pumping waits up to 5000 ms until as many events as
  // expected have arrived.
  testsupport::HeadlessWindow::PumpUntil([&] { return recorder.heard.size() >= expected.size(); }, 5000);
  std::vector<HeardEvent> ours;
  for (const HeardEvent& e : recorder.heard) {
    // Keeps this window's events for controls, which have positive ids, or for the client area;
    // other events recorded, from other windows or for other objects of this one, are dropped
    // before comparing.
    if (e.window == w && (e.object > 0 || e.object == OBJID_CLIENT)) ours.push_back(e);
  }
  EXPECT_EQ(ours, expected);
}

}  // namespace
}  // namespace tandrel::testing
