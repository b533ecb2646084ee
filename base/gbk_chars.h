// Walking GBK text character by character. Two bytes form one character only
// when the first is 0x81-0xFE and the second 0x40-0xFE but not 0x7F; any
// other byte is a character of its own, so a stray lead byte never takes a
// line end or another ASCII separator with it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tandrel {

[[nodiscard]] constexpr bool IsGbkLeadByte(char c) noexcept {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}
[[nodiscard]] constexpr bool IsGbkTrailByte(char c) noexcept {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}
// The byte length (1 or 2) of the character at byte `i` (i < text.size()).
[[nodiscard]] constexpr std::size_t GbkCharLength(std::string_view text, std::size_t i) noexcept {
  return i + 1 < text.size() && IsGbkLeadByte(text[i]) && IsGbkTrailByte(text[i + 1]) ? 2 : 1;
}

}  // namespace tandrel
