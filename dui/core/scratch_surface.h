// The toolkit-wide scratch surface: a memory DC with a 32-bit DIB and a GDI+
// graphics on it, shared by every host for the cross-fade of control
// transitions. It grows to the largest window seen and never shrinks.
#pragma once

#include <windows.h>
#include <gdiplus.h>

namespace tandrel {

// Makes the surface at least width x height. Window thread only.
void GrowScratchSurface(int width, int height);
[[nodiscard]] HDC ScratchDc() noexcept;
[[nodiscard]] Gdiplus::GpGraphics* ScratchGraphics() noexcept;
[[nodiscard]] SIZE ScratchSize() noexcept;

}  // namespace tandrel
