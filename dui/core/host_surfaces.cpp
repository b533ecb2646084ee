/*
 * Owns the GDI and GDI+ objects behind a host's surfaces. The deleters let unique_ptr dispose of
 * GDI+ images, regions and image attributes. MakeHostSurface selects a 32-bit bottom-up DIB
 * section into a memory DC and can put GDI+ graphics on it. HostSurface::Release takes these down
 * in reverse, and a moved-from surface is left empty so only one object frees them.
 */
#include "dui/core/host_surfaces.h"

namespace tandrel {

namespace gp = Gdiplus::DllExports;

void GdipImageDeleter::operator()(Gdiplus::GpImage* image) const noexcept {
  gp::GdipDisposeImage(image);
}
void GdipRegionDeleter::operator()(Gdiplus::GpRegion* region) const noexcept {
  gp::GdipDeleteRegion(region);
}
void GdipAttributesDeleter::operator()(Gdiplus::GpImageAttributes* attributes) const noexcept {
  gp::GdipDisposeImageAttributes(attributes);
}

ImageAttributesHandle MakeAlphaAttributes(float alpha) {
  Gdiplus::GpImageAttributes* attributes = nullptr;
  if (gp::GdipCreateImageAttributes(&attributes) != Gdiplus::Ok) return {};
  Gdiplus::ColorMatrix matrix{};
  // Every diagonal entry is 1, including m[4][4], so colours pass through unchanged apart from
  // alpha.
  for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
  // Alpha is on a 0 to 255 scale: 255 keeps the image as it is, and 128 scales its alpha by about
  // 0.5.
  matrix.m[3][3] = alpha / 255.0f;
  gp::GdipSetImageAttributesColorMatrix(attributes, Gdiplus::ColorAdjustTypeDefault, TRUE,
                                        &matrix, nullptr, Gdiplus::ColorMatrixFlagsDefault);
  return ImageAttributesHandle(attributes);
}

HostSurface& HostSurface::operator=(HostSurface&& other) noexcept {
  if (this != &other) {
    // The self-check keeps a self-move from destroying its own handles, and the source is emptied
    // so its destructor frees nothing.
    Release();
    dc = std::exchange(other.dc, nullptr);
    bitmap = std::exchange(other.bitmap, nullptr);
    previous = std::exchange(other.previous, nullptr);
    bits = std::exchange(other.bits, nullptr);
    graphics = std::exchange(other.graphics, nullptr);
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
  }
  return *this;
}

void HostSurface::Release() noexcept {
  if (graphics != nullptr) gp::GdipDeleteGraphics(graphics);
  // The DC's original bitmap goes back in before the DIB section is deleted, because GDI won't
  // delete a bitmap still selected into a DC.
  if (dc != nullptr && previous != nullptr) SelectObject(dc, previous);
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (dc != nullptr) DeleteDC(dc);
  graphics = nullptr;
  previous = nullptr;
  bitmap = nullptr;
  dc = nullptr;
  bits = nullptr;
  width = height = 0;
}

std::uint32_t HostSurface::Pixel(int x, int y) const noexcept {
  if (bits == nullptr || x < 0 || y < 0 || x >= width || y >= height) return 0;
  // Flushes batched GDI drawing so the read sees it; for height 100, y 0 reads memory row 99.
  GdiFlush();
  // Bottom-up: the first row in memory is the lowest one.
  return bits[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x)];
}

HostSurface MakeHostSurface(HDC reference, int width, int height, bool withGraphics) {
  HostSurface surface;
  if (width <= 0 || height <= 0) return surface;
  surface.dc = CreateCompatibleDC(reference);
  if (surface.dc == nullptr) return surface;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A positive height makes the DIB bottom-up; 200 x 100 gives biSizeImage 80000 bytes.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
  void* bits = nullptr;
  surface.bitmap = CreateDIBSection(surface.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (surface.bitmap == nullptr) {
    // Deletes the DC made above, so the caller gets an empty surface.
    surface.Release();
    return surface;
  }
  surface.bits = static_cast<std::uint32_t*>(bits);
  surface.previous = SelectObject(surface.dc, surface.bitmap);
  surface.width = width;
  surface.height = height;
  // Without the flag, or when GDI+ can't attach, the surface is still returned with its DC and
  // bitmap.
  if (withGraphics && gp::GdipCreateFromHDC(surface.dc, &surface.graphics) == Gdiplus::Ok) {
    gp::GdipSetSmoothingMode(surface.graphics, Gdiplus::SmoothingModeAntiAlias);
    gp::GdipSetTextRenderingHint(surface.graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  }
  return surface;
}

}  // namespace tandrel
