// EditCaret: the edit box's caret: a column drawn on the host's image where
// the view puts it, blinking on a timer of the window while the box has the
// focus, with the system caret following it for input methods.
#pragma once

#include <windows.h>

#include "dui/controls/edit/edit_ime_p.h"
#include "dui/core/drawing.h"
#include "dui/core/window_services.h"

namespace tandrel {

class ExHost;

// The caret blinks at this period while the box has the focus.
inline constexpr UINT kEditBlinkMs = 500;

class EditCaret {
 public:
  // The blink's WM_TIMER comes to the window with the id (the box's handle).
  void StartBlinking(HWND window, UINT_PTR id);
  void StopBlinking() noexcept { blinkTimer_.reset(); }
  void CreateSystemCaret(HWND window, int height) noexcept { systemCaret_.Create(window, height); }
  void DestroySystemCaret() noexcept { systemCaret_.Destroy(); }

  // Draws (show) or removes it on the host's image; box: the box's bounds,
  // caretRect: the view's caret in the box. Reset shows it at once, moves
  // the system caret there and restarts the blink.
  void Draw(ExHost& host, const Rect& box, const Rect& caretRect, bool show, bool reset);
  // At a blink tick: whether the caret shows next.
  [[nodiscard]] bool ShowsNext() const noexcept { return phase_ % 2 != 0; }

  [[nodiscard]] bool blinking() const noexcept { return static_cast<bool>(blinkTimer_); }
  [[nodiscard]] int phase() const noexcept { return phase_; }

 private:
  int phase_ = 0;
  WindowTimer blinkTimer_;  // identifier: the box's handle
  SystemCaret systemCaret_;
};

}  // namespace tandrel
