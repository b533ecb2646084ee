// Measures an edit box's lines with GDI+ in the rectangle its scroll flags
// call for: without wrapping (bit 0 set, or no flags) or wrapping at the
// width of the text area (the vertical bar alone).
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <optional>
#include <string_view>

#include "dui/controls/edit/edit_buffer_p.h"
#include "dui/core/drawing.h"

namespace tandrel {

// The rectangle lines are measured in: width and height 0 with bit 0 (lines
// never wrap), height 0 with the vertical bar alone (lines wrap at the text
// area's width), else all zero.
[[nodiscard]] Gdiplus::RectF MeasuringRect(const Rect& textRect, int scrollFlags) noexcept;

class EditMeasurer : public EditLineMeasurer {
 public:
  EditMeasurer(Gdiplus::GpGraphics* graphics, Gdiplus::GpFont* font,
                   Gdiplus::GpStringFormat* format, const Rect& textRect, int scrollFlags) noexcept
      : graphics_(graphics), font_(font), format_(format), layout_(MeasuringRect(textRect, scrollFlags)) {}

  [[nodiscard]] std::optional<Gdiplus::SizeF> Measure(std::wstring_view text) const override;

 private:
  Gdiplus::GpGraphics* graphics_;
  Gdiplus::GpFont* font_;
  Gdiplus::GpStringFormat* format_;
  Gdiplus::RectF layout_;
};

}  // namespace tandrel
