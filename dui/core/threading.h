// Which thread runs what in the toolkit; the rule is written here once.
//
// - A host (ExHost and its parts: input routing, caption, composition and
//   presentation, window effects, the repaint queue) belongs to its window's
//   thread. Nothing of it is called from another thread; debug builds check
//   this where the host is entered (ExpectWindowThread).
// - A control class's code (HandleEvent, bound routines, paint passes, timer
//   routines) and the host's composition run on that thread as well.
// - Control operations (the public operations of ExControl and of the control
//   classes) may be called from any thread. Called elsewhere, an operation is
//   carried to the window's thread and runs there while the caller waits
//   (ExControl::RunOnWindowThread over WindowThreadCarriage). So no lock
//   guards a control's data and no paint pass or composition sees it half
//   changed. Nothing waits for a suspended host: it keeps what it refused
//   (a control's move) and composes it when it resumes.
// - Other threads reach a host only through its window messages (EXM_RELAY,
//   EXM_REDRAWRECT, EXM_MOVED, the carriage's message).
#pragma once

#include <windows.h>

#include <cassert>

namespace tandrel {

// True on the window's own thread, or when there is no live window.
[[nodiscard]] inline bool OnThreadOf(HWND window) noexcept {
  if (window == nullptr) return true;
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  return thread == 0 || thread == GetCurrentThreadId();
}

// Debug builds stop here when called off the window's thread.
inline void ExpectWindowThread([[maybe_unused]] HWND window) noexcept {
  assert(OnThreadOf(window) && "a host is used only on its window's thread");
}

}  // namespace tandrel
