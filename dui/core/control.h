// ExControl: the base of every lightweight control. A control is no native
// window: it owns an off-screen image of its own size, sits in a tree of
// controls that belongs to one host window (ExHost) and receives its input as
// events routed by the host. Which thread may call what: dui/core/threading.h.
//
// Writing a control: derive from ExControl, attach in the class's create
// operation with a ControlAttachOptions, answer events in HandleEvent (-1: no
// answer) and paint inside a PaintScope (dui/controls/paint_routines.h), which
// ends the pass and hands the image to the host when it goes out of scope.
//
//   class ExDot : public ExControl {
//    public:
//     ExControl* Create(ControlParent parent, const Rect& bounds) {
//       return Attach(parent, {.bounds = bounds, .kind = kKindDot, .frameInterval = 60});
//     }
//     LRESULT HandleEvent(UINT code, WPARAM, LPARAM mouse) override {
//       if (code == WM_LBUTTONDOWN) pressedAt_ = LocalPoint(mouse);  // in the image
//       if (code == EXM_MOUSEENTER) ArmTransition(4);  // the next paint fades in 4 frames
//       if (code == WM_PAINT || code == EXM_MOUSEENTER) Paint();
//       return -1;
//     }
//     void Paint() {
//       PaintScope paint(*this);
//       if (paint) FillSolid(paint.graphics(), Rect{0, 0, 8, 8}, 0xFF000000);
//     }
//     Gdiplus::PointF pressedAt_;
//   };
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

#include "dui/core/drawing.h"
#include "dui/core/events.h"
#include "dui/core/handles.h"
#include "dui/core/window_services.h"

namespace tandrel {

class ExHost;
class ExControl;
struct PaintContext;  // one paint pass of one control (control paint routines)

// The three words of an event carried to the window's thread by EXM_RELAY.
struct RelayBlock {
  UINT code;
  WPARAM wparam;
  LPARAM lparam;
  bool posted;  // a posted block is the host's to delete; a sent one lives in the sender
  std::uint64_t serial;  // the attachment it was raised for (ExControl::Serial)
};

// What a class's EXM_DRAWTRANSITION handler gets to draw a transition frame.
struct TransitionInfo {
  HDC memoryDc;                           // the host's composed image
  Gdiplus::GpGraphics* graphics;          // graphics on it (clipped to the dirty area)
  HDC scratchDc;                          // the shared scratch surface
  Gdiplus::GpGraphics* scratchGraphics;
  Gdiplus::GpImage* image;                // new content
  Gdiplus::GpImage* snapshot;             // old content
  float x, y, width, height;              // the control's bounds
  float clipLeft, clipTop;                // left and top of the visible clip
};

// What a class fixes when it attaches a control.
struct ControlAttachOptions {
  Rect bounds{};                 // host client coordinates
  int kind = 0;                  // the class's kKind* code
  int visible = 1;
  std::optional<int> focusable = std::nullopt;  // 1
  std::optional<int> cursorId = std::nullopt;  // a system cursor (IDC_*); none: the host's default cursor
  int frameInterval = 0;         // ms between transition frames; 0: no transitions
  int frameCount = 0;            // frames of the first paint's transition; 0: none
  int transitionKind = 0;        // 0 cross-fade, 1 slide down, 2 up, 3 right, 4 left
};

// Where a control attaches or moves to: a host's native window, or a control.
struct ControlParent {
  HWND window = nullptr;
  ExControl* control = nullptr;
  ControlParent() = default;
  ControlParent(std::nullptr_t) {}                    // NOLINT: top level
  ControlParent(HWND w) : window(w) {}                // NOLINT
  ControlParent(ExControl* c) : control(c) {}         // NOLINT
};

// An application routine bound to one event code. It may take
// (control, code, wparam, lparam) or (parent, control, code, wparam, lparam)
// or both (a generic lambda): on a child control the parent comes first.
class EventRoutine {
 public:
  using Plain = std::function<void(ExControl*, UINT, WPARAM, LPARAM)>;
  using WithParent = std::function<void(ExControl*, ExControl*, UINT, WPARAM, LPARAM)>;

  EventRoutine() = default;
  template <class F>
  EventRoutine(F&& routine) {  // NOLINT: any callable of the two shapes
    constexpr bool plain = std::is_invocable_v<F&, ExControl*, UINT, WPARAM, LPARAM>;
    constexpr bool withParent =
        std::is_invocable_v<F&, ExControl*, ExControl*, UINT, WPARAM, LPARAM>;
    static_assert(plain || withParent,
                  "a bound routine takes (control, code, wparam, lparam) "
                  "or (parent, control, code, wparam, lparam)");
    if constexpr (plain && withParent) {
      auto shared = std::make_shared<std::decay_t<F>>(std::forward<F>(routine));
      plain_ = [shared](ExControl* c, UINT m, WPARAM w, LPARAM l) { (*shared)(c, m, w, l); };
      withParent_ = [shared](ExControl* p, ExControl* c, UINT m, WPARAM w, LPARAM l) {
        (*shared)(p, c, m, w, l);
      };
    } else if constexpr (plain) {
      plain_ = std::forward<F>(routine);
    } else {
      withParent_ = std::forward<F>(routine);
    }
  }

  [[nodiscard]] explicit operator bool() const noexcept { return plain_ || withParent_; }

  // A child's routine gets its parent first. A routine of only one shape is
  // called in that shape: a parent-first routine on a top-level control gets a
  // null parent; a plain routine on a child does not see the parent.
  void operator()(ExControl* parent, ExControl* control, UINT code, WPARAM wparam,
                  LPARAM lparam) const;

 private:
  Plain plain_;
  WithParent withParent_;
};

// Delivers an event on the calling (window) thread: the class's HandleEvent,
// then at most one bound routine. A null control yields 0.
LRESULT DispatchEvent(ExControl* control, UINT code, WPARAM wparam, LPARAM lparam);

class ExControl {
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
  [[nodiscard]] int CurrentFrame() const noexcept { return currentFrame_; }
  int TransitionKind(std::optional<int> kind = {});
  // Asks for a transition of the next paint pass: frames steps, interval ms
  // apart (default: the interval set so far) of the kind (default: as set).
  // When it ends the base disarms it: frame count 0 and the interval it had
  // before, then EXM_TRANSITIONEND. Frames 0, or no interval, disarms at once.
  void ArmTransition(int frames, std::optional<int> interval = {}, std::optional<int> kind = {});
  // A mouse event's point (client coordinates in lparam) in the control's
  // own image coordinates.
  [[nodiscard]] Gdiplus::PointF LocalPoint(LPARAM mouse) const noexcept;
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
  virtual LRESULT HandleEvent(UINT code, WPARAM wparam, LPARAM lparam) = 0;

  // --- toolkit side: the host, the paint routines and derived classes -----

  [[nodiscard]] ExHost* Host() const noexcept { return host_; }
  [[nodiscard]] int Kind() const noexcept { return kind_; }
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

  // Transition steps of a paint pass. TakeSnapshot copies the area of the
  // image (replacing an older snapshot); StartTransition sets frame 0, sends
  // EXM_TRANSITIONSTART and starts the timer on handle + 1.
  void TakeSnapshot(const Rect& area);
  void DropSnapshot() noexcept;
  void SetCurrentFrame(int frame) noexcept { currentFrame_ = frame; }
  void StartTransition();
  void StopTransitionTimer() noexcept;
  // A transition is asked for (frame count and interval set), running or not.
  [[nodiscard]] bool TransitionArmed() const noexcept {
    return frameInterval_ != 0 && frameCount_ != 0;
  }
  [[nodiscard]] bool TransitionRunning() const noexcept {
    return frameInterval_ != 0 && frameCount_ != 0 && currentFrame_ != frameCount_;
  }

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
    using R = std::invoke_result_t<F&>;
    if (IsThreadOf(window)) return std::invoke(work);
    if constexpr (std::is_void_v<R>) {
      CarryTo(window, [&work] { std::invoke(work); });
    } else {
      std::optional<R> result;
      CarryTo(window, [&work, &result] { result.emplace(std::invoke(work)); });
      if (!result) result.emplace();  // the window went away before it ran
      return R(std::move(*result));
    }
  }
  [[nodiscard]] static bool IsThreadOf(HWND window) noexcept;

 private:
  friend class ExHost;
  friend class HostInput;
  friend class HostComposer;
  friend LRESULT DispatchEvent(ExControl*, UINT, WPARAM, LPARAM);

  static void CarryTo(HWND window, const std::function<void()>& work);
  bool MakeImage();
  void ReleaseImage() noexcept;
  void Teardown(bool notifyClass);
  void DisarmTransition() noexcept;
  void AppendTo(ExControl*& first, ExControl*& last) noexcept;
  void PrependTo(ExControl*& first, ExControl*& last) noexcept;
  void ShiftDescendants(float dx, float dy) noexcept;
  // Steps 1 to 5 of Move on the window's thread; true when the host must hear of it.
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
  int kind_ = 0;
  ExControl* firstChild_ = nullptr;
  ExControl* lastChild_ = nullptr;
  ExControl* previous_ = nullptr;
  ExControl* next_ = nullptr;
  int currentFrame_ = 0;
  BitmapHandle image_;
  GraphicsHandle graphics_;
  ExHost* host_ = nullptr;
  std::uint64_t serial_ = 0;
  int alpha_ = 0;
  BitmapHandle snapshot_;
  WindowTimer transitionTimer_;  // identifier handle + 1
  int frameInterval_ = 0;
  Rect previousBounds_;
  int frameCount_ = 0;
  int transitionKind_ = 0;
  std::optional<int> armedFromInterval_;  // the interval before ArmTransition changed it
};

}  // namespace tandrel
