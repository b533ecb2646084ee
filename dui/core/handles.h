// Owning wrappers for the GDI+ objects and input contexts the toolkit touches,
// on the Win32 and GDI owners of base/handles.h. Each type is named after the
// call that produced the object, so the matching release (GdipDisposeImage,
// GdiplusShutdown, ImmReleaseContext, ...) is implied by the type.
#pragma once

#include <windows.h>
#include <imm.h>
#include <gdiplus.h>

#include <utility>

#include "base/handles.h"

namespace tandrel {

namespace handle_traits {

template <class T, auto Fn>
struct GdipDelete {
  using pointer = T*;
  static constexpr pointer Empty() noexcept { return nullptr; }
  static void Close(pointer p) noexcept { Fn(p); }
};

}  // namespace handle_traits

// ---- GDI+ (flat API) ----

namespace gp = Gdiplus::DllExports;

using GraphicsHandle =
    UniqueHandle<handle_traits::GdipDelete<Gdiplus::GpGraphics, gp::GdipDeleteGraphics>>;
// Images from streams and files, and bitmaps: both end with GdipDisposeImage.
using ImageHandle =
    UniqueHandle<handle_traits::GdipDelete<Gdiplus::GpImage, gp::GdipDisposeImage>>;
struct BitmapTraits {
  using pointer = Gdiplus::GpBitmap*;
  static constexpr pointer Empty() noexcept { return nullptr; }
  static void Close(pointer p) noexcept { gp::GdipDisposeImage(p); }
};
using BitmapHandle = UniqueHandle<BitmapTraits>;
using FontHandle = UniqueHandle<handle_traits::GdipDelete<Gdiplus::GpFont, gp::GdipDeleteFont>>;
using FontFamilyHandle =
    UniqueHandle<handle_traits::GdipDelete<Gdiplus::GpFontFamily, gp::GdipDeleteFontFamily>>;
using StringFormatHandle =
    UniqueHandle<handle_traits::GdipDelete<Gdiplus::GpStringFormat, gp::GdipDeleteStringFormat>>;
using PenHandle = UniqueHandle<handle_traits::GdipDelete<Gdiplus::GpPen, gp::GdipDeletePen>>;
using PathHandle = UniqueHandle<handle_traits::GdipDelete<Gdiplus::GpPath, gp::GdipDeletePath>>;
using MatrixHandle = UniqueHandle<handle_traits::GdipDelete<Gdiplus::GpMatrix, gp::GdipDeleteMatrix>>;
using RegionHandle =
    UniqueHandle<handle_traits::GdipDelete<Gdiplus::GpRegion, gp::GdipDeleteRegion>>;
using ImageAttributesHandle = UniqueHandle<
    handle_traits::GdipDelete<Gdiplus::GpImageAttributes, gp::GdipDisposeImageAttributes>>;

// Brushes of any kind end with GdipDeleteBrush; T keeps the created kind for its own calls.
template <class T>
struct BrushTraits {
  using pointer = T*;
  static constexpr pointer Empty() noexcept { return nullptr; }
  static void Close(pointer p) noexcept { gp::GdipDeleteBrush(p); }
};
using BrushHandle = UniqueHandle<BrushTraits<Gdiplus::GpBrush>>;
using SolidBrushHandle = UniqueHandle<BrushTraits<Gdiplus::GpSolidFill>>;
using LineBrushHandle = UniqueHandle<BrushTraits<Gdiplus::GpLineGradient>>;

// The token of one successful GdiplusStartup; GdiplusShutdown on scope exit.
class GdiplusToken {
 public:
  GdiplusToken() noexcept = default;
  explicit GdiplusToken(ULONG_PTR token) noexcept : token_(token) {}
  GdiplusToken(GdiplusToken&& other) noexcept : token_(std::exchange(other.token_, 0)) {}
  GdiplusToken& operator=(GdiplusToken&& other) noexcept {
    if (this != &other) reset(std::exchange(other.token_, 0));
    return *this;
  }
  ~GdiplusToken() { reset(); }
  [[nodiscard]] ULONG_PTR get() const noexcept { return token_; }
  [[nodiscard]] ULONG_PTR release() noexcept { return std::exchange(token_, 0); }
  explicit operator bool() const noexcept { return token_ != 0; }
  void reset(ULONG_PTR token = 0) noexcept {
    if (const ULONG_PTR old = std::exchange(token_, token)) Gdiplus::GdiplusShutdown(old);
  }

 private:
  ULONG_PTR token_ = 0;
};

// An input context from ImmGetContext(window): ImmReleaseContext(window, context).
class ImeContext {
 public:
  ImeContext() noexcept = default;
  explicit ImeContext(HWND window) noexcept : window_(window), context_(::ImmGetContext(window)) {}
  ImeContext(ImeContext&& other) noexcept
      : window_(std::exchange(other.window_, nullptr)), context_(std::exchange(other.context_, nullptr)) {}
  ImeContext& operator=(ImeContext&& other) noexcept {
    if (this != &other) {
      reset();
      window_ = std::exchange(other.window_, nullptr);
      context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
  }
  ~ImeContext() { reset(); }
  [[nodiscard]] HIMC get() const noexcept { return context_; }
  explicit operator bool() const noexcept { return context_ != nullptr; }
  void reset() noexcept {
    if (context_) ::ImmReleaseContext(window_, context_);
    context_ = nullptr;
    window_ = nullptr;
  }

 private:
  HWND window_ = nullptr;
  HIMC context_ = nullptr;
};

}  // namespace tandrel
