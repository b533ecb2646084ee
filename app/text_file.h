// Small text files the user hands the program (settings, keyword lists):
// read whole with a size cap, and decoded by their byte-order mark.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/text_encoding.h"

namespace tandrel {

enum class ReadFailure { kNone, kUnreadable, kTooLarge };

struct FileBytes {
  std::vector<std::uint8_t> bytes;
  ReadFailure failure = ReadFailure::kNone;
};

// The whole file, or a failure; a file over `cap` bytes is not read at all.
[[nodiscard]] FileBytes ReadFileBytes(const std::wstring& path, std::uint64_t cap);

// The text without its BOM. Strict: nullopt when the bytes are not valid in
// the encoding (an odd UTF-16 length, a broken UTF-8 or GBK sequence);
// otherwise a broken sequence becomes a replacement character.
[[nodiscard]] std::optional<std::wstring> DecodeText(std::span<const std::uint8_t> bytes,
                                                     TextEncoding encoding, bool strict = true);

// Splits on CR LF, LF or a lone CR; a final line end gives no empty line.
[[nodiscard]] std::vector<std::wstring> SplitTextLines(std::wstring_view text);

}  // namespace tandrel
