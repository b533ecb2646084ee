// A transparent 32-bit ARGB GDI+ bitmap to draw into and read back pixel by
// pixel. GDI+ must be running (HeadlessWindow or StartToolkit).
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "dui/core/handles.h"

namespace tandrel::testsupport {

class PixelCanvas {
 public:
  PixelCanvas(int width, int height);
  [[nodiscard]] Gdiplus::GpGraphics* graphics() const noexcept { return graphics_.get(); }
  [[nodiscard]] Gdiplus::GpBitmap* bitmap() const noexcept { return bitmap_.get(); }
  [[nodiscard]] int width() const noexcept { return width_; }
  [[nodiscard]] int height() const noexcept { return height_; }
  // 0xAARRGGBB of one pixel (0 outside the canvas).
  [[nodiscard]] std::uint32_t At(int x, int y) const;
  [[nodiscard]] std::uint8_t AlphaAt(int x, int y) const { return static_cast<std::uint8_t>(At(x, y) >> 24); }
  // The smallest rectangle holding every pixel with a non-zero alpha; empty when none.
  [[nodiscard]] RECT InkBounds() const;

 private:
  int width_;
  int height_;
  BitmapHandle bitmap_;
  GraphicsHandle graphics_;
};

// An image of the size whose every pixel is colour(x, y).
[[nodiscard]] ImageHandle PatternImage(int width, int height, const std::function<std::uint32_t(int, int)>& colour);
[[nodiscard]] ImageHandle SolidImage(int width, int height, std::uint32_t argb);
// A 32-bit BMP file of one colour (GDI+ decodes it like any image file).
[[nodiscard]] std::vector<std::uint8_t> BmpBytes(int width, int height, std::uint32_t argb);

}  // namespace tandrel::testsupport
