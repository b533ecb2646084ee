// HostInput: routes a host window's mouse and keyboard input to its controls.
// It hit-tests the mouse, holds the mouse capture while a control is pressed,
// keeps the hovered, pressed and focused controls, moves the focus with Tab
// and Shift+Tab, clicks with Enter, Space and access keys, opens the window
// menu from the keyboard and the caption, offers the resizing border and
// window dragging, and drives the one native tooltip that follows the mouse.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dui/core/events.h"
#include "dui/core/handles.h"
#include "dui/core/host_core.h"
#include "dui/core/window_services.h"

namespace tandrel {

class ExControl;
class HostCaption;

using ControlCallback =
    std::function<void(HWND window, ExControl* control, WPARAM wparam, LPARAM lparam, ControlKind kind)>;
// Opens the window's menu with its top-left corner at a screen point;
// byKeyboard: asked by Alt+Space rather than by the mouse.
using WindowMenuCallback = std::function<void(HWND window, POINT screen, bool byKeyboard)>;

// The application's window-level input callbacks.
struct InputCallbacks {
  ControlCallback press, release, click, doubleClick, rightDown, rightUp, leave, enter, focusIn,
      focusOut;
};

class HostInput {
 public:
  HostInput(HostCore& core, const HostCaption& caption) noexcept : core_(core), caption_(caption) {}

  // Attaching and detaching the window.
  void Open(int dragAnywhere);
  void Close() noexcept;

  // Window messages.
  void OnMouse(UINT message, WPARAM wparam, LPARAM lparam);
  // A left press and release at a logical client point, routed as the
  // mouse's own would be.
  void PressAndRelease(LPARAM at);
  // WM_LBUTTONDBLCLK: a left press marked as a double click.
  void OnDoubleClick(WPARAM wparam, LPARAM lparam);
  void OnMouseMove(WPARAM wparam, LPARAM lparam);
  void OnMouseLeave(WPARAM wparam, LPARAM lparam);
  void OnActivate(WPARAM wparam, LPARAM lparam);
  void OnKeyDown(WPARAM key, LPARAM lparam);
  // Space released on the control it was pressed on clicks it.
  void OnKeyUp(WPARAM key, LPARAM lparam);
  // True when it took the key: Shift+F10 reaches the focus as the menu key.
  bool OnSysKeyDown(WPARAM key, LPARAM lparam);
  // WM_SYSCOMMAND: true when it opened the window menu (Alt+Space) or
  // swallowed the keyboard's entry into a menu bar the window does not have.
  bool OnSysCommand(WPARAM command, LPARAM lparam);
  // True when an access key fired.
  bool OnSysChar(WPARAM wparam, LPARAM lparam);
  // Dispatches a keyboard-like message to the focused control.
  void ToFocus(UINT message, WPARAM wparam, LPARAM lparam);
  void ApplyCursor() const;

  // A nonzero letter sets or updates the control's access key, 0 removes it.
  void SetAccessKey(ExControl* control, wchar_t letter);
  // Focus from the application or a control (byKeyboard: Tab).
  void FocusControl(ExControl* control, bool byKeyboard);
  // The controls Tab visits, in order; empty: the top-level controls in
  // sibling order. Either way only visible, enabled, focusable controls
  // other than caption buttons take the focus.
  void SetTabOrder(std::vector<ExControl*> order);
  // The next (or, backward, the previous) control Tab would focus, or null.
  [[nodiscard]] ExControl* NextTabStop(bool backward) const noexcept;
  void SetWindowMenuCallback(WindowMenuCallback routine) { windowMenu_ = std::move(routine); }
  // A control's focus is taken away (it was disabled).
  void DropFocus(const ExControl* control) noexcept;
  // No control has the focus afterwards; nobody is told (a popup menu's item
  // that takes the highlight repaints the one that had it itself).
  void ClearFocus() noexcept { focus_ = keyFocus_ = nullptr; }
  // The control counts as the one under the mouse (a popup menu's item chosen
  // by its access key acts as if the mouse were on it); nobody is told.
  void SetHover(ExControl* control) noexcept;
  // text: GBK; nullopt stands for the control's own tooltip text.
  void SetTooltip(ExControl* control, std::optional<std::string> text);
  // The control under a client point: visible, enabled, deepest; or null.
  [[nodiscard]] ExControl* HitTest(float x, float y) const noexcept;
  void Forget(const ExControl* control) noexcept;

  [[nodiscard]] InputCallbacks& Callbacks() noexcept { return callbacks_; }
  int DragAnywhere(std::optional<int> flag);
  void DefaultCursor(HCURSOR cursor) noexcept { defaultCursor_ = cursor; }

  [[nodiscard]] ExControl* Focus() const noexcept { return focus_; }
  [[nodiscard]] ExControl* Hover() const noexcept { return hover_; }
  [[nodiscard]] ExControl* Pressed() const noexcept { return pressed_; }
  [[nodiscard]] bool Pressing() const noexcept { return pressing_; }
  [[nodiscard]] ExControl* KeyFocus() const noexcept { return keyFocus_; }
  [[nodiscard]] HWND TooltipWindow() const noexcept { return tooltip_.get(); }

 private:
  // True when the point lies on the resizing border (the message is taken).
  bool BorderFilter(UINT message, LPARAM lparam);
  void Route(UINT message, WPARAM wparam, LPARAM lparam, bool doubleClick);
  void Press(ExControl* under, WPARAM wparam, LPARAM lparam, bool doubleClick);
  void ReleasePress(UINT message, WPARAM wparam, LPARAM lparam);
  void EnterSequence(ExControl* control, WPARAM wparam, ExControl* from);
  void Leave(ExControl* control, WPARAM wparam, LPARAM lparam);
  // keyState and point: the mouse's, or 0 for a click by key.
  void Click(ExControl* control, WPARAM keyState, LPARAM point);
  void ToggleMaximize();
  void DragWindow();
  void Callback(const ControlCallback& routine, ExControl* control, WPARAM wparam, LPARAM lparam);
  [[nodiscard]] bool TakesTab(const ExControl* control) const noexcept;
  // Opens the window menu at a client point; false without a routine.
  bool OpenWindowMenu(POINT client, bool byKeyboard);

  HostCore& core_;
  const HostCaption& caption_;
  InputCallbacks callbacks_;
  ExControl* focus_ = nullptr;
  ExControl* keyFocus_ = nullptr;  // the focus when it came from the keyboard
  ExControl* hover_ = nullptr;
  ExControl* pressed_ = nullptr;
  bool pressing_ = false;  // the pressed control holds the capture
  ExControl* interrupted_ = nullptr;  // its press ended with the window's deactivation
  ExControl* tabFrom_ = nullptr;  // lost the focus by being disabled: Tab goes on from it
  ExControl* spaceHeld_ = nullptr;  // Space went down on it and is not up yet
  std::vector<ExControl*> tabOrder_;
  WindowMenuCallback windowMenu_;
  std::optional<MouseCapture> capture_;
  bool trackingLeave_ = false;
  int dragAnywhere_ = 1;
  HCURSOR defaultCursor_ = nullptr;
  std::vector<std::pair<ExControl*, wchar_t>> accessKeys_;
  OwnedWindow tooltip_;
  TTTOOLINFOW toolInfo_{};
  std::wstring toolText_;
};

}  // namespace tandrel
