// The standard Save dialog, for a file titles are appended to.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// The file the user picks, starting with `suggested` (a name or a full path)
// in `folder` when given; nothing when the dialog was cancelled. Titles are
// appended to a file that is there, so choosing one replaces nothing.
[[nodiscard]] std::optional<std::wstring> AskFileToAppendTo(HWND owner, std::wstring_view suggested,
                                                            std::wstring_view folder = {});

}  // namespace tandrel
