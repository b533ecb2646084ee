#include "dui/core/repaint_queue.h"

#include <algorithm>
#include <utility>

#include "dui/core/host.h"
#include "dui/core/host_composer.h"
#include "dui/core/threading.h"

namespace tandrel {

namespace {

Rect Union(const Rect& a, const Rect& b) noexcept {
  const float left = std::min(a.x, b.x);
  const float top = std::min(a.y, b.y);
  const float right = std::max(a.x + a.width, b.x + b.width);
  const float bottom = std::max(a.y + a.height, b.y + b.height);
  return Rect{left, top, right - left, bottom - top};
}

}  // namespace

void RepaintQueue::Init(HWND window, HostComposer* composer, Gdiplus::GpGraphics* graphics) noexcept {
  window_ = window;
  composer_ = composer;
  graphics_ = graphics;
}

void RepaintQueue::Clear() noexcept {
  rects_.clear();
  unpresented_.reset();
  frameTimer_.reset();
}

void RepaintQueue::Add(const Rect& rect, int mode) {
  if (composer_ == nullptr) return;
  ExpectWindowThread(window_);
  if (mode == 1 && !busy_) {
    composer_->Compose(rect, false);
    Composed(rect);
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
  if (rects_.empty()) return;
  busy_ = true;
  std::optional<Rect> area;
  while (!rects_.empty()) {
    const Rect rect = rects_.front();
    rects_.pop_front();
    composer_->Compose(rect, false);
    area = area ? Union(*area, rect) : rect;
  }
  busy_ = false;
  if (area) Composed(*area);
}

void RepaintQueue::Composed(const Rect& rect) {
  // Nothing is composed while suspended; resumption presents on its own.
  if (composer_->Suspended()) return;
  unpresented_ = unpresented_ ? Union(*unpresented_, rect) : rect;
  const ULONGLONG now = GetTickCount64();
  // A busy thread may see no timer message for a while: a frame that is over
  // is presented by the next change itself.
  if (now - lastPresent_ >= kFrameMilliseconds) {
    PresentNow();
    return;
  }
  if (!frameTimer_) {
    const auto wait = static_cast<UINT>(kFrameMilliseconds - (now - lastPresent_));
    frameTimer_ = WindowTimer(window_, reinterpret_cast<UINT_PTR>(this), wait, &FrameTick);
    if (!frameTimer_) PresentNow();  // no timer: never leave a change unshown
  }
}

void RepaintQueue::PresentNow() {
  frameTimer_.reset();
  const std::optional<Rect> area = std::exchange(unpresented_, std::nullopt);
  if (!area || composer_ == nullptr || composer_->Suspended()) return;
  lastPresent_ = GetTickCount64();
  // A layered window takes its whole image at once; an ordinary one only the changed area.
  if (composer_->Alpha() != -1) {
    composer_->Present();
  } else {
    composer_->Present(*area);
  }
}

void CALLBACK RepaintQueue::FrameTick(HWND window, UINT /*message*/, UINT_PTR id, DWORD /*time*/) {
  ExHost* host = ExHost::FromWindow(window);
  if (host == nullptr || reinterpret_cast<UINT_PTR>(&host->Queue()) != id) {
    WindowTimer::StopUnowned(window, id);  // the host went away while a frame was due
    return;
  }
  host->Queue().PresentNow();
}

}  // namespace tandrel
