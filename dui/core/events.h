// Event codes of the toolkit. An event is a code with two words (wparam,
// lparam). Codes below 10240 are Windows message codes and keep their
// meaning; 10240 and up are the toolkit's own. Some of them are messages to
// the host window rather than events of a control; they share the range.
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
inline constexpr UINT EXM_ADDMNEMONIC = 10251;      // wparam ExControl*, lparam UTF-16 character (0 removes)
inline constexpr UINT EXM_PRESENT = 10253;          // push the composed image at once
// wparam mode, lparam const Rect* (dui/core/drawing.h). Mode 0 (append) and 2
// (put first) are sent: the rectangle lives in the sender. Mode 1 (compose at
// once) is posted by ExControl::Invalidate: its lparam is a `new Rect`, deleted by the host (also
// when the window goes before it is handled).
inline constexpr UINT EXM_REDRAWRECT = 10256;
// EXM_MOVED above is also a host message: wparam ExControl*, lparam redraw (1)
// or not; result 0 while the host is suspended (the mover retries).
inline constexpr UINT EXM_RELAY = 10258;            // wparam ExControl*, lparam RelayBlock* (host frees)

// WM_LBUTTONDOWN's wparam when the host turned a double click into a press.
inline constexpr WPARAM DBLCLK_MARK = 10086;

// Control kind codes, fixed by each class when it attaches.
inline constexpr int kKindCaptionButton = 1;  // never takes the keyboard focus
inline constexpr int kKindButton = 2;
inline constexpr int kKindLabel = 3;
inline constexpr int kKindPicture = 4;
inline constexpr int kKindListView = 8;
inline constexpr int kKindEditBox = 9;
inline constexpr int kKindGroupBox = 16;
inline constexpr int kKindScrollbar = 19;
inline constexpr int kKindMenuItem = 20;

// Caption style bits of a host.
inline constexpr int kStyleIcon = 1;
inline constexpr int kStyleTitle = 2;
inline constexpr int kStyleClose = 4;
inline constexpr int kStyleMaximize = 8;
inline constexpr int kStyleMinimize = 16;
inline constexpr int kStyleButton32 = 32;
inline constexpr int kStyleButton64 = 64;
inline constexpr int kStyleButton128 = 128;
inline constexpr int kStyleMenu = 256;
inline constexpr int kStyleShadow = 512;
inline constexpr int kStyleDefaultCaption = 1024;

}  // namespace tandrel
