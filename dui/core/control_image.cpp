#include "dui/core/control_image.h"

#include <utility>

#include "dui/core/gdiplus_services.h"

namespace tandrel {

bool ControlImage::Make(float width, float height) {
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  if (w <= 0 || h <= 0) return false;
  BitmapHandle image = gdip::CreateBitmap(w, h);
  if (!image) return false;
  GraphicsHandle graphics = gdip::GraphicsOnImage(image.get());
  if (!graphics) return false;
  gdip::SetDefaultQuality(graphics.get());
  image_ = std::move(image);
  graphics_ = std::move(graphics);
  return true;
}

void ControlImage::Release() noexcept {
  graphics_.reset();
  image_.reset();
}

void ControlImage::TakeSnapshot(const Rect& area) {
  DropSnapshot();
  if (image_) snapshot_ = gdip::CloneArea(image_.get(), area.x, area.y, area.width, area.height);
}

}  // namespace tandrel
