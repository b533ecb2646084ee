// A flag one thread raises to make long work on another thread end early.
#pragma once

#include <atomic>

namespace tandrel {

class CancellationToken {
 public:
  void Cancel() noexcept { cancelled_.store(true, std::memory_order_release); }
  [[nodiscard]] bool IsCancelled() const noexcept { return cancelled_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> cancelled_{false};
};

}  // namespace tandrel
