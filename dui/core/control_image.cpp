/*
 * Manages a control's off-screen image at the window's DPI. MakeScaledImage sizes the bitmap in
 * device pixels and scales its graphics' world transform, so drawing code stays in logical units.
 * ControlImage::Make swaps in a new image and graphics pair only when both were created.
 * DrawScaledImageAt places a device-sized image pixel for pixel by briefly dropping the transform.
 * TakeSnapshot copies part of the current image for transitions, clipped to the image's edge at
 * scaled DPIs.
 */
#include "dui/core/control_image.h"

#include <algorithm>
#include <utility>

#include "dui/core/gdiplus_services.h"

namespace tandrel {

SIZE ScaledImageSize(float width, float height, DpiScale scale) noexcept {
  // At 96 DPI the size is truncated, so 100.7 by 20.2 gives 100 by 20.
  if (scale.IsIdentity()) return SIZE{static_cast<int>(width), static_cast<int>(height)};
  return scale.ToDevice(LogicalSize{width, height});
}

ScaledImage MakeScaledImage(float width, float height, DpiScale scale) {
  const SIZE size = ScaledImageSize(width, height, scale);
  // A zero or negative size, or any GDI+ failure, yields an empty pair, so callers test the image
  // before use.
  if (size.cx <= 0 || size.cy <= 0) return {};
  ScaledImage made;
  made.image = gdip::CreateBitmap(size.cx, size.cy);
  if (!made.image) return {};
  made.graphics = gdip::GraphicsOnImage(made.image.get());
  if (!made.graphics) return {};
  gdip::SetDefaultQuality(made.graphics.get());
  // The scale is prepended to the world transform, so logical coordinates map to device pixels.
  if (!scale.IsIdentity()) {
    const auto f = static_cast<float>(scale.Factor());
    gp::GdipScaleWorldTransform(made.graphics.get(), f, f, Gdiplus::MatrixOrderPrepend);
  }
  return made;
}

bool DrawScaledImageAt(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y,
                       DpiScale scale) {
  if (graphics == nullptr || image == nullptr) return false;
  const gdip::ImageSize size = gdip::SizeOf(image);
  const auto w = static_cast<float>(size.width);
  const auto h = static_cast<float>(size.height);
  if (scale.IsIdentity()) return gdip::DrawImage(graphics, image, Gdiplus::RectF(x, y, w, h));
  // In device pixels: a fractional logical place would resample the image.
  gp::GdipResetWorldTransform(graphics);
  const bool drawn = gdip::DrawImage(
      graphics, image,
      Gdiplus::RectF(static_cast<float>(scale.ToDevice(x)), static_cast<float>(scale.ToDevice(y)), w, h));
  const auto f = static_cast<float>(scale.Factor());
  gp::GdipScaleWorldTransform(graphics, f, f, Gdiplus::MatrixOrderPrepend);
  return drawn;
}

bool ControlImage::Make(float width, float height, DpiScale scale) {
  // On failure the old image, graphics and scale are kept untouched.
  ScaledImage made = MakeScaledImage(width, height, scale);
  if (!made.image) return false;
  image_ = std::move(made.image);
  graphics_ = std::move(made.graphics);
  scale_ = scale;
  return true;
}

void ControlImage::Release() noexcept {
  graphics_.reset();
  image_.reset();
}

void ControlImage::TakeSnapshot(const Rect& area) {
  // The old snapshot goes first, so without an image the control ends with no snapshot.
  DropSnapshot();
  if (!image_) return;
  if (scale_.IsIdentity()) {
    snapshot_ = gdip::CloneArea(image_.get(), area.x, area.y, area.width, area.height);
    return;
  }
  const RECT d = scale_.ToDevice(area);
  const gdip::ImageSize size = gdip::SizeOf(image_.get());
  // The converted rectangle may round past the bitmap's edge, so its right and bottom are clamped
  // to the image size.
  const LONG right = std::min<LONG>(d.right, static_cast<LONG>(size.width));
  const LONG bottom = std::min<LONG>(d.bottom, static_cast<LONG>(size.height));
  snapshot_ = gdip::CloneArea(image_.get(), static_cast<float>(d.left), static_cast<float>(d.top),
                              static_cast<float>(right - d.left), static_cast<float>(bottom - d.top));
}

}  // namespace tandrel
