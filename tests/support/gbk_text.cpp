#include "tests/support/gbk_text.h"

#include "base/text_conversion.h"

namespace tandrel::testsupport {

std::string Gbk(std::u8string_view utf8) {
  return Utf8ToGbk(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

}  // namespace tandrel::testsupport
