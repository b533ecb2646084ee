// Writing the window program's settings back into Tandrel.ini. The file is
// the user's: its encoding, comments, key order, line ends and the keys this
// program does not know are kept, and only the values asked for change.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

struct SettingValue {
  std::wstring_view section;
  std::wstring_view key;
  std::wstring value;  // one line, no line break
};

// The file's bytes with every value set. A key that is there gets the value in
// its first line (the one the reader takes), spelled as it was; a missing key
// goes after the last key of its section, a missing section at the end. The
// text keeps its encoding (ANSI/GBK, UTF-8 or UTF-16 with BOM) unless a value
// cannot be written in GBK: then the file becomes UTF-8 with BOM, which the
// reader takes too, rather than losing characters. Empty bytes start a new
// file (ANSI, CR LF).
[[nodiscard]] std::vector<std::uint8_t> UpdateSettingsBytes(std::span<const std::uint8_t> bytes,
                                                            std::span<const SettingValue> values);

// Sets the values in the settings file at `path` (created when missing): the
// new text goes to a file beside it first and replaces the old one whole, so a
// failed write leaves the old file as it was. 0, or the Windows error code.
[[nodiscard]] DWORD SaveSettingsValues(const std::wstring& path, std::span<const SettingValue> values);

}  // namespace tandrel
