// The one way the program runs work on a thread of its own: a joinable
// thread with its cancellation token, counted in a group from its start until
// the thread has truly ended. A group is what a process waits for before it
// exits, since a thread cut off in the middle of its own ending can take the
// process down with it.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "base/cancellation.h"
#include "base/kernel_handle.h"
#include "base/mutex.h"

namespace tandrel {

// The threads of one kind (harvest runs, request workers, prefetching).
// Usually a process-wide NoDestructor, since a left thread may still be
// winding down at exit.
class WorkerGroup {
 public:
  WorkerGroup() = default;
  WorkerGroup(const WorkerGroup&) = delete;
  WorkerGroup& operator=(const WorkerGroup&) = delete;

  // Threads started in the group that have not yet ended, left ones included.
  [[nodiscard]] std::size_t Live() TANDREL_EXCLUDES(mutex_);
  // Waits until every thread of the group has ended, those started meanwhile
  // too; false when some still runs after `limit`.
  bool WaitAll(std::chrono::milliseconds limit) TANDREL_EXCLUDES(mutex_);

 private:
  friend class WorkerThread;
  // The threads not yet ended; the ended ones are forgotten.
  std::vector<std::shared_ptr<const KernelHandle>> Running() TANDREL_EXCLUDES(mutex_);

  Mutex mutex_;
  std::vector<std::shared_ptr<const KernelHandle>> threads_ TANDREL_GUARDED_BY(mutex_);
};

class WorkerThread {
 public:
  using Work = std::function<void(const CancellationToken& cancel)>;

  // No thread.
  WorkerThread() noexcept = default;
  // Starts `work` on a new thread counted in `group`; it is handed the
  // thread's token. Without a thread (Started() false, StartError() why) when
  // none could be made.
  WorkerThread(WorkerGroup& group, Work work);
  // A thread still held is cancelled and joined.
  ~WorkerThread();
  WorkerThread(WorkerThread&& other) noexcept;
  WorkerThread& operator=(WorkerThread&& other) noexcept;

  [[nodiscard]] bool Started() const noexcept { return thread_ != nullptr; }
  // ERROR_SUCCESS, or the Windows error code that kept the thread from starting.
  [[nodiscard]] DWORD StartError() const noexcept { return startError_; }
  // The thread, for waits beside other objects; null without one. Valid as
  // long as this object holds the thread.
  [[nodiscard]] HANDLE Handle() const noexcept { return thread_ ? thread_->get() : nullptr; }

  // Raises the thread's token (its callbacks run on this thread).
  void Cancel();
  // Waits for the thread to end; true once it has (or there is none), and
  // the thread is let go of then.
  bool Join(std::chrono::milliseconds limit = std::chrono::milliseconds::max()) noexcept;
  // Lets go of the thread without waiting; it stays counted in its group until it ends.
  void Detach() noexcept;

 private:
  struct Shared;
  static DWORD WINAPI Main(void* parameter);

  std::shared_ptr<Shared> shared_;
  std::shared_ptr<const KernelHandle> thread_;
  DWORD startError_ = ERROR_SUCCESS;
};

}  // namespace tandrel
