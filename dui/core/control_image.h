// ControlImage: a control's off-screen image, the graphics that paint on it,
// and the snapshot of its old content that a transition fades or slides from.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "dui/core/drawing.h"
#include "dui/core/handles.h"

namespace tandrel {

class ControlImage {
 public:
  // A fresh image of the size (whole pixels, default quality graphics).
  // False, and nothing changes, for an empty size or when GDI+ refuses.
  bool Make(float width, float height);
  void Release() noexcept;
  // Copies the area of the image, replacing an older snapshot; without an
  // image there is no snapshot.
  void TakeSnapshot(const Rect& area);
  void DropSnapshot() noexcept { snapshot_.reset(); }

  [[nodiscard]] Gdiplus::GpBitmap* image() const noexcept { return image_.get(); }
  [[nodiscard]] Gdiplus::GpGraphics* graphics() const noexcept { return graphics_.get(); }
  [[nodiscard]] Gdiplus::GpBitmap* snapshot() const noexcept { return snapshot_.get(); }

 private:
  BitmapHandle image_;
  GraphicsHandle graphics_;
  BitmapHandle snapshot_;
};

}  // namespace tandrel
