// The control's life: attaching to a host, detaching and tearing down.
#include "dui/core/control.h"

#include <atomic>

#include "dui/core/host.h"

namespace tandrel {

ExControl::ExControl() noexcept = default;

// Teardown(false): the derived class is already destroyed here, so the control itself gets no
// WM_DESTROY, though its children do.
ExControl::~ExControl() {
  if (handle_ != nullptr) {
    RunOnWindowThread([this] { Teardown(false); });
  }
}

bool ExControl::IsThreadOf(HWND window) noexcept { return RunsOnThreadOf(window); }

Gdiplus::GpBitmap* ExControl::Image() const noexcept { return image_.image(); }
Gdiplus::GpGraphics* ExControl::Graphics() const noexcept { return image_.graphics(); }
Gdiplus::GpBitmap* ExControl::Snapshot() const noexcept { return image_.snapshot(); }

ExControl* ExControl::Attach(ControlParent parent, const ControlAttachOptions& options) {
  HWND target = parent.window;
  // With no window given, the parent control's window picks the thread the attachment runs on.
  if (target == nullptr && parent.control != nullptr) target = parent.control->window_;
  return RunOnThreadOf(target, [&]() -> ExControl* {
    // An already attached control returns itself without resetting anything.
    if (handle_ == this) return handle_;
    // With no window given, or a window that has no host, the parent control supplies the host.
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
    // Shared by every control on every thread; the pre-increment makes the first serial 1, so 0
    // keeps meaning detached.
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
    host->Enlist(this);
    if (under == nullptr) {
      const SiblingEnds top = host->TopLevelEnds();
      AppendTo(top.first, top.last);
    } else {
      SetParent(under);
    }
    // Made only after bounds_ and host_ are set, because Scale reads the host window's DPI.
    image_.Make(bounds_.width, bounds_.height, Scale());
    transition_.Reset(options.frameInterval, options.frameCount, options.transitionKind);
    // WM_CREATE and then a first WM_PAINT each carry the new image and its graphics as the two
    // words.
    SendEvent(WM_CREATE, reinterpret_cast<WPARAM>(Image()), reinterpret_cast<LPARAM>(Graphics()));
    SendEvent(WM_PAINT, reinterpret_cast<WPARAM>(Image()), reinterpret_cast<LPARAM>(Graphics()));
    return handle_;
  });
}

void ExControl::Destroy() {
  RunOnWindowThread([this] {
    // Destroy of a detached control, or one without a host, does nothing.
    if (handle_ != nullptr && host_ != nullptr) Teardown(true);
  });
}

void ExControl::Teardown(bool notifyClass) {
  visible_ = 0;
  Invalidate();
  // Children are living objects of their own: they always hear WM_DESTROY.
  for (ExControl* child = firstChild_; child != nullptr;) {
    // Saved first: the child's Destroy tears it down, which clears its sibling links.
    ExControl* next = child->next_;
    child->Destroy();
    child = next;
  }
  firstChild_ = lastChild_ = nullptr;
  if (notifyClass) HandleEvent(DecodeEvent(WM_DESTROY, 0, 0));
  StopTransitionTimer();
  // The host drops the control before its accessible objects are disconnected and it leaves the
  // tree.
  if (host_ != nullptr) host_->Forget(this);
  // Objects handed out for this attachment answer "not connected" from now on.
  AccDisconnect();
  Unlink();
  tooltip_.clear();
  tag_.clear();
  image_.Release();
  image_.DropSnapshot();
  handlers_.clear();
  window_ = nullptr;
  // A null handle_ is what makes a later Destroy or the destructor skip the teardown.
  handle_ = nullptr;
  serial_ = 0;
  parent_ = nullptr;
  visible_ = disabled_ = focusable_ = refresh_ = 0;
  cursor_ = nullptr;
  bounds_ = Rect{};
  kind_ = ControlKind::kNone;
  previous_ = next_ = nullptr;
  host_ = nullptr;
  alpha_ = 0;
  previousBounds_ = Rect{};
  transition_.Reset(0, 0, 0);
  accessibleName_.clear();
}

void ExControl::BeforePaint(PaintContext& /*context*/) {}
void ExControl::AfterPaint(PaintContext& /*context*/) {}

}  // namespace tandrel
