// The window-system services the toolkit relies on, and the carriage that runs
// work on a window's own thread: a sent call runs there while the sender
// waits and hands back its result; a posted call runs later, in order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "dui/core/handles.h"

namespace tandrel {

// ---- cross-thread carriage ----

// Windows that accept carried calls pass every message to HandleCarriedCall
// first (before their own handling); it consumes only its own message and
// drops the window's pending posted calls on WM_NCDESTROY.
//
//   LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
//     if (LRESULT r; HandleCarriedCall(w, m, wp, lp, r)) return r;
//     ...
//   }
class WindowThreadCarriage {
 public:
  using SentCall = std::function<LRESULT()>;
  using PostedCall = std::function<void()>;

  // The registered message that carries the calls.
  [[nodiscard]] static UINT Message() noexcept;

  // Runs the call on the window's thread and returns its result. On the
  // window's own thread it runs at once. Empty when the window is gone or
  // does not take carried calls (the call then never ran).
  static std::optional<LRESULT> Send(HWND window, const SentCall& call);

  // Queues the call for the window's thread; calls posted to one window run
  // in the order they were posted, interleaved in order with other posted
  // messages. False when the window is gone (the call is dropped).
  static bool Post(HWND window, PostedCall call);

  // Calls posted to the window that have not run yet.
  [[nodiscard]] static std::size_t PendingCount(HWND window);
};

bool HandleCarriedCall(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

// ---- messages and procedures ----

// Subclasses the window; returns the procedure it replaced (null on failure).
WNDPROC ReplaceWindowProc(HWND window, WNDPROC procedure) noexcept;
// Processes every message already queued for this thread, then returns.
void ProcessPendingMessages() noexcept;
// GetMessage loop until WM_QUIT; returns its exit code.
int RunMessageLoop() noexcept;
// Pumps messages until the predicate holds or the limit passes; true when it held.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs);

// Named window properties holding a pointer-sized value.
bool SetWindowProperty(HWND window, const wchar_t* name, std::intptr_t value) noexcept;
[[nodiscard]] std::intptr_t GetWindowProperty(HWND window, const wchar_t* name) noexcept;
std::intptr_t RemoveWindowProperty(HWND window, const wchar_t* name) noexcept;

// ---- timers ----

namespace handle_traits {

// A running timer: its window (null for a thread timer) and identifier.
struct TimerId {
  HWND window = nullptr;
  UINT_PTR id = 0;
  friend bool operator==(const TimerId&, const TimerId&) = default;
};

struct Timer {
  using pointer = TimerId;
  static pointer Empty() noexcept { return {}; }
  static void Close(pointer t) noexcept { ::KillTimer(t.window, t.id); }
};

}  // namespace handle_traits

// A timer of one window with its identifier; killed on scope exit (reset).
// With a null window it is a thread timer: the system picks the identifier
// and the procedure runs from this thread's message loops.
class WindowTimer : public UniqueHandle<handle_traits::Timer> {
 public:
  WindowTimer() noexcept = default;
  WindowTimer(HWND window, UINT_PTR id, UINT intervalMs, TIMERPROC procedure = nullptr) noexcept;

  // For a timer procedure that finds the owner of its tick gone (its host or
  // control was destroyed): stops the timer it was called for, which no
  // WindowTimer is left to stop.
  static void StopUnowned(HWND window, UINT_PTR id) noexcept { Traits::Close({window, id}); }

 private:
  using Traits = handle_traits::Timer;
};

// ---- input ----

// Asks for one WM_MOUSELEAVE when the pointer leaves the window.
bool TrackMouseLeave(HWND window) noexcept;
// The pointer position in the window's client coordinates.
[[nodiscard]] POINT CursorInClient(HWND window) noexcept;
[[nodiscard]] bool KeyIsDown(int virtualKey) noexcept;

// Mouse capture held by one window; released on scope exit if still held.
class MouseCapture {
 public:
  explicit MouseCapture(HWND window) noexcept : window_(window) { ::SetCapture(window); }
  MouseCapture(const MouseCapture&) = delete;
  MouseCapture& operator=(const MouseCapture&) = delete;
  ~MouseCapture() {
    if (::GetCapture() == window_) ::ReleaseCapture();
  }

 private:
  HWND window_;
};

// ---- system metrics ----

// The work area (SPI_GETWORKAREA), in screen coordinates.
[[nodiscard]] RECT WorkArea() noexcept;
// SPI_GETNONCLIENTMETRICS with the record size every Windows accepts (no
// padded border). Wide, so face names convert to GBK explicitly.
[[nodiscard]] std::optional<NONCLIENTMETRICSW> NonClientMetrics() noexcept;
// The real major version (not the compatibility one GetVersionEx reports).
[[nodiscard]] DWORD WindowsMajorVersion() noexcept;

// ---- presentation ----

// Pushes a 32-bit premultiplied image to a layered window with per-pixel alpha.
bool PushLayered(HWND window, HDC image, SIZE size, BYTE constantAlpha = 255) noexcept;
// Blends the source rectangle over the destination at a constant alpha.
bool BlendOnto(HDC target, const RECT& to, HDC source, POINT from, BYTE constantAlpha, bool perPixelAlpha) noexcept;
// Sets a window region; the system owns the region afterwards.
bool SetWindowRegion(HWND window, GdiRegion region, bool redraw) noexcept;
// DWM blur behind the window within the region; false when composition is off.
bool BlurBehind(HWND window, HRGN region, bool enable = true) noexcept;

}  // namespace tandrel
