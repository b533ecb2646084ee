#include "web/private_heap.h"

#include <windows.h>

#include <utility>

namespace tandrel {

PrivateHeap::PrivateHeap(PrivateHeap&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

PrivateHeap& PrivateHeap::operator=(PrivateHeap&& other) noexcept {
  if (this != &other) {
    Destroy();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

bool PrivateHeap::Create() noexcept {
  Destroy();
  // A first commit of 64 KB spares a small table most of the heap's growth steps.
  handle_ = HeapCreate(HEAP_NO_SERIALIZE, 64 * 1024, 0);
  return handle_ != nullptr;
}

void PrivateHeap::Destroy() noexcept {
  if (handle_) HeapDestroy(std::exchange(handle_, nullptr));
}

void* PrivateHeap::Allocate(std::size_t bytes, bool zeroed) const noexcept {
  return HeapAlloc(handle_, zeroed ? HEAP_ZERO_MEMORY : 0, bytes);
}

void PrivateHeap::Free(void* block) const noexcept {
  if (block) HeapFree(handle_, 0, block);
}

}  // namespace tandrel
