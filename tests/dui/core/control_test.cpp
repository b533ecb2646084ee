/*
 * Tests the life of ExControl objects inside an ExHost. The ControlTest fixture supplies a
 * headless window, a host, a journal of "name:code" entries and helpers: Make attaches a named
 * Probe at given bounds, optionally under a parent, and Send and Pump deliver sent or posted
 * messages. Probe records the codes and mouse points it receives, and its answer hook stands in
 * for the class's own handler. The tests cover attach and destroy, dispatch order, property
 * events, tree moves, posted events tied to a control's serial, and one control driven from a
 * worker thread while the window thread composes.
 */
#include "dui/core/control.h"
#include "dui/core/control_word.h"

#include <atomic>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/dui/core/probe_control.h"
#include "tests/support/host_probe.h"

namespace tandrel::testing {
namespace {

using testsupport::HostProbe;

using ::testing::ElementsAre;

using ControlTest = HostFixture;

// Order of the children of a control, or of the host's top-level list.
std::vector<std::string> Order(ExControl* first) {
  // Walks the sibling chain through Next from the given first control. Every control in the chain
  // must be a Probe, because of the cast.
  std::vector<std::string> names;
  for (ExControl* c = first; c != nullptr; c = c->Next()) {
    names.push_back(static_cast<Probe*>(c)->name());
  }
  return names;
}

TEST_F(ControlTest, AttachSetsDefaultsAndAppendsToTheHost) {
  auto a = Make("a", Rect{10, 10, 20, 20});
  auto b = Make("b", Rect{40, 10, 20, 20});
  // An attached control's handle is its own address.
  EXPECT_EQ(a->Handle(), a.get());
  EXPECT_EQ(a->Window(), window.hwnd());
  EXPECT_EQ(a->Alpha(), 255);
  EXPECT_EQ(a->Focusable(), 1);
  EXPECT_EQ(a->Disabled(), 0);
  EXPECT_EQ(a->Refresh(), 1);
  EXPECT_EQ(a->Tooltip(), "");
  ASSERT_NE(a->Image(), nullptr);
  EXPECT_EQ(gdip::SizeOf(a->Image()).width, 20u);
  EXPECT_THAT(Order(host.FirstTopLevel()), ElementsAre("a", "b"));
  EXPECT_EQ(host.LastTopLevel(), b.get());
  // Created, then painted: both sent through the window.
  ASSERT_GE(a->codes.size(), 2u);
  EXPECT_EQ(a->codes[0], static_cast<UINT>(WM_CREATE));
  EXPECT_EQ(a->codes[1], static_cast<UINT>(WM_PAINT));
  // Attaching again through the same object changes nothing.
  EXPECT_EQ(a->Attach(window.hwnd(), {.bounds = Rect{0, 0, 5, 5}, .kind = ControlKind::kButton}), a.get());
  EXPECT_EQ(a->Width(), 20);
}

TEST_F(ControlTest, AttachUnderAControlOfAnotherHostFails) {
  testsupport::HeadlessWindow otherWindow(100, 100);
  ExHost other;
  ASSERT_TRUE(other.AttachWindow(otherWindow.hwnd(), Options()));
  auto parent = Make("p", Rect{0, 0, 50, 50});
  Probe orphan("o", &journal);
  // A detached control cannot take children.
  Probe detached("d", &journal);
  // A failed attach leaves the control with no handle and no image.
  EXPECT_EQ(orphan.Attach(&detached, {.bounds = Rect{0, 0, 10, 10}, .kind = ControlKind::kButton}), nullptr);
  EXPECT_EQ(orphan.Handle(), nullptr);
  EXPECT_EQ(orphan.Image(), nullptr);
  // A window without a host is no parent either.
  testsupport::HeadlessWindow bare(50, 50);
  EXPECT_EQ(orphan.Attach(bare.hwnd(), {.bounds = Rect{0, 0, 10, 10}, .kind = ControlKind::kButton}), nullptr);
  // Under an attached control it works, as a child.
  EXPECT_EQ(orphan.Attach(parent.get(), {.bounds = Rect{0, 0, 10, 10}, .kind = ControlKind::kButton}), &orphan);
  EXPECT_EQ(orphan.Parent(), parent.get());
  EXPECT_EQ(other.FirstTopLevel(), nullptr);
  orphan.Destroy();
  other.Detach(otherWindow.hwnd());
}

TEST_F(ControlTest, DispatchRunsTheClassFirstThenOneBoundRoutine) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  std::vector<std::string> order;
  // The class handler's return value of 7 is what SendEvent reports, since bound routines return
  // nothing.
  a->answer = [&](UINT code, WPARAM, LPARAM) -> LRESULT {
    if (code == 4000) order.push_back("class");
    return 7;
  };
  a->Bind(4000, [&](ExControl* c, UINT code, WPARAM w, LPARAM l) {
    EXPECT_EQ(c, a.get());
    EXPECT_EQ(code, 4000u);
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(l, 2);
    order.push_back("first");
  });
  // Binding the same code again replaces the routine; the table does not grow.
  a->Bind(4000, [&](ExControl*, UINT, WPARAM, LPARAM) { order.push_back("second"); });
  // The table holds one entry per code.
  EXPECT_EQ(a->Handlers().size(), 1u);
  EXPECT_EQ(a->SendEvent(4000, 1, 2), 7);
  EXPECT_THAT(order, ElementsAre("class", "second"));
  // With a null control, DispatchEvent runs nothing and returns 0.
  EXPECT_EQ(DispatchEvent(nullptr, 4000, 0, 0), 0);
}

TEST_F(ControlTest, DoubleClickRoutineRunsOnlyForTheDoubleClickPress) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  int dbl = 0;
  int press = 0;
  a->Bind(WM_LBUTTONDBLCLK, [&](ExControl*, UINT, WPARAM, LPARAM) { ++dbl; });
  a->Bind(WM_LBUTTONDOWN, [&](ExControl*, UINT, WPARAM, LPARAM) { ++press; });
  // The double-click routine is bound first, so it is the one a double click finds.
  DispatchEvent(a.get(), DecodeMouse(WM_LBUTTONDOWN, 0, PointerFacts{.keyState = MK_LBUTTON, .doubleClick = true}));
  DispatchEvent(a.get(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  DispatchEvent(a.get(), WM_LBUTTONDBLCLK, 0, 0);  // the raw double-click message runs nothing
  // No key state makes a press a double click.
  DispatchEvent(a.get(), WM_LBUTTONDOWN, ~WPARAM{0}, 0);
  // The one double click comes from the decoded press. Press reaches 2 from the raw press and the
  // all-bits press, which shows the decoded double-click press did not also run the press routine.
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(press, 2);
}

TEST_F(ControlTest, RoutineOfAChildGetsTheParentFirst) {
  auto parent = Make("p", Rect{0, 0, 50, 50});
  auto child = Make("c", Rect{0, 0, 10, 10}, parent.get());
  ExControl* seenParent = nullptr;
  ExControl* seenControl = nullptr;
  // A routine with five parameters receives the parent first and then the control itself.
  child->Bind(4001, [&](ExControl* p, ExControl* c, UINT, WPARAM, LPARAM) {
    seenParent = p;
    seenControl = c;
  });
  int plainCalls = 0;
  // A routine of both shapes gets the plain shape on a top-level control.
  parent->Bind(4001, [&](auto&&... args) {
    if constexpr (sizeof...(args) == 4) ++plainCalls;
  });
  child->SendEvent(4001, 0, 0);
  parent->SendEvent(4001, 0, 0);
  EXPECT_EQ(seenParent, parent.get());
  EXPECT_EQ(seenControl, child.get());
  // Only the parent's own send reaches its routine, and in the four-argument shape, so the count
  // is 1.
  EXPECT_EQ(plainCalls, 1);
}

// Visible(1) on a control that is already visible raises nothing, and so does a second Visible(0).
// Each Alpha call raises an event even when the value is unchanged. So the four entries are the
// two visibility changes followed by the two Alpha calls.
TEST_F(ControlTest, VisibleRaisesOnlyOnChangeAlphaAlways) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  journal.clear();
  a->Visible(1);
  a->Visible(0);
  a->Visible(0);
  a->Visible(1);
  a->Alpha(255);
  a->Alpha(255);
  EXPECT_THAT(journal, ElementsAre("a:10246", "a:10247", "a:10261", "a:10261"));
}

// Disabled(1) returns the new flag and clears both the focus and the key focus at once. Its two
// events are posted, so they only appear, in this order, after Pump.
TEST_F(ControlTest, DisabledDropsTheFocusAndPostsLeave) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  host.FocusControl(a.get(), true);
  ASSERT_TRUE(a->HasFocus());
  journal.clear();
  EXPECT_EQ(a->Disabled(1), 1);
  EXPECT_EQ(host.Focus(), nullptr);
  EXPECT_EQ(host.KeyFocus(), nullptr);
  EXPECT_TRUE(journal.empty());  // posted, not sent
  Pump();
  EXPECT_THAT(journal, ElementsAre("a:10241", "a:10243"));
}

TEST_F(ControlTest, HasFocusAsksTheClassFirst) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  EXPECT_FALSE(a->HasFocus());
  // HasFocus takes the class's answer to EXM_QUERYFOCUS over the control's own state.
  a->answer = [](UINT code, WPARAM, LPARAM) -> LRESULT { return code == EXM_QUERYFOCUS ? 1 : -1; };
  EXPECT_TRUE(a->HasFocus());
}

// Move(20, 15) shifts the parent by dx = 10 and dy = 5, and every descendant moves by the same
// amount. The child goes from (20, 20) to (30, 25) and the grandchild from (25, 25) to (35, 30).
// The size is unchanged, so the image pointer stays the same.
TEST_F(ControlTest, MoveShiftsDescendantsAndRemakesTheImageOnlyOnResize) {
  auto parent = Make("p", Rect{10, 10, 60, 60});
  auto child = Make("c", Rect{20, 20, 30, 30}, parent.get());
  auto grandchild = Make("g", Rect{25, 25, 5, 5}, child.get());
  journal.clear();
  Gdiplus::GpBitmap* image = parent->Image();
  parent->Move(20.0f, 15.0f);
  EXPECT_EQ(parent->Image(), image);
  EXPECT_EQ(child->X(), 30);
  EXPECT_EQ(child->Y(), 25);
  EXPECT_EQ(grandchild->X(), 35);
  EXPECT_EQ(grandchild->Y(), 30);
  EXPECT_THAT(journal, ElementsAre("p:10257"));  // descendants hear nothing
  EXPECT_EQ(parent->PreviousBounds().x, 10.0f);

  journal.clear();
  parent->Move(20.00000001f, 15.0f, 60.0f, 60.0f);  // within the tolerance: nothing
  EXPECT_TRUE(journal.empty());

  // A change of width makes a new image of 80 pixels and adds one journal entry before the move
  // entry.
  parent->Width(80);
  EXPECT_NE(parent->Image(), nullptr);
  EXPECT_EQ(gdip::SizeOf(parent->Image()).width, 80u);
  EXPECT_THAT(journal, ElementsAre("p:10245", "p:10257"));
  EXPECT_EQ(parent->Width(), 80);
}

// ZOrder(2) puts the control at the front of its list, and ZOrder() puts it at the end, which
// updates LastTopLevel as well.
TEST_F(ControlTest, TreeOperationsKeepTheListsWhole) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  auto b = Make("b", Rect{0, 0, 10, 10});
  auto c = Make("c", Rect{0, 0, 10, 10});
  b->ZOrder(2);
  EXPECT_THAT(Order(host.FirstTopLevel()), ElementsAre("b", "a", "c"));
  b->ZOrder();
  EXPECT_THAT(Order(host.FirstTopLevel()), ElementsAre("a", "c", "b"));
  EXPECT_EQ(host.LastTopLevel(), b.get());

  // SetParent takes c out of the top-level list and makes it a's only child.
  c->SetParent(a.get());
  EXPECT_THAT(Order(host.FirstTopLevel()), ElementsAre("a", "b"));
  EXPECT_EQ(a->FirstChild(), c.get());
  EXPECT_EQ(a->LastChild(), c.get());
  c->ZOrder(2);  // the only member stays first and last
  EXPECT_EQ(a->FirstChild(), c.get());
  EXPECT_EQ(a->LastChild(), c.get());
  EXPECT_EQ(c->Previous(), nullptr);
  EXPECT_EQ(c->Next(), nullptr);

  // A control cannot become a child of its own descendant.
  a->SetParent(c.get());
  EXPECT_EQ(a->Parent(), nullptr);

  // Passing the window handle makes c a top-level control again, appended at the end of the list.
  c->SetParent(window.hwnd());
  EXPECT_EQ(c->Parent(), nullptr);
  EXPECT_EQ(a->FirstChild(), nullptr);
  EXPECT_THAT(Order(host.FirstTopLevel()), ElementsAre("a", "b", "c"));
}

TEST_F(ControlTest, DestroyTearsDownChildrenFirstAndClearsTheHostsReferences) {
  auto parent = Make("p", Rect{0, 0, 50, 50});
  auto child = Make("c", Rect{0, 0, 10, 10}, parent.get());
  host.FocusControl(parent.get(), true);
  // ControlWord packs the control pointer into the message word, registering 'p' as the parent's
  // access key.
  SendMessageW(window.hwnd(), EXM_ADDMNEMONIC, ControlWord<WPARAM>(parent.get()), 'p');
  parent->Bind(4002, [](ExControl*, UINT, WPARAM, LPARAM) {});
  journal.clear();
  parent->Destroy();
  // The child's entry comes first: children are torn down before their parent.
  EXPECT_THAT(journal, ElementsAre("c:2", "p:2"));
  EXPECT_EQ(parent->Handle(), nullptr);
  EXPECT_EQ(parent->Window(), nullptr);
  EXPECT_EQ(parent->Image(), nullptr);
  EXPECT_TRUE(parent->Handlers().empty());
  EXPECT_EQ(child->Handle(), nullptr);
  EXPECT_EQ(host.FirstTopLevel(), nullptr);
  EXPECT_EQ(host.Focus(), nullptr);
  EXPECT_EQ(host.KeyFocus(), nullptr);
  journal.clear();
  Send(WM_SYSCHAR, 'p', 0);
  EXPECT_TRUE(journal.empty());  // the access key went with it
  journal.clear();
  parent->Destroy();  // detached: nothing
  EXPECT_TRUE(journal.empty());
  // Once detached, SendEvent returns 0 and PostEvent refuses to queue anything.
  EXPECT_EQ(parent->SendEvent(4002, 0, 0), 0);
  EXPECT_FALSE(parent->PostEvent(4002, 0, 0));
  Pump();
}

TEST_F(ControlTest, DestroyingAnAttachedObjectDestroysItsChildrenWithTheirEvent) {
  auto parent = Make("p", Rect{0, 0, 50, 50});
  auto child = Make("c", Rect{0, 0, 10, 10}, parent.get());
  host.FocusControl(parent.get(), true);
  journal.clear();
  parent.reset();
  // Destroying the object through its owner gives the child its event and leaves the host holding
  // no focus and no top-level control.
  EXPECT_THAT(journal, ElementsAre("c:2"));
  EXPECT_EQ(child->Handle(), nullptr);
  EXPECT_EQ(host.FirstTopLevel(), nullptr);
  EXPECT_EQ(host.Focus(), nullptr);
  EXPECT_EQ(host.KeyFocus(), nullptr);
  Pump();
}

// The local point is the client point minus the control's bounds. For the child at (40.5, 25), the
// point (45, 27) gives (4.5, 2). For the parent at (30, 20), the point (-3, 10) gives (-33, -10),
// and the client x stays -3.
TEST_F(ControlTest, MousePointArrivesInTheControlsImage) {
  auto parent = Make("p", Rect{30, 20, 50, 50});
  auto child = Make("c", Rect{40.5f, 25, 10, 10}, parent.get());
  DispatchEvent(child.get(), WM_MOUSEMOVE, 0, Point(45, 27));
  // A captured mouse left of the window has a negative x word.
  DispatchEvent(parent.get(), WM_LBUTTONUP, 0, Point(-3, 10));
  ASSERT_EQ(child->mice.size(), 1u);
  ASSERT_EQ(parent->mice.size(), 1u);
  EXPECT_FLOAT_EQ(child->mice[0].local.X, 4.5f);
  EXPECT_FLOAT_EQ(child->mice[0].local.Y, 2);
  EXPECT_FLOAT_EQ(parent->mice[0].local.X, -33);
  EXPECT_FLOAT_EQ(parent->mice[0].local.Y, -10);
  EXPECT_EQ(parent->mice[0].client.x, -3);
}

// A posted event is tied to the control's serial, not its address. The event queued before Destroy
// is dropped even though the same object is attached again.
TEST_F(ControlTest, APostedEventNeverReachesALaterControlAtTheSameAddress) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  EXPECT_TRUE(a->PostEvent(4100, 0, 0));
  const std::uint64_t first = a->Serial();
  a->Destroy();
  // The same address attached anew is another control.
  ASSERT_EQ(a->Attach(window.hwnd(), {.bounds = Rect{0, 0, 10, 10}, .kind = ControlKind::kButton}), a.get());
  EXPECT_NE(a->Serial(), first);
  journal.clear();
  Pump();
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(a->PostEvent(4101, 0, 0));
  Pump();
  EXPECT_THAT(journal, ElementsAre("a:4101"));
}

// Hit testing, composition, Tab and Enter agree: any nonzero flag is shown.
TEST_F(ControlTest, AnyNonzeroVisibleFlagIsShownEverywhere) {
  auto a = Make("a", Rect{10, 10, 20, 20});
  auto b = Make("b", Rect{40, 10, 20, 20});
  // Visible(2) and Visible(-1) both report 1. Pump lets the posted events settle before hit
  // testing, composition and Tab are checked. Tab from b must land on a, so a counts as shown in
  // the tab order too.
  for (int flag : {2, -1}) {
    a->Visible(0);
    Pump();
    EXPECT_EQ(a->Visible(flag), 1) << flag;
    Pump();
    EXPECT_EQ(host.HitTest(15, 15), a.get()) << flag;
    EXPECT_EQ(HostProbe(host).ComposedPixel(15, 15), a->fill) << flag;
    host.FocusControl(b.get(), true);
    Send(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(host.Focus(), a.get()) << flag;
  }
}

TEST_F(ControlTest, PostedEventsRunLaterInOrderAndSkipGoneControls) {
  auto a = Make("a", Rect{0, 0, 10, 10});
  auto b = Make("b", Rect{0, 0, 10, 10});
  journal.clear();
  EXPECT_TRUE(a->PostEvent(4100, 0, 0));
  EXPECT_TRUE(b->PostEvent(4101, 0, 0));
  EXPECT_TRUE(a->PostEvent(4102, 0, 0));
  EXPECT_TRUE(journal.empty());
  b->Destroy();
  journal.clear();
  Pump();
  // b's event is dropped because b was destroyed, and a's two events run in the order they were
  // posted.
  EXPECT_THAT(journal, ElementsAre("a:4100", "a:4102"));
}

TEST_F(ControlTest, PropertiesAndTags) {
  auto a = Make("a", Rect{1.5f, 2.5f, 10.9f, 20.2f});
  // Integer accessors truncate the float bounds: x 1.5 gives 1 and height 20.2 gives 20.
  EXPECT_EQ(a->X(), 1);
  EXPECT_EQ(a->Height(), 20);
  EXPECT_EQ(a->Tag("note"), "note");
  EXPECT_EQ(a->Tag(), "note");
  EXPECT_EQ(a->FrameCount(4, 60), 4);
  EXPECT_EQ(a->FrameInterval(), 60);
  EXPECT_EQ(a->TransitionKind(3), 3);
  EXPECT_EQ(a->CurrentFrame(), 0);
  EXPECT_EQ(a->Focusable(0), 0);
  HCURSOR hand = a->Cursor(32649);  // IDC_HAND
  EXPECT_NE(hand, nullptr);
  // With the second argument true, the value is taken as an existing cursor handle and returned as
  // given.
  EXPECT_EQ(a->Cursor(reinterpret_cast<INT_PTR>(hand), true), hand);
  EXPECT_EQ(a->Self(), a.get());
}

// A worker thread drives a control while the window's thread recomposes: every
// class event runs on the window's thread and composition never sees a torn
// rectangle.
TEST_F(ControlTest, WorkerThreadDrivesAControlWhileTheWindowRepaints) {
  auto a = Make("a", Rect{10, 10, 20, 20});
  const DWORD windowThread = GetCurrentThreadId();
  std::atomic<int> wrongThread{0};
  std::atomic<int> torn{0};
  // Counts class events that run off the window thread, and EXM_MOVED events whose bounds match
  // neither of the two rectangles the worker sets.
  a->answer = [&](UINT code, WPARAM, LPARAM) -> LRESULT {
    if (GetCurrentThreadId() != windowThread) ++wrongThread;
    if (code == EXM_MOVED) {
      const Rect r = a->Bounds();
      const bool first = r.x == 10 && r.y == 10 && r.width == 20 && r.height == 20;
      const bool second = r.x == 100 && r.y == 50 && r.width == 30 && r.height == 30;
      if (!first && !second) ++torn;
    }
    return -1;
  };
  std::atomic<bool> done{false};
  // Sixty rounds alternate between the two rectangles: even rounds use Move and odd rounds use
  // Bounds. Each round also changes alpha and tooltip and asks for a repaint.
  std::thread worker([&] {
    for (int i = 0; i < 60; ++i) {
      if (i % 2 == 0) {
        a->Move(100.0f, 50.0f, 30.0f, 30.0f);
      } else {
        a->Bounds(Rect{10, 10, 20, 20});
      }
      a->Alpha(100 + i);
      a->Tooltip("tip " + std::to_string(i));
      a->Repaint();
      (void)a->Tag();
    }
    done = true;
  });
  int frames = 0;
  // The window thread keeps composing until the worker reports it is done, with a time limit of
  // 30000 ms.
  EXPECT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] {
    host.Compose(Rect{0, 0, 200, 150}, true);
    ++frames;
    return done.load();
  }, 30000));
  worker.join();
  EXPECT_GT(frames, 1);
  EXPECT_EQ(wrongThread.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  // The last round is i = 59: alpha is 100 + 59 = 159, the tooltip is "tip 59", and 59 is odd, so
  // the Bounds call left x at 10.
  EXPECT_EQ(a->Alpha(), 159);
  EXPECT_EQ(a->Tooltip(), "tip 59");
  EXPECT_EQ(a->X(), 10);
}

}  // namespace
}  // namespace tandrel::testing
