// ExControl: the base of every lightweight control. A control is no native
// window: it owns an off-screen image of its own size, sits in a tree of
// controls that belongs to one host window (ExHost) and receives its input as
// events routed by the host. Which thread may call what: dui/core/threading.h.
//
// Writing a control: derive from ExControl, attach in the class's create
// operation with a ControlAttachOptions, answer events in HandleEvent (-1: no
// answer; a mouse or key event comes decoded, dui/core/control_event.h) and paint inside a PaintScope (dui/core/paint_scope.h), which ends
// the pass and hands the image to the host when it goes out of scope. The
// toolkit's own controls build on this in dui/controls/: the simple ones and
// their shared paint routines there, each family (edit/, list_view/, menu/,
// caption/) in a folder of its own behind one public header.
//
//   class ExDot : public ExControl {
//    public:
//     ExControl* Create(ControlParent parent, const Rect& bounds) {
//       return Attach(parent, {.bounds = bounds, .frameInterval = 60});
//     }
//     LRESULT HandleEvent(const ControlEvent& event) override {
//       if (event.code == WM_LBUTTONDOWN) pressedAt_ = event.mouse->local;  // in the image
//       if (event.code == EXM_MOUSEENTER) ArmTransition(4);  // the next paint fades in 4 frames
//       if (event.code == WM_PAINT || event.code == EXM_MOUSEENTER) Paint();
//       return -1;
//     }
//     void Paint() {
//       PaintScope paint(*this);
//       if (paint) FillSolid(paint.graphics(), Rect{0, 0, 8, 8}, 0xFF000000);
//     }
//     Gdiplus::PointF pressedAt_;
//   };
//
// The base's parts: its records (control_options.h), bound routines
// (event_routine.h), the image (control_image.h) and the transition frames
// (transition_state.h). Its operations live by concern: life here, and
// control_tree, control_geometry, control_properties, control_relay and
// control_transitions.
//
// No destructor is needed. WM_DESTROY reaches HandleEvent whenever a living
// control is detached (Destroy, its parent's Destroy, the host window going
// away) so the class can reset itself for a later Attach; when the object
// itself is destroyed, the base detaches it (children get their WM_DESTROY)
// and the class's members release what they hold.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "dui/core/accessible_node.h"
#include "dui/core/control_event.h"
#include "dui/core/control_image.h"
#include "dui/core/control_options.h"
#include "dui/core/drawing.h"
#include "dui/core/event_routine.h"
#include "dui/core/events.h"
#include "dui/core/handles.h"
#include "dui/core/transition_state.h"
#include "dui/core/window_services.h"
#include "dui/core/window_thread_call.h"

namespace tandrel {

class ExHost;
class ExControl;
struct PaintContext;  // one paint pass of one control (paint_scope.h)

// Delivers an event on the calling (window) thread: the class's HandleEvent,
// then at most one bound routine. A null control yields 0. The words are
// decoded as a window message's own (DecodeEvent).
LRESULT DispatchEvent(ExControl* control, UINT code, WPARAM wparam, LPARAM lparam);
// The same for an event decoded already; its mouse point is moved into the control.
LRESULT DispatchEvent(ExControl* control, ControlEvent event);

// What the host's parts read of a control: a copy of its state taken on the
// window's thread, with no thread hop and no property side effects. The tree
// is read through FirstChild, LastChild, Next, Previous and Parent.
struct ControlView {
  Rect bounds;
  int visible = 0;
  int disabled = 0;
  int focusable = 0;
  int alpha = 0;
  int frameCount = 0;      // of the transition
  int frame = 0;
  int transitionKind = 0;
};

class ExControl : public AccessibleNode {
 public:
  ExControl() noexcept;
  // Detaches a still attached control; its children are destroyed with their
  // WM_DESTROY, the control itself gets none (its class is gone already).
  virtual ~ExControl();
  ExControl(const ExControl&) = delete;
  ExControl& operator=(const ExControl&) = delete;

  // --- base operations --------------------------------------------------

  // Attaches to a host window or under an attached control. Returns the
  // handle (this), or null when the parent control belongs to another host
  // than its window's or the parent is neither.
  ExControl* Attach(ControlParent parent, const ControlAttachOptions& options);
  [[nodiscard]] ExControl* Handle() const noexcept { return handle_; }
  // Different for every attachment, so a relayed event cannot reach a later
  // control at the same address; 0 while detached.
  [[nodiscard]] std::uint64_t Serial() const noexcept { return serial_; }
  [[nodiscard]] HWND Window() const noexcept { return window_; }
  [[nodiscard]] ExControl* Parent() const noexcept { return parent_; }
  // A control, or the window or null for top level.
  void SetParent(ControlParent newParent);
  void Destroy();
  Rect Bounds(std::optional<Rect> rect = {});
  int Visible(std::optional<int> flag = {});
  int Disabled(std::optional<int> flag = {});
  int Focusable(std::optional<int> flag = {});
  bool HasFocus();
  void Repaint();
  void Invalidate();
  void Move(std::optional<float> x = {}, std::optional<float> y = {},
            std::optional<float> width = {}, std::optional<float> height = {},
            std::optional<bool> redraw = {});
  // GBK text. Stores a copy; with apply it is registered with the host's tooltip.
  std::string Tooltip(std::optional<std::string> text = {}, bool apply = false);
  void ApplyTooltip(const std::string& text);
  void Bind(UINT code, EventRoutine routine);
  [[nodiscard]] ExControl* Self() noexcept { return this; }
  int Alpha(std::optional<int> alpha = {}, std::optional<bool> redraw = {});
  int FrameCount(std::optional<int> count = {}, std::optional<int> interval = {});
  int FrameInterval(std::optional<int> milliseconds = {});
  [[nodiscard]] int CurrentFrame() const noexcept { return transition_.Frame(); }
  int TransitionKind(std::optional<int> kind = {});
  // Asks for a transition of the next paint pass: frames steps, interval ms
  // apart (default: the interval set so far) of the kind (default: as set).
  // When it ends the base disarms it: frame count 0 and the interval it had
  // before, then EXM_TRANSITIONEND. Frames 0, or no interval, disarms at once.
  void ArmTransition(int frames, std::optional<int> interval = {}, std::optional<int> kind = {});
  // A point of the window's client area in the control's own image coordinates.
  [[nodiscard]] Gdiplus::PointF LocalPoint(POINT client) const noexcept;
  // Runs the event on the window's thread (EXM_RELAY) and returns its result.
  LRESULT SendEvent(UINT code, WPARAM wparam, LPARAM lparam);
  bool PostEvent(UINT code, WPARAM wparam, LPARAM lparam);
  // A cursor handle when isHandle, else a system cursor id (IDC_*).
  HCURSOR Cursor(std::optional<INT_PTR> cursor = {}, bool isHandle = false);
  std::string Tag(std::optional<std::string> text = {});
  int X(std::optional<int> value = {});
  int Y(std::optional<int> value = {});
  int Width(std::optional<int> value = {});
  int Height(std::optional<int> value = {});
  // Position 2: bottom of the sibling list; anything else: top.
  void ZOrder(std::optional<int> position = {}, std::optional<bool> redraw = {});
  void Unlink();
  void SuspendRefresh() noexcept { refresh_ = 0; }
  void ResumeRefresh() noexcept { refresh_ = 1; }
  // Timer procedure of a running transition (identifier = handle + 1).
  static void CALLBACK TransitionTick(HWND window, UINT message, UINT_PTR id, DWORD time);
  // Hooks at the begin and end of a paint pass.
  virtual void BeforePaint(PaintContext& context);
  virtual void AfterPaint(PaintContext& context);

  // The class's reaction to every event; -1 = no answer.
  virtual LRESULT HandleEvent(const ControlEvent& event) = 0;

  // --- accessibility (control_accessible.cpp) -------------------------------
  // What screen readers and automation read of the control. The defaults
  // serve any class: a CLIENT element with the base's states, its bounds on
  // the screen and its visible children; classes override what differs.

  // GBK name given by the application (an edit box named after the label
  // above it); classes with a caption of their own use it when it is set.
  std::string AccessibleName(std::optional<std::string> name = {});
  [[nodiscard]] LONG AccRole() const override;
  [[nodiscard]] std::wstring AccName() const override { return accessibleName_; }
  [[nodiscard]] DWORD AccState() const override;
  [[nodiscard]] std::optional<AccessibleBounds> AccLocation() const override;
  [[nodiscard]] AccessibleNode* AccParent() const override;
  [[nodiscard]] HWND AccWindow() const override { return window_; }
  [[nodiscard]] LONG AccChildCount() const override;
  [[nodiscard]] AccessibleNode* AccChild(LONG index) const override;
  [[nodiscard]] AccessibleNode* AccChildAt(POINT screen) const override;
  [[nodiscard]] AccessibleNode* AccFocusedChild() const override;
  // Tells screen readers the control took the focus (the host's focus moved to it).
  virtual void AnnounceFocus();

  // --- toolkit side: the host, the paint routines and derived classes -----

  [[nodiscard]] ExHost* Host() const noexcept { return host_; }
  // The DPI of the host's window (96 while detached); the image is drawn at it.
  [[nodiscard]] DpiScale Scale() const noexcept;
  // A new image at the host's scale (its DPI changed): EXM_RESIZED and WM_PAINT follow.
  void Rescale();
  [[nodiscard]] ControlKind Kind() const noexcept { return kind_; }
  [[nodiscard]] int Refresh() const noexcept { return refresh_; }
  [[nodiscard]] ExControl* FirstChild() const noexcept { return firstChild_; }
  [[nodiscard]] ExControl* LastChild() const noexcept { return lastChild_; }
  [[nodiscard]] ExControl* Previous() const noexcept { return previous_; }
  [[nodiscard]] ExControl* Next() const noexcept { return next_; }
  [[nodiscard]] Rect PreviousBounds() const noexcept { return previousBounds_; }
  [[nodiscard]] HCURSOR CursorHandle() const noexcept { return cursor_; }
  [[nodiscard]] const std::string& TooltipText() const noexcept { return tooltip_; }
  [[nodiscard]] Gdiplus::GpBitmap* Image() const noexcept;
  [[nodiscard]] Gdiplus::GpGraphics* Graphics() const noexcept;
  [[nodiscard]] Gdiplus::GpBitmap* Snapshot() const noexcept;
  [[nodiscard]] const std::vector<std::pair<UINT, EventRoutine>>& Handlers() const noexcept {
    return handlers_;
  }
  [[nodiscard]] ControlView View() const noexcept {
    return ControlView{bounds_,           visible_,           disabled_,
                       focusable_,        alpha_,             transition_.Count(),
                       transition_.Frame(), transition_.Kind()};
  }

  // Transition steps of a paint pass. TakeSnapshot copies the area of the
  // image (replacing an older snapshot); StartTransition sets frame 0, sends
  // EXM_TRANSITIONSTART and starts the timer on handle + 1.
  void TakeSnapshot(const Rect& area);
  void DropSnapshot() noexcept;
  void SetCurrentFrame(int frame) noexcept { transition_.SetFrame(frame); }
  void StartTransition();
  void StopTransitionTimer() noexcept;
  // A transition is asked for (frame count and interval set), running or not.
  [[nodiscard]] bool TransitionArmed() const noexcept { return transition_.Armed(); }
  [[nodiscard]] bool TransitionRunning() const noexcept { return transition_.Running(); }

  // True on the thread of the control's window, or when detached.
  [[nodiscard]] bool OnWindowThread() const noexcept { return IsThreadOf(window_); }
  // Runs work on the window's thread and waits for it; runs it here when
  // already there or when the control is detached.
  template <class F>
  decltype(auto) RunOnWindowThread(F&& work) {
    return RunOnThreadOf(window_, std::forward<F>(work));
  }
  // The same for any window: here when there is no live window or it is ours.
  template <class F>
  static decltype(auto) RunOnThreadOf(HWND window, F&& work) {
    return CallOnThreadOf(window, std::forward<F>(work));
  }
  [[nodiscard]] static bool IsThreadOf(HWND window) noexcept;

 protected:
  [[nodiscard]] const std::wstring& GivenAccessibleName() const noexcept { return accessibleName_; }
  // The name the application gave, else the class's own (its caption, its text).
  [[nodiscard]] std::wstring GivenNameOr(std::wstring own) const {
    return accessibleName_.empty() ? std::move(own) : accessibleName_;
  }
  // The accessible default action of a control that acts on a click: the
  // host presses it at its centre once the caller has returned
  // (ExHost::PostPress). False when the centre would reach another control.
  bool PostClick();
  // The mouse holds the control pressed (STATE_SYSTEM_PRESSED of buttons).
  [[nodiscard]] bool HeldByMouse() const noexcept;

 private:
  void Teardown(bool notifyClass);
  void AppendTo(ExControl*& first, ExControl*& last) noexcept;
  void PrependTo(ExControl*& first, ExControl*& last) noexcept;
  void ShiftDescendants(float dx, float dy) noexcept;
  // Move's own work on the window's thread: the new bounds, the children
  // shifted along, a new image and EXM_RESIZED for a new size; true when the
  // host must hear of it.
  bool ApplyMove(std::optional<float> x, std::optional<float> y, std::optional<float> width,
                 std::optional<float> height);

  HWND window_ = nullptr;
  ExControl* handle_ = nullptr;
  ExControl* parent_ = nullptr;
  int visible_ = 0;
  int disabled_ = 0;
  int focusable_ = 0;
  int refresh_ = 0;
  HCURSOR cursor_ = nullptr;
  std::vector<std::pair<UINT, EventRoutine>> handlers_;
  Rect bounds_;
  std::string tooltip_;
  std::string tag_;
  ControlKind kind_ = ControlKind::kNone;
  ExControl* firstChild_ = nullptr;
  ExControl* lastChild_ = nullptr;
  ExControl* previous_ = nullptr;
  ExControl* next_ = nullptr;
  ControlImage image_;
  ExHost* host_ = nullptr;
  std::uint64_t serial_ = 0;
  int alpha_ = 0;
  TransitionState transition_;  // timer identifier handle + 1
  Rect previousBounds_;
  std::wstring accessibleName_;
};

}  // namespace tandrel
