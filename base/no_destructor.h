// NoDestructor<T>: an object that lives until the process exits. Its
// destructor never runs, so nothing that still uses it while the process
// winds down (another thread, a window being torn down, a static destructor)
// finds it gone. Meant for function-local statics and process-wide singletons:
//
//   Table& Shared() {
//     static NoDestructor<Table> table(Load());
//     return *table;
//   }
#pragma once

#include <new>
#include <utility>

namespace tandrel {

template <typename T>
class NoDestructor {
 public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
  }
  // T's destructor is left out on purpose.
  ~NoDestructor() = default;
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  [[nodiscard]] T* get() noexcept { return std::launder(reinterpret_cast<T*>(storage_)); }
  [[nodiscard]] const T* get() const noexcept {
    return std::launder(reinterpret_cast<const T*>(storage_));
  }
  [[nodiscard]] T& operator*() noexcept { return *get(); }
  [[nodiscard]] const T& operator*() const noexcept { return *get(); }
  [[nodiscard]] T* operator->() noexcept { return get(); }
  [[nodiscard]] const T* operator->() const noexcept { return get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace tandrel
