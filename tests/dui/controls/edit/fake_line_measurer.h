// A line measurer for edit tests that need no GDI+: 7 pixels per UTF-16 unit,
// 16.5 per row; with a wrap width, long texts take more rows. Counts calls.
#pragma once

#include <optional>
#include <string_view>

#include "dui/controls/edit/edit_buffer_p.h"

namespace tandrel::testing {

class FakeLineMeasurer : public EditLineMeasurer {
 public:
  explicit FakeLineMeasurer(float wrapWidth = 0) : wrapWidth_(wrapWidth) {}
  std::optional<Gdiplus::SizeF> Measure(std::wstring_view text) const override {
    ++calls;
    float width = 7.0f * static_cast<float>(text.size());
    int rows = 1;
    if (wrapWidth_ > 0 && width > wrapWidth_) {
      rows = static_cast<int>((width + wrapWidth_ - 1) / wrapWidth_);
      width = wrapWidth_;
    }
    return Gdiplus::SizeF(width, 16.0f * static_cast<float>(rows) + 0.5f);
  }
  mutable int calls = 0;

 private:
  float wrapWidth_;
};

}  // namespace tandrel::testing
