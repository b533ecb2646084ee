// The one place where text changes encoding. Text inside the system is GBK
// (code page 936, always named, never CP_ACP); UTF-16 is only for wide Win32,
// GDI+ and COM calls and for file paths; UTF-8 only for the command-line
// tools' streams.
//
// No best-fit: a UTF-16 character that GBK cannot hold (Thai, most accented
// Latin letters, a lone surrogate) becomes "?". Best-fit would swap in a
// look-alike instead ("À" -> "A", a fullwidth quote -> a plain one), which
// changes what a keyword matches, can turn harmless text into a separator or
// quote, and cannot be told apart from the real character afterwards. Callers
// that must refuse such characters rather than lose them (an edit box) ask
// WideToGbkExact or GbkCanHold first.
//
// Decoding never fails: bytes that are no GBK character become a substitute
// character, and invalid UTF-8 or a lone surrogate on the way to UTF-8
// becomes U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

inline constexpr unsigned kGbkCodePage = 936;

[[nodiscard]] std::wstring GbkToWide(std::string_view gbk);
// GbkToWide and WideToGbk appending to `out`. ASCII maps to itself both ways,
// so it is copied here and only the runs between go through the system's
// conversion, one call each.
void AppendGbkToWide(std::string_view gbk, std::wstring& out);
// True when every character was kept (none became "?"): then the text
// converts back to exactly the units it came from.
bool AppendWideToGbk(std::wstring_view wide, std::string& out);
// Characters GBK cannot hold become "?".
[[nodiscard]] std::string WideToGbk(std::wstring_view wide);
// Nothing when any character would be lost.
[[nodiscard]] std::optional<std::string> WideToGbkExact(std::wstring_view wide);
[[nodiscard]] bool GbkCanHold(std::wstring_view wide);

[[nodiscard]] std::wstring Utf8ToWide(std::string_view utf8);
[[nodiscard]] std::string WideToUtf8(std::wstring_view wide);
[[nodiscard]] std::string GbkToUtf8(std::string_view gbk);
// Characters GBK cannot hold become "?".
[[nodiscard]] std::string Utf8ToGbk(std::string_view utf8);

}  // namespace tandrel
