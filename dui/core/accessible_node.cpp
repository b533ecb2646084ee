#include "dui/core/accessible_node.h"

#include <atomic>

namespace tandrel {

namespace {

// Object ids are positive (the system's OBJID_* are not) and never reused,
// so an event for a node that is gone cannot reach a newer one.
LONG NextNodeId() noexcept {
  static std::atomic<LONG> last{0};
  LONG id = last.fetch_add(1, std::memory_order_relaxed) + 1;
  if (id <= 0) {  // wrapped after 2^31 connections: start over rather than go negative
    last.store(1, std::memory_order_relaxed);
    id = 1;
  }
  return id;
}

}  // namespace

AccessibleNode::~AccessibleNode() { AccDisconnect(); }

bool AccessibleNode::AccSelect(LONG, LONG) { return false; }

AccessibleNode* AccessibleNode::AccChild(LONG) const { return nullptr; }

AccessibleNode* AccessibleNode::AccChildAt(POINT screen) const {
  for (LONG i = AccChildCount(); i-- > 0;) {
    AccessibleNode* child = AccChild(i);
    if (!child || (child->AccState() & STATE_SYSTEM_INVISIBLE)) continue;
    const std::optional<AccessibleBounds> bounds = child->AccLocation();
    if (bounds && bounds->Contains(screen)) return child;
  }
  return nullptr;
}

AccessibleNode* AccessibleNode::AccFocusedChild() const {
  const LONG count = AccChildCount();
  for (LONG i = 0; i < count; ++i) {
    AccessibleNode* child = AccChild(i);
    if (child && child->AccHoldsFocus()) return child;
  }
  return nullptr;
}

AccessibleItem AccessibleNode::AccItem(LONG) const { return {}; }

bool AccessibleNode::DoAccItemAction(LONG) { return false; }

LONG AccessibleNode::AccItemAt(POINT) const { return 0; }

bool AccessibleNode::AccHoldsFocus() const {
  return (AccState() & STATE_SYSTEM_FOCUSED) || AccFocusedItem() > 0 || AccFocusedChild();
}

void AccessibleNode::AccDisconnect() noexcept {
  if (link_) link_->node = nullptr;
  link_.reset();
}

const std::shared_ptr<AccessibleLink>& AccessibleNode::AccLink() const {
  if (!link_) {
    link_ = std::make_shared<AccessibleLink>();
    link_->node = const_cast<AccessibleNode*>(this);
    link_->id = NextNodeId();
  }
  return link_;
}

}  // namespace tandrel
