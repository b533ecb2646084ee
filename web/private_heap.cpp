#include "web/private_heap.h"

namespace tandrel {

bool PrivateHeap::Create() noexcept {
  // A first commit of 64 KB spares a small table most of the heap's growth steps.
  reset(HeapCreate(HEAP_NO_SERIALIZE, 64 * 1024, 0));
  return static_cast<bool>(*this);
}

void* PrivateHeap::Allocate(std::size_t bytes, bool zeroed) const noexcept {
  return HeapAlloc(get(), zeroed ? HEAP_ZERO_MEMORY : 0, bytes);
}

void PrivateHeap::Free(void* block) const noexcept {
  if (block) HeapFree(get(), 0, block);
}

}  // namespace tandrel
