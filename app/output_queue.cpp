/*
 * Writes title lines to one output file in the order they were added. Add writes at once while
 * nothing waits and otherwise queues the line behind those that failed. A retry loop tries the
 * queue again every retryEvery_ and delivers reports to listeners from its own thread. writeMutex_
 * admits one writer at a time; stateMutex_ guards the queue and counters, is taken after
 * writeMutex_ when both are held, and is never held across a file write.
 */
#include "app/output_queue.h"

#include <utility>

#include "base/no_destructor.h"

namespace tandrel {

namespace {

WorkerGroup& RetryWorkers() {
  static NoDestructor<WorkerGroup> group;
  return *group;
}

// How often a wait for the queue looks at its stop signal.
constexpr auto kStopPoll = std::chrono::milliseconds(50);

}  // namespace

OutputQueue::OutputQueue(std::wstring path, OutputWriter& writer, std::chrono::milliseconds retryEvery)
    : path_(std::move(path)), writer_(writer), retryEvery_(retryEvery) {
  // Without the thread lines still go in whenever Retry is called.
  retrying_ = WorkerThread(RetryWorkers(), [this](const CancellationToken&) { RetryLoop(); });
}

// Stopping first lets RetryLoop leave its wait, so the Join can return.
OutputQueue::~OutputQueue() {
  StopRetrying();
  retrying_.Join();
}

void OutputQueue::Listen(Listener listener) {
  MutexLock lock(listenerMutex_);
  listeners_.push_back(std::move(listener));
}

OutputFault OutputQueue::Add(std::string_view title, OutputEncoding encoding) {
  {
    MutexLock lock(stateMutex_);
    // Once a line waits, later lines queue behind it unwritten to keep file order, and the caller
    // gets the fault that stopped the queue.
    if (!waiting_.empty()) {
      waiting_.push_back({std::string(title), encoding});
      ++backlog_;
      return fault_;
    }
  }
  // Nothing waits, so no retry is writing: this line is next.
  OutputFault fault;
  {
    MutexLock write(writeMutex_);
    fault = AppendTitleLine(writer_, path_, title, encoding);
  }
  {
    MutexLock lock(stateMutex_);
    if (fault == OutputFault::kNone) {
      ++written_;
      return fault;
    }
    // With no path named there is nothing to retry, so the line is not queued.
    if (fault == OutputFault::kNoFile) return fault;
    waiting_.push_back({std::string(title), encoding});
    ++backlog_;
    fault_ = fault;
    // Told from the retrying thread: the adding one may hold its run's locks.
    tellDue_ = true;
    changed_.WakeAll();
  }
  return fault;
}

bool OutputQueue::Retry() {
  OutputFault fault = OutputFault::kNone;
  std::size_t landed = 0;
  {
    MutexLock write(writeMutex_);
    landed = WriteWaiting(path_, fault);
  }
  const OutputReport report = AfterPass(landed, fault);
  // Listeners hear of a pass only when a line landed or lines still wait, so retrying an empty
  // queue stays quiet.
  if (landed > 0 || report.waiting > 0) Tell(report);
  return report.waiting == 0;
}

bool OutputQueue::MoveWaitingTo(std::wstring_view otherPath) {
  MutexLock write(writeMutex_);
  OutputFault fault = OutputFault::kNone;
  // Lines landed at the other path are not counted in written_, and no listener is told.
  WriteWaiting(otherPath, fault);
  MutexLock lock(stateMutex_);
  if (waiting_.empty()) {
    backlog_ = 0;
    fault_ = OutputFault::kNone;
  }
  changed_.WakeAll();
  return waiting_.empty();
}

std::size_t OutputQueue::WriteWaiting(std::wstring_view path, OutputFault& fault) {
  const bool ours = path == path_;
  std::size_t landed = 0;
  for (;;) {
    Line line;
    {
      MutexLock lock(stateMutex_);
      if (waiting_.empty()) return landed;
      // The line is copied so the write runs without stateMutex_. It leaves the queue only once
      // written, so a failed line stays first for the next pass.
      line = waiting_.front();
    }
    fault = AppendTitleLine(writer_, path, line.title, line.encoding);
    if (fault != OutputFault::kNone) return landed;
    MutexLock lock(stateMutex_);
    waiting_.pop_front();
    if (ours) ++written_;
    ++landed;
  }
}

OutputReport OutputQueue::AfterPass(std::size_t landed, OutputFault fault) {
  MutexLock lock(stateMutex_);
  std::size_t caughtUp = 0;
  if (!waiting_.empty()) {
    fault_ = fault;
  } else if (landed > 0) {
    // This pass drained the queue, so the held-up count is reported: three queued lines all
    // landing give caughtUp 3 and fault kNone.
    caughtUp = std::exchange(backlog_, 0);
    fault_ = OutputFault::kNone;
  }
  changed_.WakeAll();
  return ReportLocked(caughtUp);
}

OutputReport OutputQueue::ReportLocked(std::size_t caughtUp) {
  OutputReport report;
  report.path = path_;
  report.fault = waiting_.empty() ? OutputFault::kNone : fault_;
  report.waiting = waiting_.size();
  report.caughtUp = caughtUp;
  report.written = written_;
  return report;
}

void OutputQueue::Tell(const OutputReport& report) {
  MutexLock lock(listenerMutex_);
  for (const Listener& listener : listeners_) listener(report);
}

OutputReport OutputQueue::Report() {
  MutexLock lock(stateMutex_);
  return ReportLocked(0);
}

std::size_t OutputQueue::Waiting() {
  MutexLock lock(stateMutex_);
  return waiting_.size();
}

std::size_t OutputQueue::Written() {
  MutexLock lock(stateMutex_);
  return written_;
}

std::vector<std::string> OutputQueue::WaitingTitles() {
  MutexLock lock(stateMutex_);
  std::vector<std::string> titles;
  titles.reserve(waiting_.size());
  for (const Line& line : waiting_) titles.push_back(line.title);
  return titles;
}

bool OutputQueue::WaitUntilWritten(std::chrono::milliseconds limit, const CancellationToken* stop) {
  const auto deadline = ConditionVariable::Clock::now() + limit;
  MutexLock lock(stateMutex_);
  while (!waiting_.empty()) {
    if (stop != nullptr && stop->IsCancelled()) return false;
    const auto now = ConditionVariable::Clock::now();
    if (now >= deadline) return false;
    // Waits in slices of at most kStopPoll, so a cancelled stop token is seen within about 50 ms
    // even when nothing signals changed_.
    changed_.WaitUntil(lock, std::min(deadline, now + kStopPoll));
  }
  return true;
}

void OutputQueue::StopRetrying() {
  MutexLock lock(stateMutex_);
  stopped_ = true;
  changed_.WakeAll();
}

void OutputQueue::RetryLoop() {
  MutexLock lock(stateMutex_);
  while (!stopped_) {
    if (tellDue_) {
      tellDue_ = false;
      const OutputReport report = ReportLocked(0);
      // Listeners run with the state lock released, so Add and Report are not held up by them.
      lock.Unlock();
      Tell(report);
      lock.Lock();
      continue;
    }
    if (waiting_.empty()) {
      changed_.Wait(lock);
      continue;
    }
    const auto due = ConditionVariable::Clock::now() + retryEvery_;
    // Waits out the whole retry period: the wait is renewed until the due time is reached, and
    // only a stop or a due report cuts it short.
    while (!stopped_ && !tellDue_ && changed_.WaitUntil(lock, due)) {
    }
    if (stopped_ || tellDue_) continue;
    lock.Unlock();
    // Retry takes writeMutex_, so the state lock is dropped first to keep the
    // writeMutex_-then-stateMutex_ order.
    Retry();
    lock.Lock();
  }
}

}  // namespace tandrel
