/*
 * Decides which typed UTF-16 units a box's mode accepts, and drops characters that repeat an
 * inserted input-method result, matching them one at a time in order.
 */
#include "dui/controls/edit/edit_typing_p.h"

#include "dui/controls/edit/edit_buffer_p.h"

namespace tandrel {

bool EditTakesChar(int mode, wchar_t unit, const std::string& text) {
  // Units below 28, DEL, and low surrogates in the range 0xDC00 to 0xDFFF are refused.
  if (unit < 28 || unit == 127 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
  if (mode == kEditModeInteger && !((unit >= L'0' && unit <= L'9') || unit == L'-')) return false;
  if (mode == kEditModeDecimal) {
    if (unit < 45 || unit > 57) return false;
    // A decimal box takes at most one '.'.
    if (unit == L'.' && text.find('.') != std::string::npos) return false;
  }
  return true;
}

bool ImeEcho::Swallow(wchar_t unit) {
  if (pending_.empty()) return false;
  if (pending_.front() == unit) {
    pending_.erase(0, 1);
    return true;
  }
  // A mismatch ends the whole echo, so no later character is swallowed.
  pending_.clear();
  return false;
}

}  // namespace tandrel
