// Owning pointer to a COM interface: one reference, released on scope exit.
#pragma once

#include <unknwn.h>

#include <utility>

namespace tandrel {

template <class T>
class ComPtr {
 public:
  constexpr ComPtr() noexcept = default;
  // Takes over a reference the caller already holds (as every Create/Query call hands out).
  explicit ComPtr(T* adopted) noexcept : p_(adopted) {}
  ComPtr(const ComPtr& other) noexcept : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Adds a reference of its own: for pointers borrowed from elsewhere.
  [[nodiscard]] static ComPtr Share(T* borrowed) noexcept {
    if (borrowed) borrowed->AddRef();
    return ComPtr(borrowed);
  }

  [[nodiscard]] T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // Gives up the reference without releasing it.
  [[nodiscard]] T* release() noexcept { return std::exchange(p_, nullptr); }
  void reset(T* adopted = nullptr) noexcept {
    if (T* old = std::exchange(p_, adopted)) old->Release();
  }
  // For out-parameters: drops the current reference first.
  [[nodiscard]] T** put() noexcept {
    reset();
    return &p_;
  }
  [[nodiscard]] void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

  template <class U>
  [[nodiscard]] ComPtr<U> As() const noexcept {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(__uuidof(U), out.put_void());
    return out;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace tandrel
