// Owning wrappers for the Win32 and GDI handles the program touches. Each type
// is named after the call that produced the handle, so the matching release
// (DeleteObject, ReleaseDC, EndPaint, DestroyWindow, ...) is implied by the
// type; no other code calls a release function itself.
#pragma once

#include <windows.h>

#include <utility>

namespace tandrel {

// A move-only owner of one handle. Traits gives the handle type, its empty
// value and the release call; a Traits::Adopt, where there is one, maps a
// creating call's failure value (INVALID_HANDLE_VALUE) to the empty one. An
// owner only ever holds what it releases: a handle that belongs to someone
// else (a shared font, a system cursor) is held as the plain handle.
template <class Traits>
class UniqueHandle {
 public:
  using pointer = typename Traits::pointer;

  constexpr UniqueHandle() noexcept = default;
  explicit UniqueHandle(pointer owned) noexcept : h_(Adopted(owned)) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  [[nodiscard]] pointer get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != Traits::Empty(); }

  // Hands the handle over without releasing it.
  [[nodiscard]] pointer release() noexcept { return std::exchange(h_, Traits::Empty()); }
  void reset(pointer owned = Traits::Empty()) noexcept {
    const pointer old = std::exchange(h_, Adopted(owned));
    if (old != Traits::Empty()) Traits::Close(old);
  }
  // For out-parameters of creating calls: releases the current handle first.
  [[nodiscard]] pointer* put() noexcept {
    reset();
    return &h_;
  }

 private:
  static pointer Adopted(pointer h) noexcept {
    if constexpr (requires { Traits::Adopt(h); }) {
      return Traits::Adopt(h);
    } else {
      return h;
    }
  }

  pointer h_ = Traits::Empty();
};

namespace handle_traits {

template <class H>
struct DeleteObject {
  using pointer = H;
  static pointer Empty() noexcept { return nullptr; }
  static void Close(pointer h) noexcept { ::DeleteObject(reinterpret_cast<HGDIOBJ>(h)); }
};

struct CompatibleDc {
  using pointer = HDC;
  static pointer Empty() noexcept { return nullptr; }
  static void Close(pointer h) noexcept { ::DeleteDC(h); }
};

struct Icon {
  using pointer = HICON;
  static pointer Empty() noexcept { return nullptr; }
  static void Close(pointer h) noexcept { ::DestroyIcon(h); }
};

struct Global {
  using pointer = HGLOBAL;
  static pointer Empty() noexcept { return nullptr; }
  static void Close(pointer h) noexcept { ::GlobalFree(h); }
};

template <class P>
struct Local {
  using pointer = P;
  static pointer Empty() noexcept { return nullptr; }
  static void Close(pointer h) noexcept { ::LocalFree(h); }
};

struct Window {
  using pointer = HWND;
  static pointer Empty() noexcept { return nullptr; }
  static void Close(pointer h) noexcept {
    if (::IsWindow(h)) ::DestroyWindow(h);
  }
};

}  // namespace handle_traits

// ---- GDI ----

using GdiBitmap = UniqueHandle<handle_traits::DeleteObject<HBITMAP>>;
using GdiRegion = UniqueHandle<handle_traits::DeleteObject<HRGN>>;
using GdiFont = UniqueHandle<handle_traits::DeleteObject<HFONT>>;
using GdiBrush = UniqueHandle<handle_traits::DeleteObject<HBRUSH>>;
using GdiObject = UniqueHandle<handle_traits::DeleteObject<HGDIOBJ>>;
// From CreateCompatibleDC: DeleteDC.
using MemoryDc = UniqueHandle<handle_traits::CompatibleDc>;
// From CreateIconIndirect, CopyIcon, GdipCreateHICONFromBitmap: DestroyIcon.
// Icons from LoadIcon are shared and held as a plain HICON.
using IconHandle = UniqueHandle<handle_traits::Icon>;
// From GlobalAlloc: GlobalFree.
using GlobalMemory = UniqueHandle<handle_traits::Global>;
// From CommandLineToArgvW: the whole list is one block for LocalFree.
using ArgumentList = UniqueHandle<handle_traits::Local<LPWSTR*>>;
// From CreateWindowEx: DestroyWindow (skipped when the window is already gone).
using OwnedWindow = UniqueHandle<handle_traits::Window>;

// A DC from GetDC(window): ReleaseDC(window, dc).
class WindowDc {
 public:
  WindowDc() noexcept = default;
  explicit WindowDc(HWND window) noexcept : window_(window), dc_(::GetDC(window)) {}
  WindowDc(WindowDc&& other) noexcept
      : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr)) {}
  WindowDc& operator=(WindowDc&& other) noexcept {
    if (this != &other) {
      reset();
      window_ = std::exchange(other.window_, nullptr);
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }
  ~WindowDc() { reset(); }
  [[nodiscard]] HDC get() const noexcept { return dc_; }
  [[nodiscard]] HWND window() const noexcept { return window_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }
  void reset() noexcept {
    if (dc_) ::ReleaseDC(window_, dc_);
    dc_ = nullptr;
    window_ = nullptr;
  }

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

// A DC from BeginPaint: EndPaint with the same paint record. Not movable,
// because the record is handed to EndPaint by address.
class PaintDc {
 public:
  explicit PaintDc(HWND window) noexcept : window_(window), dc_(::BeginPaint(window, &paint_)) {}
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  ~PaintDc() {
    if (dc_) ::EndPaint(window_, &paint_);
  }
  [[nodiscard]] HDC get() const noexcept { return dc_; }
  [[nodiscard]] const PAINTSTRUCT& paint() const noexcept { return paint_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// An object selected into a DC; the object it displaced is selected back on scope exit.
class SelectedObject {
 public:
  SelectedObject() noexcept = default;
  SelectedObject(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(::SelectObject(dc, object)) {
    if (!previous_ || previous_ == HGDI_ERROR) dc_ = nullptr, previous_ = nullptr;
  }
  SelectedObject(SelectedObject&& other) noexcept
      : dc_(std::exchange(other.dc_, nullptr)), previous_(std::exchange(other.previous_, nullptr)) {}
  SelectedObject& operator=(SelectedObject&& other) noexcept {
    if (this != &other) {
      reset();
      dc_ = std::exchange(other.dc_, nullptr);
      previous_ = std::exchange(other.previous_, nullptr);
    }
    return *this;
  }
  ~SelectedObject() { reset(); }
  // The object that was selected before.
  [[nodiscard]] HGDIOBJ previous() const noexcept { return previous_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }
  void reset() noexcept {
    if (dc_) ::SelectObject(dc_, previous_);
    dc_ = nullptr;
    previous_ = nullptr;
  }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A locked global memory block: GlobalUnlock on scope exit.
class LockedGlobal {
 public:
  explicit LockedGlobal(HGLOBAL block) noexcept : block_(block), data_(block ? ::GlobalLock(block) : nullptr) {}
  LockedGlobal(const LockedGlobal&) = delete;
  LockedGlobal& operator=(const LockedGlobal&) = delete;
  ~LockedGlobal() {
    if (data_) ::GlobalUnlock(block_);
  }
  [[nodiscard]] void* data() const noexcept { return data_; }

 private:
  HGLOBAL block_;
  void* data_;
};

}  // namespace tandrel
