// The encodings of the text files Tandrel reads and writes, the UTF-8
// byte-order mark, and how a file's encoding is told from its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tandrel {

enum class TextEncoding { kGbk, kUtf8, kUtf16 };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing past U+10FFFF.
[[nodiscard]] bool IsValidUtf8(std::span<const std::uint8_t> bytes) noexcept;

// Which marks and guesses decide a file's encoding; without any, it is GBK.
struct EncodingClues {
  bool utf16Mark = true;    // FF FE: UTF-16 (little-endian)
  bool bomlessUtf8 = false;  // valid UTF-8 with a multi-byte sequence, unmarked (GBK text almost never is)
};
// The one rule: a UTF-16 mark (when a clue), then the UTF-8 mark, then an
// unmarked UTF-8 guess (when a clue), else GBK.
[[nodiscard]] TextEncoding SniffEncoding(std::span<const std::uint8_t> bytes, EncodingClues clues) noexcept;

// Tandrel.ini: a mark decides, as Windows' own profile files are read.
[[nodiscard]] inline TextEncoding SettingsFileEncoding(std::span<const std::uint8_t> bytes) noexcept {
  return SniffEncoding(bytes, {});
}
// A keyword file comes from any editor, and many save UTF-8 unmarked; the
// output file's UTF-8 always starts with the mark Tandrel wrote, so there a
// UTF-8 mark means UTF-8 and anything else GBK.
[[nodiscard]] inline TextEncoding KeywordFileEncoding(std::span<const std::uint8_t> bytes) noexcept {
  return SniffEncoding(bytes, {.utf16Mark = true, .bomlessUtf8 = true});
}
[[nodiscard]] inline TextEncoding OutputFileEncoding(std::span<const std::uint8_t> head) noexcept {
  return SniffEncoding(head, {.utf16Mark = false, .bomlessUtf8 = false});
}
[[nodiscard]] inline TextEncoding OutputFileEncoding(std::string_view head) noexcept {
  return OutputFileEncoding(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
}

}  // namespace tandrel
