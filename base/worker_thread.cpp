/*
 * Runs work on Win32 threads with a cancellation token, and tracks the threads in a group so an
 * owner can count them or wait for them. Each WorkerThread keeps a Shared block holding the token
 * and the work. A second reference to that block reaches the thread as CreateThread's parameter,
 * and Main takes ownership of it. The group keeps the thread handles under its mutex and drops the
 * finished ones whenever Running is called. Destroying a WorkerThread, or assigning over it,
 * cancels its thread and then waits for it.
 */
#include "base/worker_thread.h"

#include <algorithm>
#include <new>
#include <utility>

namespace tandrel {

namespace {

using Clock = std::chrono::steady_clock;

// What WaitForSingleObject takes for the time left until `deadline`.
DWORD MillisecondsUntil(Clock::time_point deadline) {
  // Rounding up keeps a wait from ending before the deadline: 1.2 ms left gives 2.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A past deadline gives 0, a poll; the cap stays below INFINITE so a far deadline never means
  // waiting forever.
  return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
}

}  // namespace

// What the thread and its owner share: the thread keeps it alive once left.
struct WorkerThread::Shared {
  CancellationToken token;
  Work work;
};

std::vector<std::shared_ptr<const KernelHandle>> WorkerGroup::Running() {
  MutexLock lock(mutex_);
  // A zero wait only polls, so ended threads leave the list here; the returned copy lets callers
  // wait without the mutex.
  std::erase_if(threads_, [](const auto& thread) { return WaitForSingleObject(thread->get(), 0) == WAIT_OBJECT_0; });
  return threads_;
}

std::size_t WorkerGroup::Live() { return Running().size(); }

bool WorkerGroup::WaitAll(std::chrono::milliseconds limit) {
  // A limit of a year or more means no deadline, so a huge value such as milliseconds::max() is
  // never added to now().
  const Clock::time_point deadline =
      limit >= std::chrono::hours(24 * 365) ? Clock::time_point::max() : Clock::now() + limit;
  // Threads started during the wait join the list, so it returns true only once a fresh list is
  // empty.
  for (;;) {
    const auto threads = Running();
    if (threads.empty()) return true;
    for (const auto& thread : threads) {
      const DWORD wait = deadline == Clock::time_point::max() ? INFINITE : MillisecondsUntil(deadline);
      // A timeout or failed wait gives up; the remaining threads keep running.
      if (WaitForSingleObject(thread->get(), wait) != WAIT_OBJECT_0) return false;
    }
  }
}

DWORD WINAPI WorkerThread::Main(void* parameter) {
  // The thread owns the reference its starter released into the parameter.
  const std::shared_ptr<WorkerThread::Shared> shared =
      std::move(*std::unique_ptr<std::shared_ptr<WorkerThread::Shared>>(
          static_cast<std::shared_ptr<WorkerThread::Shared>*>(parameter)));
  shared->work(shared->token);
  shared->work = nullptr;  // what the work holds goes before the thread is seen to end
  return 0;
}

WorkerThread::WorkerThread(WorkerGroup& group, Work work) {
  try {
    shared_ = std::make_shared<Shared>();
    shared_->work = std::move(work);
    // The thread's own reference, boxed so that one pointer fits the parameter.
    auto parameter = std::make_unique<std::shared_ptr<Shared>>(shared_);
    MutexLock lock(group.mutex_);
    group.threads_.reserve(group.threads_.size() + 1);  // nothing can fail once the thread runs
    auto thread = std::make_shared<KernelHandle>(CreateThread(nullptr, 0, &Main, parameter.get(), 0, nullptr));
    if (!*thread) {
      // The error is kept and thread_ stays empty, so Join returns true at once.
      startError_ = GetLastError();
      shared_.reset();
      return;
    }
    static_cast<void>(parameter.release());  // the thread's now
    group.threads_.push_back(thread);
    thread_ = std::move(thread);
  } catch (const std::bad_alloc&) {
    startError_ = ERROR_NOT_ENOUGH_MEMORY;
    shared_.reset();
  }
}

WorkerThread::~WorkerThread() {
  // Cancelling first lets the work see the token and return before Join waits.
  Cancel();
  Join();
}

WorkerThread::WorkerThread(WorkerThread&& other) noexcept
    : shared_(std::move(other.shared_)),
      thread_(std::move(other.thread_)),
      startError_(std::exchange(other.startError_, ERROR_SUCCESS)) {}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
  if (this != &other) {
    Cancel();
    Join();
    shared_ = std::move(other.shared_);
    thread_ = std::move(other.thread_);
    startError_ = std::exchange(other.startError_, ERROR_SUCCESS);
  }
  return *this;
}

void WorkerThread::Cancel() {
  if (shared_) shared_->token.Cancel();
}

bool WorkerThread::Join(std::chrono::milliseconds limit) noexcept {
  // There is nothing to wait for after a failed start, a move, or an earlier Join or Detach.
  if (!thread_) return true;
  // Negative limits clamp to 0, which polls.
  const DWORD wait = limit == std::chrono::milliseconds::max()
                         ? INFINITE
                         : static_cast<DWORD>(std::clamp<long long>(limit.count(), 0, INFINITE - 1));
  if (WaitForSingleObject(thread_->get(), wait) != WAIT_OBJECT_0) return false;
  Detach();
  return true;
}

void WorkerThread::Detach() noexcept {
  // The thread keeps its own reference and runs on; Cancel no longer reaches it.
  shared_.reset();
  thread_.reset();
}

}  // namespace tandrel
