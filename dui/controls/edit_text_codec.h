// GBK (code page 936) and UTF-16 for the edit box, refusing what GBK cannot
// hold instead of storing "?".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

[[nodiscard]] std::wstring GbkToWideText(std::string_view gbk);
// The GBK bytes of the text; empty when any character has no GBK form.
[[nodiscard]] std::optional<std::string> StrictGbk(std::wstring_view wide);
// The GBK bytes of the characters that have a GBK form; dropped reports
// whether any had none.
[[nodiscard]] std::string HoldableGbk(std::wstring_view wide, bool* dropped = nullptr);

}  // namespace tandrel
