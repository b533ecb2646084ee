/*
 * Turns the raw words of a window message into the ControlEvent that control classes read.
 * DecodeMouseWords and DecodeKeyWords each accept their own disjoint set of codes and return
 * nothing otherwise, so an event carries at most one of the mouse and key records. DecodeEvent
 * treats wparam as the mouse key state with no capture or press facts. DecodeMouse takes the key
 * state, capture, pressed control and double-click flag from the host. In both, the local point
 * equals the client point until dispatch shifts it into the control.
 */
#include "dui/core/control_event.h"

#include <windowsx.h>

#include "dui/core/window_services.h"

namespace tandrel {

namespace {

// Reads the live keyboard state, because key messages carry no MK_* bits.
KeyModifiers HeldModifiers() noexcept {
  KeyModifiers held = KeyModifiers::kNone;
  if (KeyIsDown(VK_SHIFT)) held |= KeyModifiers::kShift;
  if (KeyIsDown(VK_CONTROL)) held |= KeyModifiers::kControl;
  if (KeyIsDown(VK_MENU)) held |= KeyModifiers::kAlt;
  return held;
}

// Only moves, the wheel and left or right presses and releases decode; other codes give no mouse
// record. Moves and the wheel keep button kNone.
std::optional<MouseInput> DecodeMouseWords(UINT code, LPARAM lparam, const PointerFacts& facts) {
  MouseInput mouse;
  switch (code) {
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      mouse.button = MouseButton::kLeft;
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      mouse.button = MouseButton::kRight;
      break;
    default:
      return std::nullopt;
  }
  // The words hold signed 16-bit coordinates: left of or above the window is negative.
  mouse.client = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  mouse.local = Gdiplus::PointF(static_cast<float>(mouse.client.x), static_cast<float>(mouse.client.y));
  // The wheel's key state is the low word; its high word is the distance.
  const WPARAM keys = code == WM_MOUSEWHEEL ? GET_KEYSTATE_WPARAM(facts.keyState) : facts.keyState;
  if ((keys & MK_SHIFT) != 0) mouse.modifiers |= KeyModifiers::kShift;
  if ((keys & MK_CONTROL) != 0) mouse.modifiers |= KeyModifiers::kControl;
  if (KeyIsDown(VK_MENU)) mouse.modifiers |= KeyModifiers::kAlt;  // the key state has no Alt bit
  // The signed high word: one notch away from the user gives +120, one toward the user gives -120.
  if (code == WM_MOUSEWHEEL) mouse.wheelDelta = GET_WHEEL_DELTA_WPARAM(facts.keyState);
  // Set only on a left press, so a doubleClick fact that comes with any other code is ignored.
  mouse.doubleClick = code == WM_LBUTTONDOWN && facts.doubleClick;
  mouse.captured = facts.captured;
  mouse.pressed = facts.pressed;
  return mouse;
}

// Key and character codes decode here; wparam is the virtual key or the UTF-16 unit as given.
std::optional<KeyInput> DecodeKeyWords(UINT code, WPARAM wparam, LPARAM lparam) {
  switch (code) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_IME_CHAR:
      break;
    default:
      return std::nullopt;
  }
  KeyInput key;
  key.key = static_cast<UINT>(wparam);
  const auto data = static_cast<DWORD>(lparam);
  // The low word of lparam is the repeat count; the high word holds flags.
  key.repeat = static_cast<int>(LOWORD(data));
  key.wasDown = (HIWORD(data) & KF_REPEAT) != 0;
  // Shift and Control come from the keyboard at decode time, not from the message.
  key.modifiers = HeldModifiers();
  // A system key message says itself whether Alt was down.
  if ((HIWORD(data) & KF_ALTDOWN) != 0) key.modifiers |= KeyModifiers::kAlt;
  return key;
}

}  // namespace

ControlEvent DecodeMouse(UINT code, LPARAM lparam, const PointerFacts& facts) {
  // wparam of the event is the host's MK_* key state; the key record stays empty.
  ControlEvent event{code, facts.keyState, lparam, DecodeMouseWords(code, lparam, facts), std::nullopt};
  return event;
}

ControlEvent DecodeEvent(UINT code, WPARAM wparam, LPARAM lparam) {
  // PointerFacts{wparam} leaves doubleClick and captured false and pressed null.
  ControlEvent event{code, wparam, lparam, DecodeMouseWords(code, lparam, PointerFacts{wparam}),
                     DecodeKeyWords(code, wparam, lparam)};
  return event;
}

}  // namespace tandrel
