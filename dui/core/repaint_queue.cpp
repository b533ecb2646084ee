#include "dui/core/repaint_queue.h"

#include "dui/core/host_composer.h"
#include "dui/core/threading.h"

namespace tandrel {

void RepaintQueue::Init(HWND window, HostComposer* composer, Gdiplus::GpGraphics* graphics) noexcept {
  window_ = window;
  composer_ = composer;
  graphics_ = graphics;
}

void RepaintQueue::Clear() noexcept { rects_.clear(); }

void RepaintQueue::Add(const Rect& rect, int mode) {
  if (composer_ == nullptr) return;
  ExpectWindowThread(window_);
  if (mode == 1 && !busy_) {
    composer_->Compose(rect, true);
  } else if (mode == 2) {
    rects_.push_front(rect);
  } else {
    // Mode 0, and mode 1 during a flush: composing in the middle of another
    // composition would undo its clip, so the rectangle joins the flush.
    rects_.push_back(rect);
  }
  if (!busy_) Flush();
}

void RepaintQueue::Flush() {
  if (composer_ == nullptr || busy_) return;
  busy_ = true;
  const bool layered = composer_->Alpha() != -1;
  while (!rects_.empty()) {
    const Rect rect = rects_.front();
    rects_.pop_front();
    composer_->Compose(rect, !layered);
  }
  if (layered && !composer_->Suspended()) composer_->Present();
  busy_ = false;
}

}  // namespace tandrel
