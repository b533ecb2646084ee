/*
 * Keeps one process-wide surface, made on first use, for transition cross-fades, and exposes its
 * DC, graphics and size.
 */
#include "dui/core/scratch_surface.h"

#include <algorithm>

#include "dui/core/handles.h"
#include "dui/core/surface.h"

namespace tandrel {

namespace {
Surface& Scratch() {
  static Surface surface;
  return surface;
}
}  // namespace

void GrowScratchSurface(int width, int height) {
  Surface& scratch = Scratch();
  // Each side grows to the larger of the two: 800 x 600 asked for 1024 x 500 becomes 1024 x 600,
  // and on failure the old surface stays.
  if (scratch && width <= scratch.width() && height <= scratch.height()) return;
  const int w = std::max(width, scratch.width());
  const int h = std::max(height, scratch.height());
  WindowDc screen(nullptr);
  Surface grown;
  if (MakeSurface(grown, screen.get(), w, h, true)) scratch = std::move(grown);
}

HDC ScratchDc() noexcept { return Scratch().dc(); }
Gdiplus::GpGraphics* ScratchGraphics() noexcept { return Scratch().graphics(); }
SIZE ScratchSize() noexcept { return SIZE{Scratch().width(), Scratch().height()}; }

}  // namespace tandrel
