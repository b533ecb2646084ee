// The worker thread type: its work gets the thread's own token, dropping a
// held thread cancels and joins it, and a group counts a thread from its start
// until it has truly ended, a left one included.
#include "base/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

#include "base/kernel_handle.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;

// Work that runs until its token rises, then notes that it saw it.
WorkerThread::Work UntilCancelled(std::atomic<int>& ended) {
  return [&ended](const CancellationToken& cancel) {
    while (!cancel.IsCancelled()) Sleep(1);
    ++ended;
  };
}

TEST(WorkerThread, DroppingAHeldThreadCancelsAndJoinsIt) {
  WorkerGroup group;
  std::atomic<int> ended{0};
  {
    std::vector<WorkerThread> threads;
    for (int i = 0; i < 3; ++i) threads.emplace_back(group, UntilCancelled(ended));
    for (const WorkerThread& thread : threads) ASSERT_TRUE(thread.Started());
    EXPECT_EQ(group.Live(), 3u);
    WorkerThread moved = std::move(threads.front());  // a move hands the thread over, not a second one
    EXPECT_FALSE(threads.front().Started());
    EXPECT_EQ(group.Live(), 3u);
  }
  EXPECT_EQ(ended.load(), 3);  // each saw its token and finished before the owner let go
  EXPECT_EQ(group.Live(), 0u);
}

TEST(WorkerThread, ALeftThreadStaysCountedUntilItEnds) {
  WorkerGroup group;
  WorkerGroup other;
  KernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(release);
  std::atomic<bool> sawCancel{false};
  WorkerThread thread(group, [&](const CancellationToken& cancel) {
    WaitForSingleObject(release.get(), INFINITE);
    sawCancel = cancel.IsCancelled();
  });
  ASSERT_TRUE(thread.Started());
  EXPECT_FALSE(thread.Join(20ms));
  EXPECT_NE(thread.Handle(), nullptr);
  thread.Detach();
  EXPECT_FALSE(thread.Started());
  EXPECT_EQ(group.Live(), 1u);
  EXPECT_EQ(other.Live(), 0u);  // groups count apart
  EXPECT_FALSE(group.WaitAll(20ms));

  SetEvent(release.get());
  EXPECT_TRUE(group.WaitAll(10s));
  EXPECT_EQ(group.Live(), 0u);
  EXPECT_FALSE(sawCancel.load());  // leaving a thread does not cancel it
}

TEST(WorkerThread, CancelRunsTheTokensCallbacksAndJoinReportsTheEnd) {
  WorkerGroup group;
  KernelHandle woken(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(woken);
  WorkerThread thread(group, [&](const CancellationToken& cancel) {
    // A blocking wait cut short through a callback, as a request is.
    const auto registration = cancel.OnCancel([&] { SetEvent(woken.get()); });
    WaitForSingleObject(woken.get(), INFINITE);
  });
  ASSERT_TRUE(thread.Started());
  thread.Cancel();
  EXPECT_TRUE(thread.Join(10s));
  EXPECT_FALSE(thread.Started());
  EXPECT_TRUE(thread.Join(0ms));  // nothing left to wait for
  EXPECT_EQ(group.Live(), 0u);
}

// A thread that starts a thread, as a run starts its request workers, while
// the process already waits for the group at exit.
TEST(WorkerThread, WaitAllWaitsForAThreadStartedWhileItWaits) {
  WorkerGroup group;
  std::atomic<bool> innerEnded{false};
  WorkerThread outer(group, [&](const CancellationToken&) {
    Sleep(200);  // WaitAll is waiting for this thread by now
    WorkerThread inner(group, [&](const CancellationToken&) {
      Sleep(300);
      innerEnded = true;
    });
    inner.Detach();
  });
  ASSERT_TRUE(outer.Started());
  outer.Detach();
  EXPECT_TRUE(group.WaitAll(30s));
  EXPECT_TRUE(innerEnded.load()) << "WaitAll returned while the inner thread still ran";
  EXPECT_EQ(group.Live(), 0u);
}

}  // namespace
}  // namespace tandrel
