// A node tree standing in for controls: plain fields the tests set, and a
// list whose rows are virtual items counted as they are asked for.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dui/core/accessible_node.h"

namespace tandrel::testsupport {

// Stands in for controls in accessibility tests. FakeNode answers each AccessibleNode query from
// public fields the test sets directly, and it records calls that act: default actions are counted
// and selections appended, so a test can check what was asked. Add links nodes into a tree by
// giving each child a parent pointer and the parent's window, while the children vector owns the
// nodes. FakeList adds virtual rows numbered from 1. Their names, states and bounds are computed
// on each request rather than stored, and every request is counted in itemsAsked.
class FakeNode : public AccessibleNode {
 public:
  FakeNode(LONG role, std::wstring name, AccessibleBounds bounds)
      : role(role), name(std::move(name)), bounds(bounds) {}

  // Adds a child node; the tree owns it until RemoveChild.
  template <class T = FakeNode, class... Args>
  T& Add(Args&&... args) {
    // The child takes the parent's window as it is at the moment of adding, so setting window on
    // the parent later does not reach children already added.
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    child->parent = this;
    child->window = window;
    // The returned reference stays valid while the unique_ptr sits in children; RemoveChild
    // destroys the node and leaves the reference dangling.
    T& result = *child;
    children.push_back(std::move(child));
    return result;
  }
  void RemoveChild(const FakeNode& child) {
    // Matches by address, so only that exact node is erased; a node that is not a direct child
    // leaves the list unchanged.
    std::erase_if(children, [&](const std::unique_ptr<FakeNode>& c) { return c.get() == &child; });
  }

  LONG AccRole() const override { return role; }
  std::wstring AccName() const override { return name; }
  std::optional<std::wstring> AccValue() const override { return value; }
  std::wstring AccKeyboardShortcut() const override { return shortcut; }
  DWORD AccState() const override { return state; }
  std::wstring AccDefaultAction() const override { return defaultAction; }
  // Fails without counting when no default action is set, so actions counts only calls that
  // succeeded.
  bool DoAccDefaultAction() override {
    if (defaultAction.empty()) return false;
    ++actions;
    return true;
  }
  std::optional<AccessibleBounds> AccLocation() const override { return bounds; }
  bool AccSelect(LONG item, LONG flags) override {
    selections.emplace_back(item, flags);
    return true;
  }
  AccessibleNode* AccParent() const override { return parent; }
  HWND AccWindow() const override { return window; }
  LONG AccChildCount() const override { return static_cast<LONG>(children.size()); }
  // Child indices are 0-based here, unlike FakeList's 1-based rows; any index out of range gives
  // null.
  AccessibleNode* AccChild(LONG index) const override {
    return index >= 0 && index < AccChildCount() ? children[index].get() : nullptr;
  }

  LONG role;
  std::wstring name;
  AccessibleBounds bounds;
  std::optional<std::wstring> value;
  std::wstring shortcut;
  DWORD state = 0;
  std::wstring defaultAction;
  int actions = 0;
  std::vector<std::pair<LONG, LONG>> selections;
  FakeNode* parent = nullptr;
  HWND window = nullptr;
  std::vector<std::unique_ptr<FakeNode>> children;
};

// Rows 20 pixels high from the list's top, left of a 16 pixel strip for a
// scroll bar; every third row selected.
class FakeList : public FakeNode {
 public:
  static constexpr LONG kRowHeight = 20;
  static constexpr LONG kBarWidth = 16;

  FakeList(AccessibleBounds bounds, LONG rows) : FakeNode(ROLE_SYSTEM_LIST, L"results", bounds), rows(rows) {}

  LONG AccItemCount() const override { return rows; }
  AccessibleItem AccItem(LONG index) const override {
    // The counter is mutable so this const query can still count; tests read it to see how many
    // rows were built.
    ++itemsAsked;
    AccessibleItem item;
    item.name = L"title " + std::to_wstring(index);
    item.state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE |
                 (index % 3 == 0 ? STATE_SYSTEM_SELECTED : 0) |
                 (index == focusedRow ? STATE_SYSTEM_FOCUSED : 0);
    item.defaultAction = L"Open";
    // Row n's top is n - 1 rows below the list's top. With a top of 100, row 3 spans 140 to 160.
    item.bounds = AccessibleBounds{bounds.left, bounds.top + (index - 1) * kRowHeight,
                                   bounds.width - kBarWidth, kRowHeight};
    return item;
  }
  bool DoAccItemAction(LONG index) override {
    opened.push_back(index);
    return true;
  }
  LONG AccItemAt(POINT screen) const override {
    // Points in the scroll bar strip, the rightmost 16 pixels of the list, hit no row and give 0.
    if (screen.x - bounds.left >= bounds.width - kBarWidth) return 0;
    // With the list top at 100, y = 145 gives 45 / 20 + 1 = 3, which matches row 3's bounds from
    // AccItem; a row past the count gives 0.
    const LONG row = (screen.y - bounds.top) / kRowHeight + 1;
    return row <= rows ? row : 0;
  }
  // A row counts as focused only while the list itself carries the focused state.
  LONG AccFocusedItem() const override { return (state & STATE_SYSTEM_FOCUSED) ? focusedRow : 0; }
  // Returned exactly as the test set it, independent of the selected bits that AccItem reports.
  std::vector<LONG> AccSelectedItems() const override { return selected; }

  LONG rows;
  LONG focusedRow = 0;
  std::vector<LONG> selected;
  std::vector<LONG> opened;
  mutable long itemsAsked = 0;
};

}  // namespace tandrel::testsupport
