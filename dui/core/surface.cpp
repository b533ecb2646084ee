/*
 * A Surface is a memory DC with a 32-bit bottom-up DIB section selected into it, optionally with
 * GDI+ graphics, all held by owning handles. Make builds each piece into a local owner and moves
 * them into the members only once all succeed. Release frees them in reverse. PixelView wraps the
 * same pixel memory as a GDI+ bitmap, top row first.
 */
#include "dui/core/surface.h"

#include <utility>

#include "dui/core/gdiplus_services.h"

namespace tandrel {

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this != &other) {
    Release();
    dc_ = std::move(other.dc_);
    bitmap_ = std::move(other.bitmap_);
    selection_ = std::move(other.selection_);
    graphics_ = std::move(other.graphics_);
    // The pointer and size are exchanged rather than copied, so the source reads as empty.
    bits_ = std::exchange(other.bits_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

// For height 100, Row(0) starts 99 rows into memory and Row(99) at its start.
std::uint32_t* Surface::Row(int y) const noexcept {
  // Bottom-up DIB: the last row in memory is the top of the image.
  return static_cast<std::uint32_t*>(bits_) + static_cast<std::ptrdiff_t>(height_ - 1 - y) * width_;
}

bool Surface::Make(HDC reference, int width, int height, bool withGraphics) {
  // Releasing first means any failed step below leaves an empty surface, and the locals free
  // whatever was made.
  Release();
  if (width <= 0 || height <= 0) return false;
  MemoryDc dc(::CreateCompatibleDC(reference));
  if (!dc) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
  void* bits = nullptr;
  GdiBitmap bitmap(::CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return false;
  SelectedObject selection(dc.get(), bitmap.get());
  if (!selection) return false;
  GraphicsHandle graphics;
  if (withGraphics) {
    graphics = gdip::GraphicsOnDc(dc.get());
    if (!graphics) return false;
    gdip::SetDefaultQuality(graphics.get());
  }
  dc_ = std::move(dc);
  bitmap_ = std::move(bitmap);
  selection_ = std::move(selection);
  graphics_ = std::move(graphics);
  bits_ = bits;
  width_ = width;
  height_ = height;
  return true;
}

void Surface::Release() noexcept {
  // The selection goes before the bitmap, putting the DC's previous bitmap back so the DIB section
  // can be deleted.
  graphics_.reset();
  selection_.reset();
  bitmap_.reset();
  dc_.reset();
  bits_ = nullptr;
  width_ = 0;
  height_ = 0;
}

bool MakeSurface(Surface& surface, HDC reference, int width, int height, bool withGraphics) {
  return surface.Make(reference, width, height, withGraphics);
}

void ReleaseSurface(Surface& surface) noexcept { surface.Release(); }

BitmapHandle PixelView(const Surface& surface) {
  if (!surface) return {};
  GdiFlush();
  BitmapHandle view;
  // Row(1) lies one row lower in memory than Row(0), so the stride is negative (-800 for width
  // 200) and GDI+ walks down from the top row.
  const int stride = static_cast<int>(reinterpret_cast<BYTE*>(surface.Row(1)) -
                                      reinterpret_cast<BYTE*>(surface.Row(0)));
  gp::GdipCreateBitmapFromScan0(surface.width(), surface.height(), stride, PixelFormat32bppPARGB,
                                reinterpret_cast<BYTE*>(surface.Row(0)), view.put());
  return view;
}

}  // namespace tandrel
