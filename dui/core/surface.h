// A window-sized memory image: a memory DC holding a 32-bit bottom-up DIB
// section, optionally with GDI+ graphics on it.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>

#include "dui/core/handles.h"

namespace tandrel {

class Surface {
 public:
  Surface() noexcept = default;
  Surface(Surface&& other) noexcept { *this = std::move(other); }
  Surface& operator=(Surface&& other) noexcept;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface() { Release(); }

  [[nodiscard]] HDC dc() const noexcept { return dc_.get(); }
  [[nodiscard]] HBITMAP bitmap() const noexcept { return bitmap_.get(); }
  // The bitmap the DC held before the DIB section was selected.
  [[nodiscard]] HGDIOBJ previous() const noexcept { return selection_.previous(); }
  [[nodiscard]] Gdiplus::GpGraphics* graphics() const noexcept { return graphics_.get(); }
  [[nodiscard]] int width() const noexcept { return width_; }
  [[nodiscard]] int height() const noexcept { return height_; }
  explicit operator bool() const noexcept { return static_cast<bool>(dc_); }

  // Premultiplied BGRA pixels; row 0 is the top row.
  [[nodiscard]] std::uint32_t* Row(int y) const noexcept;
  [[nodiscard]] std::uint32_t Pixel(int x, int y) const noexcept { return Row(y)[x]; }

  // Releases the old surface (graphics first) and makes a new one at the size.
  bool Make(HDC reference, int width, int height, bool withGraphics);
  // Graphics off, the previous bitmap selected back, the bitmap and the DC deleted.
  void Release() noexcept;

 private:
  MemoryDc dc_;
  GdiBitmap bitmap_;
  SelectedObject selection_;
  GraphicsHandle graphics_;
  void* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// CreateCompatibleDC and a width x height 32-bit DIB section selected into it;
// with graphics, GDI+ graphics on it with anti-aliased shapes and text.
// Making a surface anew releases the old one first.
bool MakeSurface(Surface& surface, HDC reference, int width, int height, bool withGraphics = false);
void ReleaseSurface(Surface& surface) noexcept;

// A GDI+ bitmap over the surface's own pixels (premultiplied, top row first);
// empty for an empty surface. It must not outlive the surface.
[[nodiscard]] BitmapHandle PixelView(const Surface& surface);

}  // namespace tandrel
