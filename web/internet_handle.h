// Owns a WinHTTP handle (session, connection or request) and remembers which
// call made it; every such handle is released by WinHttpCloseHandle.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <utility>

namespace tandrel {

enum class InternetOrigin { kNone, kWinHttpOpen, kWinHttpConnect, kWinHttpOpenRequest };

class InternetHandle {
 public:
  InternetHandle() noexcept = default;
  InternetHandle(HINTERNET handle, InternetOrigin origin) noexcept
      : handle_(handle), origin_(handle ? origin : InternetOrigin::kNone) {}
  ~InternetHandle() { Reset(); }
  InternetHandle(InternetHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)), origin_(std::exchange(other.origin_, InternetOrigin::kNone)) {}
  InternetHandle& operator=(InternetHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
      origin_ = std::exchange(other.origin_, InternetOrigin::kNone);
    }
    return *this;
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;

  [[nodiscard]] HINTERNET get() const noexcept { return handle_; }
  [[nodiscard]] InternetOrigin origin() const noexcept { return origin_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }

  // Closing a request handle also cancels what is outstanding on it.
  void Reset() noexcept {
    if (handle_) WinHttpCloseHandle(handle_);
    handle_ = nullptr;
    origin_ = InternetOrigin::kNone;
  }

 private:
  HINTERNET handle_ = nullptr;
  InternetOrigin origin_ = InternetOrigin::kNone;
};

}  // namespace tandrel
