// Owns a kernel object handle (file, thread, process, event, timer) and remembers
// which call made it; every such handle is released by CloseHandle.
#pragma once

#include <windows.h>

#include <utility>

namespace tandrel {

enum class HandleOrigin {
  kNone,
  kCreateFile,
  kCreateThread,
  kCreateProcess,
  kCreateEvent,
  kCreateWaitableTimer,
  kDuplicateHandle
};

class KernelHandle {
 public:
  KernelHandle() noexcept = default;
  KernelHandle(HANDLE handle, HandleOrigin origin) noexcept
      : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle), origin_(handle_ ? origin : HandleOrigin::kNone) {}
  ~KernelHandle() { Reset(); }
  KernelHandle(KernelHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)), origin_(std::exchange(other.origin_, HandleOrigin::kNone)) {}
  KernelHandle& operator=(KernelHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
      origin_ = std::exchange(other.origin_, HandleOrigin::kNone);
    }
    return *this;
  }
  KernelHandle(const KernelHandle&) = delete;
  KernelHandle& operator=(const KernelHandle&) = delete;

  [[nodiscard]] HANDLE get() const noexcept { return handle_; }
  [[nodiscard]] HandleOrigin origin() const noexcept { return origin_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }

  void Reset() noexcept {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
    origin_ = HandleOrigin::kNone;
  }

 private:
  HANDLE handle_ = nullptr;
  HandleOrigin origin_ = HandleOrigin::kNone;
};

}  // namespace tandrel
