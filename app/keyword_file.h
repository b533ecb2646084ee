// Keyword lists dropped onto the keyword box: a text file in GBK, or UTF-8 or
// UTF-16 with BOM (BOM-less UTF-8 is recognised too), one keyword a line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tandrel {

inline constexpr std::uint64_t kMaxKeywordFileBytes = 16u * 1024 * 1024;

enum class KeywordFileRefusal { kNone, kUnreadable, kTooLarge, kBinary };

struct KeywordFile {
  // The lines joined by CR LF, blank lines left out (an empty keyword line
  // would crawl every title the site has).
  std::wstring text;
  KeywordFileRefusal refusal = KeywordFileRefusal::kNone;
};

// The keyword text of a file's bytes; binary bytes are refused.
[[nodiscard]] KeywordFile DecodeKeywordFile(std::span<const std::uint8_t> bytes);
// Reads and decodes a file; one over kMaxKeywordFileBytes is not read.
[[nodiscard]] KeywordFile LoadKeywordFile(const std::wstring& path);

}  // namespace tandrel
