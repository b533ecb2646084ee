/*
 * Sends the host window EXM_ADDMNEMONIC with the control and its caption's access key. A control
 * without a window fails, and only a reply of 1 counts as taken.
 */
#include "dui/controls/access_key.h"

#include "dui/core/access_key.h"
#include "dui/core/control.h"
#include "dui/core/control_word.h"
#include "dui/core/events.h"

namespace tandrel {

bool RegisterAccessKey(ExControl& control, std::wstring_view caption) {
  HWND window = control.Window();
  if (window == nullptr) return false;
  return SendMessageW(window, EXM_ADDMNEMONIC, ControlWord<WPARAM>(&control),
                      static_cast<LPARAM>(AccessKeyOf(caption))) == 1;
}

}  // namespace tandrel
