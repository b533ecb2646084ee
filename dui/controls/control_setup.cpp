/*
 * Builds the string format the text controls share, and finds the border style of the host a
 * control will live in, through its window or its parent control's host, giving 0 when neither
 * yields one.
 */
#include "dui/controls/control_setup.h"

#include "dui/core/host.h"
#include "dui/core/string_format.h"

namespace tandrel {

StringFormatHandle MakeTextFormat(int flags, int align, int trimming, int hotkeyPrefix) {
  ExStringFormat format;
  format.Create(flags, 0);
  format.Align(align);
  format.Trimming(trimming);
  format.HotkeyPrefix(hotkeyPrefix);
  return format.TakeFormat();
}

int ParentBorderStyle(const ControlParent& parent) {
  ExHost* host = parent.window != nullptr    ? ExHost::FromWindow(parent.window)
                 : parent.control != nullptr ? parent.control->Host()
                                             : nullptr;
  return host != nullptr ? host->BorderStyle() : 0;
}

}  // namespace tandrel
