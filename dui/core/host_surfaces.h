// Internal to the host: its window-sized surfaces and the small owners it
// needs around GDI and GDI+ objects.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "dui/core/host.h"

namespace tandrel {

struct GdipImageDeleter {
  void operator()(Gdiplus::GpImage* image) const noexcept;
};
struct GdipRegionDeleter {
  void operator()(Gdiplus::GpRegion* region) const noexcept;
};
struct GdipAttributesDeleter {
  void operator()(Gdiplus::GpImageAttributes* attributes) const noexcept;
};
using ImageHandle = std::unique_ptr<Gdiplus::GpImage, GdipImageDeleter>;
using RegionHandle = std::unique_ptr<Gdiplus::GpRegion, GdipRegionDeleter>;
using ImageAttributesHandle = std::unique_ptr<Gdiplus::GpImageAttributes, GdipAttributesDeleter>;

// Identity colour matrix with the alpha scale alpha / 255.
[[nodiscard]] ImageAttributesHandle MakeAlphaAttributes(float alpha);

// A memory DC holding a bottom-up 32-bit DIB section of a size,
// with an optional GDI+ graphics on it. Releases all of it when it goes.
class HostSurface {
 public:
  HostSurface() = default;
  HostSurface(HostSurface&& other) noexcept { *this = std::move(other); }
  HostSurface& operator=(HostSurface&& other) noexcept;
  ~HostSurface() { Release(); }
  void Release() noexcept;
  // 0xAARRGGBB at a point, 0 outside.
  [[nodiscard]] std::uint32_t Pixel(int x, int y) const noexcept;

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  std::uint32_t* bits = nullptr;
  Gdiplus::GpGraphics* graphics = nullptr;
  int width = 0;
  int height = 0;
};
[[nodiscard]] HostSurface MakeHostSurface(HDC reference, int width, int height, bool withGraphics);

struct ExHost::Surfaces {
  HostSurface memory;
  HostSurface background;
  HostSurface fade;
  ImageHandle skin;
  bool skinShared = false;
  RegionHandle clip;
};

}  // namespace tandrel
