// The carriage that runs calls on a window's thread, and the window services around it.
#include "dui/core/window_services.h"

#include "dui/core/drawing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/headless_window.h"

namespace tandrel {
namespace {

using testsupport::HeadlessWindow;
using testsupport::HeadlessWindowTest;

using WindowCarriage = HeadlessWindowTest;

// Send from a worker thread blocks until the window's thread pumps, then hands back the function's
// result; ranOn shows the call ran on the window's thread, not on the sender.
TEST_F(WindowCarriage, SentCallRunsOnWindowThreadAndReturnsItsResult) {
  const DWORD windowThread = ::GetCurrentThreadId();
  HWND window = window_.hwnd();
  std::atomic<bool> done{false};
  std::optional<LRESULT> answer;
  DWORD ranOn = 0;
  std::thread sender([&] {
    answer = WindowThreadCarriage::Send(window, [&]() -> LRESULT {
      ranOn = ::GetCurrentThreadId();
      return 4242;
    });
    done = true;
  });
  // The sender waits until this thread pumps.
  EXPECT_TRUE(HeadlessWindow::PumpUntil([&] { return done.load(); }, 20000));
  sender.join();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, 4242);
  EXPECT_EQ(ranOn, windowThread);
}

// On the window's own thread Send calls the function directly, so the count is already 1 when Send
// returns, with no pumping.
TEST_F(WindowCarriage, SendOnWindowThreadRunsAtOnce) {
  int calls = 0;
  const auto answer = WindowThreadCarriage::Send(window_.hwnd(), [&]() -> LRESULT { return ++calls; });
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, 1);
}

// Calls and marker messages share one queue: of the 50 items, i = 5, 15, 25, 35 and 45 are WM_APP
// + 7 messages carrying 1000 + i, the other 45 are posted calls, and seen must list all of them in
// posting order.
TEST_F(WindowCarriage, PostedCallsRunLaterInOrderInterleavedWithPostedMessages) {
  constexpr UINT kMarker = WM_APP + 7;
  std::vector<int> seen;
  window_.SetHook([&](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
    if (message != kMarker) return std::nullopt;
    seen.push_back(static_cast<int>(wparam));
    return 0;
  });
  HWND window = window_.hwnd();
  std::thread poster([&] {
    for (int i = 0; i < 50; ++i) {
      if (i % 10 == 5) {
        ::PostMessageW(window, kMarker, 1000 + i, 0);
      } else {
        EXPECT_TRUE(WindowThreadCarriage::Post(window, [&seen, i] { seen.push_back(i); }));
      }
    }
  });
  poster.join();
  EXPECT_TRUE(seen.empty()) << "posted calls must wait for the window's thread";
  EXPECT_TRUE(HeadlessWindow::PumpUntil([&] { return seen.size() == 50; }, 20000));
  ASSERT_EQ(seen.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i % 10 == 5 ? 1000 + i : i) << "at " << i;
}

// The window is destroyed at the end of the block, so its handle is stale: Send answers no value,
// Post reports false, and pumping afterwards runs neither function.
TEST(WindowCarriageEnds, CallsToAGoneWindowReportFailure) {
  HWND gone = nullptr;
  {
    HeadlessWindow window;
    gone = window.hwnd();
  }
  bool ran = false;
  EXPECT_FALSE(WindowThreadCarriage::Send(gone, [&]() -> LRESULT { ran = true; return 1; }).has_value());
  EXPECT_FALSE(WindowThreadCarriage::Post(gone, [&] { ran = true; }));
  HeadlessWindow::Pump();
  EXPECT_FALSE(ran);
}

// DestroyWindow drops the queued call: the pending count falls from 1 to 0 and the later pump
// never runs it.
TEST(WindowCarriageEnds, PendingPostedCallsAreDroppedWhenTheWindowDies) {
  HWND window = nullptr;
  bool ran = false;
  {
    HeadlessWindow headless;
    window = headless.hwnd();
    ASSERT_TRUE(WindowThreadCarriage::Post(window, [&] { ran = true; }));
    EXPECT_EQ(WindowThreadCarriage::PendingCount(window), 1u);
    ::DestroyWindow(window);
    EXPECT_EQ(WindowThreadCarriage::PendingCount(window), 0u);
  }
  HeadlessWindow::Pump();
  EXPECT_FALSE(ran);
}

TEST_F(HeadlessWindowTest, WindowIsHiddenTopLevelAndGdiplusIsUp) {
  ASSERT_TRUE(::IsWindow(window_.hwnd()));
  EXPECT_FALSE(::IsWindowVisible(window_.hwnd()));
  EXPECT_EQ(::GetParent(window_.hwnd()), nullptr);
  EXPECT_EQ(::GetWindowThreadProcessId(window_.hwnd(), nullptr), ::GetCurrentThreadId());
  EXPECT_TRUE(window_.gdiplusStarted());
}

// Timer id 77 ticks every 10 ms while its WindowTimer lives; leaving the inner block must kill it.
TEST_F(HeadlessWindowTest, WindowTimerFiresOnWindowThreadAndStopsWithItsOwner) {
  int ticks = 0;
  window_.SetHook([&](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_TIMER && wparam == 77) ++ticks;
    return std::nullopt;
  });
  {
    WindowTimer timer(window_.hwnd(), 77, 10);
    ASSERT_TRUE(timer);
    EXPECT_TRUE(HeadlessWindow::PumpUntil([&] { return ticks >= 2; }, 10000));
  }
  // Killed: no WM_TIMER 77 may be queued afterwards.
  const int after = ticks;
  MSG msg;
  // PM_REMOVE takes queued WM_TIMER messages off without dispatching them, so the hook never runs
  // here and ticks cannot change; any id 77 found means the kill left one behind.
  while (::PeekMessageW(&msg, window_.hwnd(), WM_TIMER, WM_TIMER, PM_REMOVE)) {
    if (msg.wParam == 77) ADD_FAILURE() << "timer still queued";
  }
  EXPECT_EQ(ticks, after);
}

// Timer procedures get no context pointer, so the count lives in a global that each test sets to 0
// first.
int g_ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }
// Stops its own timer from inside the first callback while the WindowTimer that started it is
// still alive.
void CALLBACK StopOnFirstTick(HWND window, UINT, UINT_PTR id, DWORD) {
  ++g_ticks;
  WindowTimer::StopUnowned(window, id);
}

// Pumps a while, long enough for a 1 ms timer to fire many times.
void PumpAWhile() {
  // The condition never holds, so this always pumps until the limit passes.
  HeadlessWindow::PumpUntil([] { return false; }, 100);
}

// Two at once: each owner must stop its own timer, not the other one.
TEST(WindowServices, ThreadTimersRunOnThisThreadAndStopWithTheirOwners) {
  g_ticks = 0;
  // Both timers feed the same count, so the 4 ticks may come from either; the check after the
  // block and the reset shows no tick arrives once both owners have stopped theirs.
  WindowTimer first(nullptr, 0, 1, &CountTick);
  {
    WindowTimer second(nullptr, 0, 1, &CountTick);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(HeadlessWindow::PumpUntil([] { return g_ticks >= 4; }, 10000));
  }
  first.reset();
  EXPECT_FALSE(first);
  const int stopped = g_ticks;
  PumpAWhile();
  EXPECT_EQ(g_ticks, stopped);
}

TEST_F(HeadlessWindowTest, TimerProcedureStopsAnUnownedTimer) {
  g_ticks = 0;
  // The WindowTimer owning id 78 outlives the procedure's StopUnowned call; after a further pump
  // the count must still be exactly 1.
  const WindowTimer timer(window_.hwnd(), 78, 1, &StopOnFirstTick);
  ASSERT_TRUE(timer);
  EXPECT_TRUE(HeadlessWindow::PumpUntil([] { return g_ticks >= 1; }, 10000));
  PumpAWhile();
  EXPECT_EQ(g_ticks, 1);
}

TEST_F(HeadlessWindowTest, WindowPropertiesRoundTripAndRemove) {
  EXPECT_TRUE(SetWindowProperty(window_.hwnd(), L"Ex_Wnd_Control", 0x1234));
  EXPECT_EQ(GetWindowProperty(window_.hwnd(), L"Ex_Wnd_Control"), 0x1234);
  EXPECT_EQ(RemoveWindowProperty(window_.hwnd(), L"Ex_Wnd_Control"), 0x1234);
  EXPECT_EQ(GetWindowProperty(window_.hwnd(), L"Ex_Wnd_Control"), 0);
}

TEST(WindowServices, NonClientMetricsAndWorkAreaAnswer) {
  const auto metrics = NonClientMetrics();
  ASSERT_TRUE(metrics.has_value());
  EXPECT_NE(metrics->lfCaptionFont.lfFaceName[0], L'\0');
  const RECT area = WorkArea();
  EXPECT_GT(area.right - area.left, 0);
  EXPECT_GT(area.bottom - area.top, 0);
  EXPECT_GE(WindowsMajorVersion(), 5u);
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// A 100 by 60 area inset by 6 gives a region box from (6, 6) to (94, 54), that is 100 - 6 and 60 -
// 6 on the far sides.
TEST_F(HeadlessWindowTest, WindowRegionIsTheInsetRoundedRectangle) {
  ASSERT_TRUE(ApplyWindowRegion(window_.hwnd(), 100, 60, 6, 5, false));
  // GetWindowRgn copies the window's region into an existing region, so an empty one is made first
  // to receive it.
  GdiRegion region(::CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(::GetWindowRgn(window_.hwnd(), region.get()), ERROR);
  RECT box{};
  ::GetRgnBox(region.get(), &box);
  EXPECT_EQ(box.left, 6);
  EXPECT_EQ(box.top, 6);
  EXPECT_EQ(box.right, 94);
  EXPECT_EQ(box.bottom, 54);
}

}  // namespace
}  // namespace tandrel
