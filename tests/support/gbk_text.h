// Test texts are written in UTF-8 and turned into the system's GBK here.
#pragma once

#include <string>
#include <string_view>

namespace tandrel::testsupport {

// The GBK (code page 936) bytes of a UTF-8 text.
[[nodiscard]] std::string Gbk(std::u8string_view utf8);

}  // namespace tandrel::testsupport
