// ControlImage: a control's off-screen image, the graphics that paint on it,
// and the snapshot of its old content that a transition fades or slides from.
// The image has the device pixels of the control's logical size at the
// window's DPI; its graphics carry the scale as their world transform, so a
// class keeps drawing in logical units.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "dui/core/dpi_scale.h"
#include "dui/core/drawing.h"
#include "dui/core/handles.h"

namespace tandrel {

// The pixel size of an image of a logical size: whole pixels of the size at
// 96 DPI, the size converted as a rectangle at the origin otherwise.
[[nodiscard]] SIZE ScaledImageSize(float width, float height, DpiScale scale) noexcept;

// A device-sized image with graphics in logical units (default quality).
struct ScaledImage {
  BitmapHandle image;
  GraphicsHandle graphics;
};
// Empty for an empty size or when GDI+ refuses.
[[nodiscard]] ScaledImage MakeScaledImage(float width, float height, DpiScale scale);

// Draws a device-sized image pixel for pixel with its top-left corner at the
// device pixel of a logical point, on graphics that carry the scale's
// transform (or none at 96 DPI).
bool DrawScaledImageAt(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y,
                       DpiScale scale);

class ControlImage {
 public:
  // A fresh image of the logical size at the scale. False, and nothing
  // changes, for an empty size or when GDI+ refuses.
  bool Make(float width, float height, DpiScale scale = {});
  void Release() noexcept;
  // Copies the (logical) area of the image, replacing an older snapshot;
  // without an image there is no snapshot.
  void TakeSnapshot(const Rect& area);
  void DropSnapshot() noexcept { snapshot_.reset(); }

  [[nodiscard]] Gdiplus::GpBitmap* image() const noexcept { return image_.get(); }
  [[nodiscard]] Gdiplus::GpGraphics* graphics() const noexcept { return graphics_.get(); }
  [[nodiscard]] Gdiplus::GpBitmap* snapshot() const noexcept { return snapshot_.get(); }
  [[nodiscard]] DpiScale scale() const noexcept { return scale_; }

 private:
  BitmapHandle image_;
  GraphicsHandle graphics_;
  BitmapHandle snapshot_;
  DpiScale scale_;
};

}  // namespace tandrel
