// The plain records of the control base: where a control attaches, what its
// class fixes then, an event carried to the window's thread, and what a class
// gets to draw a transition frame.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "dui/core/drawing.h"
#include "dui/core/events.h"

namespace tandrel {

class ExControl;

// The three words of an event carried to the window's thread by EXM_RELAY
// or EXM_RELAYPOSTED.
struct RelayBlock {
  UINT code;
  WPARAM wparam;
  LPARAM lparam;
  std::uint64_t serial;  // the attachment it was raised for (ExControl::Serial)
};

// What a class's EXM_DRAWTRANSITION handler gets to draw a transition frame.
struct TransitionInfo {
  HDC memoryDc;                           // the host's composed image
  Gdiplus::GpGraphics* graphics;          // graphics on it (clipped to the dirty area)
  HDC scratchDc;                          // the shared scratch surface
  Gdiplus::GpGraphics* scratchGraphics;
  Gdiplus::GpImage* image;                // new content
  Gdiplus::GpImage* snapshot;             // old content
  float x, y, width, height;              // the control's bounds
  float clipLeft, clipTop;                // left and top of the visible clip
};

// What a class fixes when it attaches a control.
struct ControlAttachOptions {
  Rect bounds{};                 // host client coordinates
  ControlKind kind = ControlKind::kNone;
  int visible = 1;
  std::optional<int> focusable = std::nullopt;  // 1
  std::optional<int> cursorId = std::nullopt;  // a system cursor (IDC_*); none: the host's default cursor
  int frameInterval = 0;         // ms between transition frames; 0: no transitions
  int frameCount = 0;            // frames of the first paint's transition; 0: none
  int transitionKind = 0;        // 0 cross-fade, 1 slide down, 2 up, 3 right, 4 left
};

// Where a control attaches or moves to: a host's native window, or a control.
struct ControlParent {
  HWND window = nullptr;
  ExControl* control = nullptr;
  ControlParent() = default;
  ControlParent(std::nullptr_t) {}                    // NOLINT: top level
  ControlParent(HWND w) : window(w) {}                // NOLINT
  ControlParent(ExControl* c) : control(c) {}         // NOLINT
};

}  // namespace tandrel
