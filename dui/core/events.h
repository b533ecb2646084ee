// Event codes of the toolkit. An event is a code with two words (wparam,
// lparam). Codes below 10240 are Windows message codes and keep their
// meaning; 10240 and up are the toolkit's own. Some of them are messages to
// the host window rather than events of a control; they share the range.
//
// Mouse events (WM_MOUSEMOVE, WM_[LR]BUTTON{DOWN,UP}) carry the MK_* key
// state in wparam, or the pressed control's handle while a control holds the
// press, and the client point in lparam. A double click is a WM_LBUTTONDOWN
// with its own key state; routines bound under WM_LBUTTONDBLCLK run for it
// (a class reads it from the decoded record, dui/core/control_event.h).
#pragma once

#include <windows.h>


namespace tandrel {

// Control events.
inline constexpr UINT EXM_GOTFOCUS = 10240;         // wparam key state or 0, lparam previous focus
inline constexpr UINT EXM_LOSTFOCUS = 10241;        // wparam key state or 0, lparam new focus
inline constexpr UINT EXM_MOUSEENTER = 10242;       // wparam key state, lparam the control left
inline constexpr UINT EXM_MOUSELEAVE = 10243;       // wparam key state, lparam the control entered
inline constexpr UINT EXM_CLICK = 10244;            // wparam pressed handle or 0, lparam point or 0
inline constexpr UINT EXM_RESIZED = 10245;          // wparam width, lparam height
inline constexpr UINT EXM_HIDDEN = 10246;
inline constexpr UINT EXM_SHOWN = 10247;
inline constexpr UINT EXM_DRAWTRANSITION = 10248;   // lparam TransitionInfo*; answer >= 1: drawn
inline constexpr UINT EXM_QUERYPRESS = 10250;       // answer other than -1: accept the press
inline constexpr UINT EXM_QUERYDIMMED = 10254;      // answer -1: draw a disabled control at half alpha
inline constexpr UINT EXM_MOVED = 10257;
inline constexpr UINT EXM_QUERYFOCUS = 10260;       // answer other than -1: 1 = has focus
inline constexpr UINT EXM_ALPHACHANGED = 10261;     // lparam new alpha
inline constexpr UINT EXM_SNAPSHOT = 10262;         // before a whole-window snapshot draws the control
inline constexpr UINT EXM_TRANSITIONSTART = 10263;
inline constexpr UINT EXM_TRANSITIONEND = 10264;

// Host window messages.
inline constexpr UINT EXM_ADDMNEMONIC = 10251;      // wparam the control (control_word.h), lparam UTF-16 character (0 removes)
inline constexpr UINT EXM_PRESENT = 10253;          // push the composed image at once
// wparam mode, lparam const Rect* (dui/core/drawing.h). Mode 0 (append) and 2
// (put first) are sent: the rectangle lives in the sender. Mode 1 (compose at
// once) is posted by ExControl::Invalidate: the message owns its Rect
// (posted_payload.h) and the host takes it back, also when the window goes
// before the message is handled.
inline constexpr UINT EXM_REDRAWRECT = 10256;
// EXM_MOVED above is also a host message: wparam the control, lparam redraw (1)
// or not; result 0 while the host is suspended (the mover retries).
inline constexpr UINT EXM_RELAY = 10258;            // wparam the control, lparam RelayBlock* (a posted one is the host's)
// Posted by ExHost::PostPress: wparam the control, lparam the logical client
// point (x and y as shorts) to press it at as a left click would.
inline constexpr UINT EXM_PRESS = 10265;

// What class a control is, fixed by the class when it attaches.
enum class ControlKind : int {
  kNone = 0,
  kCaptionButton = 1,  // never takes the keyboard focus
  kButton = 2,
  kLabel = 3,
  kPicture = 4,
  kListView = 8,
  kEditBox = 9,
  kGroupBox = 16,
  kScrollBar = 19,
  kMenuItem = 20,
};

}  // namespace tandrel
