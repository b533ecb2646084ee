// Property operations the controls share: given a value it is stored and the
// control repainted; the current value is always returned. They run on the
// control's window thread, like every control operation.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "base/text_conversion.h"
#include "dui/core/control.h"
#include "dui/core/drawing.h"

namespace tandrel {

// A plain looks property: any value given is stored and repainted.
template <class T>
T RepaintingProperty(ExControl& control, T& field, std::optional<T> value) {
  return control.RunOnWindowThread([&] {
    if (value) {
      field = std::move(*value);
      control.Repaint();
    }
    return field;
  });
}

// A property an equal value leaves alone; a new one gets the control's
// follow-up (re-measuring, say) before the repaint.
template <class T, class F>
T ChangedProperty(ExControl& control, T& field, std::optional<T> value, F&& changed) {
  return control.RunOnWindowThread([&] {
    if (value && *value != field) {
      field = std::move(*value);
      changed();
      control.Repaint();
    }
    return field;
  });
}

// The GBK face of a UTF-16 text property: a text given goes in as UTF-16 and
// comes back as given; without one the current text comes back as GBK.
template <class F>
std::string GbkTextProperty(std::optional<std::string> text, F&& wide) {
  if (!text) return WideToGbk(wide(std::optional<std::wstring>()));
  wide(std::optional<std::wstring>(GbkToWide(*text)));
  return *text;
}

}  // namespace tandrel
