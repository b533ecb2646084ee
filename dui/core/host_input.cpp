/*
 * Turns the host window's mouse, keyboard and activation messages into events for the controls and
 * calls to the host's callbacks. Mouse messages pass through Route: it hit-tests the control tree,
 * moves the hover, starts or ends a press, and hands out focus. While a press lasts, every mouse
 * message goes to the pressed control until the left button comes up. Key messages reach the
 * focused control first, and only then drive Tab, Enter, Space and access keys. The remembered
 * controls (press, focus, hover and the rest) must be cleared through Forget when a control leaves
 * the host. Open must run before the tooltip works.
 */
#include "dui/core/host_input.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "base/text_conversion.h"
#include "dui/core/access_key.h"
#include "dui/core/control.h"
#include "dui/core/control_word.h"
#include "dui/core/events.h"
#include "dui/core/host_caption.h"

namespace tandrel {

namespace {

// System cursors of the resizing border.
constexpr int kSizeNwse = 32642;
constexpr int kSizeNesw = 32643;
constexpr int kSizeWe = 32644;
constexpr int kSizeNs = 32645;
// The caption band: a double click above it maximises, a right click in it
// opens the window menu, which opens below it at the left when asked by key.
constexpr int kCaptionBand = 30;
// Where the window menu opens when asked by key, in client coordinates: OpenWindowMenu turns it
// into screen coordinates.
constexpr POINT kWindowMenuAnchor{7, kCaptionBand};

// A control as a message word, so an enter, leave or focus event can name the control on the other
// side of the change.
LPARAM AsWord(const ExControl* control) noexcept { return ControlWord(control); }

}  // namespace

// The tooltip is one tool for the whole window. It is only added in SetTooltip, for the control
// under the mouse. If the tooltip window cannot be made, tooltip_ stays empty and every tooltip
// call does nothing.
void HostInput::Open(int dragAnywhere) {
  dragAnywhere_ = dragAnywhere;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  tooltip_.reset(CreateWindowExW(0, L"tooltips_class32", L"",
                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr));
  if (tooltip_) {
    SetWindowPos(tooltip_.get(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  }
  // The record's own size: the 32-bit record is smaller than the 64-bit one.
  toolInfo_ = TTTOOLINFOW{};
  toolInfo_.cbSize = sizeof(TTTOOLINFOW);
  // With TTF_SUBCLASS the tooltip watches the window's mouse messages itself, so none have to be
  // relayed to it.
  toolInfo_.uFlags = TTF_SUBCLASS;
  toolInfo_.hwnd = core_.window;
  // One identifier for the single tool, which SetTooltip deletes and adds again for each control.
  toolInfo_.uId = 0;
  // A maximum width makes the tooltip wrap long text onto several lines at that width.
  if (tooltip_) SendMessageW(tooltip_.get(), TTM_SETMAXTIPWIDTH, 0, 1024);
}

// The tool is removed before its tooltip window is destroyed. Every remembered control is dropped
// so that no later message reaches a control of the closed window.
void HostInput::Close() noexcept {
  if (tooltip_) {
    SendMessageW(tooltip_.get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo_));
    tooltip_.reset();
  }
  pressing_ = false;
  trackingLeave_ = false;
  capture_.reset();
  pressed_ = focus_ = hover_ = keyFocus_ = interrupted_ = tabFrom_ = spaceHeld_ = nullptr;
  accessKeys_.clear();
  tabOrder_.clear();
}

// Clears every reference to a control that is leaving. Clearing pressing_ with pressed_ makes the
// next mouse message take the hit-test path instead of ReleasePress.
void HostInput::Forget(const ExControl* control) noexcept {
  if (pressed_ == control) {
    pressed_ = nullptr;
    pressing_ = false;
  }
  if (focus_ == control) focus_ = nullptr;
  if (hover_ == control) hover_ = nullptr;
  if (keyFocus_ == control) keyFocus_ = nullptr;
  if (interrupted_ == control) interrupted_ = nullptr;
  if (tabFrom_ == control) tabFrom_ = nullptr;
  if (spaceHeld_ == control) spaceHeld_ = nullptr;
  std::erase_if(accessKeys_, [control](const auto& entry) { return entry.first == control; });
  std::erase(tabOrder_, control);
}

// Unlike Forget, this keeps the control's access key and tab entry, because the control stays
// attached.
void HostInput::DropFocus(const ExControl* control) noexcept {
  if (focus_ == control) {
    focus_ = nullptr;
    // Tab goes on from where the focus was, as from a disabled native control.
    tabFrom_ = const_cast<ExControl*>(control);
  }
  if (keyFocus_ == control) keyFocus_ = nullptr;
  if (spaceHeld_ == control) spaceHeld_ = nullptr;
}

// With no argument only reads the setting. At 1, a press on empty space, or one no control
// accepts, drags the window.
int HostInput::DragAnywhere(std::optional<int> flag) {
  if (flag) dragAnywhere_ = *flag;
  return dragAnywhere_;
}

// An unset callback is skipped. A null control, such as empty space, is reported with the kind
// kNone.
void HostInput::Callback(const ControlCallback& routine, ExControl* control, WPARAM wparam,
                         LPARAM lparam) {
  if (!routine) return;
  routine(core_.window, control, wparam, lparam, control != nullptr ? control->Kind() : ControlKind::kNone);
}

// --- window messages ----------------------------------------------------

void HostInput::OnActivate(WPARAM wparam, LPARAM lparam) {
  // On deactivation the hovered control hears a leave, but hover_ keeps pointing at it.
  if (LOWORD(wparam) == WA_INACTIVE) {
    spaceHeld_ = nullptr;  // its release goes to another window
    DispatchEvent(hover_, EXM_MOUSELEAVE, wparam, lparam);
    if (pressing_) {
      // The press ends here; the control hears it lost the focus with the window.
      ExControl* pressed = std::exchange(pressed_, nullptr);
      pressing_ = false;
      capture_.reset();
      interrupted_ = pressed;
      DispatchEvent(pressed, EXM_LOSTFOCUS, wparam, lparam);
    }
  } else {
    // The next activation gives it back once, and only while it keeps the focus.
    ExControl* interrupted = std::exchange(interrupted_, nullptr);
    if (interrupted != nullptr && interrupted == focus_) {
      DispatchEvent(interrupted, EXM_GOTFOCUS, wparam, lparam);
    }
  }
}

void HostInput::OnMouseMove(WPARAM wparam, LPARAM lparam) {
  // The leave notification is asked for once per stay of the mouse. OnMouseLeave clears the flag
  // so the next move asks again.
  if (!trackingLeave_ && TrackMouseLeave(core_.window)) trackingLeave_ = true;
  OnMouse(WM_MOUSEMOVE, wparam, lparam);
}

void HostInput::OnMouseLeave(WPARAM wparam, LPARAM lparam) {
  trackingLeave_ = false;
  // The capture taken by Press is dropped when the mouse leaves.
  capture_.reset();
  if (hover_ != nullptr) {
    ExControl* left = hover_;
    DispatchEvent(left, EXM_MOUSELEAVE, wparam, lparam);
    Callback(callbacks_.leave, left, 0, 0);
    hover_ = nullptr;
  }
}

void HostInput::ApplyCursor() const {
  // The hovered control's own cursor wins; otherwise the host's default cursor is used.
  HCURSOR own = hover_ != nullptr ? hover_->CursorHandle() : nullptr;
  SetCursor(own != nullptr ? own : defaultCursor_);
}

void HostInput::ToFocus(UINT message, WPARAM wparam, LPARAM lparam) {
  DispatchEvent(focus_, message, wparam, lparam);
}

// --- mouse --------------------------------------------------------------

ExControl* HostInput::HitTest(float x, float y) const noexcept {
  // The tolerance absorbs float rounding of logical bounds. Left and top edges count as inside;
  // right and bottom edges do not.
  constexpr float kTolerance = 1e-7f;
  auto qualifies = [&](const ExControl* c) {
    const ControlView v = c->View();
    const Rect& b = v.bounds;
    return v.visible == 1 && v.disabled == 0 && b.x <= x + kTolerance &&
           x < b.x + b.width - kTolerance && b.y <= y + kTolerance &&
           y < b.y + b.height - kTolerance;
  };
  ExControl* found = nullptr;
  // The walk starts from the last top-level control and moves to earlier siblings until one
  // qualifies, then descends into its last child. So the deepest, last-linked qualifying control
  // wins. Example: if top-level A holds child B and the point lies in both, A is found first, then
  // B. A hidden or disabled control hides its whole subtree.
  for (ExControl* c = core_.lastTop; c != nullptr;) {
    if (qualifies(c)) {
      found = c;
      c = c->LastChild();  // look deeper
    } else {
      c = c->Previous();
    }
  }
  return found;
}

void HostInput::EnterSequence(ExControl* control, WPARAM wparam, ExControl* from) {
  // `from` is the previous hover (or the control just pressed), passed as a word so the entered
  // control knows where the mouse came from.
  DispatchEvent(control, EXM_MOUSEENTER, wparam, AsWord(from));
  Callback(callbacks_.enter, control, wparam, AsWord(from));
  SetTooltip(control, std::nullopt);
}

void HostInput::Leave(ExControl* control, WPARAM wparam, LPARAM lparam) {
  DispatchEvent(control, EXM_MOUSELEAVE, wparam, lparam);
  Callback(callbacks_.leave, control, wparam, lparam);
}

void HostInput::Click(ExControl* control, WPARAM keyState, LPARAM point) {
  DispatchEvent(control, EXM_CLICK, keyState, point);
  Callback(callbacks_.click, control, keyState, point);
}

void HostInput::ToggleMaximize() {
  HWND window = core_.window;
  // Posted, so the maximise or restore runs after the current message. The caption drag below
  // starts at once.
  PostMessageW(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, 0);
  DragWindow();
}

// A non-client left press on HTCAPTION starts the system's own drag of the window. The call
// returns when the drag ends.
void HostInput::DragWindow() { SendMessageW(core_.window, WM_NCLBUTTONDOWN, HTCAPTION, 0); }

// Every mouse message during a press is decoded for the pressed control, marked as captured. Only
// a left-button release ends the press. Any other message leaves `under` null, so the hover stays
// empty while the press lasts.
void HostInput::ReleasePress(UINT message, WPARAM wparam, LPARAM lparam) {
  ExControl* pressed = pressed_;
  DispatchEvent(pressed, DecodeMouse(message, lparam,
                                     PointerFacts{.keyState = wparam, .captured = true, .pressed = pressed}));
  ExControl* under = nullptr;
  if (message == WM_LBUTTONUP) {
    // The release is reported for the control that holds the press.
    Callback(callbacks_.release, pressed, wparam, lparam);
    capture_.reset();
    under = HitTest(static_cast<float>(GET_X_LPARAM(lparam)), static_cast<float>(GET_Y_LPARAM(lparam)));
    // A click needs the release over the very control that was pressed. Otherwise the pressed
    // control gets a leave (if it is still attached and shown) and the control under the mouse
    // gets an enter.
    if (under == pressed && under != nullptr) {
      Click(under, wparam, lparam);
    } else {
      if (pressed != nullptr && core_.Owns(pressed) && pressed->View().visible == 1) {
        Leave(pressed, wparam, AsWord(under));
      }
      EnterSequence(under, wparam, pressed);
    }
    pressing_ = false;
    pressed_ = nullptr;
  }
  hover_ = under;
}

void HostInput::Press(ExControl* under, WPARAM wparam, LPARAM lparam, bool doubleClick) {
  HWND window = core_.window;
  // The host window takes keyboard focus first. A native child that held it is told with
  // WM_KILLFOCUS before SetFocus moves focus away.
  HWND focused = GetFocus();
  if (focused != window) {
    if (focused != nullptr) SendMessageW(focused, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    SetFocus(window);
  }
  const CaptionStyle style = core_.style;
  if (under == nullptr) {
    if (doubleClick) {
      if (GET_Y_LPARAM(lparam) < kCaptionBand && HasAnyFlag(style, CaptionStyle::kMaximize)) ToggleMaximize();
    } else if (dragAnywhere_ == 1) {
      DragWindow();
    }
    return;
  }
  // A control accepts the press by answering QUERYPRESS with anything but -1, or by being
  // focusable.
  const bool accepted = DispatchEvent(under, EXM_QUERYPRESS, 0, 0) != -1 || under->View().focusable == 1;
  if (accepted) {
    Callback(callbacks_.press, under, wparam, lparam);
    pressing_ = true;
    pressed_ = under;
    // Focus moves in a fixed order: the old control's lost-focus event and callback, then the new
    // control's got-focus event and callback. Each names the other.
    if (under->View().focusable == 1 && under != focus_) {
      ExControl* old = focus_;
      focus_ = under;
      keyFocus_ = tabFrom_ = spaceHeld_ = nullptr;
      DispatchEvent(old, EXM_LOSTFOCUS, wparam, AsWord(under));
      Callback(callbacks_.focusOut, old, wparam, AsWord(under));
      DispatchEvent(under, EXM_GOTFOCUS, wparam, AsWord(old));
      Callback(callbacks_.focusIn, under, wparam, AsWord(old));
    }
    if (doubleClick) Callback(callbacks_.doubleClick, under, wparam, lparam);
    // Capture keeps the matching release coming even if it happens outside the window.
    capture_.emplace(window);
  } else if (doubleClick && under == caption_.Title() &&
             HasFlags(style, CaptionStyle::kTitle | CaptionStyle::kMaximize)) {
    ToggleMaximize();
  }
  // A press no control took still drags the window when dragAnywhere_ is 1.
  if (!pressing_ && dragAnywhere_ == 1) DragWindow();
}

void HostInput::OnMouse(UINT message, WPARAM wparam, LPARAM lparam) {
  Route(message, wparam, lparam, false);
}

// A synthetic click through the normal path. The release only completes a click if the press was
// accepted and set pressing_.
void HostInput::PressAndRelease(LPARAM at) {
  Route(WM_LBUTTONDOWN, MK_LBUTTON, at, false);
  Route(WM_LBUTTONUP, 0, at, false);
}

// The system's double-click message stands in for the second press, flagged so that Press can
// maximise or report it.
void HostInput::OnDoubleClick(WPARAM wparam, LPARAM lparam) {
  Route(WM_LBUTTONDOWN, wparam, lparam, true);
}

void HostInput::Route(UINT message, WPARAM wparam, LPARAM lparam, bool doubleClick) {
  // While the host is suspended, mouse input is dropped. A message in the resizing border is
  // consumed by BorderFilter.
  if (core_.Suspended() || BorderFilter(message, lparam)) return;
  if (pressing_) {
    ReleasePress(message, wparam, lparam);
    return;
  }
  ExControl* under =
      HitTest(static_cast<float>(GET_X_LPARAM(lparam)), static_cast<float>(GET_Y_LPARAM(lparam)));
  // The old hover hears a leave only if it is still shown.
  if (hover_ != nullptr && hover_ != under && hover_->View().visible == 1) {
    Leave(hover_, wparam, AsWord(under));
  }
  bool windowMenu = false;
  switch (message) {
    case WM_LBUTTONDOWN:
      Press(under, wparam, lparam, doubleClick);
      break;
    case WM_RBUTTONDOWN:
      Callback(callbacks_.rightDown, under, wparam, lparam);
      break;
    case WM_RBUTTONUP:
      Callback(callbacks_.rightUp, under, wparam, lparam);
      // The caption band (empty, or under the title and icon) has the window menu.
      windowMenu = HasAnyFlag(core_.style, ~CaptionStyle::kShadow) && GET_Y_LPARAM(lparam) < kCaptionBand &&
                   (under == nullptr || under->View().focusable == 0);
      break;
    case WM_MOUSEMOVE:
      if (under != hover_) EnterSequence(under, wparam, hover_);
      break;
    default:
      break;
  }
  // Checked again because the handlers above may have detached the control.
  if (under != nullptr && core_.Owns(under)) {
    DispatchEvent(under, DecodeMouse(message, lparam, PointerFacts{.keyState = wparam, .doubleClick = doubleClick}));
  }
  hover_ = under;
  // Last: the menu's loop runs inside, and the window may be gone after it.
  if (windowMenu) OpenWindowMenu(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, false);
}

// Works in logical units. Example with a 400×300 logical window: the point (395, 100) has y
// between 8 and 290 and x above 390, so it is WMSZ_RIGHT. The top band is y ≤ 7 and the bottom
// band starts at y = 291. A point in the middle rows with x between 8 and 390 gives zone 0 and is
// not consumed.
bool HostInput::BorderFilter(UINT message, LPARAM lparam) {
  HWND window = core_.window;
  if (core_.resizable != 1 || pressing_ ||
      (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN) || IsZoomed(window)) {
    return false;
  }
  const int x = GET_X_LPARAM(lparam);
  const int y = GET_Y_LPARAM(lparam);
  // Logical, as the mouse words are.
  const auto w = static_cast<int>(core_.LogicalWidth());
  const auto h = static_cast<int>(core_.LogicalHeight());
  int zone = 0;
  int cursor = 0;  // IDC_* as a number: the wide loader takes it
  if (y <= 7) {
    if (x <= 9) {
      zone = WMSZ_TOPLEFT, cursor = kSizeNwse;
    } else if (x <= w - 10) {
      zone = WMSZ_TOP, cursor = kSizeNs;
    } else {
      zone = WMSZ_TOPRIGHT, cursor = kSizeNesw;
    }
  } else if (y <= h - 10) {
    if (x <= 7) {
      zone = WMSZ_LEFT, cursor = kSizeWe;
    } else if (x > w - 10) {
      zone = WMSZ_RIGHT, cursor = kSizeWe;
    }
  } else {
    if (x < 10) {
      zone = WMSZ_BOTTOMLEFT, cursor = kSizeNesw;
    } else if (x <= w - 10) {
      zone = WMSZ_BOTTOM, cursor = kSizeNs;
    } else {
      zone = WMSZ_BOTTOMRIGHT, cursor = kSizeNwse;
    }
  }
  if (zone == 0) return false;
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(cursor)));
  // The hovered control gets a leave event, but no leave callback, unlike in OnMouseLeave.
  if (hover_ != nullptr) {
    ExControl* left = hover_;
    hover_ = nullptr;
    DispatchEvent(left, EXM_MOUSELEAVE, 0, 0);
  }
  if (message == WM_LBUTTONDOWN) {
    // SC_SIZE plus a WMSZ_* value starts the system's sizing loop from that edge or corner.
    SendMessageW(window, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(zone), 0);
  }
  return true;
}

// --- keyboard -----------------------------------------------------------

namespace {

// All ancestors of a control are shown and enabled too.
bool AncestorsLive(const ExControl* control) noexcept {
  // Any hidden or disabled ancestor makes the control unreachable, even if the control itself is
  // shown.
  for (const ExControl* p = control->Parent(); p != nullptr; p = p->Parent()) {
    const ControlView v = p->View();
    if (v.visible == 0 || v.disabled != 0) return false;
  }
  return true;
}

// KF_REPEAT in the high word means the key was already down: this message is an auto-repeat.
bool IsRepeat(LPARAM lparam) noexcept { return (HIWORD(lparam) & KF_REPEAT) != 0; }

// Shown and enabled, and so is every control it lies in.
bool Clickable(const ExControl* control) noexcept {
  if (control == nullptr) return false;
  const ControlView v = control->View();
  return v.visible != 0 && v.disabled == 0 && AncestorsLive(control);
}

}  // namespace

// Caption buttons never take Tab, even when they are focusable.
bool HostInput::TakesTab(const ExControl* control) const noexcept {
  if (!core_.Owns(control)) return false;
  const ControlView v = control->View();
  return v.visible != 0 && v.focusable == 1 && v.disabled == 0 &&
         control->Kind() != ControlKind::kCaptionButton && AncestorsLive(control);
}

// Controls not attached here are dropped; any others keep their listed order.
void HostInput::SetTabOrder(std::vector<ExControl*> order) {
  std::erase_if(order, [this](const ExControl* c) { return !core_.Owns(c); });
  tabOrder_ = std::move(order);
}

// Starts from the focus, or from where focus was dropped. With a tab list, only listed controls
// are candidates; without one, only top-level controls.
ExControl* HostInput::NextTabStop(bool backward) const noexcept {
  ExControl* from = focus_ != nullptr ? focus_ : tabFrom_;
  if (!tabOrder_.empty()) {
    const auto n = static_cast<std::ptrdiff_t>(tabOrder_.size());
    // A child of a listed control (its scroll bar, say) counts as that control.
    std::ptrdiff_t at = backward ? n : -1;
    for (const ExControl* c = from; c != nullptr && at == (backward ? n : -1); c = c->Parent()) {
      const auto found = std::find(tabOrder_.begin(), tabOrder_.end(), c);
      if (found != tabOrder_.end()) at = found - tabOrder_.begin();
    }
    // Tries each of the n places once. The starting control comes last, so a lone tab stop returns
    // itself.
    for (std::ptrdiff_t step = 0; step < n; ++step) {
      at = ((backward ? at - 1 : at + 1) % n + n) % n;
      if (TakesTab(tabOrder_[static_cast<std::size_t>(at)])) return tabOrder_[static_cast<std::size_t>(at)];
    }
    return nullptr;
  }
  // Sibling order over the top-level controls, from the focus's top-level ancestor.
  while (from != nullptr && from->Parent() != nullptr) from = from->Parent();
  auto step = [&](ExControl* c) {
    ExControl* next = backward ? c->Previous() : c->Next();
    return next != nullptr ? next : (backward ? core_.lastTop : core_.firstTop);
  };
  ExControl* first = from != nullptr ? step(from) : (backward ? core_.lastTop : core_.firstTop);
  ExControl* c = first;
  do {
    if (c == nullptr) return nullptr;
    if (TakesTab(c)) return c;
    c = step(c);
  } while (c != first);
  return nullptr;
}

void HostInput::OnKeyDown(WPARAM key, LPARAM lparam) {
  ExControl* focused = focus_;
  // Any answer other than -1 from a focused control consumes the key. With no focus, the host's
  // own handling always runs.
  const LRESULT answer = DispatchEvent(focused, WM_KEYDOWN, key, lparam);
  if (focused != nullptr && answer != -1) return;
  if (key == VK_TAB) {
    // Ctrl+Tab moves as Tab does: no control here keeps tab characters.
    ExControl* next = NextTabStop(KeyIsDown(VK_SHIFT));
    if (next != nullptr && next != focus_) FocusControl(next, true);
  } else if (key == VK_RETURN) {
    // One press, one click: a held Enter does not repeat it.
    if (!IsRepeat(lparam) && Clickable(focus_)) Click(focus_, 0, 0);
  } else if (key == VK_SPACE) {
    // Space clicks when it is released, as a native button does; the
    // control shows itself pressed meanwhile from the key events it gets.
    if (!IsRepeat(lparam) && Clickable(focus_)) spaceHeld_ = focus_;
  }
}

void HostInput::OnKeyUp(WPARAM key, LPARAM lparam) {
  DispatchEvent(focus_, WM_KEYUP, key, lparam);
  if (key != VK_SPACE) return;
  // A Space release clicks only if the control that saw the press still has focus and is still
  // clickable.
  ExControl* held = std::exchange(spaceHeld_, nullptr);
  if (held != nullptr && held == focus_ && Clickable(held)) Click(held, 0, 0);
}

bool HostInput::OnSysKeyDown(WPARAM key, LPARAM lparam) {
  DispatchEvent(focus_, WM_SYSKEYDOWN, key, lparam);
  if (key != VK_F10 || !KeyIsDown(VK_SHIFT) || focus_ == nullptr) return false;
  // Shift+F10 reaches the focused control as the Applications key, and the message counts as
  // handled.
  DispatchEvent(focus_, WM_KEYDOWN, VK_APPS, lparam);
  return true;
}

bool HostInput::OnSysCommand(WPARAM command, LPARAM lparam) {
  // For SC_KEYMENU, lparam carries the character typed with Alt: a space opens the window menu at
  // its keyboard anchor.
  if ((command & 0xFFF0) != SC_KEYMENU) return false;
  if (lparam == ' ') return OpenWindowMenu(kWindowMenuAnchor, true);
  // Alt or F10 alone would enter the menu bar of a frame this window does
  // not draw, and hold the keyboard there unseen.
  return lparam == 0;
}

bool HostInput::OpenWindowMenu(POINT client, bool byKeyboard) {
  // Returns false when no window-menu callback is set, so the caller can treat the message as
  // unhandled.
  if (!windowMenu_) return false;
  ClientToScreen(core_.window, &client);
  const WindowMenuCallback routine = windowMenu_;  // a copy: the menu's loop may replace it
  routine(core_.window, client, byKeyboard);
  return true;
}

bool HostInput::OnSysChar(WPARAM wparam, LPARAM lparam) {
  DispatchEvent(focus_, WM_SYSCHAR, wparam, lparam);
  const auto typed = static_cast<wchar_t>(wparam);
  // Entries are tried in the order they were set. The first shown, enabled match is clicked, and
  // the loop returns at once because Click may change the list.
  for (const auto& [control, letter] : accessKeys_) {
    if (!MatchesAccessKey(letter, typed)) continue;
    const ControlView v = control->View();
    if (v.visible == 0 || v.disabled != 0) continue;
    ExControl* target = control;  // the list may change inside the handlers
    Click(target, 0, 0);
    return true;
  }
  return false;
}

void HostInput::SetAccessKey(ExControl* control, wchar_t letter) {
  auto entry = std::find_if(accessKeys_.begin(), accessKeys_.end(),
                            [control](const auto& e) { return e.first == control; });
  // Letter 0 removes the entry. An existing entry is updated; a new one is added only for an
  // attached control.
  if (letter == 0) {
    if (entry != accessKeys_.end()) accessKeys_.erase(entry);
  } else if (entry != accessKeys_.end()) {
    entry->second = letter;
  } else if (core_.Owns(control)) {
    accessKeys_.emplace_back(control, letter);
  }
}

void HostInput::SetHover(ExControl* control) noexcept {
  // Only null or an attached control can become the hover.
  if (control == nullptr || core_.Owns(control)) hover_ = control;
}

void HostInput::FocusControl(ExControl* control, bool byKeyboard) {
  // Moving focus by code sends the focus events but calls none of the focus callbacks, unlike a
  // press. keyFocus_ is set only when the move came from the keyboard.
  if (control == nullptr || !core_.Owns(control) || control == focus_) return;
  const ControlView v = control->View();
  if (v.disabled != 0 || v.visible == 0 || v.focusable == 0 || control->Kind() == ControlKind::kCaptionButton) {
    return;
  }
  ExControl* old = focus_;
  focus_ = control;
  keyFocus_ = tabFrom_ = spaceHeld_ = nullptr;
  if (old != nullptr) old->SendEvent(EXM_LOSTFOCUS, 0, AsWord(control));
  if (byKeyboard) keyFocus_ = control;
  control->SendEvent(EXM_GOTFOCUS, 0, AsWord(old));
}

// --- tooltip ------------------------------------------------------------

void HostInput::SetTooltip(ExControl* control, std::optional<std::string> text) {
  // The old tool is deleted first, so a control with empty text shows no tooltip at all.
  if (control == nullptr || !tooltip_) return;
  HWND tooltip = tooltip_.get();
  SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo_));
  std::string tip = text ? std::move(*text) : control->TooltipText();
  if (tip.empty()) return;
  const Rect b = control->View().bounds;
  // The tool's rectangle is in device pixels: the logical bounds are used as they are at 96 DPI,
  // and scaled otherwise.
  toolInfo_.rect = core_.scale.IsIdentity()
                       ? RECT{static_cast<LONG>(b.x), static_cast<LONG>(b.y),
                              static_cast<LONG>(b.x + b.width), static_cast<LONG>(b.y + b.height)}
                       : core_.scale.ToDevice(b);
  // The text is kept in toolText_, the buffer lpszText points at, so it stays valid after this
  // call returns.
  toolText_ = GbkToWide(tip);
  toolInfo_.lpszText = toolText_.data();
  const auto info = reinterpret_cast<LPARAM>(&toolInfo_);
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, info);
  SendMessageW(tooltip, TTM_NEWTOOLRECTW, 0, info);
  SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, info);
}

}  // namespace tandrel
