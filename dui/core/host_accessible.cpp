/*
 * Answers accessibility queries for a host window's client area by reading the host fresh on every
 * call rather than keeping copies. The name comes from the caption's title control, or else the
 * native window text. The state comes from window visibility and focus, and the bounds from the
 * client rectangle mapped to the screen. Children are the visible top-level controls, reached
 * through the shared sibling helpers starting at the host's first top-level control.
 * WindowAccessibleObject wraps the host's root as an IAccessible.
 */
#include "dui/core/host_accessible.h"

#include "dui/core/accessible_object.h"
#include "dui/core/accessible_text.h"
#include "dui/core/control.h"
#include "dui/core/host.h"

namespace tandrel {

std::wstring HostAccessibleRoot::AccName() const {
  if (const ExControl* title = host_.Title()) {
    std::wstring name = title->AccName();
    // An empty title name falls through to the window text, so a title control without text still
    // leaves the root named.
    if (!name.empty()) return name;
  }
  const HWND window = host_.Window();
  if (window == nullptr) return {};
  // GetWindowTextLengthW leaves out the terminator, so one slot is added. The buffer is then cut
  // to the count GetWindowTextW copied. For example, a length of 5 gives a 6-wide buffer resized
  // to 5.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

DWORD HostAccessibleRoot::AccState() const {
  const HWND window = host_.Window();
  // Without a window the root reports only unavailable, with no focusable bit.
  if (window == nullptr) return STATE_SYSTEM_UNAVAILABLE;
  DWORD state = STATE_SYSTEM_FOCUSABLE;
  if (!IsWindowVisible(window)) state |= STATE_SYSTEM_INVISIBLE;
  // The window's own focus, when no control holds it.
  if (GetFocus() == window && host_.Focus() == nullptr) state |= STATE_SYSTEM_FOCUSED;
  return state;
}

std::optional<AccessibleBounds> HostAccessibleRoot::AccLocation() const {
  const HWND window = host_.Window();
  RECT client{};
  // No location is given without a window or when the client rectangle cannot be read.
  if (window == nullptr || !GetClientRect(window, &client)) return std::nullopt;
  // The client rectangle is in device pixels already.
  return ScreenBoundsOf(window, Rect{0, 0, static_cast<float>(client.right), static_cast<float>(client.bottom)},
                        DpiScale());
}

HWND HostAccessibleRoot::AccWindow() const { return host_.Window(); }

LONG HostAccessibleRoot::AccChildCount() const { return VisibleSiblingCount(host_.FirstTopLevel()); }

AccessibleNode* HostAccessibleRoot::AccChild(LONG index) const {
  return VisibleSibling(host_.FirstTopLevel(), index);
}

AccessibleNode* HostAccessibleRoot::AccChildAt(POINT screen) const {
  const HWND window = host_.Window();
  const std::optional<LogicalPoint> at = ClientPointOf(window, screen, host_.Scale());
  // A screen point that does not convert to a client point yields no child.
  if (!at) return nullptr;
  // Hit-testing gives the deepest control; SiblingHolding with a null parent lifts it to the
  // top-level control that contains it, so the root only returns its direct children.
  return SiblingHolding(nullptr, host_.HitTest(at->x, at->y));
}

// Nested focus is reported as the top-level child holding the focused control.
AccessibleNode* HostAccessibleRoot::AccFocusedChild() const { return SiblingHolding(nullptr, host_.Focus()); }

ComPtr<IAccessible> WindowAccessibleObject(HWND window) {
  ExHost* host = ExHost::FromWindow(window);
  // Both a host and a call on the window's own thread are needed; otherwise an empty pointer comes
  // back.
  if (host == nullptr || !ExControl::IsThreadOf(window)) return {};
  return AccessibleObjectOf(host->AccessibleRoot());
}

}  // namespace tandrel
