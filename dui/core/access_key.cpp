#include "dui/core/access_key.h"

#include <windows.h>

namespace tandrel {
namespace {

[[nodiscard]] bool IsSurrogate(wchar_t c) noexcept { return c >= 0xD800 && c <= 0xDFFF; }

// The lower-case form by the system's own tables, which know every script.
[[nodiscard]] wchar_t Folded(wchar_t c) noexcept {
  ::CharLowerBuffW(&c, 1);
  return c;
}

}  // namespace

wchar_t AccessKeyOf(std::wstring_view caption) noexcept {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    const wchar_t next = caption[i + 1];
    if (next == L'&') {
      ++i;  // a literal ampersand
      continue;
    }
    return IsSurrogate(next) ? L'\0' : next;
  }
  return L'\0';
}

bool MatchesAccessKey(wchar_t key, wchar_t typed) noexcept {
  return key != L'\0' && (key == typed || Folded(key) == Folded(typed));
}

}  // namespace tandrel
