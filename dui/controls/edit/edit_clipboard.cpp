/*
 * Moves GBK text to and from the clipboard. Writing opens and empties the clipboard, then puts the
 * text up as CF_TEXT and as CF_UNICODETEXT, each in its own movable block. Reading picks one
 * format, bounds the text by its block's size, and turns wide text into GBK through HoldableGbk.
 */
#include "dui/controls/edit/edit_clipboard_p.h"

#include <cstring>
#include <utility>

#include "base/text_conversion.h"
#include "dui/core/handles.h"

namespace tandrel {

namespace {

// The clipboard held open by this thread; closed on scope exit.
class OpenedClipboard {
 public:
  // Whether the open succeeded decides whether the destructor closes the clipboard, so a failed
  // open is never closed.
  explicit OpenedClipboard(HWND owner) noexcept : open_(::OpenClipboard(owner) != FALSE) {}
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  ~OpenedClipboard() {
    if (open_) ::CloseClipboard();
  }
  explicit operator bool() const noexcept { return open_; }

 private:
  bool open_;
};

// A movable block holding the bytes; empty when it cannot be had.
GlobalMemory BlockOf(const void* data, std::size_t bytes) {
  // Clipboard data must be a movable global block; any failure gives an empty block, which Put
  // then refuses.
  GlobalMemory block(::GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!block) return block;
  LockedGlobal locked(block.get());
  if (locked.data() == nullptr) return GlobalMemory();
  std::memcpy(locked.data(), data, bytes);
  return block;
}

// Hands the block to the clipboard, which owns it once the call succeeds.
bool Put(UINT format, GlobalMemory block) {
  if (!block || ::SetClipboardData(format, block.get()) == nullptr) return false;
  // Once SetClipboardData succeeds, the clipboard owns the block, so it is released here rather
  // than freed with block.
  static_cast<void>(block.release());
  return true;
}

}  // namespace

std::string HoldableGbk(std::wstring_view wide, bool* dropped) {
  if (dropped != nullptr) *dropped = false;
  // Converting the whole string at once is tried first; the loop below runs only when some
  // character has no GBK form.
  if (std::optional<std::string> whole = WideToGbkExact(wide)) return *whole;
  std::string gbk;
  for (std::size_t i = 0; i < wide.size();) {
    // A high surrogate followed by another unit is converted together with it as one character; a
    // lone high surrogate at the end is tried alone. For example, with a pair at index 1 of three
    // units, units is 2 and i jumps from 1 to 3.
    const bool pair = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size();
    const std::size_t units = pair ? 2 : 1;
    if (std::optional<std::string> one = WideToGbkExact(wide.substr(i, units))) {
      gbk += *one;
    } else if (dropped != nullptr) {
      *dropped = true;
    }
    i += units;
  }
  return gbk;
}

std::string LoneLineFeedsToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char previous = 0;
  for (const char c : text) {
    // For example, "a\nb\r\nc" becomes "a\r\nb\r\nc": only the LF without a CR before it gains
    // one.
    if (c == '\n' && previous != '\r') out.push_back('\r');
    out.push_back(c);
    previous = c;
  }
  return out;
}

bool EditClipboard::WriteText(HWND owner, std::string_view gbk) {
  OpenedClipboard clipboard(owner);
  if (!clipboard || !::EmptyClipboard()) return false;
  const std::string bytes(gbk);
  const std::wstring wide = GbkToWide(gbk);
  // The size includes the terminating null that both formats need.
  const bool ansi = Put(CF_TEXT, BlockOf(bytes.c_str(), bytes.size() + 1));
  const bool unicode = Put(CF_UNICODETEXT, BlockOf(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t)));
  // The call counts as done when at least one of the two formats went up.
  return ansi || unicode;
}

bool EditClipboard::WriteWideText(HWND owner, std::wstring_view wide) {
  OpenedClipboard clipboard(owner);
  if (!clipboard || !::EmptyClipboard()) return false;
  const std::string bytes = WideToGbk(wide);
  const std::wstring units(wide);
  const bool ansi = Put(CF_TEXT, BlockOf(bytes.c_str(), bytes.size() + 1));
  const bool unicode = Put(CF_UNICODETEXT, BlockOf(units.c_str(), (units.size() + 1) * sizeof(wchar_t)));
  return ansi || unicode;
}

std::optional<std::string> EditClipboard::ReadText(HWND owner, bool* dropped) {
  if (dropped != nullptr) *dropped = false;
  const bool unicode = ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  // CF_UNICODETEXT is preferred whenever it is there; CF_TEXT is read only without it.
  if (!unicode && ::IsClipboardFormatAvailable(CF_TEXT) == FALSE) return std::nullopt;
  OpenedClipboard clipboard(owner);
  if (!clipboard) return std::nullopt;
  HANDLE data = ::GetClipboardData(unicode ? CF_UNICODETEXT : CF_TEXT);
  if (data == nullptr) return std::nullopt;
  LockedGlobal locked(data);
  if (locked.data() == nullptr) return std::nullopt;
  // The block may be larger than the text, and strnlen and wcsnlen stop at its end if no null is
  // found.
  const std::size_t size = ::GlobalSize(data);
  if (!unicode) {
    const char* text = static_cast<const char*>(locked.data());
    return std::string(text, strnlen(text, size));
  }
  const wchar_t* text = static_cast<const wchar_t*>(locked.data());
  // GlobalSize counts bytes, so it is divided into wide units here.
  return HoldableGbk(std::wstring_view(text, wcsnlen(text, size / sizeof(wchar_t))), dropped);
}

bool EditClipboard::HasText() noexcept {
  return ::IsClipboardFormatAvailable(CF_TEXT) != FALSE ||
         ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

}  // namespace tandrel
