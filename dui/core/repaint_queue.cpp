#include "dui/core/repaint_queue.h"

#include "dui/core/host.h"

namespace tandrel {

void RepaintQueue::Init(HWND window, ExHost* host, Gdiplus::GpGraphics* graphics) noexcept {
  window_ = window;
  host_ = host;
  graphics_ = graphics;
}

void RepaintQueue::Clear() noexcept { rects_.clear(); }

bool RepaintQueue::BusyElsewhere() const noexcept {
  return busy_.load(std::memory_order_acquire) &&
         flushThread_.load(std::memory_order_acquire) != GetCurrentThreadId();
}

void RepaintQueue::Add(const Rect& rect, int mode) {
  if (host_ == nullptr) return;
  const bool busy = busy_.load(std::memory_order_acquire);
  if (mode == 1 && !busy) {
    host_->Compose(rect, true);
  } else if (mode == 2) {
    rects_.push_front(rect);
  } else {
    // Mode 0, and mode 1 during a flush: composing in the middle of another
    // composition would undo its clip, so the rectangle joins the flush.
    rects_.push_back(rect);
  }
  if (!busy) Flush();
}

void RepaintQueue::Flush() {
  if (host_ == nullptr || busy_.load(std::memory_order_acquire)) return;
  flushThread_.store(GetCurrentThreadId(), std::memory_order_release);
  busy_.store(true, std::memory_order_release);
  const bool layered = host_->Alpha() != -1;
  while (!rects_.empty()) {
    const Rect rect = rects_.front();
    rects_.pop_front();
    host_->Compose(rect, !layered);
  }
  if (layered && !host_->Suspended()) host_->Present();
  busy_.store(false, std::memory_order_release);
  flushThread_.store(0, std::memory_order_release);
}

}  // namespace tandrel
