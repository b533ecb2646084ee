#include "dui/core/control.h"

#include <windowsx.h>

#include <atomic>
#include <cmath>

#include "dui/core/host.h"
#include "dui/core/threading.h"

namespace tandrel {

namespace {

constexpr float kTolerance = 1e-7f;

bool Differs(float a, float b) noexcept { return std::fabs(a - b) > kTolerance; }

UINT_PTR TransitionTimerId(const ExControl* control) noexcept {
  return reinterpret_cast<UINT_PTR>(control) + 1;
}

}  // namespace

// --- EventRoutine -------------------------------------------------------

void EventRoutine::operator()(ExControl* parent, ExControl* control, UINT code, WPARAM wparam,
                              LPARAM lparam) const {
  if (parent != nullptr && withParent_) {
    withParent_(parent, control, code, wparam, lparam);
  } else if (plain_) {
    plain_(control, code, wparam, lparam);
  } else if (withParent_) {
    withParent_(nullptr, control, code, wparam, lparam);
  }
}

LRESULT DispatchEvent(ExControl* control, UINT code, WPARAM wparam, LPARAM lparam) {
  if (control == nullptr) return 0;
  const LRESULT result = control->HandleEvent(code, wparam, lparam);
  // At most one bound routine; 515 stands for a press that came from a double click.
  EventRoutine routine;
  for (const auto& [bound, candidate] : control->handlers_) {
    const bool match = bound == WM_LBUTTONDBLCLK
                           ? (code == WM_LBUTTONDOWN && wparam == DBLCLK_MARK)
                           : bound == code;
    if (match) {
      routine = candidate;  // a copy: the routine may rebind or destroy the control
      break;
    }
  }
  if (routine) routine(control->parent_, control, code, wparam, lparam);
  return result;
}

// --- life ---------------------------------------------------------------

ExControl::ExControl() noexcept = default;

ExControl::~ExControl() {
  if (handle_ != nullptr) {
    RunOnWindowThread([this] { Teardown(false); });
  }
}

bool ExControl::IsThreadOf(HWND window) noexcept { return OnThreadOf(window); }

void ExControl::CarryTo(HWND window, const std::function<void()>& work) {
  WindowThreadCarriage::Send(window, [&work]() -> LRESULT {
    work();
    return 0;
  });
}

bool ExControl::MakeImage() {
  const int width = static_cast<int>(bounds_.width);
  const int height = static_cast<int>(bounds_.height);
  if (width <= 0 || height <= 0) return false;
  BitmapHandle image = gdip::CreateBitmap(width, height);
  if (!image) return false;
  GraphicsHandle graphics = gdip::GraphicsOnImage(image.get());
  if (!graphics) return false;
  gdip::SetDefaultQuality(graphics.get());
  image_ = std::move(image);
  graphics_ = std::move(graphics);
  return true;
}

void ExControl::ReleaseImage() noexcept {
  graphics_.reset();
  image_.reset();
}

Gdiplus::GpBitmap* ExControl::Image() const noexcept { return image_.get(); }
Gdiplus::GpGraphics* ExControl::Graphics() const noexcept { return graphics_.get(); }
Gdiplus::GpBitmap* ExControl::Snapshot() const noexcept { return snapshot_.get(); }

ExControl* ExControl::Attach(ControlParent parent, const ControlAttachOptions& options) {
  HWND target = parent.window;
  if (target == nullptr && parent.control != nullptr) target = parent.control->window_;
  return RunOnThreadOf(target, [&]() -> ExControl* {
    if (handle_ == this) return handle_;
    ExHost* host = parent.window != nullptr ? ExHost::FromWindow(parent.window) : nullptr;
    ExControl* under = nullptr;
    if (host == nullptr) {
      // Only an attached control of the host of its own window can take children.
      under = parent.control;
      if (under == nullptr || under->handle_ != under || under->host_ == nullptr ||
          under->host_ != ExHost::FromWindow(under->window_)) {
        return nullptr;
      }
      host = under->host_;
    }
    static std::atomic<std::uint64_t> attachments{0};
    handle_ = this;
    serial_ = ++attachments;
    window_ = host->Window();
    bounds_ = options.bounds;
    previousBounds_ = options.bounds;
    cursor_ = options.cursorId ? LoadCursorW(nullptr, MAKEINTRESOURCEW(*options.cursorId))
                               : nullptr;
    tooltip_.clear();
    parent_ = nullptr;
    alpha_ = 255;
    kind_ = options.kind;
    visible_ = options.visible != 0 ? 1 : 0;
    focusable_ = options.focusable.value_or(1);
    disabled_ = 0;
    refresh_ = 1;
    previous_ = next_ = nullptr;
    host_ = host;
    host->core_.live.insert(this);
    if (under == nullptr) {
      AppendTo(host->core_.firstTop, host->core_.lastTop);
    } else {
      SetParent(under);
    }
    MakeImage();
    frameInterval_ = options.frameInterval;
    frameCount_ = options.frameCount;
    transitionKind_ = options.transitionKind;
    armedFromInterval_.reset();
    currentFrame_ = 0;
    SendEvent(WM_CREATE, reinterpret_cast<WPARAM>(Image()), reinterpret_cast<LPARAM>(Graphics()));
    SendEvent(WM_PAINT, reinterpret_cast<WPARAM>(Image()), reinterpret_cast<LPARAM>(Graphics()));
    return handle_;
  });
}

void ExControl::Destroy() {
  RunOnWindowThread([this] {
    if (handle_ != nullptr && host_ != nullptr) Teardown(true);
  });
}

void ExControl::Teardown(bool notifyClass) {
  visible_ = 0;
  Invalidate();
  // Children are living objects of their own: they always hear WM_DESTROY.
  for (ExControl* child = firstChild_; child != nullptr;) {
    ExControl* next = child->next_;
    child->Destroy();
    child = next;
  }
  firstChild_ = lastChild_ = nullptr;
  if (notifyClass) HandleEvent(WM_DESTROY, 0, 0);
  StopTransitionTimer();
  if (host_ != nullptr) host_->ForgetControl(this);
  Unlink();
  tooltip_.clear();
  tag_.clear();
  ReleaseImage();
  DropSnapshot();
  handlers_.clear();
  window_ = nullptr;
  handle_ = nullptr;
  serial_ = 0;
  parent_ = nullptr;
  visible_ = disabled_ = focusable_ = refresh_ = 0;
  cursor_ = nullptr;
  bounds_ = Rect{};
  kind_ = 0;
  previous_ = next_ = nullptr;
  currentFrame_ = 0;
  host_ = nullptr;
  alpha_ = 0;
  frameInterval_ = 0;
  previousBounds_ = Rect{};
  frameCount_ = 0;
  transitionKind_ = 0;
  armedFromInterval_.reset();
}

// --- the tree -----------------------------------------------------------

void ExControl::AppendTo(ExControl*& first, ExControl*& last) noexcept {
  previous_ = last;
  next_ = nullptr;
  if (last != nullptr) last->next_ = this;
  last = this;
  if (first == nullptr) first = this;
}

void ExControl::PrependTo(ExControl*& first, ExControl*& last) noexcept {
  previous_ = nullptr;
  next_ = first;
  if (first != nullptr) first->previous_ = this;
  first = this;
  if (last == nullptr) last = this;
}

void ExControl::SetParent(ControlParent newParent) {
  RunOnWindowThread([&] {
    ExControl* target = newParent.control;
    if (newParent.window != nullptr && newParent.window != window_) return;  // another window
    if (target == parent_) return;
    if (host_ == nullptr) return;
    if (target != nullptr) {
      // Refuse a parent of another host, a detached one, or one inside this
      // control's own subtree (that would make a cycle).
      if (target->host_ != host_ || target->handle_ != target) return;
      for (ExControl* up = target; up != nullptr; up = up->parent_) {
        if (up == this) return;
      }
    }
    Unlink();
    if (target == nullptr) {
      AppendTo(host_->core_.firstTop, host_->core_.lastTop);
      parent_ = nullptr;
    } else {
      AppendTo(target->firstChild_, target->lastChild_);
      parent_ = target;
    }
    Invalidate();
  });
}

void ExControl::Unlink() {
  RunOnWindowThread([this] {
    ExControl** first = nullptr;
    ExControl** last = nullptr;
    if (parent_ == nullptr) {
      bool listed = false;
      if (host_ != nullptr) {
        for (ExControl* c = host_->core_.firstTop; c != nullptr; c = c->next_) {
          if (c == this) {
            listed = true;
            break;
          }
        }
      }
      if (!listed) {
        previous_ = next_ = nullptr;
        return;
      }
      first = &host_->core_.firstTop;
      last = &host_->core_.lastTop;
    } else {
      first = &parent_->firstChild_;
      last = &parent_->lastChild_;
    }
    if (*first == this) *first = next_;
    if (*last == this) *last = previous_;
    if (previous_ != nullptr) previous_->next_ = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
    previous_ = next_ = nullptr;
  });
}

void ExControl::ZOrder(std::optional<int> position, std::optional<bool> redraw) {
  RunOnWindowThread([&] {
    Unlink();
    ExControl*& first = parent_ != nullptr ? parent_->firstChild_
                        : host_ != nullptr ? host_->core_.firstTop
                                           : previous_;  // detached: nowhere to go
    ExControl*& last = parent_ != nullptr ? parent_->lastChild_
                       : host_ != nullptr ? host_->core_.lastTop
                                          : next_;
    if (parent_ != nullptr || host_ != nullptr) {
      if (position.value_or(0) == 2) {
        PrependTo(first, last);
      } else {
        AppendTo(first, last);
      }
    }
    if (redraw.value_or(true)) Invalidate();
  });
}

// --- properties ---------------------------------------------------------

Rect ExControl::Bounds(std::optional<Rect> rect) {
  if (rect) Move(rect->x, rect->y, rect->width, rect->height, true);
  return RunOnWindowThread([this] { return bounds_; });
}

int ExControl::Visible(std::optional<int> flag) {
  return RunOnWindowThread([&] {
    // Shown is 1 whatever nonzero value comes in: hit testing, composition,
    // Tab and Enter then agree on what is shown.
    const int shown = flag && *flag != 0 ? 1 : 0;
    if (flag && shown != visible_) {
      visible_ = shown;
      SendEvent(visible_ != 0 ? EXM_SHOWN : EXM_HIDDEN, 0, 0);
      Invalidate();
    }
    return visible_;
  });
}

int ExControl::Disabled(std::optional<int> flag) {
  return RunOnWindowThread([&] {
    if (flag && *flag != disabled_) {
      disabled_ = *flag;
      if (HasFocus() && host_ != nullptr) {
        host_->input_.DropFocus(this);
        PostEvent(EXM_LOSTFOCUS, 0, 0);
      }
      PostEvent(EXM_MOUSELEAVE, 0, 0);
      Invalidate();
    }
    return disabled_;
  });
}

int ExControl::Focusable(std::optional<int> flag) {
  return RunOnWindowThread([&] {
    if (flag) focusable_ = *flag;
    return focusable_;
  });
}

bool ExControl::HasFocus() {
  return RunOnWindowThread([this] {
    const LRESULT answer = SendEvent(EXM_QUERYFOCUS, 0, 0);
    if (answer != -1) return answer == 1;
    return host_ != nullptr && host_->Focus() == this;
  });
}

void ExControl::Repaint() { SendEvent(WM_PAINT, 0, 0); }

void ExControl::Invalidate() {
  HWND window = window_;
  if (window == nullptr) return;
  // Posted: the host deletes the copy. The live bounds may change before it runs.
  auto* rect = new Rect(RunOnWindowThread([this] { return bounds_; }));
  if (!PostMessageW(window, EXM_REDRAWRECT, 1, reinterpret_cast<LPARAM>(rect))) delete rect;
}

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
  ShiftDescendants(next.x - previousBounds_.x, next.y - previousBounds_.y);
  if (resized && handle_ != nullptr) {
    ReleaseImage();
    MakeImage();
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
  const bool notify = RunOnWindowThread([&] {
    if (!ApplyMove(x, y, width, height)) return false;
    window = window_;
    draw = redraw.value_or(true) && visible_ != 0 ? 1 : 0;
    return true;
  });
  if (!notify || window == nullptr) return;
  // A suspended host answers 0 and keeps the rectangles until it resumes, so
  // nobody waits here: the application may keep it suspended for long.
  SendMessageW(window, EXM_MOVED, reinterpret_cast<WPARAM>(this), draw);
}

std::string ExControl::Tooltip(std::optional<std::string> text, bool apply) {
  return RunOnWindowThread([&] {
    if (text) {
      tooltip_ = *text;
      if (apply) ApplyTooltip(tooltip_);
    }
    return tooltip_;
  });
}

void ExControl::ApplyTooltip(const std::string& text) {
  RunOnWindowThread([&] {
    if (host_ != nullptr) host_->SetTooltip(this, text);
  });
}

void ExControl::Bind(UINT code, EventRoutine routine) {
  RunOnWindowThread([&] {
    for (auto& entry : handlers_) {
      if (entry.first == code) {
        entry.second = std::move(routine);
        return;
      }
    }
    handlers_.emplace_back(code, std::move(routine));
  });
}

int ExControl::Alpha(std::optional<int> alpha, std::optional<bool> redraw) {
  return RunOnWindowThread([&] {
    if (alpha) {
      alpha_ = *alpha;
      SendEvent(EXM_ALPHACHANGED, 0, static_cast<LPARAM>(alpha_));
      if (redraw.value_or(true)) Invalidate();
    }
    return alpha_;
  });
}

int ExControl::FrameCount(std::optional<int> count, std::optional<int> interval) {
  return RunOnWindowThread([&] {
    if (count) frameCount_ = *count;
    if (interval) frameInterval_ = *interval;
    return frameCount_;
  });
}

int ExControl::FrameInterval(std::optional<int> milliseconds) {
  return RunOnWindowThread([&] {
    if (milliseconds) frameInterval_ = *milliseconds;
    return frameInterval_;
  });
}

void ExControl::ArmTransition(int frames, std::optional<int> interval, std::optional<int> kind) {
  RunOnWindowThread([&] {
    DisarmTransition();
    if (kind) transitionKind_ = *kind;
    if (interval) {
      armedFromInterval_ = frameInterval_;
      frameInterval_ = *interval;
    }
    if (frames > 0 && frameInterval_ != 0) {
      frameCount_ = frames;
    } else {
      DisarmTransition();
    }
  });
}

void ExControl::DisarmTransition() noexcept {
  frameCount_ = 0;
  if (armedFromInterval_) frameInterval_ = *armedFromInterval_;
  armedFromInterval_.reset();
}

Gdiplus::PointF ExControl::LocalPoint(LPARAM mouse) const noexcept {
  return Gdiplus::PointF(static_cast<float>(GET_X_LPARAM(mouse)) - bounds_.x,
                         static_cast<float>(GET_Y_LPARAM(mouse)) - bounds_.y);
}

int ExControl::TransitionKind(std::optional<int> kind) {
  return RunOnWindowThread([&] {
    if (kind) transitionKind_ = *kind;
    return transitionKind_;
  });
}

LRESULT ExControl::SendEvent(UINT code, WPARAM wparam, LPARAM lparam) {
  HWND window = window_;
  if (window == nullptr) return 0;
  RelayBlock block{code, wparam, lparam, false, serial_};
  return SendMessageW(window, EXM_RELAY, reinterpret_cast<WPARAM>(this),
                      reinterpret_cast<LPARAM>(&block));
}

bool ExControl::PostEvent(UINT code, WPARAM wparam, LPARAM lparam) {
  HWND window = window_;
  if (window == nullptr) return false;
  auto* block = new RelayBlock{code, wparam, lparam, true, serial_};
  if (PostMessageW(window, EXM_RELAY, reinterpret_cast<WPARAM>(this),
                   reinterpret_cast<LPARAM>(block))) {
    return true;
  }
  delete block;
  return false;
}

HCURSOR ExControl::Cursor(std::optional<INT_PTR> cursor, bool isHandle) {
  return RunOnWindowThread([&] {
    if (cursor) {
      cursor_ = isHandle ? reinterpret_cast<HCURSOR>(*cursor)
                         : LoadCursorW(nullptr, MAKEINTRESOURCEW(*cursor));
    }
    return cursor_;
  });
}

std::string ExControl::Tag(std::optional<std::string> text) {
  return RunOnWindowThread([&] {
    if (text) tag_ = *text;
    return tag_;
  });
}

int ExControl::X(std::optional<int> value) {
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

void ExControl::BeforePaint(PaintContext& /*context*/) {}
void ExControl::AfterPaint(PaintContext& /*context*/) {}

// --- transitions --------------------------------------------------------

void ExControl::TakeSnapshot(const Rect& area) {
  DropSnapshot();
  if (image_) snapshot_ = gdip::CloneArea(image_.get(), area.x, area.y, area.width, area.height);
}

void ExControl::DropSnapshot() noexcept { snapshot_.reset(); }

void ExControl::StartTransition() {
  currentFrame_ = 0;
  SendEvent(EXM_TRANSITIONSTART, 0, 0);
  if (window_ != nullptr) {
    transitionTimer_ = WindowTimer(window_, TransitionTimerId(this),
                                   static_cast<UINT>(frameInterval_), &TransitionTick);
  }
}

void ExControl::StopTransitionTimer() noexcept { transitionTimer_.Stop(); }

void CALLBACK ExControl::TransitionTick(HWND window, UINT /*message*/, UINT_PTR id,
                                        DWORD /*time*/) {
  auto* control = reinterpret_cast<ExControl*>(id - 1);
  ExHost* host = ExHost::FromWindow(window);
  if (host == nullptr || !host->Owns(control)) {
    WindowTimer::StopUnowned(window, id);  // the control went away while its transition ran
    return;
  }
  control->currentFrame_ += 1;
  host->Compose(control->bounds_, true);
  if (control->currentFrame_ >= control->frameCount_) {
    control->transitionTimer_.Stop();
    control->DropSnapshot();
    control->currentFrame_ = 0;
    control->DisarmTransition();  // one armed transition, one play
    DispatchEvent(control, EXM_TRANSITIONEND, 0, 0);
  }
}

}  // namespace tandrel
