/*
 * Reads an input method's result string, takes a window's input context away and restores it, and
 * places a hidden system caret. ImmGetCompositionStringW is called twice, once for the size and
 * once for the text. The detachment keeps the window and its old context until Reattach or its
 * destructor restores them.
 */
#include "dui/controls/edit/edit_ime_p.h"

#include <string>

#include "dui/core/handles.h"

namespace tandrel {

std::optional<std::wstring> ImeResultString(HWND window, LPARAM lparam) {
  if ((lparam & GCS_RESULTSTR) == 0) return std::nullopt;
  ImeContext context(window);
  if (!context) return std::nullopt;
  // With no buffer, the call returns the result's size in bytes.
  const LONG bytes = ::ImmGetCompositionStringW(context.get(), GCS_RESULTSTR, nullptr, 0);
  if (bytes <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(bytes) / sizeof(wchar_t), L'\0');
  const LONG got = ::ImmGetCompositionStringW(context.get(), GCS_RESULTSTR, wide.data(),
                                              static_cast<DWORD>(bytes));
  if (got <= 0) return std::nullopt;
  // The second call may return fewer bytes than the first reported, so the string is cut to that
  // size.
  wide.resize(static_cast<std::size_t>(got) / sizeof(wchar_t));
  return wide;
}

void ImeDetachment::Detach(HWND window) noexcept {
  // Only one detachment is held at a time; a second Detach is ignored, so the first saved context
  // is not lost.
  if (window_ != nullptr || window == nullptr) return;
  window_ = window;
  saved_ = ::ImmAssociateContext(window, nullptr);
}

void ImeDetachment::Reattach() noexcept {
  if (window_ == nullptr) return;
  // The saved context is restored only while the window still exists.
  if (::IsWindow(window_)) ::ImmAssociateContext(window_, saved_);
  window_ = nullptr;
  saved_ = nullptr;
}

void SystemCaret::Create(HWND window, int height) noexcept {
  // A thread has one system caret, so any earlier one goes first.
  Destroy();
  created_ = ::CreateCaret(window, nullptr, 1, height) != FALSE;
}

void SystemCaret::MoveTo(int x, int y) const noexcept {
  if (created_) ::SetCaretPos(x, y);
}

void SystemCaret::Destroy() noexcept {
  if (created_) ::DestroyCaret();
  created_ = false;
}

}  // namespace tandrel
