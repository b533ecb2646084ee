// What typing puts into an edit box: which characters a box's mode takes, and
// the echo of an inserted input-method result that the window may still
// deliver as characters.
#pragma once

#include <string>
#include <utility>

namespace tandrel {

// Whether a typed UTF-16 unit goes into a box of the mode (kEditMode*);
// text: the box's GBK text now. Control characters and the low half of a
// surrogate pair never do (Backspace, Enter and Tab arrive as keys).
[[nodiscard]] bool EditTakesChar(int mode, wchar_t unit, const std::string& text);

// Characters of an inserted composition result that the window may still
// deliver as WM_IME_CHAR or WM_CHAR; they are not inserted twice.
class ImeEcho {
 public:
  void Expect(std::wstring result) { pending_ = std::move(result); }
  void Clear() noexcept { pending_.clear(); }
  // True when the character is the next one of the echo (swallowed); any
  // other character ends the echo.
  bool Swallow(wchar_t unit);

 private:
  std::wstring pending_;
};

}  // namespace tandrel
