// ExHost turns one top-level native window into a skinned, borderless window:
// it subclasses the window, keeps the tree of lightweight controls, routes
// mouse and keyboard input to them, keeps the focus, drives one native
// tooltip, lays out the caption elements and owns the window-sized images
// that host painting composes and presents.
//
// Everything here runs on the window's thread. Other threads reach a host
// only through window messages (EXM_RELAY, EXM_REDRAWRECT, EXM_MOVED).
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dui/core/control.h"
#include "dui/core/drawing.h"
#include "dui/core/handles.h"
#include "dui/core/events.h"
#include "dui/core/repaint_queue.h"

namespace tandrel {

// The optional arguments of AttachWindow, in their order. An omitted one takes
// its default; one given as 0 is 0.
struct AttachOptions {
  std::optional<std::vector<std::uint8_t>> skin;  // skin image bytes (PNG and the like)
  std::optional<COLORREF> background;             // default: the skin's average colour
  std::optional<int> style;                       // caption bits; default icon, title, buttons
  std::optional<int> alpha;                       // 0..255 layered; default -1 (not layered)
  std::optional<int> imageMode;                   // 0 at (5, 5), 1 stretched, 2 centred
  std::optional<int> borderStyle;                 // 0 square, 1 none, else rounded (7)
  std::optional<int> unused;                      // kept for the argument order; no effect
  std::optional<int> resizable;                   // default: the window has WS_THICKFRAME
  std::optional<int> dragAnywhere;                // default 1
  std::optional<int> frameEdge;                   // default 1
  std::optional<int> blur;                        // default: 1 on major version 6
  std::optional<RECT> nineGrid;                   // stretchable centre for border style 1
  std::optional<HWND> shareWindow;                // take skin and colour from this host
};

// The caption elements are controls of classes that build on this base. Those
// classes register how to make them; without a factory a style bit makes no
// element. Each maker attaches the control to the window at the bounds given.
struct CaptionFactory {
  std::function<std::unique_ptr<ExControl>(HWND window, HICON icon, const Rect& bounds)>
      makeIcon;
  // gbkText: the window text in code page 936.
  std::function<std::unique_ptr<ExControl>(HWND window, const std::string& gbkText,
                                           const Rect& bounds)>
      makeTitle;
  std::function<void(ExControl& title, const std::wstring& text)> setTitleText;
  // A control of kind 1 whose identifier is id (4, 8, ..., 256).
  std::function<std::unique_ptr<ExControl>(HWND window, int id, const Rect& bounds)>
      makeCaptionButton;
};
// Process-wide; set at start-up before the first AttachWindow.
void SetCaptionFactory(CaptionFactory factory);
[[nodiscard]] const CaptionFactory& GetCaptionFactory();

// Window-level application callbacks.
using BackgroundPainter =
    std::function<void(HWND window, Gdiplus::GpGraphics* graphics, int width, int height)>;
// A result other than -1 becomes the message result and ends processing.
using MessageHook = std::function<LRESULT(HWND window, UINT message, WPARAM wparam, LPARAM lparam)>;
using SizeCallback = std::function<void(HWND window, int width, int height)>;
using ControlCallback =
    std::function<void(HWND window, ExControl* control, WPARAM wparam, LPARAM lparam, int kind)>;

class ExHost {
 public:
  ExHost();
  ~ExHost();
  ExHost(const ExHost&) = delete;
  ExHost& operator=(const ExHost&) = delete;

  // The host registered on a window as "Ex_Wnd_Control", or null.
  [[nodiscard]] static ExHost* FromWindow(HWND window) noexcept;

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  void RedrawRect(const Rect& rect, int mode);
  // text: GBK; nullopt stands for the control's own tooltip text.
  void SetTooltip(ExControl* control, std::optional<std::string> text);
  static void CALLBACK FadeTick(HWND window, UINT message, UINT_PTR id, DWORD time);
  int OnSysChar(UINT message, WPARAM wparam, LPARAM lparam);
  void OnKeyDown(UINT message, WPARAM key, LPARAM lparam);
  void Detach(HWND window);
  void OnSize(HWND window, WPARAM sizeType, LPARAM lparam);
  int SetMnemonic(ExControl* control, wchar_t letter);
  void OnMouse(UINT message, WPARAM wparam, LPARAM lparam);
  bool BorderFilter(UINT message, LPARAM lparam);
  bool AttachWindow(HWND window, const AttachOptions& options = {});
  int DragAnywhere(std::optional<int> flag = {});
  int BorderStyle(std::optional<int> style = {});
  // presentMode: 0 present at once, 1 cross-fade, other: no presentation.
  // A colour of CLR_INVALID (-1) counts as none.
  void RebuildSkin(std::optional<std::span<const std::uint8_t>> imageBytes,
                   std::optional<COLORREF> colour, int presentMode, bool quiet);
  void LayoutCaption();
  void ShadowColor(COLORREF rgb) noexcept { shadowColor_ = rgb; }
  void FocusControl(ExControl* control, bool byKeyboard);
  void Present(std::optional<Rect> rect = {});
  void ShowWindowEffect(int kind, std::optional<int> duration = {});
  void CloseEffect(int kind) noexcept { closeEffect_ = kind; }
  // Plays the closing effect of the kind set now (WM_CLOSE plays it before hiding).
  void PlayCloseEffect();
  void DefaultCursor(INT_PTR cursor, bool isHandle);

  void SetBackgroundPainter(BackgroundPainter routine) { backgroundPainter_ = std::move(routine); }
  void SetMessageHook(MessageHook routine) { messageHook_ = std::move(routine); }
  void SetSizeCallback(SizeCallback routine) { onSize_ = std::move(routine); }
  void SetPressCallback(ControlCallback routine) { onPress_ = std::move(routine); }
  void SetReleaseCallback(ControlCallback routine) { onRelease_ = std::move(routine); }
  void SetClickCallback(ControlCallback routine) { onClick_ = std::move(routine); }
  void SetDoubleClickCallback(ControlCallback routine) { onDoubleClick_ = std::move(routine); }
  void SetRightDownCallback(ControlCallback routine) { onRightDown_ = std::move(routine); }
  void SetRightUpCallback(ControlCallback routine) { onRightUp_ = std::move(routine); }
  void SetLeaveCallback(ControlCallback routine) { onLeave_ = std::move(routine); }
  void SetEnterCallback(ControlCallback routine) { onEnter_ = std::move(routine); }
  void SetFocusInCallback(ControlCallback routine) { onFocusIn_ = std::move(routine); }
  void SetFocusOutCallback(ControlCallback routine) { onFocusOut_ = std::move(routine); }

  // Recomposes a rectangle from the skin and the control images; with
  // present, pushes it to the screen.
  void Compose(const Rect& rect, bool present);
  // The control under a client point: visible, enabled, deepest; or null.
  [[nodiscard]] ExControl* HitTest(float x, float y) const noexcept;

  // --- state, for controls, paint routines and tests --------------------
  [[nodiscard]] HWND Window() const noexcept { return window_; }
  [[nodiscard]] bool Suspended() const noexcept { return suspended_ != 0; }
  // Suspends or resumes composition, presentation and mouse input. On
  // resumption, moves that were refused meanwhile on this thread are composed.
  void SetSuspended(bool suspended);
  [[nodiscard]] ExControl* Focus() const noexcept { return focus_; }
  [[nodiscard]] ExControl* Hover() const noexcept { return hover_; }
  [[nodiscard]] ExControl* Pressed() const noexcept { return pressed_; }
  [[nodiscard]] bool Pressing() const noexcept { return pressing_ != 0; }
  [[nodiscard]] ExControl* KeyFocus() const noexcept { return keyFocus_; }
  [[nodiscard]] ExControl* FirstTopLevel() const noexcept { return firstTop_; }
  [[nodiscard]] ExControl* LastTopLevel() const noexcept { return lastTop_; }
  [[nodiscard]] int Style() const noexcept { return style_; }
  [[nodiscard]] int Alpha() const noexcept { return alpha_; }
  [[nodiscard]] int Width() const noexcept { return width_; }
  [[nodiscard]] int Height() const noexcept { return height_; }
  [[nodiscard]] int Resizable() const noexcept { return resizable_; }
  [[nodiscard]] int Blur() const noexcept { return blur_; }
  [[nodiscard]] COLORREF BackgroundColor() const noexcept { return backgroundColor_; }
  [[nodiscard]] Gdiplus::GpImage* SkinImage() const noexcept;
  [[nodiscard]] HDC WindowDc() const noexcept;
  [[nodiscard]] HDC MemoryDc() const noexcept;
  [[nodiscard]] HDC BackgroundDc() const noexcept;
  [[nodiscard]] Gdiplus::GpGraphics* Graphics() const noexcept;
  // 0xAARRGGBB (premultiplied, as composed) of the memory and background images.
  [[nodiscard]] std::uint32_t ComposedPixel(int x, int y) const noexcept;
  [[nodiscard]] std::uint32_t BackgroundPixel(int x, int y) const noexcept;
  [[nodiscard]] HWND TooltipWindow() const noexcept { return tooltip_.get(); }
  [[nodiscard]] const std::vector<ExControl*>& CaptionButtons() const noexcept {
    return captionButtons_;
  }
  [[nodiscard]] ExControl* Icon() const noexcept { return icon_.get(); }
  [[nodiscard]] ExControl* Title() const noexcept { return title_.get(); }
  [[nodiscard]] RepaintQueue& Queue() noexcept { return queue_; }
  [[nodiscard]] int FadeAlpha() const noexcept { return fadeAlpha_; }
  // Number of whole-window pushes to a layered window so far (effects count their steps by it).
  [[nodiscard]] int PushCount() const noexcept { return pushCount_; }
  // Whether a control is attached to this host (relayed events and timers
  // may name a control that has gone meanwhile).
  [[nodiscard]] bool Owns(const ExControl* control) const noexcept;

 private:
  friend class ExControl;
  friend class RepaintQueue;

  static LRESULT CALLBACK Entry(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT CallPrevious(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMoved(ExControl* control, LPARAM redraw);
  void EnterSequence(ExControl* control, WPARAM wparam, ExControl* from);
  void ToggleMaximize();
  void Callback(const ControlCallback& routine, ExControl* control, WPARAM wparam, LPARAM lparam);
  void CreateCaption();
  void ForgetControl(ExControl* control) noexcept;

  // host_paint.cpp
  bool MakeSurfaces();
  void ReleaseSurfaces() noexcept;
  void ComposeList(ExControl* first, const Rect& dirty);
  void DrawTransition(ExControl* control);
  void SnapshotList(ExControl* first, bool quiet);
  void PushImage(HDC source);
  void ApplySkinRegion(HWND window) const;
  void RedrawAtAlpha(float alpha);
  // DWM blur behind the window: the normal rounded region, or an empty one.
  void ApplyBlur(bool emptyRegion);
  void ApplyBlurRect(int left, int top, int right, int bottom, int corner);
  // window_effects.cpp
  void ProcessPending();

  HWND window_ = nullptr;
  WNDPROC previousProc_ = nullptr;
  ExControl* focus_ = nullptr;
  ExControl* hover_ = nullptr;
  ExControl* pressed_ = nullptr;
  int pressing_ = 0;
  int suspended_ = 0;
  ::tandrel::WindowDc windowDc_;
  Surface memory_;      // the composed window image
  Surface background_;  // the skin without controls
  Surface fade_;        // the image before a skin change, during the cross-fade
  ImageHandle skin_;    // borrowed when it comes from the share window
  RegionHandle clip_;   // inside the frame: controls never draw over it
  HWND shareWindow_ = nullptr;
  COLORREF backgroundColor_ = 0;
  ExControl* firstTop_ = nullptr;
  ExControl* lastTop_ = nullptr;
  int style_ = 0;
  int borderStyle_ = 7;
  int alpha_ = -1;
  int imageMode_ = 0;
  COLORREF shadowColor_ = 0;
  int resizable_ = 0;
  int dragAnywhere_ = 1;
  int frameEdge_ = 1;
  int closeEffect_ = 0;
  int width_ = 0;
  int height_ = 0;
  ExControl* keyFocus_ = nullptr;
  int blur_ = 0;
  HCURSOR defaultCursor_ = nullptr;
  RECT nineGrid_{};
  int fadeAlpha_ = 0;
  int tracking_ = 0;
  std::vector<std::pair<ExControl*, wchar_t>> mnemonics_;
  std::vector<ExControl*> captionButtons_;
  std::vector<std::unique_ptr<ExControl>> captionOwned_;
  std::unique_ptr<ExControl> icon_;
  std::unique_ptr<ExControl> title_;
  RepaintQueue queue_;
  OwnedWindow tooltip_;
  TTTOOLINFOW toolInfo_{};
  std::wstring toolText_;
  std::unordered_set<const ExControl*> live_;
  std::vector<Rect> deferred_;  // refused moves of this thread, composed on resume
  int pushCount_ = 0;

  BackgroundPainter backgroundPainter_;
  MessageHook messageHook_;
  SizeCallback onSize_;
  ControlCallback onPress_, onRelease_, onClick_, onDoubleClick_, onRightDown_, onRightUp_,
      onLeave_, onEnter_, onFocusIn_, onFocusOut_;
};

}  // namespace tandrel
