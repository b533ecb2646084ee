// A private Win32 heap whose blocks all go at once when it is destroyed.
#pragma once

#include <cstddef>

namespace tandrel {

// Owns one private heap (HeapCreate) and records that it must be destroyed.
class PrivateHeap {
 public:
  PrivateHeap() noexcept = default;
  ~PrivateHeap() { Destroy(); }
  PrivateHeap(const PrivateHeap&) = delete;
  PrivateHeap& operator=(const PrivateHeap&) = delete;
  PrivateHeap(PrivateHeap&& other) noexcept;
  PrivateHeap& operator=(PrivateHeap&& other) noexcept;

  bool Create() noexcept;  // unserialised: a table belongs to one thread at a time
  void Destroy() noexcept;
  [[nodiscard]] bool valid() const noexcept { return handle_ != nullptr; }
  [[nodiscard]] void* Allocate(std::size_t bytes, bool zeroed = false) const noexcept;
  void Free(void* block) const noexcept;

 private:
  void* handle_ = nullptr;
};

}  // namespace tandrel
