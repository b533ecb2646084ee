/*
 * Decides a file's encoding from its bytes. SniffEncoding checks marks in a fixed order and, only
 * when the clues allow, uses IsValidUtf8 to accept unmarked UTF-8.
 */
#include "app/text_encoding.h"

#include <algorithm>

namespace tandrel {

bool IsValidUtf8(std::span<const std::uint8_t> bytes) noexcept {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    std::size_t length = 0;
    std::uint32_t low = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2, low = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, low = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, low = 0x10000;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    // Keeps the lead byte's payload bits: 0xFF >> 3 = 0x1F keeps five bits of a two-byte lead, and
    // 0xFF >> 5 = 0x07 keeps three bits of a four-byte lead.
    std::uint32_t code = b & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    // low rejects overlong forms, so E0 80 80 decodes to 0, which is below 0x800. F4 90 80 80
    // passes the lead check but is over 0x10FFFF.
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

TextEncoding SniffEncoding(std::span<const std::uint8_t> bytes, EncodingClues clues) noexcept {
  if (clues.utf16Mark && bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return TextEncoding::kUtf16;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with(kUtf8ByteOrderMark)) return TextEncoding::kUtf8;
  if (clues.bomlessUtf8) {
    // Pure ASCII stays GBK, since it reads the same either way.
    const bool multiByte = std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= 0x80; });
    if (multiByte && IsValidUtf8(bytes)) return TextEncoding::kUtf8;
  }
  return TextEncoding::kGbk;
}

}  // namespace tandrel
