// RepaintQueue: a host's dirty rectangles waiting for composition, in the
// order they are to be composed. A plain list: the composer owns it and
// decides when it is flushed and when the result reaches the screen.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>

#include "dui/core/drawing.h"

namespace tandrel {

// The shortest time between two presentations of the queue's changes.
inline constexpr DWORD kFrameMilliseconds = 16;

// The smallest rectangle that holds both.
[[nodiscard]] inline Rect Union(const Rect& a, const Rect& b) noexcept {
  const float left = std::min(a.x, b.x);
  const float top = std::min(a.y, b.y);
  const float right = std::max(a.x + a.width, b.x + b.width);
  const float bottom = std::max(a.y + a.height, b.y + b.height);
  return Rect{left, top, right - left, bottom - top};
}

class RepaintQueue {
 public:
  void PushBack(const Rect& rect) { rects_.push_back(rect); }
  void PushFront(const Rect& rect) { rects_.push_front(rect); }
  // The next rectangle to compose, or none.
  [[nodiscard]] std::optional<Rect> Take() {
    if (rects_.empty()) return std::nullopt;
    const Rect rect = rects_.front();
    rects_.pop_front();
    return rect;
  }
  [[nodiscard]] std::size_t Size() const noexcept { return rects_.size(); }
  [[nodiscard]] bool Empty() const noexcept { return rects_.empty(); }
  void Clear() noexcept { rects_.clear(); }

 private:
  std::deque<Rect> rects_;
};

}  // namespace tandrel
