// ExHost turns one top-level native window into a skinned, borderless window.
// It subclasses the window and keeps the tree of lightweight controls; the
// work is done by its parts, each in a unit of its own:
//   HostInput     (host_input.h)     mouse, capture, hover, focus, access keys, tooltip
//   HostCaption   (host_caption.h)   icon, title and caption buttons
//   HostComposer  (host_composer.h)  the window images, the skin, composition, presentation
//   WindowEffects (window_effects.h) opening and closing effects
// ExHost is the facade: it attaches and detaches the window, routes its
// messages to the parts and offers the application and the controls what they
// use. The parts share HostCore (host_core.h), read controls through their
// ControlView, and pause the host with a SuspendScope; controls link
// themselves into the tree through the control base's side below. A host
// belongs to its window's thread (dui/core/threading.h).
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dui/core/drawing.h"
#include "dui/core/events.h"
#include "dui/core/host_caption.h"
#include "dui/core/host_composer.h"
#include "dui/core/host_accessible.h"
#include "dui/core/host_core.h"
#include "dui/core/host_input.h"
#include "dui/core/window_effects.h"

namespace tandrel {

class ExControl;

// What AttachWindow may be given; a field left empty takes the default in its
// comment, and one given as 0 is 0.
struct AttachOptions {
  std::optional<std::vector<std::uint8_t>> skin;  // skin image bytes (PNG and the like)
  std::optional<COLORREF> background;             // default: the skin's average colour
  std::optional<CaptionStyle> style;              // default: kDefaultCaption
  std::optional<int> alpha;                       // 0..255 layered; default -1 (not layered)
  std::optional<int> imageMode;                   // 0 at (5, 5), 1 stretched, 2 centred
  std::optional<int> borderStyle;                 // 0 square, 1 none, else rounded (7)
  std::optional<int> unused;                      // AttachWindow's seventh argument, a flag with no effect
  std::optional<int> resizable;                   // default: the window has WS_THICKFRAME
  std::optional<int> dragAnywhere;                // default 1
  std::optional<int> frameEdge;                   // default 1
  std::optional<int> blur;                        // default: 1 on major version 6
  std::optional<RECT> nineGrid;                   // stretchable centre for border style 1
  std::optional<HWND> shareWindow;                // take skin and colour from this host
  std::optional<ScaledSkins> scaledSkins;         // the skin drawn at 1.5x and 2x; default none
};

// A result other than -1 becomes the message result and ends processing;
// the host still detaches on WM_DESTROY.
using MessageHook = std::function<LRESULT(HWND window, UINT message, WPARAM wparam, LPARAM lparam)>;
using SizeCallback = std::function<void(HWND window, int width, int height)>;

class ExHost {
 public:
  ExHost();
  ~ExHost();
  ExHost(const ExHost&) = delete;
  ExHost& operator=(const ExHost&) = delete;

  // The host registered on a window as "Ex_Wnd_Control", or null.
  [[nodiscard]] static ExHost* FromWindow(HWND window) noexcept;

  // --- the application's side --------------------------------------------

  bool AttachWindow(HWND window, const AttachOptions& options = {});
  // Gives the window back its own procedure; every control is destroyed.
  // WM_DESTROY does this by itself.
  void Detach(HWND window);
  int DragAnywhere(std::optional<int> flag = {});
  int BorderStyle(std::optional<int> style = {});
  // presentMode: 0 present at once, 1 cross-fade, other: no presentation.
  // A colour of CLR_INVALID (-1) counts as none.
  void RebuildSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                   std::optional<COLORREF> colour, int presentMode, bool quiet);
  void ShadowColor(COLORREF rgb) noexcept { composer_.ShadowColor(rgb); }
  void ShowWindowEffect(WindowOpenEffect kind, std::optional<int> duration = {});
  void CloseEffect(WindowCloseEffect kind) noexcept { effects_.CloseEffect(kind); }
  // Plays the closing effect of the kind set now (WM_CLOSE plays it before hiding).
  void PlayCloseEffect();
  void DefaultCursor(INT_PTR cursor, bool isHandle);

  void SetBackgroundPainter(BackgroundPainter routine);
  void SetMessageHook(MessageHook routine) { messageHook_ = std::move(routine); }
  void SetSizeCallback(SizeCallback routine) { onSize_ = std::move(routine); }
  void SetPressCallback(ControlCallback routine) { input_.Callbacks().press = std::move(routine); }
  void SetReleaseCallback(ControlCallback routine) { input_.Callbacks().release = std::move(routine); }
  void SetClickCallback(ControlCallback routine) { input_.Callbacks().click = std::move(routine); }
  void SetDoubleClickCallback(ControlCallback routine) {
    input_.Callbacks().doubleClick = std::move(routine);
  }
  void SetRightDownCallback(ControlCallback routine) { input_.Callbacks().rightDown = std::move(routine); }
  void SetRightUpCallback(ControlCallback routine) { input_.Callbacks().rightUp = std::move(routine); }
  void SetLeaveCallback(ControlCallback routine) { input_.Callbacks().leave = std::move(routine); }
  void SetEnterCallback(ControlCallback routine) { input_.Callbacks().enter = std::move(routine); }
  void SetFocusInCallback(ControlCallback routine) { input_.Callbacks().focusIn = std::move(routine); }
  void SetFocusOutCallback(ControlCallback routine) { input_.Callbacks().focusOut = std::move(routine); }
  // Alt+Space and a right click on the caption open the window menu through
  // this routine; without one Alt+Space shows the native window menu.
  void SetWindowMenuCallback(WindowMenuCallback routine) {
    input_.SetWindowMenuCallback(std::move(routine));
  }
  // The controls Tab and Shift+Tab visit, in this order (see HostInput).
  void SetTabOrder(std::vector<ExControl*> order) { input_.SetTabOrder(std::move(order)); }

  // --- the controls' side (and the paint routines and tests) ---------------

  [[nodiscard]] HWND Window() const noexcept { return core_.window; }
  [[nodiscard]] bool Owns(const ExControl* control) const noexcept { return core_.Owns(control); }
  // The control a message word names, when it is attached here (control_word.h).
  [[nodiscard]] ExControl* ControlOf(std::uintptr_t word) const noexcept { return core_.ControlOf(word); }
  void FocusControl(ExControl* control, bool byKeyboard);
  void ClearFocus() noexcept { input_.ClearFocus(); }
  void SetHover(ExControl* control) noexcept { input_.SetHover(control); }
  // text: GBK; nullopt stands for the control's own tooltip text.
  void SetTooltip(ExControl* control, std::optional<std::string> text);
  void RedrawRect(const Rect& rect, int mode);
  void Compose(const Rect& rect, bool present);
  void Present(std::optional<Rect> rect = {});
  // Presses the control at a logical client point as a left click there
  // would, press and release; false, doing nothing, when the point reaches
  // another control or a press is already held. The one way to click a
  // control without the mouse.
  bool PressAt(ExControl& control, LogicalPoint at);
  // PressAt from the window's queue, so that the click runs after the
  // caller (a screen reader's default action) has returned. False when the
  // point does not reach the control now.
  bool PostPress(const ExControl& control, LogicalPoint at);
  // The control under a (logical) client point: visible, enabled, deepest; or null.
  [[nodiscard]] ExControl* HitTest(float x, float y) const noexcept { return input_.HitTest(x, y); }
  // A logical client point on the screen (device pixels), for popups and the caret.
  [[nodiscard]] POINT ScreenPoint(float x, float y) const noexcept;
  // The mouse pointer in logical client units.
  [[nodiscard]] POINT CursorPoint() const noexcept;
  [[nodiscard]] bool Suspended() const noexcept { return core_.Suspended(); }
  // Holds or releases the caller's suspension of composition, presentation
  // and mouse input. Holds nest: the host resumes when the toolkit's own
  // (effects, a skin cross-fade) are over too, and then composes the moves
  // that were refused meanwhile on this thread.
  void SetSuspended(bool suspended);

  [[nodiscard]] ExControl* Focus() const noexcept { return input_.Focus(); }
  [[nodiscard]] ExControl* Hover() const noexcept { return input_.Hover(); }
  [[nodiscard]] ExControl* Pressed() const noexcept { return input_.Pressed(); }
  [[nodiscard]] bool Pressing() const noexcept { return input_.Pressing(); }
  [[nodiscard]] ExControl* KeyFocus() const noexcept { return input_.KeyFocus(); }
  [[nodiscard]] HWND TooltipWindow() const noexcept { return input_.TooltipWindow(); }
  [[nodiscard]] ExControl* FirstTopLevel() const noexcept { return core_.firstTop; }
  [[nodiscard]] ExControl* LastTopLevel() const noexcept { return core_.lastTop; }
  [[nodiscard]] CaptionStyle Style() const noexcept { return core_.style; }
  // The window's size in device pixels (a control's Width() is logical).
  [[nodiscard]] int DeviceWidth() const noexcept { return core_.width; }
  [[nodiscard]] int DeviceHeight() const noexcept { return core_.height; }
  // The window's DPI; controls, hit testing and mouse points are logical.
  [[nodiscard]] DpiScale Scale() const noexcept { return core_.scale; }
  [[nodiscard]] float LogicalWidth() const noexcept { return core_.LogicalWidth(); }
  [[nodiscard]] float LogicalHeight() const noexcept { return core_.LogicalHeight(); }
  [[nodiscard]] int Resizable() const noexcept { return core_.resizable; }
  [[nodiscard]] const std::vector<ExControl*>& CaptionButtons() const noexcept {
    return caption_.Buttons();
  }
  [[nodiscard]] ExControl* Icon() const noexcept { return caption_.Icon(); }
  [[nodiscard]] ExControl* Title() const noexcept { return caption_.Title(); }

  [[nodiscard]] int Alpha() const noexcept { return composer_.Alpha(); }
  [[nodiscard]] int Blur() const noexcept { return composer_.Blur(); }
  [[nodiscard]] COLORREF BackgroundColor() const noexcept { return composer_.BackgroundColor(); }
  [[nodiscard]] Gdiplus::GpImage* SkinImage() const noexcept { return composer_.SkinImage(); }
  [[nodiscard]] HDC WindowDc() const noexcept { return composer_.WindowDc(); }
  [[nodiscard]] HDC MemoryDc() const noexcept { return composer_.Memory().dc(); }
  [[nodiscard]] Gdiplus::GpGraphics* Graphics() const noexcept { return composer_.Memory().graphics(); }
  // The client area's accessible root (host_accessible.h), what WM_GETOBJECT
  // answers for OBJID_CLIENT.
  [[nodiscard]] HostAccessibleRoot& AccessibleRoot() noexcept { return accessibleRoot_; }
  // The composer's state, read only: its images, queue and counters.
  [[nodiscard]] const HostComposer& Composer() const noexcept { return composer_; }

  // --- the control base's side: a control links itself in and out ---------

  // The ends of the list of top-level controls.
  [[nodiscard]] SiblingEnds TopLevelEnds() noexcept { return {core_.firstTop, core_.lastTop}; }
  // A control attaching here.
  void Enlist(const ExControl* control) { core_.live.insert(control); }
  // A control going away: no part keeps it afterwards.
  void Forget(const ExControl* control) noexcept;
  // A control that was disabled gives up the focus; nobody is told.
  void DropFocus(const ExControl* control) noexcept { input_.DropFocus(control); }

 private:
  static LRESULT CALLBACK Entry(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Timer procedure of the composer's timers.
  static void CALLBACK ComposerTick(HWND window, UINT message, UINT_PTR id, DWORD time);
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  // Messages of the native window and its frame (size, activation, painting, closing).
  bool OnWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  // Keyboard and mouse messages, handed to HostInput.
  bool OnInputMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  // The toolkit's own host messages (EXM_*).
  bool OnToolkitMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  LRESULT CallPrevious(UINT message, WPARAM wparam, LPARAM lparam);
  // Detach's work, done while the host is held suspended.
  void DetachParts(HWND window);
  void OnSize(WPARAM sizeType);
  // WM_DPICHANGED: the suggested rectangle, then every image at the new scale.
  void OnDpiChanged(int dpi, const RECT* suggested);
  // Mouse words from device to logical client units (as they are at 96 DPI).
  [[nodiscard]] LPARAM LogicalMouse(LPARAM lparam) const noexcept;
  LRESULT OnMoved(ExControl* control, LPARAM redraw);

  HostCore core_;
  WNDPROC previousProc_ = nullptr;
  HostCaption caption_{core_};
  HostComposer composer_{core_, ComposerLinks{[this] { caption_.Layout(); }, &ComposerTick}};
  HostInput input_{core_, caption_};
  WindowEffects effects_{core_, composer_};
  MessageHook messageHook_;
  SizeCallback onSize_;
  std::optional<SuspendScope> callerHold_;  // SetSuspended(true)
  HostAccessibleRoot accessibleRoot_{*this};
};

}  // namespace tandrel
