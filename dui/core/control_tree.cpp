// The control tree: a control's place among its siblings and under its parent.
#include "dui/core/control.h"

#include "dui/core/host.h"

namespace tandrel {

// Links this control after `last` in a doubly linked sibling list whose ends the caller passes by
// reference; an empty list, with both ends null, gets this control as both ends. It does not
// unlink first, so callers run Unlink before it.
void ExControl::AppendTo(ExControl*& first, ExControl*& last) noexcept {
  previous_ = last;
  next_ = nullptr;
  if (last != nullptr) last->next_ = this;
  last = this;
  if (first == nullptr) first = this;
}

// The mirror of AppendTo: links this control before `first`, and an empty list gets it as both
// ends.
void ExControl::PrependTo(ExControl*& first, ExControl*& last) noexcept {
  previous_ = nullptr;
  next_ = first;
  if (first != nullptr) first->previous_ = this;
  first = this;
  if (last == nullptr) last = this;
}

// Moves this control, together with its children, to the end of the target's child list, or to the
// end of the host's top-level list when the target is null.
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
    // Unlink reads parent_ to find the old list, so it must run before parent_ is changed.
    Unlink();
    if (target == nullptr) {
      const SiblingEnds top = host_->TopLevelEnds();
      AppendTo(top.first, top.last);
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
    // A control without a parent may still be missing from the host's top-level list, so the list
    // is searched before its ends are touched.
    if (parent_ == nullptr) {
      bool listed = false;
      if (host_ != nullptr) {
        for (ExControl* c = host_->FirstTopLevel(); c != nullptr; c = c->next_) {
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
      const SiblingEnds top = host_->TopLevelEnds();
      first = &top.first;
      last = &top.last;
    } else {
      first = &parent_->firstChild_;
      last = &parent_->lastChild_;
    }
    // The ends are fixed before the neighbours, so removing the only member leaves both ends null.
    if (*first == this) *first = next_;
    if (*last == this) *last = previous_;
    if (previous_ != nullptr) previous_->next_ = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
    previous_ = next_ = nullptr;
  });
}

// Relinks the control within its own sibling list: position 2 puts it first, and any other value,
// or none, puts it last. Redraw defaults to true.
void ExControl::ZOrder(std::optional<int> position, std::optional<bool> redraw) {
  RunOnWindowThread([&] {
    Unlink();
    ExControl*& first = parent_ != nullptr ? parent_->firstChild_
                        : host_ != nullptr ? host_->TopLevelEnds().first
                                           : previous_;  // detached: nowhere to go
    ExControl*& last = parent_ != nullptr ? parent_->lastChild_
                       : host_ != nullptr ? host_->TopLevelEnds().last
                                          : next_;
    // A control with neither parent nor host is only unlinked and is placed in no list.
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

}  // namespace tandrel
