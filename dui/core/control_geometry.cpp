// Where a control is: its bounds, moves and resizes, and points in its image.
#include "dui/core/control.h"

#include <cmath>

#include "dui/core/control_word.h"
#include "dui/core/host.h"

namespace tandrel {

namespace {

// Float bounds that differ by no more than this count as unchanged, so tiny rounding noise
// triggers no move or resize.
constexpr float kTolerance = 1e-7f;

bool Differs(float a, float b) noexcept { return std::fabs(a - b) > kTolerance; }

}  // namespace

Rect ExControl::Bounds(std::optional<Rect> rect) {
  // A set goes through Move with redraw, which notifies the host. The read then returns the live
  // bounds from the window thread.
  if (rect) Move(rect->x, rect->y, rect->width, rect->height, true);
  return RunOnWindowThread([this] { return bounds_; });
}

// Moves every descendant by the same delta, recursively, so children keep their offset from this
// control.
void ExControl::ShiftDescendants(float dx, float dy) noexcept {
  for (ExControl* child = firstChild_; child != nullptr; child = child->next_) {
    child->bounds_.x += dx;
    child->bounds_.y += dy;
    child->ShiftDescendants(dx, dy);
  }
}

bool ExControl::ApplyMove(std::optional<float> x, std::optional<float> y,
                          std::optional<float> width, std::optional<float> height) {
  const Rect next{x.value_or(bounds_.x), y.value_or(bounds_.y), width.value_or(bounds_.width),
                  height.value_or(bounds_.height)};
  const bool moved = Differs(next.x, bounds_.x) || Differs(next.y, bounds_.y);
  const bool resized = Differs(next.width, bounds_.width) || Differs(next.height, bounds_.height);
  if (!moved && !resized) return false;
  previousBounds_ = bounds_;
  bounds_ = next;
  // Uses the delta from the old origin: moving x from 10 to 30 shifts each descendant by +20.
  ShiftDescendants(next.x - previousBounds_.x, next.y - previousBounds_.y);
  // The image is rebuilt only on a resize of an attached control. The class gets EXM_RESIZED and
  // then WM_PAINT with truncated sizes, so a width of 80.6 is sent as 80.
  if (resized && handle_ != nullptr) {
    image_.Release();
    image_.Make(next.width, next.height, Scale());
    const auto w = static_cast<WPARAM>(static_cast<INT_PTR>(next.width));
    const auto h = static_cast<LPARAM>(static_cast<INT_PTR>(next.height));
    SendEvent(EXM_RESIZED, w, h);
    SendEvent(WM_PAINT, w, h);
  }
  return handle_ != nullptr;
}

void ExControl::Move(std::optional<float> x, std::optional<float> y, std::optional<float> width,
                     std::optional<float> height, std::optional<bool> redraw) {
  HWND window = nullptr;
  LPARAM draw = 0;
  // The bounds change on the window thread. The host is told afterwards, outside the lambda, and
  // only when ApplyMove reports a change and a window exists.
  const bool notify = RunOnWindowThread([&] {
    if (!ApplyMove(x, y, width, height)) return false;
    window = window_;
    // The host is asked to redraw only if redraw is wanted (true by default) and the control is
    // shown.
    draw = redraw.value_or(true) && visible_ != 0 ? 1 : 0;
    return true;
  });
  if (!notify || window == nullptr) return;
  // A suspended host answers 0 and keeps the rectangles until it resumes, so
  // nobody waits here: the application may keep it suspended for long.
  SendMessageW(window, EXM_MOVED, ControlWord<WPARAM>(this), draw);
}

int ExControl::X(std::optional<int> value) {
  // Moves only when the new value differs from the current x. The result is the x truncated toward
  // zero.
  if (value && Differs(static_cast<float>(*value), Bounds().x)) Move(static_cast<float>(*value));
  return static_cast<int>(Bounds().x);
}

int ExControl::Y(std::optional<int> value) {
  if (value && Differs(static_cast<float>(*value), Bounds().y)) {
    Move(std::nullopt, static_cast<float>(*value));
  }
  return static_cast<int>(Bounds().y);
}

int ExControl::Width(std::optional<int> value) {
  if (value && Differs(static_cast<float>(*value), Bounds().width)) {
    Move(std::nullopt, std::nullopt, static_cast<float>(*value));
  }
  return static_cast<int>(Bounds().width);
}

int ExControl::Height(std::optional<int> value) {
  if (value && Differs(static_cast<float>(*value), Bounds().height)) {
    Move(std::nullopt, std::nullopt, std::nullopt, static_cast<float>(*value));
  }
  return static_cast<int>(Bounds().height);
}

DpiScale ExControl::Scale() const noexcept {
  // A control without a host uses the default DpiScale.
  return host_ != nullptr ? host_->Scale() : DpiScale();
}

// Rebuilds the image at the host's current scale. The snapshot is dropped because its pixels
// belong to the old scale. The resize and paint are delivered directly rather than relayed, and
// detached controls are skipped.
void ExControl::Rescale() {
  if (handle_ == nullptr) return;
  image_.Release();
  image_.DropSnapshot();
  image_.Make(bounds_.width, bounds_.height, Scale());
  const auto w = static_cast<WPARAM>(static_cast<INT_PTR>(bounds_.width));
  const auto h = static_cast<LPARAM>(static_cast<INT_PTR>(bounds_.height));
  DispatchEvent(this, EXM_RESIZED, w, h);
  DispatchEvent(this, WM_PAINT, w, h);
}

// Subtracts the bounds origin: client (50,40) with bounds at (30,10) gives local (20,30).
Gdiplus::PointF ExControl::LocalPoint(POINT client) const noexcept {
  return Gdiplus::PointF(static_cast<float>(client.x) - bounds_.x,
                         static_cast<float>(client.y) - bounds_.y);
}

}  // namespace tandrel
