/*
 * Turns a dropped keyword file into keyword-box text. LoadKeywordFile reads the bytes up to
 * kMaxKeywordFileBytes and maps read failures to refusals. DecodeKeywordFile then decodes the
 * bytes in the encoding KeywordFileEncoding detects, refuses text with control characters, and
 * joins the non-blank lines with CR LF.
 */
#include "app/keyword_file.h"

#include <algorithm>

#include "app/text_file.h"

namespace tandrel {
namespace {

// Control characters other than tab, line ends and form feed occur in no text file.
bool LooksBinary(std::wstring_view text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) {
    return (c < 0x20 && c != L'\t' && c != L'\r' && c != L'\n' && c != L'\f') || c == 0x7F;
  });
}

// An empty line counts as blank too, because all_of is true on an empty range; U+3000 is the
// ideographic space.
bool IsBlank(std::wstring_view line) {
  return std::all_of(line.begin(), line.end(), [](wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; });
}

}  // namespace

KeywordFile DecodeKeywordFile(std::span<const std::uint8_t> bytes) {
  KeywordFile result;
  // Checked here as well as in LoadKeywordFile, because DecodeKeywordFile can be handed bytes
  // directly.
  if (bytes.size() > kMaxKeywordFileBytes) {
    result.refusal = KeywordFileRefusal::kTooLarge;
    return result;
  }
  const std::optional<std::wstring> text = DecodeText(bytes, KeywordFileEncoding(bytes));
  if (!text || LooksBinary(*text)) {
    result.refusal = KeywordFileRefusal::kBinary;
    return result;
  }
  for (const std::wstring& line : SplitTextLines(*text)) {
    if (IsBlank(line)) continue;
    // The separator goes only between kept lines, so the text never starts or ends with CR LF.
    if (!result.text.empty()) result.text += L"\r\n";
    result.text += line;
  }
  return result;
}

KeywordFile LoadKeywordFile(const std::wstring& path) {
  const FileBytes file = ReadFileBytes(path, kMaxKeywordFileBytes);
  if (file.failure == ReadFailure::kTooLarge) return {{}, KeywordFileRefusal::kTooLarge};
  if (file.failure != ReadFailure::kNone) return {{}, KeywordFileRefusal::kUnreadable};
  return DecodeKeywordFile(file.bytes);
}

}  // namespace tandrel
