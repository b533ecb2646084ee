#include "dui/core/scratch_surface.h"

#include <algorithm>

#include "dui/core/host_surfaces.h"

namespace tandrel {

namespace {
HostSurface& Scratch() {
  static HostSurface surface;
  return surface;
}
}  // namespace

void GrowScratchSurface(int width, int height) {
  HostSurface& scratch = Scratch();
  if (scratch.dc != nullptr && width <= scratch.width && height <= scratch.height) return;
  const int w = std::max(width, scratch.width);
  const int h = std::max(height, scratch.height);
  HDC screen = GetDC(nullptr);
  HostSurface grown = MakeHostSurface(screen, w, h, true);
  ReleaseDC(nullptr, screen);
  if (grown.dc != nullptr) scratch = std::move(grown);
}

HDC ScratchDc() noexcept { return Scratch().dc; }
Gdiplus::GpGraphics* ScratchGraphics() noexcept { return Scratch().graphics; }
SIZE ScratchSize() noexcept { return SIZE{Scratch().width, Scratch().height}; }

}  // namespace tandrel
