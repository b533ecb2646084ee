// Access keys of captioned controls: the character after the first "&" of
// the caption, registered with the control's host (EXM_ADDMNEMONIC).
#pragma once

#include <string_view>

namespace tandrel {

class ExControl;

// The key of a caption (its GBK byte after the first "&"), 0 without one.
[[nodiscard]] unsigned char AccessKeyOf(std::wstring_view caption);
// Tells the control's host the caption's key (0 removes the control's
// entry); true when the host took it.
bool RegisterAccessKey(ExControl& control, std::wstring_view caption);

}  // namespace tandrel
