// Accessibility events reach a WinEvent hook naming the node as WM_GETOBJECT
// knows it, and the item as its child id.
#include "dui/core/accessible_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "dui/core/accessible_object.h"
#include "tests/dui/core/fake_accessible_tree.h"
#include "tests/support/accessible_client.h"
#include "tests/support/headless_window.h"

namespace tandrel {
namespace {

using testsupport::FakeList;
using testsupport::FakeNode;
using Heard = testsupport::HeardEvent;

// The fixture gives the root node the test window's handle and adds two children under it: a
// status text and a list with 50 rows. Only nodes under a root that has a window can be named to
// the hook.
class AccessibleEventsTest : public testsupport::HeadlessWindowTest {
 protected:
  AccessibleEventsTest() {
    // The root's window is the HWND every event names. A node that cannot reach a window (as
    // `detached` below) has nothing to send the event for.
    root_.window = window_.hwnd();
    status_ = &root_.Add(ROLE_SYSTEM_STATICTEXT, L"status", AccessibleBounds{});
    list_ = &root_.Add<FakeList>(AccessibleBounds{0, 0, 100, 100}, 50);
  }

  FakeNode root_{ROLE_SYSTEM_CLIENT, L"Tandrel", AccessibleBounds{}};
  FakeNode* status_ = nullptr;
  FakeList* list_ = nullptr;
};

TEST_F(AccessibleEventsTest, EventsNameTheNodeByItsObjectIdAndTheItemByIndex) {
  testsupport::WinEventRecorder recorder;
  ASSERT_TRUE(recorder.Hooked());
  const HWND w = window_.hwnd();
  // These ids come from AccessibleObjectId, the same numbering WM_GETOBJECT uses. The last two
  // checks resolve them back to their nodes. The root itself is heard as OBJID_CLIENT.
  const LONG statusId = AccessibleObjectId(*status_);
  const LONG listId = AccessibleObjectId(*list_);
  struct Case {
    AccessibleEvent event;
    const AccessibleNode* node;
    // An empty item means the node itself and is heard as CHILDID_SELF. A value such as 7 is
    // passed through as the child id of that row.
    std::optional<LONG> item;
    Heard heard;
  };
  const Case cases[] = {
      {AccessibleEvent::kNameChange, status_, {}, {EVENT_OBJECT_NAMECHANGE, w, statusId, CHILDID_SELF}},
      {AccessibleEvent::kFocus, list_, 7, {EVENT_OBJECT_FOCUS, w, listId, 7}},
      {AccessibleEvent::kSelection, list_, 7, {EVENT_OBJECT_SELECTION, w, listId, 7}},
      {AccessibleEvent::kSelectionAdd, list_, 9, {EVENT_OBJECT_SELECTIONADD, w, listId, 9}},
      {AccessibleEvent::kValueChange, list_, {}, {EVENT_OBJECT_VALUECHANGE, w, listId, CHILDID_SELF}},
      {AccessibleEvent::kMenuPopupStart, &root_, {}, {EVENT_SYSTEM_MENUPOPUPSTART, w, OBJID_CLIENT, CHILDID_SELF}},
      {AccessibleEvent::kMenuPopupEnd, &root_, {}, {EVENT_SYSTEM_MENUPOPUPEND, w, OBJID_CLIENT, CHILDID_SELF}},
      {AccessibleEvent::kHide, status_, {}, {EVENT_OBJECT_HIDE, w, statusId, CHILDID_SELF}},
  };
  std::vector<Heard> expected;
  for (const Case& c : cases) {
    // Events are expected in the order they are sent, one heard entry for each notification.
    NotifyAccessibleEvent(c.event, *c.node, c.item);
    expected.push_back(c.heard);
  }
  // A node without a window sends nothing.
  FakeNode detached(ROLE_SYSTEM_PUSHBUTTON, L"detached", AccessibleBounds{});
  // This call adds nothing to `expected`, so the equality check below only holds if it sent no
  // event.
  NotifyAccessibleEvent(AccessibleEvent::kFocus, detached);

  // WinEvents arrive through the message loop, not during the call. Pumping stops once enough are
  // heard or at the 5000 limit. One more Pump lets any surplus event, such as one from the
  // detached node, show up and fail the comparison.
  testsupport::HeadlessWindow::PumpUntil([&] { return recorder.heard.size() >= expected.size(); }, 5000);
  testsupport::HeadlessWindow::Pump();
  EXPECT_EQ(recorder.heard, expected);
  // The ids heard lead back to the nodes.
  EXPECT_EQ(FindAccessibleNode(root_, listId), list_);
  EXPECT_EQ(FindAccessibleNode(root_, statusId), status_);
}

}  // namespace
}  // namespace tandrel
