// The accessible root of a host window's client area: what WM_GETOBJECT
// hands out for OBJID_CLIENT. It is a CLIENT element named by the window's
// title whose children are the visible top-level controls (the caption's
// icon, title and buttons among them); each control answers for itself
// below it (the control base's accessible side, control.h).
#pragma once

#include <windows.h>
#include <oleacc.h>

#include "base/com_ptr.h"
#include "dui/core/accessible_node.h"

namespace tandrel {

class ExControl;
class ExHost;

// Shared by the root and the control base: the visible controls of the
// sibling list that starts at `first`, counted and indexed (0-based) in
// sibling order, and the one of them that is `deep` or holds it (null when
// `deep` lies outside the list's subtrees).
[[nodiscard]] LONG VisibleSiblingCount(const ExControl* first) noexcept;
[[nodiscard]] ExControl* VisibleSibling(const ExControl* first, LONG index) noexcept;
[[nodiscard]] ExControl* SiblingHolding(const ExControl* parent, ExControl* deep) noexcept;

class HostAccessibleRoot final : public AccessibleNode {
 public:
  explicit HostAccessibleRoot(const ExHost& host) noexcept : host_(host) {}

  // A popup menu's host stands as ROLE_SYSTEM_MENUPOPUP; default CLIENT.
  void SetRole(LONG role) noexcept { role_ = role; }

  [[nodiscard]] LONG AccRole() const override { return role_; }
  // The caption's title when it has one, else the native window's text.
  [[nodiscard]] std::wstring AccName() const override;
  [[nodiscard]] DWORD AccState() const override;
  [[nodiscard]] std::optional<AccessibleBounds> AccLocation() const override;
  [[nodiscard]] HWND AccWindow() const override;
  [[nodiscard]] LONG AccChildCount() const override;
  [[nodiscard]] AccessibleNode* AccChild(LONG index) const override;
  [[nodiscard]] AccessibleNode* AccChildAt(POINT screen) const override;
  [[nodiscard]] AccessibleNode* AccFocusedChild() const override;

 private:
  const ExHost& host_;
  LONG role_ = ROLE_SYSTEM_CLIENT;
};

// The accessible object of the client area of a window with a host, as
// WM_GETOBJECT answers it for OBJID_CLIENT; null without a host or off the
// window's thread. For in-process clients (tests, automation inside the
// program), which need no marshalling; like every accessible object of the
// window it is called on the window's thread.
[[nodiscard]] ComPtr<IAccessible> WindowAccessibleObject(HWND window);

}  // namespace tandrel
