// A private Win32 heap whose blocks all go at once when it is destroyed.
#pragma once

#include <windows.h>

#include <cstddef>

#include "base/handles.h"

namespace tandrel {

namespace handle_traits {

struct Heap {
  using pointer = HANDLE;
  static pointer Empty() noexcept { return nullptr; }
  static void Close(pointer h) noexcept { ::HeapDestroy(h); }
};

}  // namespace handle_traits

// Owns one private heap (HeapCreate); reset destroys it with every block.
class PrivateHeap : public UniqueHandle<handle_traits::Heap> {
 public:
  bool Create() noexcept;  // unserialised: a table belongs to one thread at a time
  [[nodiscard]] void* Allocate(std::size_t bytes, bool zeroed = false) const noexcept;
  void Free(void* block) const noexcept;
};

}  // namespace tandrel
