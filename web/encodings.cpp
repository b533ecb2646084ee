#include "web/encodings.h"

namespace tandrel {

std::size_t SplitGbkChars(std::string_view text, std::vector<std::string>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    // A lead byte that ends the text is a character of its own.
    const std::size_t len = (static_cast<unsigned char>(text[i]) < 0x80 || i + 1 == text.size()) ? 1 : 2;
    out.emplace_back(text.substr(i, len));
    i += len;
  }
  return out.size();
}

}  // namespace tandrel
