// A flag one thread raises to make long work on another thread end early.
// Work that blocks (a request waiting for its answer) registers a callback
// that cuts the block short, so a cancel takes effect within milliseconds.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/mutex.h"

namespace tandrel {

class CancellationToken {
 public:
  CancellationToken() = default;
  CancellationToken(const CancellationToken&) = delete;
  CancellationToken& operator=(const CancellationToken&) = delete;

  // Raises the flag, then runs every registered callback once, on this thread.
  void Cancel() TANDREL_EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
    for (auto& [id, callback] : callbacks_) callback();
  }
  [[nodiscard]] bool IsCancelled() const noexcept { return cancelled_.load(std::memory_order_acquire); }

  // Keeps a callback registered while it lives. Its destructor waits for a
  // callback that is running, so what the callback touches may die after it.
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&& other) noexcept
        : token_(std::exchange(other.token_, nullptr)), id_(other.id_) {}
    Registration& operator=(Registration&&) = delete;
    Registration(const Registration&) = delete;
    ~Registration() {
      if (token_) token_->Unregister(id_);
    }

   private:
    friend class CancellationToken;
    Registration(const CancellationToken* token, std::uint64_t id) : token_(token), id_(id) {}
    const CancellationToken* token_ = nullptr;
    std::uint64_t id_ = 0;
  };

  // Runs `callback` when the token is raised (at once when it already is).
  // The callback must not register or unregister on this token.
  [[nodiscard]] Registration OnCancel(std::function<void()> callback) const TANDREL_EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    if (IsCancelled()) {
      callback();
      return {};
    }
    const std::uint64_t id = ++lastId_;
    callbacks_.emplace_back(id, std::move(callback));
    return Registration(this, id);
  }

 private:
  void Unregister(std::uint64_t id) const TANDREL_EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    std::erase_if(callbacks_, [id](const auto& entry) { return entry.first == id; });
  }

  std::atomic<bool> cancelled_{false};
  // Registering is part of watching the token, so it is allowed through a const reference.
  mutable Mutex mutex_;
  mutable std::uint64_t lastId_ TANDREL_GUARDED_BY(mutex_) = 0;
  mutable std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks_ TANDREL_GUARDED_BY(mutex_);
};

}  // namespace tandrel
