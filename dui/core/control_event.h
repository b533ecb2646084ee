// ControlEvent: an event as a control's class reads it. The three words are
// the ones bound routines and other observers see (dui/core/events.h); a mouse
// or key event also carries what those words mean, decoded once by the
// control base, so no class takes lparam apart or guesses the key state.
//
// A double click reaches a class as a left press whose record says
// doubleClick; its wparam keeps the MK_* key state of the double click. A
// routine bound under WM_LBUTTONDBLCLK runs for that press (and only for it),
// and sees the press's code and words.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <optional>

#include "base/enum_flags.h"

namespace tandrel {

class ExControl;

enum class MouseButton { kNone, kLeft, kRight };

enum class KeyModifiers : unsigned { kNone = 0, kShift = 1, kControl = 2, kAlt = 4 };
constexpr bool IsFlagEnum(KeyModifiers) { return true; }

// WM_MOUSEMOVE, the left and right button presses and releases, WM_MOUSEWHEEL.
struct MouseInput {
  POINT client{};              // in the window's client area (may be negative while captured)
  Gdiplus::PointF local;       // in the control's own image
  MouseButton button = MouseButton::kNone;  // pressed or released; none for moves and the wheel
  KeyModifiers modifiers = KeyModifiers::kNone;
  bool doubleClick = false;    // a left press that is the second click of a double click
  bool captured = false;       // the control holds the press: it gets the mouse wherever it is
  ExControl* pressed = nullptr;  // the control holding the press, while one does
  int wheelDelta = 0;          // WM_MOUSEWHEEL: multiples of WHEEL_DELTA, away from the user > 0
};

// WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP; and the characters of
// WM_CHAR, WM_SYSCHAR and WM_IME_CHAR.
struct KeyInput {
  UINT key = 0;                // virtual key, or the character (a UTF-16 unit)
  int repeat = 0;              // repeat count of this message
  bool wasDown = false;        // the key was already down (auto-repeat)
  KeyModifiers modifiers = KeyModifiers::kNone;
};

struct ControlEvent {
  UINT code = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  std::optional<MouseInput> mouse = std::nullopt;
  std::optional<KeyInput> key = std::nullopt;

  [[nodiscard]] bool DoubleClick() const noexcept { return mouse && mouse->doubleClick; }
};

// What the host knows of a mouse message beyond its words.
struct PointerFacts {
  WPARAM keyState = 0;         // MK_* bits of the window message, also the event's wparam
  bool doubleClick = false;
  bool captured = false;
  ExControl* pressed = nullptr;  // the control holding the press, while one does
};

// Decodes an event from its words as a window message would carry them: key
// state in wparam for the mouse, screen coordinates for the wheel. The local
// point is left at the client point; dispatch moves it into the control.
[[nodiscard]] ControlEvent DecodeEvent(UINT code, WPARAM wparam, LPARAM lparam);
// The same for a mouse message routed by the host, from what it knows.
[[nodiscard]] ControlEvent DecodeMouse(UINT code, LPARAM lparam, const PointerFacts& facts);

}  // namespace tandrel
