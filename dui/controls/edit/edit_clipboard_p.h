// The clipboard as an edit box uses it: GBK text in, GBK text out. Writing
// puts the text up both as CF_TEXT (GBK) and as CF_UNICODETEXT, so programs
// of any code page read it right; reading takes CF_UNICODETEXT when it is
// there (converted through code page 936) and CF_TEXT otherwise.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// The GBK bytes of the characters GBK can hold; dropped reports whether any
// could not be held.
[[nodiscard]] std::string HoldableGbk(std::wstring_view wide, bool* dropped = nullptr);

// Every lone LF (not after a CR) becomes CR LF, so text with bare LF line
// breaks keeps its lines when it goes into a box.
[[nodiscard]] std::string LoneLineFeedsToCrLf(std::string_view text);

class EditClipboard {
 public:
  // Replaces the clipboard's contents; false when it could not be opened.
  static bool WriteText(HWND owner, std::string_view gbk);
  // The same from UTF-16, every character kept in CF_UNICODETEXT; CF_TEXT
  // holds the GBK form ("?" for a character GBK lacks).
  static bool WriteWideText(HWND owner, std::wstring_view wide);
  // The clipboard's text as GBK; empty when it holds none. Characters GBK
  // cannot hold are left out (dropped reports whether any were).
  [[nodiscard]] static std::optional<std::string> ReadText(HWND owner, bool* dropped = nullptr);
  [[nodiscard]] static bool HasText() noexcept;
};

}  // namespace tandrel
