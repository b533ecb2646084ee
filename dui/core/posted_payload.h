// Data that travels with a posted window message. The sender's unique_ptr is
// released into the message's LPARAM only once the post succeeded, and the
// receiver adopts it back into a unique_ptr, so the block has one owner at
// every moment. A host drains the messages still queued when it lets its
// window go and adopts their payloads the same way.
#pragma once

#include <windows.h>

#include <memory>
#include <utility>

namespace tandrel {

// Posts the message with the payload as LPARAM; on failure the payload is
// freed here. True when the message was queued.
template <typename T>
bool PostWithPayload(HWND window, UINT message, WPARAM wparam, std::unique_ptr<T> payload) {
  if (!::PostMessageW(window, message, wparam, reinterpret_cast<LPARAM>(payload.get()))) {
    return false;
  }
  static_cast<void>(payload.release());  // the message owns it now
  return true;
}

// Takes back the payload a posted message carried.
template <typename T>
[[nodiscard]] std::unique_ptr<T> AdoptPayload(LPARAM lparam) noexcept {
  return std::unique_ptr<T>(reinterpret_cast<T*>(lparam));
}

}  // namespace tandrel
