// Reading the escapes of the search service's text, in one place: the
// string-literal escapes (\n, \xHH, \uHHHH, \" and the like), unescape()'s
// %uXXXX and %XX, and the curly quote that stands in for "'" meanwhile.
// UnescapeText (web/encodings.h) is built on it, and the title sieve reads
// plain pages (see FindInPlainText) with it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tandrel {

// The curly quote (GBK A1 AF, code page 936) that stands in for "'" while a
// text is read as a literal; it comes out as "'".
inline constexpr std::string_view kCurlyQuote = "\xA1\xAF";
// The same in UTF-16: one unit.
[[nodiscard]] wchar_t CurlyQuoteUnit();

// Each byte's value as a hexadecimal digit, or -1.
inline constexpr std::array<signed char, 256> kHexValues = [] {
  std::array<signed char, 256> values{};
  values.fill(-1);
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<signed char>(d);
  for (int d = 0; d < 6; ++d) {
    values['a' + d] = static_cast<signed char>(10 + d);
    values['A' + d] = static_cast<signed char>(10 + d);
  }
  return values;
}();

// The number in `count` hexadecimal digits at `p`, or -1 when any is none.
template <class Char>
[[nodiscard]] long HexNumber(const Char* p, int count) noexcept {
  long value = 0;
  int bad = 0;  // negative once any digit is no hex digit; checked once, at the end
  for (int k = 0; k < count; ++k) {
    const auto c = static_cast<std::make_unsigned_t<Char>>(p[k]);
    const int digit = c < kHexValues.size() ? kHexValues[c] : -1;
    bad |= digit;
    value = value * 16 + digit;
  }
  return bad < 0 ? -1 : value;
}

// unescape()'s reading of the text at `p` (with `left` units from there):
// %uXXXX or %XX, the unit and the escape's length; length 0 for anything else.
struct PercentEscape {
  wchar_t unit = 0;
  std::size_t length = 0;
};
template <class Char>
[[nodiscard]] PercentEscape ReadPercentEscape(const Char* p, std::size_t left) noexcept {
  if (left < 3 || p[0] != '%') return {};
  long value;
  if (left >= 6 && p[1] == 'u' && (value = HexNumber(p + 2, 4)) >= 0) return {static_cast<wchar_t>(value), 6};
  if ((value = HexNumber(p + 1, 2)) >= 0) return {static_cast<wchar_t>(value), 3};
  return {};
}

// The text (GBK) read as the body of a single-quoted string literal, then
// unescape()'d, as UnescapeText describes (web/encodings.h). False when it
// is no valid literal or reads as nothing; `out` is then of no use. Texts of
// ASCII bytes are read in one pass, others the general way.
bool ReadEscapedText(std::string_view text, std::wstring& out);
// The same, always the general way.
bool ReadEscapedTextGeneral(std::string_view text, std::wstring& out);

// ---- plain texts ----
//
// A text is plain when it is ASCII bytes without "%", "'", CR or LF, and its
// only escapes are \", \/ and \uXXXX of a unit beyond ASCII other than a line
// terminator (a unit below 0x80 unescape() could read as markup, a line
// terminator would end the literal). ReadEscapedText reads such a text unit
// by unit as PlainUnitAt does (the curly quote as "'"): its ASCII markup
// stays as it is, so it can be looked for in the raw bytes.

// The places of `stop` (an ASCII byte that no escape holds, such as '>') in
// a plain text, in order; false, and `stops` of no use, for any other text.
bool FindInPlainText(std::string_view text, char stop, std::vector<std::size_t>& stops);

// The unit of a plain text that starts at byte `at`, and the one that ends
// there, with where its bytes start and their number (0 where there is none).
struct PlainUnit {
  wchar_t unit = 0;
  std::size_t at = 0;
  std::size_t length = 0;
};
[[nodiscard]] inline PlainUnit PlainUnitAt(std::string_view text, std::size_t at) noexcept {
  if (at >= text.size()) return {0, at, 0};
  if (text[at] != '\\' || text.size() - at < 2) return {static_cast<wchar_t>(static_cast<unsigned char>(text[at])), at, 1};
  if (text[at + 1] != 'u') return {static_cast<wchar_t>(static_cast<unsigned char>(text[at + 1])), at, 2};
  const long value = text.size() - at >= 6 ? HexNumber(text.data() + at + 2, 4) : -1;
  return value < 0 ? PlainUnit{L'\\', at, 1} : PlainUnit{static_cast<wchar_t>(value), at, 6};
}
[[nodiscard]] inline PlainUnit PlainUnitBefore(std::string_view text, std::size_t at) noexcept {
  // Only an escape's first byte is a backslash, and \" and \/ end in no hex digit.
  if (at >= 2 && text[at - 2] == '\\') return {static_cast<wchar_t>(static_cast<unsigned char>(text[at - 1])), at - 2, 2};
  if (at >= 6 && text[at - 6] == '\\' && text[at - 5] == 'u') return PlainUnitAt(text, at - 6);
  if (at >= 1) return {static_cast<wchar_t>(static_cast<unsigned char>(text[at - 1])), at - 1, 1};
  return {0, at, 0};
}

// Appends what a stretch of a plain text reads as, where no escape is cut.
void AppendPlainText(std::string_view text, std::wstring& out);

}  // namespace tandrel
