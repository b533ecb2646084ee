// The control base's accessible side: the defaults every class answers
// with until it overrides them (accessible_node.h says which).
#include <utility>

#include "base/text_conversion.h"
#include "dui/core/accessible_events.h"
#include "dui/core/accessible_text.h"
#include "dui/core/control.h"
#include "dui/core/host.h"
#include "dui/core/host_accessible.h"

namespace tandrel {

// Counts the visible controls in the sibling chain that starts at first, and gives 0 for a null
// first. It agrees with VisibleSibling, so accessible child indexes skip hidden controls.
LONG VisibleSiblingCount(const ExControl* first) noexcept {
  LONG count = 0;
  for (const ExControl* c = first; c != nullptr; c = c->Next()) {
    if (c->View().visible != 0) ++count;
  }
  return count;
}

// Returns the visible control at position index, counting only visible ones. For the chain
// visible, hidden, visible, index 1 gives the third control. A negative index or one past the last
// visible control gives null.
ExControl* VisibleSibling(const ExControl* first, LONG index) noexcept {
  if (index < 0) return nullptr;
  for (const ExControl* c = first; c != nullptr; c = c->Next()) {
    if (c->View().visible == 0) continue;
    // The post-decrement compares before it counts down, so index 0 matches the first visible
    // control.
    if (index-- == 0) return const_cast<ExControl*>(c);
  }
  return nullptr;
}

// Climbs from deep to the ancestor that is a direct child of parent, which is the accessible child
// holding deep. It gives null when that child is hidden, when deep is null, or when deep is not
// under parent.
ExControl* SiblingHolding(const ExControl* parent, ExControl* deep) noexcept {
  for (ExControl* c = deep; c != nullptr; c = c->Parent()) {
    if (c->Parent() == parent) return c->View().visible != 0 ? c : nullptr;
  }
  return nullptr;
}

// Gets or sets the name on the window thread. A new name converted from GBK raises kNameChange
// only if it differs from the stored wide name, so setting the same name again raises nothing.
std::string ExControl::AccessibleName(std::optional<std::string> name) {
  return RunOnWindowThread([&] {
    if (name) {
      std::wstring wide = GbkToWide(*name);
      if (wide != accessibleName_) {
        accessibleName_ = std::move(wide);
        NotifyAccessibleEvent(AccessibleEvent::kNameChange, *this);
      }
    }
    return WideToGbk(accessibleName_);
  });
}

LONG ExControl::AccRole() const { return ROLE_SYSTEM_CLIENT; }

// The control is focusable only while it is enabled and focusable_ is exactly 1. Focus is asked
// only of an attached control (handle_ set).
DWORD ExControl::AccState() const {
  DWORD state = 0;
  if (visible_ == 0) state |= STATE_SYSTEM_INVISIBLE;
  if (disabled_ != 0) state |= STATE_SYSTEM_UNAVAILABLE;
  if (focusable_ == 1 && disabled_ == 0) state |= STATE_SYSTEM_FOCUSABLE;
  // HasFocus asks the class first (an edit box may keep a focus of its own).
  if (handle_ != nullptr && const_cast<ExControl*>(this)->HasFocus()) state |= STATE_SYSTEM_FOCUSED;
  return state;
}

std::optional<AccessibleBounds> ExControl::AccLocation() const {
  // Without a native window there is no screen position. The logical bounds go to screen pixels
  // through the host's scale.
  if (window_ == nullptr) return std::nullopt;
  return ScreenBoundsOf(window_, bounds_, Scale());
}

AccessibleNode* ExControl::AccParent() const {
  // A top-level control reports the host's accessible root as its parent. A control with no parent
  // and no host reports none.
  if (parent_ != nullptr) return parent_;
  return host_ != nullptr ? &host_->AccessibleRoot() : nullptr;
}

LONG ExControl::AccChildCount() const { return VisibleSiblingCount(firstChild_); }

AccessibleNode* ExControl::AccChild(LONG index) const { return VisibleSibling(firstChild_, index); }

// The host's own hit test, so a screen reader finds what a click would reach.
AccessibleNode* ExControl::AccChildAt(POINT screen) const {
  // The deepest control hit is mapped to the direct child that holds it. A hit on this control
  // itself, on nothing, or outside the client area gives null.
  if (host_ == nullptr) return nullptr;
  const std::optional<LogicalPoint> at = ClientPointOf(window_, screen, Scale());
  if (!at) return nullptr;
  ExControl* hit = host_->HitTest(at->x, at->y);
  return hit != this ? SiblingHolding(this, hit) : nullptr;
}

AccessibleNode* ExControl::AccFocusedChild() const {
  if (host_ == nullptr) return nullptr;
  // Focus is mapped the same way: focus on this control or outside its subtree gives null.
  ExControl* focus = host_->Focus();
  return focus != this ? SiblingHolding(this, focus) : nullptr;
}

void ExControl::AnnounceFocus() { NotifyAccessibleEvent(AccessibleEvent::kFocus, *this); }

bool ExControl::HeldByMouse() const noexcept {
  // True only while the host is tracking a press and that press belongs to this control.
  return host_ != nullptr && host_->Pressing() && host_->Pressed() == this;
}

bool ExControl::PostClick() {
  if (host_ == nullptr) return false;
  // Presses at the centre of the bounds. For x=10 and width=50, the press lands at x=35. Without a
  // host, nothing is posted and the result is false.
  return host_->PostPress(*this, LogicalPoint{bounds_.x + bounds_.width / 2, bounds_.y + bounds_.height / 2});
}

}  // namespace tandrel
