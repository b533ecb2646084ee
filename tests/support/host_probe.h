// HostProbe: what tests read of a host beyond its public operations: the
// composed and the background image pixel by pixel, the repaint queue, and
// how often and how far the host presented. Built from the composer's
// read-only state the host hands out.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstddef>
#include <cstdint>

#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"

namespace tandrel::testsupport {

class HostProbe {
 public:
  explicit HostProbe(const ExHost& host) noexcept : composer_(host.Composer()) {}

  // 0xAARRGGBB (premultiplied, as composed); 0 outside the image.
  [[nodiscard]] std::uint32_t ComposedPixel(int x, int y) const {
    const Surface& memory = composer_.Memory();
    if (!Inside(memory, x, y)) return 0;
    gp::GdipFlush(memory.graphics(), Gdiplus::FlushIntentionSync);
    GdiFlush();
    return memory.Pixel(x, y);
  }
  // The skin without controls.
  [[nodiscard]] std::uint32_t BackgroundPixel(int x, int y) const {
    const Surface& background = composer_.Background();
    if (!Inside(background, x, y)) return 0;
    GdiFlush();
    return background.Pixel(x, y);
  }
  // Whole-window pushes to a layered window so far (effects count their steps by them).
  [[nodiscard]] int PushCount() const noexcept { return composer_.PushCount(); }
  [[nodiscard]] int FadeAlpha() const noexcept { return composer_.FadeAlpha(); }
  [[nodiscard]] bool Flushing() const noexcept { return composer_.Flushing(); }
  [[nodiscard]] std::size_t Pending() const noexcept { return composer_.Queue().Size(); }
  [[nodiscard]] bool PresentationDue() const noexcept { return composer_.PresentationDue(); }

 private:
  static bool Inside(const Surface& surface, int x, int y) noexcept {
    return surface && x >= 0 && y >= 0 && x < surface.width() && y < surface.height();
  }

  const HostComposer& composer_;
};

}  // namespace tandrel::testsupport
