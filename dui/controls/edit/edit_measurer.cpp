/*
 * Measures text for an edit box's layout with GDI+ inside a rectangle that the scroll flags
 * choose, and returns only the measured width and height.
 */
#include "dui/controls/edit/edit_measurer_p.h"

#include "dui/core/gdiplus_services.h"

namespace tandrel {

Gdiplus::RectF MeasuringRect(const Rect& textRect, int scrollFlags) noexcept {
  if ((scrollFlags & kEditScrollHorizontal) != 0) return Gdiplus::RectF(textRect.x, textRect.y, 0, 0);
  // This compares the flags for equality, so the vertical bar combined with other bits gets the
  // all-zero rectangle.
  if (scrollFlags == kEditScrollVertical) return Gdiplus::RectF(textRect.x, textRect.y, textRect.width, 0);
  return Gdiplus::RectF(0, 0, 0, 0);
}

std::optional<Gdiplus::SizeF> EditMeasurer::Measure(std::wstring_view text) const {
  const std::optional<Gdiplus::RectF> box = gdip::MeasureString(graphics_, text, font_, layout_, format_);
  if (!box) return std::nullopt;
  return Gdiplus::SizeF(box->Width, box->Height);
}

}  // namespace tandrel
