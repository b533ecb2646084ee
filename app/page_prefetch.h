// Requests of a crawl sent ahead of the crawl itself: up to `width` at once,
// in the order the crawl will need them, their results handed out strictly in
// that order. What happens with a result is the caller's business, so a crawl
// that fetches ahead does exactly what it does when it fetches one by one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/cancellation.h"
#include "base/mutex.h"
#include "base/worker_thread.h"

namespace tandrel {

// The fetching threads of every prefetch in the process.
[[nodiscard]] WorkerGroup& PrefetchThreads();
// Fetching threads of every prefetch in the process that have not yet ended.
[[nodiscard]] inline std::size_t LivePrefetchThreads() { return PrefetchThreads().Live(); }

// What a fetch may tell while it lasts, when it tells nothing.
struct NoProgress {};

template <class Result, class Progress = NoProgress>
class PagePrefetch {
 public:
  // Tells the taker of a fetch's result something while the fetch lasts.
  using Report = std::function<void(const Progress&)>;
  // Fetches one URL; returns early (with whatever result means "cancelled")
  // once `cancel` is raised. What it reports reaches the taker of its result,
  // in order and before the result.
  using Fetcher = std::function<Result(const std::string& url, const CancellationToken& cancel, const Report& report)>;
  // Makes a fetcher on the thread that will use it and only there, so per-thread
  // state (a WinHTTP session and its connections) lives and dies with it.
  using FetcherFactory = std::function<Fetcher()>;

  // Raising `stop` (when given) cancels every request out at once, from the
  // raising thread, and releases a waiting Take.
  PagePrefetch(std::size_t width, FetcherFactory factory, const CancellationToken* stop = nullptr)
      : width_(width < 1 ? 1 : width), factory_(std::move(factory)) {
    if (stop) stopLink_.emplace(stop->OnCancel([this] { Release(); }));
  }
  PagePrefetch(const PagePrefetch&) = delete;
  PagePrefetch& operator=(const PagePrefetch&) = delete;

  // Cancels everything not yet handed out and waits for the fetching threads.
  ~PagePrefetch() {
    stopLink_.reset();  // waits for a running stop callback, which touches this
    Abandon();
  }

  // How many more URLs may be queued now: never more than `width` requests
  // are out at once. An answer frees its request's place as it comes in, as
  // a connection is free again then, and waits to be taken in order; no more
  // than `width` answers wait, so a slow oldest page holds memory in bounds.
  [[nodiscard]] std::size_t Room() const TANDREL_EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return RoomLocked();
  }
  [[nodiscard]] bool Empty() const TANDREL_EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return slots_.empty();
  }

  // Appends a URL to the order; it is sent as soon as a fetching thread is free.
  // False when there is no room or the prefetch has been abandoned.
  bool Queue(std::string url) TANDREL_EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    if (abandoned_.IsCancelled() || RoomLocked() == 0) return false;
    slots_.push_back(Slot{std::move(url), false, std::nullopt, {}});
    ++pending_;
    if (idle_ < pending_ && threads_.size() < width_) StartThread();
    changed_.WakeAll();
    return true;
  }

  // Waits for the oldest queued URL's result and removes it from the order;
  // meanwhile hands what its fetch reports to `onProgress`, on this thread.
  // Nothing when the order is empty or the prefetch was abandoned meanwhile.
  std::optional<Result> Take(const Report& onProgress = {}) TANDREL_EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    if (abandoned_.IsCancelled() || slots_.empty()) return std::nullopt;
    if (threads_.empty()) {
      // No fetching thread could be started: the oldest URL is fetched on
      // this thread, as a crawl without prefetching would.
      const Slot slot = std::move(slots_.front());
      slots_.pop_front();
      --pending_;
      lock.Unlock();
      return FetchHere(slot.url, onProgress);
    }
    Slot& front = slots_.front();  // only Take removes slots, and one thread takes
    for (std::size_t told = 0;;) {
      while (!abandoned_.IsCancelled() && !front.result.has_value() && front.progress.size() <= told) {
        changed_.Wait(lock);
      }
      if (abandoned_.IsCancelled()) return std::nullopt;
      if (front.progress.size() > told) {
        const Progress progress = front.progress[told++];
        lock.Unlock();
        if (onProgress) onProgress(progress);
        lock.Lock();
        continue;
      }
      Result result = std::move(*front.result);
      slots_.pop_front();
      --answered_;
      return result;
    }
  }

  // Cancels every request out, drops every result not taken and waits for the
  // fetching threads to end; later queueing is refused. Safe from any thread
  // but a fetching one, and more than once.
  void Abandon() TANDREL_EXCLUDES(mutex_) {
    Release();
    std::vector<WorkerThread> threads;
    {
      MutexLock lock(mutex_);
      threads.swap(threads_);
    }
    for (WorkerThread& thread : threads) thread.Join();
    MutexLock lock(mutex_);
    slots_.clear();
    pending_ = 0;
    answered_ = 0;
  }

  // Raised by Abandon(); given to every fetch.
  [[nodiscard]] const CancellationToken& AbandonToken() const noexcept { return abandoned_; }

 private:
  struct Slot {
    std::string url;
    bool claimed = false;
    std::optional<Result> result;
    std::vector<Progress> progress;  // reported by its fetch so far
  };

  // Cancels what is out and wakes every waiter. The token is raised outside
  // the lock, since its callbacks abort requests; taking the lock afterwards
  // keeps a waiter from missing the wake-up between its check and its wait.
  void Release() TANDREL_EXCLUDES(mutex_) {
    abandoned_.Cancel();
    { MutexLock lock(mutex_); }
    changed_.WakeAll();
  }

  void StartThread() TANDREL_REQUIRES(mutex_) {
    // Fewer threads only fetch less far ahead; with none, Take fetches itself.
    threads_.reserve(threads_.size() + 1);  // a started thread is always kept, and joined
    WorkerThread thread(PrefetchThreads(), [this](const CancellationToken&) { FetchLoop(); });
    if (thread.Started()) threads_.push_back(std::move(thread));
  }

  void FetchLoop() TANDREL_EXCLUDES(mutex_) {
    const Fetcher fetch = factory_();
    MutexLock lock(mutex_);
    for (;;) {
      ++idle_;
      while (!abandoned_.IsCancelled() && pending_ == 0) changed_.Wait(lock);
      --idle_;
      if (abandoned_.IsCancelled()) return;
      Slot* slot = OldestUnclaimed();
      slot->claimed = true;
      --pending_;
      lock.Unlock();
      Result result = fetch(slot->url, abandoned_, [this, slot](const Progress& progress) {
        MutexLock reportLock(mutex_);
        slot->progress.push_back(progress);
        changed_.WakeAll();
      });
      lock.Lock();
      // Slots leave the list only through Take (once they hold a result) or
      // Abandon (after this thread has ended), so `slot` is still there.
      slot->result = std::move(result);
      ++answered_;
      changed_.WakeAll();
    }
  }

  [[nodiscard]] std::size_t RoomLocked() const TANDREL_REQUIRES(mutex_) {
    const std::size_t out = slots_.size() - answered_;
    const std::size_t kept = 2 * width_;  // out and answered together
    return std::min(width_ - out, kept - slots_.size());
  }

  Slot* OldestUnclaimed() TANDREL_REQUIRES(mutex_) {
    for (Slot& slot : slots_) {
      if (!slot.claimed) return &slot;
    }
    return nullptr;
  }

  std::optional<Result> FetchHere(const std::string& url, const Report& onProgress) TANDREL_EXCLUDES(mutex_) {
    if (!here_) here_ = factory_();
    Result result = here_(url, abandoned_, onProgress ? onProgress : Report([](const Progress&) {}));
    if (abandoned_.IsCancelled()) return std::nullopt;
    return result;
  }

  const std::size_t width_;
  const FetcherFactory factory_;
  mutable Mutex mutex_;
  ConditionVariable changed_;
  // The order; pointers to slots stay valid while others come and go.
  std::list<Slot> slots_ TANDREL_GUARDED_BY(mutex_);
  std::size_t pending_ TANDREL_GUARDED_BY(mutex_) = 0;  // slots no thread has claimed yet
  std::size_t idle_ TANDREL_GUARDED_BY(mutex_) = 0;     // threads waiting for a slot
  std::size_t answered_ TANDREL_GUARDED_BY(mutex_) = 0; // slots holding a result not yet taken
  std::vector<WorkerThread> threads_ TANDREL_GUARDED_BY(mutex_);
  CancellationToken abandoned_;
  Fetcher here_;                 // used by FetchHere only, on the caller's thread
  std::optional<CancellationToken::Registration> stopLink_;  // `stop` calls Release()
};

}  // namespace tandrel
