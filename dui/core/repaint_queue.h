// RepaintQueue: a host's list of dirty rectangles. A flush composes them one
// by one; a rectangle that arrives while a flush runs (a handler called during
// composition asks for a repaint) joins the running flush instead of starting
// a second one. A layered window is pushed once per flush. Like the rest of
// the host it lives on the window's thread (dui/core/threading.h): the busy
// flag guards against re-entry, not against other threads.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <deque>

#include "dui/core/drawing.h"

namespace tandrel {

class HostComposer;

class RepaintQueue {
 public:
  void Init(HWND window, HostComposer* composer, Gdiplus::GpGraphics* graphics) noexcept;
  void Clear() noexcept;
  // mode 0 appends, 1 composes at once (and presents), 2 puts it first.
  void Add(const Rect& rect, int mode);
  // No flush running.
  [[nodiscard]] bool IsIdle() const noexcept { return !busy_; }
  void Flush();
  [[nodiscard]] std::size_t Pending() const noexcept { return rects_.size(); }

 private:
  HWND window_ = nullptr;
  HostComposer* composer_ = nullptr;
  Gdiplus::GpGraphics* graphics_ = nullptr;
  std::deque<Rect> rects_;
  bool busy_ = false;
};

}  // namespace tandrel
