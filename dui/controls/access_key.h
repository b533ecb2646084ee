// Registering a captioned control's access key with its host.
#pragma once

#include <string_view>

namespace tandrel {

class ExControl;

// Tells the control's host the caption's key (AccessKeyOf; 0 removes the
// control's entry). True when the host took it.
bool RegisterAccessKey(ExControl& control, std::wstring_view caption);

}  // namespace tandrel
