// RepaintQueue: a host's list of dirty rectangles. A flush composes them one
// by one; a rectangle that arrives while a flush runs (a handler called during
// composition asks for a repaint) joins the running flush instead of starting
// a second one. Composition happens at once, so the composed image is always
// current; what reaches the screen follows at the screen's pace: a change
// after a quiet frame is presented at once, further changes within the frame
// are presented together when it ends. Like the rest of the host it lives on
// the window's thread (dui/core/threading.h): the busy flag guards against
// re-entry, not against other threads.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <deque>
#include <optional>

#include "dui/core/drawing.h"
#include "dui/core/window_services.h"

namespace tandrel {

class HostComposer;

// The shortest time between two presentations of the queue's changes.
inline constexpr DWORD kFrameMilliseconds = 16;

class RepaintQueue {
 public:
  void Init(HWND window, HostComposer* composer, Gdiplus::GpGraphics* graphics) noexcept;
  // Drops the queued rectangles and a presentation still due.
  void Clear() noexcept;
  // mode 0 appends, 1 composes at once, 2 puts it first.
  void Add(const Rect& rect, int mode);
  // No flush running.
  [[nodiscard]] bool IsIdle() const noexcept { return !busy_; }
  void Flush();
  [[nodiscard]] std::size_t Pending() const noexcept { return rects_.size(); }
  // Composed changes wait for the end of the frame to be presented.
  [[nodiscard]] bool PresentationDue() const noexcept { return unpresented_.has_value(); }

 private:
  // The area is composed; it reaches the screen now or at the end of the frame.
  void Composed(const Rect& rect);
  void PresentNow();
  static void CALLBACK FrameTick(HWND window, UINT message, UINT_PTR id, DWORD time);

  HWND window_ = nullptr;
  HostComposer* composer_ = nullptr;
  Gdiplus::GpGraphics* graphics_ = nullptr;
  std::deque<Rect> rects_;
  bool busy_ = false;
  std::optional<Rect> unpresented_;  // the union of what is composed but not yet shown
  ULONGLONG lastPresent_ = 0;        // GetTickCount64 of the last presentation
  WindowTimer frameTimer_;           // armed while a presentation is due
};

}  // namespace tandrel
