// What an edit box needs of the input method: the result string of a
// composition, switching the window's input context off while a box that
// takes no composed text has the focus, and the hidden system caret that
// tells the input method where to put its window.
#pragma once

#include <windows.h>
#include <imm.h>

#include <optional>
#include <string>

namespace tandrel {

// The composition's result string when the lparam of WM_IME_COMPOSITION
// carries one (GCS_RESULTSTR).
[[nodiscard]] std::optional<std::wstring> ImeResultString(HWND window, LPARAM lparam);

// The window's input context taken away until Reattach (or scope exit).
class ImeDetachment {
 public:
  ImeDetachment() noexcept = default;
  ImeDetachment(const ImeDetachment&) = delete;
  ImeDetachment& operator=(const ImeDetachment&) = delete;
  ~ImeDetachment() { Reattach(); }
  void Detach(HWND window) noexcept;
  void Reattach() noexcept;
  [[nodiscard]] bool detached() const noexcept { return window_ != nullptr; }

 private:
  HWND window_ = nullptr;
  HIMC saved_ = nullptr;
};

// The thread's system caret on a window; never shown, only placed.
class SystemCaret {
 public:
  SystemCaret() noexcept = default;
  SystemCaret(const SystemCaret&) = delete;
  SystemCaret& operator=(const SystemCaret&) = delete;
  ~SystemCaret() { Destroy(); }
  void Create(HWND window, int height) noexcept;
  void MoveTo(int x, int y) const noexcept;
  void Destroy() noexcept;
  [[nodiscard]] bool exists() const noexcept { return created_; }

 private:
  bool created_ = false;
};

}  // namespace tandrel
