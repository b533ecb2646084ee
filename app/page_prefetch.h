// Requests of a crawl sent ahead of the crawl itself: up to `width` at once,
// in the order the crawl will need them, their results handed out strictly in
// that order. What happens with a result is the caller's business, so a crawl
// that fetches ahead does exactly what it does when it fetches one by one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "web/cancellation.h"

namespace tandrel {

// Fetching threads of every prefetch in the process that have not yet ended.
[[nodiscard]] std::size_t LivePrefetchThreads() noexcept;

namespace prefetch_detail {
// Counts one fetching thread for as long as it lives.
class ThreadCount {
 public:
  ThreadCount() noexcept;
  ~ThreadCount();
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;
};
}  // namespace prefetch_detail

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
  // state (a COM apartment, cached request objects) lives and dies with it.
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

  // How many more URLs may be queued now: queued results not yet taken count
  // too, so never more than `width` requests are out at once.
  [[nodiscard]] std::size_t Room() const {
    std::lock_guard lock(mutex_);
    return width_ - slots_.size();
  }
  [[nodiscard]] bool Empty() const {
    std::lock_guard lock(mutex_);
    return slots_.empty();
  }

  // Appends a URL to the order; it is sent as soon as a fetching thread is free.
  // False when there is no room or the prefetch has been abandoned.
  bool Queue(std::string url) {
    std::lock_guard lock(mutex_);
    if (abandoned_.IsCancelled() || slots_.size() >= width_) return false;
    slots_.push_back(Slot{std::move(url), false, std::nullopt, {}});
    ++pending_;
    if (idle_ < pending_ && threads_.size() < width_) StartThread();
    changed_.notify_all();
    return true;
  }

  // Waits for the oldest queued URL's result and removes it from the order;
  // meanwhile hands what its fetch reports to `onProgress`, on this thread.
  // Nothing when the order is empty or the prefetch was abandoned meanwhile.
  std::optional<Result> Take(const Report& onProgress = {}) {
    std::unique_lock lock(mutex_);
    if (abandoned_.IsCancelled() || slots_.empty()) return std::nullopt;
    if (threads_.empty()) return TakeHere(lock, onProgress);
    Slot& front = slots_.front();  // only Take removes slots, and one thread takes
    for (std::size_t told = 0;;) {
      changed_.wait(lock, [&] {
        return abandoned_.IsCancelled() || front.result.has_value() || front.progress.size() > told;
      });
      if (abandoned_.IsCancelled()) return std::nullopt;
      if (front.progress.size() > told) {
        const Progress progress = front.progress[told++];
        lock.unlock();
        if (onProgress) onProgress(progress);
        lock.lock();
        continue;
      }
      Result result = std::move(*front.result);
      slots_.pop_front();
      return result;
    }
  }

  // Cancels every request out, drops every result not taken and waits for the
  // fetching threads to end; later queueing is refused. Safe from any thread
  // but a fetching one, and more than once.
  void Abandon() {
    Release();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (std::thread& thread : threads) thread.join();
    std::lock_guard lock(mutex_);
    slots_.clear();
    pending_ = 0;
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
  void Release() {
    abandoned_.Cancel();
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
  }

  void StartThread() {
    try {
      threads_.emplace_back([this] { FetchLoop(); });
    } catch (const std::system_error&) {
      // Fewer threads only fetch less far ahead; with none, Take fetches itself.
    }
  }

  void FetchLoop() {
    const prefetch_detail::ThreadCount counted;
    const Fetcher fetch = factory_();
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      changed_.wait(lock, [&] { return abandoned_.IsCancelled() || pending_ > 0; });
      --idle_;
      if (abandoned_.IsCancelled()) return;
      Slot* slot = OldestUnclaimed();
      slot->claimed = true;
      --pending_;
      lock.unlock();
      Result result = fetch(slot->url, abandoned_, [this, slot](const Progress& progress) {
        std::lock_guard reportLock(mutex_);
        slot->progress.push_back(progress);
        changed_.notify_all();
      });
      lock.lock();
      // Slots leave the list only through Take (once they hold a result) or
      // Abandon (after this thread has ended), so `slot` is still there.
      slot->result = std::move(result);
      changed_.notify_all();
    }
  }

  Slot* OldestUnclaimed() {
    for (Slot& slot : slots_) {
      if (!slot.claimed) return &slot;
    }
    return nullptr;
  }

  // No fetching thread could be started: the oldest URL is fetched on the
  // calling thread, as a crawl without prefetching would.
  std::optional<Result> TakeHere(std::unique_lock<std::mutex>& lock, const Report& onProgress) {
    Slot slot = std::move(slots_.front());
    slots_.pop_front();
    --pending_;
    lock.unlock();
    if (!here_) here_ = factory_();
    Result result = here_(slot.url, abandoned_, onProgress ? onProgress : Report([](const Progress&) {}));
    if (abandoned_.IsCancelled()) return std::nullopt;
    return result;
  }

  const std::size_t width_;
  const FetcherFactory factory_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::list<Slot> slots_;        // the order; pointers to slots stay valid while others come and go
  std::size_t pending_ = 0;      // slots no thread has claimed yet
  std::size_t idle_ = 0;         // threads waiting for a slot
  std::vector<std::thread> threads_;
  CancellationToken abandoned_;
  Fetcher here_;                 // used by TakeHere only, on the caller's thread
  std::optional<CancellationToken::Registration> stopLink_;  // `stop` calls Release()
};

}  // namespace tandrel
