// AccessibleNode: what a screen reader or an automation tool may ask of one
// element of a window drawn by the toolkit. The COM side (IAccessible, the
// WM_GETOBJECT answer) is in accessible_object.h, the events in
// accessible_events.h; neither needs anything but this interface.
//
// Wiring it into the control base
// -------------------------------
// ExControl derives from AccessibleNode (the Acc prefix keeps its names apart
// from the control's own) and answers with these defaults, so a control
// class without accessibility code still shows up:
//   AccRole           ROLE_SYSTEM_CLIENT
//   AccName           empty (the host root: the window's title)
//   AccValue          none
//   AccState          from the base's flags: INVISIBLE (not visible),
//                     UNAVAILABLE (disabled), FOCUSABLE, FOCUSED (HasFocus)
//   AccDefaultAction  none; DoAccDefaultAction answers false
//   AccLocation       ScreenBoundsOf(Window(), Bounds(), Scale())
//   AccParent         Parent(), or at the top level the host's root node
//                     (role CLIENT, host_accessible.h), which lists the
//                     top-level controls; null while detached
//   children          the visible child controls in sibling order
//   AccChildAt        the host's own hit test, limited to this subtree
//   AccFocusedChild   the child holding or containing the host's focus
// Detach (Teardown) calls AccDisconnect, so objects handed out before answer
// CO_E_OBJNOTCONNECTED even when the control is attached again later. A name
// the application gives (AccessibleName) stands before the class's own.
// AccWindow is Window(). The host keeps one root node (CLIENT, the window's
// title, the visible top-level controls as children), answers WM_GETOBJECT
// with AnswerGetObject(root, wparam, lparam) and disconnects the root when
// the window goes. Controls raise their events with NotifyAccessibleEvent.
//
// Each class says what it answers beside its overrides (names are UTF-16,
// GBK texts through GbkToWide; the helpers are in accessible_text.h). A popup
// menu's own window root stands as MENUPOPUP (host_accessible.h), its entries
// the item controls, raising kMenuPopupStart when shown and kMenuPopupEnd
// when closed.
//
// Threads: every call comes on the thread of the node's window (clients
// outside the process are marshalled there).
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

class AccessibleNode;

// Screen pixels, as accLocation gives them.
struct AccessibleBounds {
  LONG left = 0;
  LONG top = 0;
  LONG width = 0;
  LONG height = 0;

  [[nodiscard]] bool Contains(POINT p) const noexcept {
    return p.x >= left && p.y >= top && p.x - left < width && p.y - top < height;
  }
};

// One virtual item (a list row, a menu entry): made when asked, by index,
// so a list of 10^5 rows needs no 10^5 objects.
struct AccessibleItem {
  LONG role = ROLE_SYSTEM_LISTITEM;
  std::wstring name;
  std::optional<std::wstring> value;       // default: none
  DWORD state = 0;                         // STATE_SYSTEM_* flags
  std::wstring defaultAction;              // default: none
  std::optional<AccessibleBounds> bounds;  // default: none
};

// Shared by a node and the objects made for it. The node clears `node` when
// it goes away; an object keeps the link, never the node, so it can tell.
struct AccessibleLink {
  AccessibleNode* node = nullptr;
  LONG id = 0;                   // positive, unique in the process
  IAccessible* object = nullptr;  // the live object, if any; cleared by it
};

class AccessibleNode {
 public:
  AccessibleNode() noexcept = default;
  AccessibleNode(const AccessibleNode&) = delete;
  AccessibleNode& operator=(const AccessibleNode&) = delete;
  virtual ~AccessibleNode();

  // --- the element itself ---
  [[nodiscard]] virtual LONG AccRole() const = 0;  // ROLE_SYSTEM_*
  [[nodiscard]] virtual std::wstring AccName() const { return {}; }
  [[nodiscard]] virtual std::optional<std::wstring> AccValue() const { return {}; }
  [[nodiscard]] virtual std::wstring AccDescription() const { return {}; }
  [[nodiscard]] virtual std::wstring AccKeyboardShortcut() const { return {}; }
  [[nodiscard]] virtual DWORD AccState() const { return 0; }
  [[nodiscard]] virtual std::wstring AccDefaultAction() const { return {}; }
  // False when there is no default action. The node may be gone on return.
  virtual bool DoAccDefaultAction() { return false; }
  [[nodiscard]] virtual std::optional<AccessibleBounds> AccLocation() const { return {}; }
  // SELFLAG_* for the node (item 0) or one of its items; false: not supported.
  virtual bool AccSelect(LONG item, LONG flags);

  // --- where it sits ---
  // Null: the node is the client area's root of AccWindow().
  [[nodiscard]] virtual AccessibleNode* AccParent() const { return nullptr; }
  [[nodiscard]] virtual HWND AccWindow() const { return nullptr; }

  // --- child elements with objects of their own (0-based, borrowed for the call) ---
  [[nodiscard]] virtual LONG AccChildCount() const { return 0; }
  [[nodiscard]] virtual AccessibleNode* AccChild(LONG index) const;
  // Default: the last child not INVISIBLE whose location holds the point
  // (later children lie above earlier ones).
  [[nodiscard]] virtual AccessibleNode* AccChildAt(POINT screen) const;
  // Default: the child that is FOCUSED or holds the focus further down.
  [[nodiscard]] virtual AccessibleNode* AccFocusedChild() const;

  // --- virtual items (1-based; ids 1..count come before the child elements) ---
  [[nodiscard]] virtual LONG AccItemCount() const { return 0; }
  [[nodiscard]] virtual AccessibleItem AccItem(LONG index) const;
  virtual bool DoAccItemAction(LONG index);
  [[nodiscard]] virtual LONG AccItemAt(POINT screen) const;  // 0: none
  // 0 when no item has the focus, or the node itself has none.
  [[nodiscard]] virtual LONG AccFocusedItem() const { return 0; }
  [[nodiscard]] virtual std::vector<LONG> AccSelectedItems() const { return {}; }

  // Whether the node or something below it has the focus.
  [[nodiscard]] bool AccHoldsFocus() const;

  // Objects handed out so far answer CO_E_OBJNOTCONNECTED from now on; a
  // later request gets a fresh object with a new id.
  void AccDisconnect() noexcept;
  // The link of the current connection, made on first use.
  [[nodiscard]] const std::shared_ptr<AccessibleLink>& AccLink() const;
  // The current connection's id without making one; 0 when there is none.
  [[nodiscard]] LONG AccCurrentId() const noexcept { return link_ ? link_->id : 0; }

 private:
  mutable std::shared_ptr<AccessibleLink> link_;
};

}  // namespace tandrel
