#include "dui/controls/control_font.h"

#include <utility>

#include "dui/core/drawing.h"
#include "dui/core/gdiplus_services.h"

namespace tandrel {

void ControlFont::Open(const std::optional<std::string>& name, std::optional<int> size,
                       std::optional<int> style) {
  if (!name && !size && !style) {
    font_ = FontHandle::Borrow(DefaultFont());
  } else {
    font_ = MakeFont(name ? *name : FontFamilyName(DefaultFont()),
                     static_cast<float>(size.value_or(12)), style.value_or(0));
  }
}

void ControlFont::Free() {
  control_.RunOnWindowThread([this] {
    // The shared default font is never deleted, however it came in.
    if (font_.get() == DefaultFont()) {
      (void)font_.release();
    } else {
      font_.reset();
    }
  });
}

void ControlFont::Replace(FontHandle font) {
  Free();
  font_ = std::move(font);
  changed_();
}

void ControlFont::Remake(std::optional<std::string> family, std::optional<float> size,
                         std::optional<int> style) {
  Gdiplus::GpFont* current = font_.get();
  FontHandle made = MakeFont(family ? *family : FontFamilyName(current),
                             size ? *size : gdip::FontSize(current).value_or(12.0f),
                             style ? *style : gdip::FontStyle(current).value_or(0));
  if (made) Replace(std::move(made));
}

std::string ControlFont::Name(std::optional<std::string> name) {
  return control_.RunOnWindowThread([&] {
    if (name) Remake(*name, std::nullopt, std::nullopt);
    return FontFamilyName(font_.get());
  });
}

int ControlFont::Style(std::optional<int> style) {
  return control_.RunOnWindowThread([&] {
    if (style) Remake(std::nullopt, std::nullopt, *style);
    return gdip::FontStyle(font_.get()).value_or(0);
  });
}

float ControlFont::Size(std::optional<int> pixels) {
  return control_.RunOnWindowThread([&] {
    if (pixels) Remake(std::nullopt, static_cast<float>(*pixels), std::nullopt);
    return gdip::FontSize(font_.get()).value_or(0.0f);
  });
}

Gdiplus::GpFont* ControlFont::Take(std::optional<FontHandle> font) {
  return control_.RunOnWindowThread([&] {
    if (font) Replace(std::move(*font));
    return font_.get();
  });
}

}  // namespace tandrel
