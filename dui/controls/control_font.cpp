/*
 * Keeps a control's font either as the shared default, with own_ empty and font_ pointing at it,
 * or as an owned handle in own_ that font_ aliases. The getters and setters run on the control's
 * window thread. A setter goes through Remake, which builds a whole font from the given values and
 * the current font's others, then through Replace, which frees the old font, adopts the new one
 * and calls the control's changed_ follow-up.
 */
#include "dui/controls/control_font.h"

#include <utility>

#include "dui/core/drawing.h"
#include "dui/core/gdiplus_services.h"

namespace tandrel {

void ControlFont::Open(const std::optional<std::string>& name, std::optional<int> size,
                       std::optional<int> style) {
  // With no option at all the control shares the default font and owns nothing.
  if (!name && !size && !style) {
    own_.reset();
    font_ = DefaultFont();
  } else {
    own_ = MakeFont(name ? *name : FontFamilyName(DefaultFont()),
                    static_cast<float>(size.value_or(12)), style.value_or(0));
    font_ = own_.get();
  }
}

void ControlFont::Free() {
  control_.RunOnWindowThread([this] {
    own_.reset();
    font_ = nullptr;
  });
}

void ControlFont::Replace(FontHandle font) {
  Free();
  if (font.get() == DefaultFont()) {
    // The shared default font is never deleted, however it came in.
    (void)font.release();
    font_ = DefaultFont();
  } else {
    own_ = std::move(font);
    font_ = own_.get();
  }
  changed_();
}

void ControlFont::Remake(std::optional<std::string> family, std::optional<float> size,
                         std::optional<int> style) {
  Gdiplus::GpFont* current = font_;
  FontHandle made = MakeFont(family ? *family : FontFamilyName(current),
                             size ? *size : gdip::FontSize(current).value_or(12.0f),
                             style ? *style : gdip::FontStyle(current).value_or(0));
  // A failed MakeFont leaves the current font in place and skips changed_.
  if (made) Replace(std::move(made));
}

std::string ControlFont::Name(std::optional<std::string> name) {
  return control_.RunOnWindowThread([&] {
    if (name) Remake(*name, std::nullopt, std::nullopt);
    return FontFamilyName(font_);
  });
}

int ControlFont::Style(std::optional<int> style) {
  return control_.RunOnWindowThread([&] {
    if (style) Remake(std::nullopt, std::nullopt, *style);
    return gdip::FontStyle(font_).value_or(0);
  });
}

float ControlFont::Size(std::optional<int> pixels) {
  return control_.RunOnWindowThread([&] {
    if (pixels) Remake(std::nullopt, static_cast<float>(*pixels), std::nullopt);
    return gdip::FontSize(font_).value_or(0.0f);
  });
}

Gdiplus::GpFont* ControlFont::Take(std::optional<FontHandle> font) {
  return control_.RunOnWindowThread([&] {
    if (font) Replace(std::move(*font));
    return font_;
  });
}

}  // namespace tandrel
