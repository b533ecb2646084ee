/*
 * Wraps a GDI+ bitmap to draw into and read back, and builds test images. PatternImage fills a new
 * bitmap pixel by pixel, SolidImage is its one-colour case, and BmpBytes writes a 32-bit BMP file
 * in memory. graphics() draws into the same bitmap that At and InkBounds read.
 */
#include "tests/support/pixel_canvas.h"

#include <algorithm>
#include <cstring>

namespace tandrel::testsupport {

namespace gp = Gdiplus::DllExports;

PixelCanvas::PixelCanvas(int width, int height) : width_(width), height_(height) {
  // A null scan0 lets GDI+ allocate the pixels. The graphics context is requested only when a
  // bitmap exists, so on failure both handles stay empty and At returns 0.
  gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, bitmap_.put());
  if (bitmap_) gp::GdipGetImageGraphicsContext(bitmap_.get(), graphics_.put());
}

std::uint32_t PixelCanvas::At(int x, int y) const {
  if (!bitmap_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  Gdiplus::ARGB colour = 0;
  // The status is not checked; a failed read leaves colour at 0.
  gp::GdipBitmapGetPixel(bitmap_.get(), x, y, &colour);
  return colour;
}

RECT PixelCanvas::InkBounds() const {
  // Starts inverted, with left and top at the far edge and right and bottom at 0, so the first
  // inked pixel sets all four. Right and bottom are exclusive, so one inked pixel at (3, 5) gives
  // {3, 5, 4, 6}.
  RECT bounds{width_, height_, 0, 0};
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (AlphaAt(x, y) == 0) continue;
      bounds.left = std::min<LONG>(bounds.left, x);
      bounds.top = std::min<LONG>(bounds.top, y);
      bounds.right = std::max<LONG>(bounds.right, x + 1);
      bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
    }
  }
  // Any inked pixel makes right at least 1, so 0 here means none was found.
  if (bounds.right == 0) return RECT{};
  return bounds;
}

ImageHandle PatternImage(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Gdiplus::Ok)
    return ImageHandle();
  // The handle owns the bitmap before it is filled, so the bitmap is released on every path. Each
  // pixel costs one GDI+ call, which suits small test images.
  ImageHandle image(bitmap);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) gp::GdipBitmapSetPixel(bitmap, x, y, colour(x, y));
  return image;
}

ImageHandle SolidImage(int width, int height, std::uint32_t argb) {
  return PatternImage(width, height, [argb](int, int) { return argb; });
}

std::vector<std::uint8_t> BmpBytes(int width, int height, std::uint32_t argb) {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  // Four bytes per pixel keeps every row a multiple of four bytes, so no row padding is needed.
  const std::size_t pixels = static_cast<std::size_t>(width) * height * 4;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels);
  info.biSize = sizeof(info);
  info.biWidth = width;
  // A positive height means rows are stored bottom-up; with a single colour the row order makes no
  // difference.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  std::vector<std::uint8_t> bytes(file.bfSize);
  std::memcpy(bytes.data(), &file, sizeof(file));
  std::memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
  for (std::size_t at = file.bfOffBits; at < bytes.size(); at += 4) {
    // memcpy copies argb in memory order. On a little-endian machine 0xFF102030 is stored as 30 20
    // 10 FF, which is the blue, green, red, alpha order of a 32-bit BI_RGB pixel.
    std::memcpy(bytes.data() + at, &argb, 4);
  }
  return bytes;
}

}  // namespace tandrel::testsupport
