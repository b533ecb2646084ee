// Access keys: the character after "&" in a caption, typed with Alt.
// Captions and typed keys are compared as UTF-16 characters, never as bytes.
#pragma once

#include <string_view>

namespace tandrel {

// The character after the first single "&", or 0 when there is none. "&&"
// is a literal ampersand; a trailing "&" or a surrogate (which Alt cannot
// type as one character) gives no key.
[[nodiscard]] wchar_t AccessKeyOf(std::wstring_view caption) noexcept;

// Whether the typed character (a WM_SYSCHAR's) selects the key, without regard to case.
[[nodiscard]] bool MatchesAccessKey(wchar_t key, wchar_t typed) noexcept;

}  // namespace tandrel
