/*
 * Converts the edit box's text between GBK bytes and UTF-16. StrictGbk takes a whole string or
 * refuses it. HoldableGbk first tries the whole string, and only when that is refused converts one
 * character at a time, keeping the characters that convert and reporting the rest as dropped.
 */
#include "base/text_conversion.h"
#include "dui/controls/edit_text_codec.h"

#include <windows.h>

#include "dui/core/drawing.h"

namespace tandrel {

namespace {

constexpr UINT kGbk = 936;

bool IsHighSurrogate(wchar_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsSurrogate(wchar_t c) noexcept { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

std::wstring GbkToWideText(std::string_view gbk) { return GbkToWide(gbk); }

std::optional<std::string> StrictGbk(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  // Code page 936 holds no character beyond the basic plane.
  for (const wchar_t unit : wide) {
    if (IsSurrogate(unit)) return std::nullopt;
  }
  BOOL usedDefault = FALSE;
  const int size = static_cast<int>(wide.size());
  // This first call only sizes the output. With WC_NO_BEST_FIT_CHARS and usedDefault, an
  // unmappable character refuses the whole text instead of becoming a default character.
  const int length = ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                           nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string gbk(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), size, gbk.data(), length, nullptr,
                        &usedDefault);
  if (usedDefault) return std::nullopt;
  return gbk;
}

std::string HoldableGbk(std::wstring_view wide, bool* dropped) {
  if (dropped != nullptr) *dropped = false;
  if (std::optional<std::string> whole = StrictGbk(wide)) return *whole;
  std::string gbk;
  for (std::size_t i = 0; i < wide.size();) {
    // A high surrogate followed by another unit is taken as a pair and judged as one character.
    // StrictGbk refuses any surrogate, so such a pair is always dropped.
    const std::size_t units = IsHighSurrogate(wide[i]) && i + 1 < wide.size() ? 2 : 1;
    if (std::optional<std::string> one = StrictGbk(wide.substr(i, units))) {
      gbk += *one;
    } else if (dropped != nullptr) {
      *dropped = true;
    }
    i += units;
  }
  return gbk;
}

}  // namespace tandrel
