// Access keys of captioned controls: the character after the first "&" of
// the caption (dui/core/access_key.h), registered with the control's host
// (EXM_ADDMNEMONIC).
#pragma once

#include <string_view>

namespace tandrel {

class ExControl;

// Tells the control's host the caption's key (0 removes the control's
// entry); true when the host took it.
bool RegisterAccessKey(ExControl& control, std::wstring_view caption);

}  // namespace tandrel
