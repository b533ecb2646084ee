// Owners for COM resources: interface pointers, BSTRs, VARIANTs and the
// per-thread COM initialisation. Each releases exactly what it acquired.
#pragma once

#include <objbase.h>
#include <unknwn.h>
#include <oleauto.h>

#include <string_view>
#include <utility>

namespace tandrel {

// Owning pointer to a COM interface: one reference, released on scope exit.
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

// A BSTR owned by this object (SysAllocString*, SysFreeString).
class Bstr {
 public:
  Bstr() noexcept = default;
  explicit Bstr(std::wstring_view text)
      : s_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~Bstr() { reset(); }
  Bstr(const Bstr& other) : s_(other.s_ ? SysAllocStringLen(other.s_, other.Length()) : nullptr) {}
  Bstr(Bstr&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
  Bstr& operator=(Bstr other) noexcept {
    std::swap(s_, other.s_);
    return *this;
  }

  // Takes over a BSTR the caller owns.
  [[nodiscard]] static Bstr Adopt(BSTR s) noexcept {
    Bstr result;
    result.s_ = s;
    return result;
  }

  void reset() noexcept {
    if (BSTR s = std::exchange(s_, nullptr)) SysFreeString(s);
  }
  // For out-parameters: frees the current string first.
  [[nodiscard]] BSTR* put() noexcept {
    reset();
    return &s_;
  }
  // Gives up the string without freeing it.
  [[nodiscard]] BSTR release() noexcept { return std::exchange(s_, nullptr); }
  [[nodiscard]] BSTR get() const noexcept { return s_; }
  [[nodiscard]] UINT Length() const noexcept { return s_ ? SysStringLen(s_) : 0; }
  [[nodiscard]] std::wstring_view View() const noexcept { return {s_ ? s_ : L"", Length()}; }

 private:
  BSTR s_ = nullptr;
};

// A VARIANT cleared on destruction (VariantInit, VariantClear).
class Variant {
 public:
  Variant() noexcept { VariantInit(&v_); }
  ~Variant() { VariantClear(&v_); }
  Variant(const Variant& other) : Variant() { VariantCopy(&v_, const_cast<VARIANT*>(&other.v_)); }
  Variant(Variant&& other) noexcept : Variant() { std::swap(v_, other.v_); }
  Variant& operator=(const Variant& other) {
    if (this != &other) VariantCopy(&v_, const_cast<VARIANT*>(&other.v_));  // clears the old value first
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    std::swap(v_, other.v_);
    return *this;
  }

  [[nodiscard]] static Variant FromBool(bool value) noexcept {
    Variant result;
    result.v_.vt = VT_BOOL;
    result.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return result;
  }
  [[nodiscard]] static Variant FromInt(long value) noexcept {
    Variant result;
    result.v_.vt = VT_I4;
    result.v_.lVal = value;
    return result;
  }
  // A VT_BSTR; on allocation failure the variant stays VT_EMPTY.
  [[nodiscard]] static Variant FromText(std::wstring_view text) noexcept {
    Variant result;
    if (BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
      result.v_.vt = VT_BSTR;
      result.v_.bstrVal = s;
    }
    return result;
  }

  void reset() noexcept { VariantClear(&v_); }
  // For out-parameters: clears the current value first.
  [[nodiscard]] VARIANT* put() noexcept {
    VariantClear(&v_);
    return &v_;
  }
  [[nodiscard]] VARIANT* get() noexcept { return &v_; }
  [[nodiscard]] const VARIANT* get() const noexcept { return &v_; }
  [[nodiscard]] VARTYPE Type() const noexcept { return v_.vt; }

  // The text of a VT_BSTR without a copy; empty for any other type.
  [[nodiscard]] std::wstring_view TextView() const noexcept {
    if (v_.vt != VT_BSTR || !v_.bstrVal) return {};
    return {v_.bstrVal, SysStringLen(v_.bstrVal)};
  }
  // The value as a 32-bit integer, or nothing when it cannot be converted.
  [[nodiscard]] bool ToInt(long& out) const noexcept {
    VARIANT tmp;
    VariantInit(&tmp);
    if (FAILED(VariantChangeType(&tmp, const_cast<VARIANT*>(&v_), 0, VT_I4))) return false;
    out = tmp.lVal;
    return true;
  }
  // The value as text; empty for values without a text form (null, objects).
  [[nodiscard]] Bstr ToText() const noexcept {
    if (v_.vt == VT_BSTR) return Bstr(std::wstring_view(v_.bstrVal ? v_.bstrVal : L"", SysStringLen(v_.bstrVal)));
    VARIANT tmp;
    VariantInit(&tmp);
    if (FAILED(VariantChangeType(&tmp, const_cast<VARIANT*>(&v_), 0, VT_BSTR))) return {};
    return Bstr::Adopt(tmp.bstrVal);
  }
  // The IDispatch inside a VT_DISPATCH (or VT_UNKNOWN that offers it).
  [[nodiscard]] ComPtr<IDispatch> ToDispatch() const noexcept {
    if (v_.vt == VT_DISPATCH) return ComPtr<IDispatch>::Share(v_.pdispVal);
    if (v_.vt == VT_UNKNOWN && v_.punkVal) return ComPtr<IUnknown>::Share(v_.punkVal).As<IDispatch>();
    return {};
  }

 private:
  VARIANT v_;
};

// COM for the current thread as a single-threaded apartment; balanced on
// destruction when the initialisation counted (S_OK or S_FALSE).
class ComInit {
 public:
  ComInit() noexcept : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComInit() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;
  [[nodiscard]] HRESULT Result() const noexcept { return hr_; }
  // A thread already in another apartment still has COM usable.
  [[nodiscard]] bool Usable() const noexcept { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT hr_;
};

}  // namespace tandrel
