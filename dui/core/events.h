// Event codes of the toolkit. An event is a code with two words (wparam,
// lparam). Codes below 10240 are Windows message codes and keep their
// meaning; 10240 and up are the toolkit's own. Some of them are messages to
// the host window rather than events of a control; they share the range.
//
// Every code has one meaning. Mouse events (WM_MOUSEMOVE,
// WM_[LR]BUTTON{DOWN,UP}) carry the MK_* key state in wparam and the client
// point in lparam; the control holding the press is a field of the decoded
// record (MouseInput::pressed, dui/core/control_event.h). A double click is a
// WM_LBUTTONDOWN with its own key state; routines bound under WM_LBUTTONDBLCLK
// run for it. Host messages that are posted own what they carry and have codes
// of their own; the sent ones borrow the sender's data.
#pragma once

#include <windows.h>


namespace tandrel {

// Control events.
inline constexpr UINT EXM_GOTFOCUS = 10240;         // wparam key state or 0, lparam previous focus
inline constexpr UINT EXM_LOSTFOCUS = 10241;        // wparam key state or 0, lparam new focus
inline constexpr UINT EXM_MOUSEENTER = 10242;       // wparam key state, lparam the control left
inline constexpr UINT EXM_MOUSELEAVE = 10243;       // wparam key state, lparam the control entered
inline constexpr UINT EXM_CLICK = 10244;            // wparam key state or 0, lparam point or 0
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
inline constexpr UINT EXM_FOCUSCONTROL = 10252;     // wparam the control to take the focus (as a click gives it)
inline constexpr UINT EXM_PRESENT = 10253;          // push the composed image at once
// Sent: wparam mode (0 append, 2 put first), lparam const Rect* the sender
// keeps (dui/core/drawing.h).
inline constexpr UINT EXM_REDRAWRECT = 10256;
// Posted by ExControl::Invalidate: compose at once; lparam the Rect the
// message owns (posted_payload.h), taken back by the host also when the
// window goes before the message is handled.
inline constexpr UINT EXM_REDRAWPOSTED = 10259;
// EXM_MOVED above is also a host message: wparam the control, lparam redraw (1)
// or not; result 0 while the host is suspended (the mover retries).
inline constexpr UINT EXM_RELAY = 10258;            // sent: wparam the control, lparam the sender's RelayBlock*
inline constexpr UINT EXM_RELAYPOSTED = 10255;      // posted: wparam the control, lparam a RelayBlock* the message owns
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
