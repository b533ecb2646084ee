// RepaintQueue: the host's list of dirty rectangles. A flush composes them
// one by one; a rectangle that arrives while a flush runs (a handler called
// during composition asks for a repaint) joins the running flush instead of
// starting a second one. A layered window is pushed once per flush.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <atomic>
#include <deque>

#include "dui/core/drawing.h"

namespace tandrel {

class ExHost;

class RepaintQueue {
 public:
  void Init(HWND window, ExHost* host, Gdiplus::GpGraphics* graphics) noexcept;
  void Clear() noexcept;
  // mode 0 appends, 1 composes at once (and presents), 2 puts it first.
  void Add(const Rect& rect, int mode);
  // No flush running.
  [[nodiscard]] bool IsIdle() const noexcept { return !busy_.load(std::memory_order_acquire); }
  // A flush runs on another thread than the caller's: only such a flush may be
  // waited for; one further down the caller's own stack never ends while it waits.
  [[nodiscard]] bool BusyElsewhere() const noexcept;
  void Flush();
  [[nodiscard]] std::size_t Pending() const noexcept { return rects_.size(); }

 private:
  HWND window_ = nullptr;
  ExHost* host_ = nullptr;
  Gdiplus::GpGraphics* graphics_ = nullptr;
  std::deque<Rect> rects_;
  std::atomic<bool> busy_{false};
  std::atomic<DWORD> flushThread_{0};
};

}  // namespace tandrel
