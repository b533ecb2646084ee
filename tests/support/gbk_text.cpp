/*
 * Turns test texts into bytes. Gbk passes the UTF-8 code units to Utf8ToGbk as chars, and
 * Utf16WithBom writes FF FE and then each code unit low byte first, so L"A" becomes FF FE 41 00.
 */
#include "tests/support/gbk_text.h"

#include "base/text_conversion.h"

namespace tandrel::testsupport {

std::string Gbk(std::u8string_view utf8) {
  return Utf8ToGbk(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::vector<std::uint8_t> BytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> Utf16WithBom(std::wstring_view text) {
  std::vector<std::uint8_t> bytes{0xFF, 0xFE};
  for (wchar_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

}  // namespace tandrel::testsupport
