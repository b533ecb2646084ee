// The output stage: listed titles go to the output file in list order, each
// exactly once. A line the file refuses waits in memory, the lines after it
// queue behind it, and they are tried again every couple of seconds until
// the file takes them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/output_file.h"
#include "base/mutex.h"
#include "base/worker_thread.h"

namespace tandrel {

inline constexpr std::chrono::milliseconds kOutputRetryInterval{2000};

// Where the output stage stands, for the status line.
struct OutputReport {
  std::wstring path;
  OutputFault fault = OutputFault::kNone;  // why the first waiting line was refused; kNone when none waits
  std::size_t waiting = 0;
  // When the last waiting line has gone in: how many had waited; 0 otherwise.
  std::size_t caughtUp = 0;
  std::size_t written = 0;  // lines this stage has put in the file
};

class OutputQueue {
 public:
  using Listener = std::function<void(const OutputReport&)>;

  // Appends to `path` through `writer` (the real file system unless a test
  // makes the file fail), trying waiting lines again every `retryEvery`.
  explicit OutputQueue(std::wstring path, OutputWriter& writer = FileOutputWriter(),
                       std::chrono::milliseconds retryEvery = kOutputRetryInterval);
  // Stops the retries; lines still waiting go with the queue.
  ~OutputQueue();
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  [[nodiscard]] const std::wstring& Path() const noexcept { return path_; }

  // Hears when a line starts to wait, when a retry fails or gets some lines
  // in, and when the last waiting line is in. Called on the queue's own
  // thread, or on a thread that calls Retry, never on the adding one nor
  // under the queue's state lock: it must be quick and must not call Listen.
  void Listen(Listener listener) TANDREL_EXCLUDES(listenerMutex_);

  // Writes the title (its bytes already in `encoding`) now when nothing
  // waits, or queues it behind what waits. kNone when it is in the file;
  // kNoFile when there is no file to wait for (nothing is kept then);
  // otherwise the fault that keeps it waiting. One thread adds at a time.
  OutputFault Add(std::string_view title, OutputEncoding encoding)
      TANDREL_EXCLUDES(stateMutex_, writeMutex_, listenerMutex_);
  // Tries the waiting lines now, in order; true when none waits afterwards.
  bool Retry() TANDREL_EXCLUDES(stateMutex_, writeMutex_, listenerMutex_);
  // Appends the waiting lines to another file instead (in order, whole,
  // each taken out once it is in there); true when none waits afterwards.
  bool MoveWaitingTo(std::wstring_view otherPath) TANDREL_EXCLUDES(stateMutex_, writeMutex_, listenerMutex_);

  [[nodiscard]] OutputReport Report() TANDREL_EXCLUDES(stateMutex_);
  [[nodiscard]] std::size_t Waiting() TANDREL_EXCLUDES(stateMutex_);
  [[nodiscard]] std::size_t Written() TANDREL_EXCLUDES(stateMutex_);
  // The titles waiting, in order (each in its own encoding's bytes).
  [[nodiscard]] std::vector<std::string> WaitingTitles() TANDREL_EXCLUDES(stateMutex_);

  // Waits until no line waits; false when some still wait after `limit` or
  // once `stop` is raised.
  bool WaitUntilWritten(std::chrono::milliseconds limit, const CancellationToken* stop = nullptr)
      TANDREL_EXCLUDES(stateMutex_);

  // No more retries from now on (Add and Retry still work); never waits for a write under way.
  void StopRetrying() TANDREL_EXCLUDES(stateMutex_);

 private:
  struct Line {
    std::string title;
    OutputEncoding encoding;
  };

  OutputReport ReportLocked(std::size_t caughtUp) TANDREL_REQUIRES(stateMutex_);
  void Tell(const OutputReport& report) TANDREL_EXCLUDES(listenerMutex_);
  // Writes the waiting lines to `path` in order until one is refused;
  // returns how many went in. writeMutex_ held.
  std::size_t WriteWaiting(std::wstring_view path, OutputFault& fault)
      TANDREL_REQUIRES(writeMutex_) TANDREL_EXCLUDES(stateMutex_);
  // The report after a pass that wrote `landed` lines; stateMutex_ not held.
  OutputReport AfterPass(std::size_t landed, OutputFault fault) TANDREL_EXCLUDES(stateMutex_);
  void RetryLoop() TANDREL_EXCLUDES(stateMutex_);

  const std::wstring path_;
  OutputWriter& writer_;
  const std::chrono::milliseconds retryEvery_;

  Mutex writeMutex_;  // held for every append, so lines go in one at a time
  Mutex stateMutex_;  // never held while the file is written
  ConditionVariable changed_;
  std::deque<Line> waiting_ TANDREL_GUARDED_BY(stateMutex_);
  OutputFault fault_ TANDREL_GUARDED_BY(stateMutex_) = OutputFault::kNone;
  std::size_t backlog_ TANDREL_GUARDED_BY(stateMutex_) = 0;  // lines that have waited since none did
  std::size_t written_ TANDREL_GUARDED_BY(stateMutex_) = 0;
  bool stopped_ TANDREL_GUARDED_BY(stateMutex_) = false;
  bool tellDue_ TANDREL_GUARDED_BY(stateMutex_) = false;  // a line has started to wait

  Mutex listenerMutex_;  // held while listeners run, so none runs after the queue has gone
  std::vector<Listener> listeners_ TANDREL_GUARDED_BY(listenerMutex_);

  WorkerThread retrying_;  // last: it ends before the state it uses
};

}  // namespace tandrel
