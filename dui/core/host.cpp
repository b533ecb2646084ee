/*
 * Subclasses one top-level window and routes its messages to the host's parts. AttachWindow stores
 * the host's address in a window property, installs Entry as the window procedure and keeps the
 * previous one. Entry finds the host again through that property and calls WindowProc, which tries
 * carried calls first, then the message hook, then window, input and toolkit messages in that
 * order, and falls back to the previous procedure. HostCore is the state that the caption,
 * composer, input and effects parts share. Detach, run by WM_DESTROY or the destructor, undoes the
 * subclassing and tears the parts down while the host is held suspended.
 */
#include "dui/core/host.h"

#include <windowsx.h>

#include <cmath>

#include "dui/core/accessible_object.h"
#include "dui/core/control.h"
#include "dui/core/control_word.h"
#include "dui/core/posted_payload.h"
#include "dui/core/threading.h"
#include "dui/core/toolkit.h"
#include "dui/core/window_services.h"

namespace tandrel {

namespace {

constexpr wchar_t kHostProperty[] = L"Ex_Wnd_Control";

}  // namespace

ExHost::ExHost() = default;

// Detaches only while the window is still subclassed and still exists; after WM_DESTROY has
// detached, previousProc_ is null and nothing runs a second time.
ExHost::~ExHost() {
  if (previousProc_ != nullptr && core_.window != nullptr && IsWindow(core_.window)) {
    Detach(core_.window);
  }
}

// The property holds the address AttachWindow stored and is removed by DetachParts, so a detached
// window yields null.
ExHost* ExHost::FromWindow(HWND window) noexcept {
  if (window == nullptr) return nullptr;
  return reinterpret_cast<ExHost*>(GetWindowProperty(window, kHostProperty));
}

// A window without a host, or one whose host has given back its procedure, gets default handling
// instead of reaching a host that is being taken apart.
LRESULT CALLBACK ExHost::Entry(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ExHost* host = FromWindow(window);
  if (host == nullptr || host->previousProc_ == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  TANDREL_EXPECT_WINDOW_THREAD(window);
  return host->WindowProc(message, wparam, lparam);
}

void CALLBACK ExHost::ComposerTick(HWND window, UINT /*message*/, UINT_PTR id, DWORD /*time*/) {
  ExHost* host = FromWindow(window);
  // The host went away while the timer ran: nobody else stops it.
  if (host == nullptr || !host->composer_.OnTimer(id)) WindowTimer::StopUnowned(window, id);
}

// With no previous procedure, as after a detach, the message falls back to DefWindowProcW.
LRESULT ExHost::CallPrevious(UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC previous = previousProc_;
  if (previous == nullptr) return DefWindowProcW(core_.window, message, wparam, lparam);
  return CallWindowProcW(previous, core_.window, message, wparam, lparam);
}

// A hook result of -1 means the hook did not handle the message.
LRESULT ExHost::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (LRESULT carried = 0; HandleCarriedCall(core_.window, message, wparam, lparam, carried)) {
    return carried;
  }
  LRESULT hooked = -1;
  if (messageHook_) hooked = messageHook_(core_.window, message, wparam, lparam);
  // previousProc_ is copied before Detach clears it, because the old procedure still has to see
  // WM_DESTROY.
  if (message == WM_DESTROY) {
    // Whatever the hook answered: no control may outlive its host's window.
    HWND window = core_.window;
    WNDPROC previous = previousProc_;
    Detach(window);
    return hooked != -1 ? hooked : CallWindowProcW(previous, window, message, wparam, lparam);
  }
  if (hooked != -1) return hooked;
  LRESULT result = 0;
  if (OnWindowMessage(message, wparam, lparam, result)) return result;
  if (OnInputMessage(message, wparam, lparam, result)) return result;
  if (OnToolkitMessage(message, wparam, lparam, result)) return result;
  return CallPrevious(message, wparam, lparam);
}

// True means result is final; false lets the message also reach the previous procedure, as
// WM_SIZE, WM_ACTIVATE, WM_PAINT and WM_CLOSE do after their own work.
bool ExHost::OnWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  HWND window = core_.window;
  switch (message) {
    case WM_SIZE:
      OnSize(wparam);
      return false;
    case WM_ACTIVATE:
      input_.OnActivate(wparam, lparam);
      return false;
    case WM_SETTEXT:
      // The text is passed on first so that it is stored; the caption's title changes only when
      // the previous procedure reports success with 1.
      result = CallPrevious(message, wparam, lparam);
      if (result == 1) caption_.TitleTextChanged(reinterpret_cast<const wchar_t*>(lparam));
      return true;
    // Copies only the invalid rectangle of the composer's memory image to the screen at the same
    // place, e.g. rcPaint (10,20)-(110,70) copies 100x50 pixels from (10,20).
    case WM_PAINT: {
      PaintDc paint(window);
      HDC memory = composer_.Memory().dc();
      if (paint && memory != nullptr) {
        const RECT& r = paint.paint().rcPaint;
        BitBlt(paint.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left,
               r.top, SRCCOPY);
      }
      return false;
    }
    // After the closing effect and the hide, the message still goes on to the previous procedure.
    case WM_CLOSE:
      effects_.PlayClose();
      ShowWindow(window, SW_HIDE);
      return false;
    case WM_SETCURSOR:
      // Only the cursor over this window itself is set here; a child window's request goes on
      // unchanged.
      if (reinterpret_cast<HWND>(wparam) != window) return false;
      input_.ApplyCursor();
      result = 1;
      return true;
    // Answering 1 without passing the message on skips the default non-client drawing on
    // activation changes.
    case WM_NCACTIVATE:
      result = 1;
      return true;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      const RECT work = WorkArea();
      // 7 logical pixels on each side are the transparent shadow margin.
      const int margin = core_.scale.ToDevice(7);
      info->ptMaxSize.x = work.right - work.left + 2 * margin;
      info->ptMaxSize.y = work.bottom - work.top + 2 * margin;
      info->ptMaxPosition.x = work.left - margin;
      info->ptMaxPosition.y = work.top - margin;
      info->ptMinTrackSize = caption_.MinimumTrackSize();
      result = 0;
      return true;
    }
    case WM_STYLECHANGED: {
      const LONG style = GetWindowLongW(window, GWL_STYLE);
      // Whenever a style change brings back a frame or border it is stripped again; the second
      // WM_STYLECHANGED this causes finds the bits gone and stops.
      if ((style & (WS_DLGFRAME | WS_BORDER)) != 0) {
        SetWindowLongW(window, GWL_STYLE, style & ~(WS_DLGFRAME | WS_BORDER));
      }
      return false;
    }
    case WM_NCCALCSIZE:
      if (wparam != 1) return false;
      result = 1;  // the client area is the whole window
      return true;
    case WM_DPICHANGED:
      // The high word of wparam is the new vertical DPI.
      OnDpiChanged(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      result = 0;
      return true;
    case WM_GETOBJECT:
      // 0: not one of ours; the previous procedure lets the system's default object serve.
      result = AnswerGetObject(accessibleRoot_, wparam, lparam);
      return result != 0;
    default:
      return false;
  }
}

// Keyboard and mouse: HostInput takes them, the mouse in logical units.
bool ExHost::OnInputMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_KEYDOWN:
      input_.OnKeyDown(wparam, lparam);
      return false;
    case WM_KEYUP:
      input_.OnKeyUp(wparam, lparam);
      return false;
    case WM_SYSKEYDOWN:
      if (!input_.OnSysKeyDown(wparam, lparam)) return false;
      result = 0;
      return true;
    case WM_SYSCOMMAND:
      if (!input_.OnSysCommand(wparam, lparam)) return false;
      result = 0;
      return true;
    // These reach the focused control and then the previous procedure as well.
    case WM_CHAR:
    case WM_SYSKEYUP:
    case WM_IME_COMPOSITION:
    case WM_COMMAND:
    case WM_MOUSEWHEEL:
      input_.ToFocus(message, wparam, lparam);
      return false;
    case WM_SYSCHAR:
      if (!input_.OnSysChar(wparam, lparam)) return false;
      result = 0;
      return true;
    case WM_TIMER: {
      // A timer id is a control word; only controls still attached here get the event.
      if (ExControl* control = ControlOf(wparam)) DispatchEvent(control, WM_TIMER, wparam, lparam);
      return false;
    }
    // Mouse positions are handed over in logical units, so hit testing matches control bounds.
    case WM_MOUSEMOVE:
      input_.OnMouseMove(wparam, LogicalMouse(lparam));
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      input_.OnMouse(message, wparam, LogicalMouse(lparam));
      return false;
    case WM_LBUTTONDBLCLK:
      // The second click of a double click is a press that says so.
      input_.OnDoubleClick(wparam, LogicalMouse(lparam));
      result = 0;
      return true;
    case WM_MOUSELEAVE:
      input_.OnMouseLeave(wparam, lparam);
      return false;
    default:
      return false;
  }
}

bool ExHost::OnToolkitMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case EXM_FOCUSCONTROL:
      if (ExControl* control = ControlOf(wparam)) FocusControl(control, false);
      result = 0;
      return true;
    case EXM_ADDMNEMONIC:
      input_.SetAccessKey(ControlOf(wparam), static_cast<wchar_t>(lparam));
      result = 1;
      return true;
    case EXM_PRESENT:
      // A layered window (alpha other than -1) is updated by pushing the memory image; any other
      // window is presented.
      if (composer_.Alpha() != -1) {
        composer_.PushImage(composer_.Memory().dc());
      } else {
        composer_.Present();
      }
      return false;
    case EXM_REDRAWRECT:
      if (lparam == 0) return false;
      RedrawRect(*reinterpret_cast<const Rect*>(lparam), static_cast<int>(wparam));
      result = 0;
      return false;
    case EXM_REDRAWPOSTED:
      if (lparam == 0) return false;
      // The posted rectangle is taken over by AdoptPayload, so its memory is released once
      // handled; mode 1 is used for every posted redraw.
      RedrawRect(*AdoptPayload<Rect>(lparam), 1);
      result = 0;
      return true;
    case EXM_MOVED:
      result = OnMoved(ControlOf(wparam), lparam);
      return true;
    case EXM_RELAY:
    case EXM_RELAYPOSTED: {
      result = 0;
      if (lparam == 0) return true;
      // A posted block is adopted and copied; a sent one is only read, as the sender still owns
      // it.
      const RelayBlock event = message == EXM_RELAYPOSTED ? *AdoptPayload<RelayBlock>(lparam)
                                                          : *reinterpret_cast<const RelayBlock*>(lparam);
      ExControl* control = ControlOf(wparam);
      // The serial tells a control from a later one at the same address.
      if (control != nullptr && control->Serial() == event.serial) {
        result = DispatchEvent(control, event.code, event.wparam, event.lparam);
      }
      return true;
    }
    // Posted by PostPress; GET_X_LPARAM and GET_Y_LPARAM keep negative coordinates signed.
    case EXM_PRESS:
      if (ExControl* control = ControlOf(wparam)) {
        PressAt(*control, LogicalPoint{static_cast<float>(GET_X_LPARAM(lparam)),
                                       static_cast<float>(GET_Y_LPARAM(lparam))});
      }
      result = 0;
      return true;
    default:
      return false;
  }
}

namespace {

// A logical point in a message word: whole units, as the mouse words become.
LPARAM PointWord(LogicalPoint at) noexcept {
  // Rounds to the nearest whole unit, e.g. (10.5, 3.2) becomes (11, 3), and narrows each to a
  // 16-bit value as a mouse word carries it.
  return MAKELPARAM(static_cast<short>(std::lround(at.x)), static_cast<short>(std::lround(at.y)));
}

}  // namespace

// The hit test uses the rounded point, so the check agrees with the point the press and release
// report.
bool ExHost::PressAt(ExControl& control, LogicalPoint at) {
  const LPARAM word = PointWord(at);
  if (input_.Pressing() || HitTest(GET_X_LPARAM(word), GET_Y_LPARAM(word)) != &control) return false;
  input_.PressAndRelease(word);
  return true;
}

bool ExHost::PostPress(const ExControl& control, LogicalPoint at) {
  const LPARAM word = PointWord(at);
  // Checked now and again by PressAt when the message arrives, since the tree may change in
  // between.
  if (core_.window == nullptr || HitTest(GET_X_LPARAM(word), GET_Y_LPARAM(word)) != &control) return false;
  return PostMessageW(core_.window, EXM_PRESS, ControlWord<WPARAM>(&control), word) != 0;
}

// --- attaching ----------------------------------------------------------

namespace {

// What the composer takes from the attach options.
SkinSettings SkinFrom(const AttachOptions& options) {
  // A given blur counts only on a layered window, e.g. blur 3 without alpha becomes 0; with no
  // blur given it is 1 only when the major version is 6.
  SkinSettings skin;
  skin.alpha = options.alpha.value_or(-1);
  skin.imageMode = options.imageMode.value_or(0);
  skin.borderStyle = options.borderStyle.value_or(7);
  skin.frameEdge = options.frameEdge.value_or(1);
  if (options.blur) {
    skin.blur = skin.alpha != -1 ? *options.blur : 0;
  } else {
    skin.blur = ToolkitWindowsMajorVersion() == 6 ? 1 : 0;
  }
  skin.shareWindow = options.shareWindow.value_or(nullptr);
  skin.nineGrid = options.nineGrid.value_or(RECT{});
  return skin;
}

// The caption elements asked for (none given: the default ones, with the
// maximise and minimise buttons the window's style has), and the style bits
// they need added to `windowStyle`.
CaptionStyle CaptionFrom(const std::optional<CaptionStyle>& asked, LONG& windowStyle) {
  using enum CaptionStyle;
  // No style given on a window with WS_MAXIMIZEBOX gives icon, title, close, maximise and shadow
  // plus WS_SYSMENU and WS_POPUP; an explicit kNone gives only the shadow and adds only WS_POPUP.
  CaptionStyle style = asked.value_or(kNone);
  if (!asked || style != kNone) windowStyle |= WS_SYSMENU;
  if (!asked || HasAnyFlag(style, kDefaultCaption)) {
    style |= kIcon | kTitle | kClose;
    if ((windowStyle & WS_MAXIMIZEBOX) != 0) style |= kMaximize;
    if ((windowStyle & WS_MINIMIZEBOX) != 0) style |= kMinimize;
  }
  windowStyle |= WS_POPUP;
  return style | kShadow;
}

}  // namespace

bool ExHost::AttachWindow(HWND window, const AttachOptions& options) {
  if (window == nullptr || !IsWindow(window) || window == core_.window) return false;
  // One window per host, one host per window.
  if (previousProc_ != nullptr || FromWindow(window) != nullptr) return false;
  TANDREL_EXPECT_WINDOW_THREAD(window);

  const SkinSettings skin = SkinFrom(options);
  LONG windowStyle = GetWindowLongW(window, GWL_STYLE);
  // Read before the frame bits are stripped below, so the default reflects the window as it was
  // created.
  core_.resizable = options.resizable.value_or((windowStyle & WS_THICKFRAME) != 0 ? 1 : 0);
  using enum CaptionStyle;
  const CaptionStyle style = CaptionFrom(options.style, windowStyle);
  core_.style = style;

  core_.window = window;
  core_.scale = ScaleForWindow(window);
  composer_.SetScaledSkins(options.scaledSkins.value_or(ScaledSkins{}));
  // The property is set before the procedure is replaced, so Entry finds the host from the first
  // message on.
  SetWindowProperty(window, kHostProperty, reinterpret_cast<std::intptr_t>(this));
  HCURSOR cursor = tandrel::DefaultCursor();
  input_.DefaultCursor(cursor != nullptr ? cursor : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));

  windowStyle &= ~(WS_THICKFRAME | WS_DLGFRAME | WS_BORDER);
  if (!HasAnyFlag(style, kMinimize)) windowStyle &= ~WS_MINIMIZEBOX;
  if (!HasAnyFlag(style, kMaximize)) windowStyle &= ~WS_MAXIMIZEBOX;
  SetWindowLongW(window, GWL_STYLE, windowStyle);

  RECT rect{};
  GetWindowRect(window, &rect);
  core_.width = rect.right - rect.left;
  core_.height = rect.bottom - rect.top;
  composer_.Open(skin);

  // The layered style is set before the skin is rebuilt, since a layered window is presented right
  // after that rebuild.
  if (skin.alpha != -1) {
    SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
  }

  // From here on every message of the window passes through Entry.
  previousProc_ = ReplaceWindowProc(window, &Entry);
  // The frame went away: let the window recompute its client area (all of it now).
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  if (core_.style != CaptionStyle::kNone) {
    // The caption is built under suspension, so its buttons are not composed one by one.
    const SuspendScope hold(core_.suspension);
    caption_.Create();
  }

  std::optional<std::span<const std::uint8_t>> bytes;
  if (options.skin) bytes = std::span<const std::uint8_t>(*options.skin);
  // Present mode 2 builds the skin without presenting it; only a layered window is then presented
  // explicitly.
  composer_.RebuildSkin(bytes, options.background, 2, false);
  if (skin.alpha != -1) composer_.Present();

  input_.Open(options.dragAnywhere.value_or(1));

  // WS_THICKFRAME is put back only when the resizable setting is exactly 1, after the frame change
  // above has made the whole window the client area.
  if (core_.resizable == 1) {
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_THICKFRAME);
  }
  return true;
}

void ExHost::Detach(HWND window) {
  if (previousProc_ == nullptr) return;
  TANDREL_EXPECT_WINDOW_THREAD(window);
  DetachParts(window);
  // A new window starts unsuspended, whatever the caller held on this one.
  callerHold_.reset();
}

void ExHost::DetachParts(HWND window) {
  const SuspendScope hold(core_.suspension);
  // The old procedure goes back first, so no message reaches the host while its parts are torn
  // down.
  ReplaceWindowProc(window, previousProc_);
  // Each Destroy is expected to unlink the control and so advance firstTop; the check unlinks it
  // by force otherwise.
  while (core_.firstTop != nullptr) {
    ExControl* control = core_.firstTop;
    control->Destroy();
    if (core_.firstTop == control) control->Unlink();  // never loop on a control that stays
  }
  // Posted repaint rectangles and relayed events own their payloads.
  MSG pending;
  // Posted payloads are drained and released here, since no message handler will run for them
  // after detaching.
  while (PeekMessageW(&pending, window, EXM_REDRAWPOSTED, EXM_REDRAWPOSTED, PM_REMOVE)) {
    static_cast<void>(AdoptPayload<Rect>(pending.lParam));
  }
  while (PeekMessageW(&pending, window, EXM_RELAYPOSTED, EXM_RELAYPOSTED, PM_REMOVE)) {
    static_cast<void>(AdoptPayload<RelayBlock>(pending.lParam));
  }
  input_.Close();
  // Objects handed out for the window answer "not connected" from now on.
  accessibleRoot_.AccDisconnect();
  core_.firstTop = core_.lastTop = nullptr;
  core_.style = CaptionStyle::kNone;
  composer_.Close();
  caption_.Clear();
  core_.live.clear();
  RemoveWindowProperty(window, kHostProperty);
  previousProc_ = nullptr;
  core_.window = nullptr;
}

// Each part that may hold the control drops it, so none keeps a pointer after the control is gone.
void ExHost::Forget(const ExControl* control) noexcept {
  input_.Forget(control);
  caption_.Forget(control);
  core_.live.erase(control);
}

LPARAM ExHost::LogicalMouse(LPARAM lparam) const noexcept {
  // At 96 DPI the word is returned unchanged; at 192 DPI a device point (200, 80) becomes (100,
  // 40).
  if (core_.scale.IsIdentity()) return lparam;
  const POINT logical = core_.scale.LogicalPointOf(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
  return MAKELPARAM(static_cast<short>(logical.x), static_cast<short>(logical.y));
}

POINT ExHost::ScreenPoint(float x, float y) const noexcept {
  POINT point = core_.scale.DevicePointOf(LogicalPoint{x, y});
  if (core_.window != nullptr) ClientToScreen(core_.window, &point);
  return point;
}

POINT ExHost::CursorPoint() const noexcept {
  const POINT device = CursorInClient(core_.window);
  if (core_.scale.IsIdentity()) return device;
  return core_.scale.LogicalPointOf(device);
}

// A message for the DPI already in use changes nothing.
void ExHost::OnDpiChanged(int dpi, const RECT* suggested) {
  const DpiScale scale(dpi);
  if (scale == core_.scale) return;
  {
    // Nothing is composed while the images are half made.
    const SuspendScope hold(core_.suspension);
    core_.scale = scale;
    composer_.LoadSkinImage();
    // Every control is gathered depth first before any rescaling, so Rescale runs over a fixed
    // list; Owns skips a control no longer attached when its turn comes.
    std::vector<ExControl*> all;
    auto collect = [&all](auto&& self, ExControl* first) -> void {
      for (ExControl* c = first; c != nullptr; c = c->Next()) {
        all.push_back(c);
        self(self, c->FirstChild());
      }
    };
    collect(collect, core_.firstTop);
    for (ExControl* control : all) {
      if (Owns(control)) control->Rescale();
    }
  }
  if (suggested != nullptr) {
    // WM_SIZE rebuilds the window images when the size changes.
    SetWindowPos(core_.window, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Runs after the suspension scope has ended, so the images are rebuilt with composition allowed
  // again.
  composer_.Resize();
}

void ExHost::OnSize(WPARAM sizeType) {
  // A minimised window keeps its images at the restored size.
  if (sizeType == SIZE_MINIMIZED) return;
  RECT rect{};
  GetWindowRect(core_.window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Only a real change of the device size reaches the size callback and rebuilds the images.
  if (width == core_.width && height == core_.height) return;
  core_.width = width;
  core_.height = height;
  if (onSize_) onSize_(core_.window, width, height);
  composer_.Resize();
}

// Returns 1 unless the move had to be deferred; only a redraw value of exactly 1 composes the old
// and the new bounds.
LRESULT ExHost::OnMoved(ExControl* control, LPARAM redraw) {
  if (control == nullptr) return 1;
  DispatchEvent(control, EXM_MOVED, 0, 0);
  if (redraw != 1) return 1;
  const Rect bounds = control->View().bounds;
  if (core_.Suspended()) {
    // Refused, but kept: composed when the host resumes, so no mover waits for it.
    composer_.DeferMove(control->PreviousBounds(), bounds);
    return 0;
  }
  composer_.Compose(control->PreviousBounds(), true);
  composer_.Compose(bounds, true);
  return 1;
}

// --- the application's side ----------------------------------------------

int ExHost::DragAnywhere(std::optional<int> flag) { return input_.DragAnywhere(flag); }

int ExHost::BorderStyle(std::optional<int> style) { return composer_.BorderStyle(style); }

void ExHost::RebuildSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                         std::optional<COLORREF> colour, int presentMode, bool quiet) {
  TANDREL_EXPECT_WINDOW_THREAD(core_.window);
  // A new skin comes without copies for other DPIs.
  if (imageBytes) composer_.SetScaledSkins({});
  composer_.RebuildSkin(imageBytes, colour, presentMode, quiet);
}

void ExHost::ShowWindowEffect(WindowOpenEffect kind, std::optional<int> duration) {
  TANDREL_EXPECT_WINDOW_THREAD(core_.window);
  effects_.Show(kind, duration);
}

void ExHost::PlayCloseEffect() {
  TANDREL_EXPECT_WINDOW_THREAD(core_.window);
  effects_.PlayClose();
}

void ExHost::DefaultCursor(INT_PTR cursor, bool isHandle) {
  // When isHandle is false the value is taken as a system cursor resource id.
  input_.DefaultCursor(isHandle ? reinterpret_cast<HCURSOR>(cursor)
                                : LoadCursorW(nullptr, MAKEINTRESOURCEW(cursor)));
}

void ExHost::SetBackgroundPainter(BackgroundPainter routine) {
  composer_.SetBackgroundPainter(std::move(routine));
}

// --- the controls' side ---------------------------------------------------

void ExHost::FocusControl(ExControl* control, bool byKeyboard) {
  TANDREL_EXPECT_WINDOW_THREAD(core_.window);
  input_.FocusControl(control, byKeyboard);
}

void ExHost::SetTooltip(ExControl* control, std::optional<std::string> text) {
  input_.SetTooltip(control, std::move(text));
}

void ExHost::RedrawRect(const Rect& rect, int mode) {
  TANDREL_EXPECT_WINDOW_THREAD(core_.window);
  composer_.Redraw(rect, mode);
}

void ExHost::Compose(const Rect& rect, bool present) {
  TANDREL_EXPECT_WINDOW_THREAD(core_.window);
  composer_.Compose(rect, present);
}

void ExHost::Present(std::optional<Rect> rect) { composer_.Present(rect); }

// Holds at most one caller suspension: a second true adds no nesting, and a single false releases
// it.
void ExHost::SetSuspended(bool suspended) {
  TANDREL_EXPECT_WINDOW_THREAD(core_.window);
  if (!suspended) {
    callerHold_.reset();
  } else if (!callerHold_) {
    callerHold_.emplace(core_.suspension);
  }
}

}  // namespace tandrel
