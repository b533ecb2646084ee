// ControlFont: the font a text control draws with. It is either the shared
// default font, held as a plain pointer and never deleted, or one of the
// control's own.
// The font operations of a control run on its window's thread (carried
// there) and end with the control's follow-up for a changed font.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "dui/core/control.h"
#include "dui/core/handles.h"

namespace tandrel {

class ControlFont {
 public:
  // changed: what the control does once the font was replaced (repaint; a
  // control that measures its text measures first).
  ControlFont(ExControl& control, std::function<void()> changed)
      : control_(control), changed_(std::move(changed)) {}
  ControlFont(const ControlFont&) = delete;
  ControlFont& operator=(const ControlFont&) = delete;

  // The font at creation: the shared default font when no option is given,
  // else one made from them (default family, 12 pixels, regular).
  void Open(const std::optional<std::string>& name, std::optional<int> size,
            std::optional<int> style);
  // Deletes the font unless it is the shared default font.
  void Free();

  // GBK family name.
  std::string Name(std::optional<std::string> name);
  int Style(std::optional<int> style);
  float Size(std::optional<int> pixels);
  // Takes the font over; handed the shared default font, the control goes
  // back to it and never deletes it.
  Gdiplus::GpFont* Take(std::optional<FontHandle> font);

  [[nodiscard]] Gdiplus::GpFont* get() const noexcept { return font_; }
  explicit operator bool() const noexcept { return font_ != nullptr; }

 private:
  // Replaces the font with one of the same family, size and style but the
  // values given; a font that cannot be made leaves the old one.
  void Remake(std::optional<std::string> family, std::optional<float> size,
              std::optional<int> style);
  void Replace(FontHandle font);

  ExControl& control_;
  std::function<void()> changed_;
  FontHandle own_;                     // empty while on the shared default font
  Gdiplus::GpFont* font_ = nullptr;    // own_'s font or the shared default font
};

}  // namespace tandrel
