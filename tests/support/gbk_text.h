// Test texts are written in UTF-8 and turned into the system's GBK here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel::testsupport {

// The GBK (code page 936) bytes of a UTF-8 text.
[[nodiscard]] std::string Gbk(std::u8string_view utf8);

// File contents for tests of text files.
[[nodiscard]] std::vector<std::uint8_t> BytesOf(std::string_view text);
// UTF-16 little-endian with its byte-order mark.
[[nodiscard]] std::vector<std::uint8_t> Utf16WithBom(std::wstring_view text);

}  // namespace tandrel::testsupport
