#include "tests/support/gbk_text.h"

#include <windows.h>

#include "web/encodings.h"

namespace tandrel::testsupport {

std::string Gbk(std::u8string_view utf8) {
  if (utf8.empty()) return {};
  const auto* bytes = reinterpret_cast<const char*>(utf8.data());
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes, size, wide.data(), static_cast<int>(wide.size()));
  const int wideSize = static_cast<int>(wide.size());
  std::string gbk(static_cast<std::size_t>(WideCharToMultiByte(kGbkCodePage, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(kGbkCodePage, 0, wide.data(), wideSize, gbk.data(), static_cast<int>(gbk.size()), nullptr, nullptr);
  return gbk;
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
