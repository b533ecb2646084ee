// ExScrollBar: the toolkit's thin scrollbar, 10 pixels across, with an arrow
// at each end, a track and a proportional thumb. The list view and the edit
// box own two each and learn of position changes through the scroll handler.
// Without hover or press it draws only a faint thumb; holding an arrow steps
// the position every 100 ms; dragging the thumb sets it proportionally.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "dui/core/control.h"
#include "dui/core/drawing.h"
#include "dui/core/window_services.h"

namespace tandrel {

inline constexpr int kScrollHorizontal = 1;
inline constexpr int kScrollVertical = 2;

// Parts of a scrollbar, as hit and as held by the left button.
inline constexpr int kScrollPartNone = 0;
inline constexpr int kScrollPartFirstArrow = 1;   // left or up
inline constexpr int kScrollPartSecondArrow = 2;  // right or down
inline constexpr int kScrollPartThumb = 3;
inline constexpr int kScrollPartTrack = 4;

// Kinds of a scrollbar paint.
inline constexpr int kScrollPaintIdle = 0;
inline constexpr int kScrollPaintHover = 1;
inline constexpr int kScrollPaintPress = 2;

// Interval of the arrow repeat.
inline constexpr UINT kScrollRepeatMs = 100;

// The optional arguments of ExScrollBar::Create; an omitted one takes its default.
struct ScrollBarOptions {
  std::optional<int> position;         // default: the minimum
  std::optional<int> minimum;          // 0
  std::optional<int> maximum;          // 100
  std::optional<int> pageSize;         // 10; kept for the owner
  std::optional<int> step;             // 1; change per arrow repeat
  std::optional<int> liveNotify;       // 1: notify on every thumb move; 0: once at release
  std::optional<int> orientation;      // kScrollHorizontal (default) or kScrollVertical
  std::optional<int> compactWhenIdle;  // 1: only a faint thumb without hover or press
  std::optional<int> visible;          // 1
};

class ExScrollBar : public ExControl {
 public:
  // The owner's reaction to a new position.
  using ScrollHandler = std::function<void(int position)>;

  ExScrollBar() = default;

  LRESULT HandleEvent(const ControlEvent& event) override;

  // kind: kScrollPaint*; dragging: the bar holds a left press; client: the
  // pointer in the window's client area. Follows a thumb drag and the
  // pressed part, then paints.
  void Paint(int kind, bool dragging, POINT client);
  // The position under a coordinate along the axis (scrollbar coordinates).
  [[nodiscard]] int PositionFromPixel(float coordinate) const noexcept;
  // The thumb's start along the axis, in pixels.
  [[nodiscard]] int ThumbOffset() const noexcept;
  // Recomputes the thumb length from the track and the maximum; returns it.
  int UpdateThumbLength();
  // Calls the scroll handler with the position (not without a thumb).
  void Notify();
  // The arrow, track and thumb geometry for a size.
  void Layout(float width, float height) noexcept;
  // Returns the handle, or null when the parent cannot take it.
  ExControl* Create(ControlParent parent, int left, int top, int width, int height,
                    const ScrollBarOptions& options = {});

  // Clamped to minimum..maximum; repaints on a change; the handler is not called.
  int Position(std::optional<int> value = {});
  int Minimum(std::optional<int> value = {});
  int Maximum(std::optional<int> value = {});
  int PageSize(std::optional<int> value = {});
  int Step(std::optional<int> value = {});
  int LiveNotify(std::optional<int> flag = {});
  int CompactWhenIdle(std::optional<int> flag = {});
  ScrollHandler SetScrollHandler(ScrollHandler handler);

  // --- state, for owners and tests -------------------------------------
  [[nodiscard]] int Orientation() const noexcept { return orientation_; }
  [[nodiscard]] int PressedPart() const noexcept { return pressedPart_; }
  [[nodiscard]] int ThumbLength() const noexcept { return thumbLength_; }
  [[nodiscard]] int LastPart() const noexcept { return lastPart_; }
  [[nodiscard]] int DragAnchor() const noexcept { return dragAnchor_; }
  [[nodiscard]] const Rect& TrackRect() const noexcept { return trackRect_; }
  [[nodiscard]] const Rect& ThumbRect() const noexcept { return thumbRect_; }
  [[nodiscard]] const Rect& FirstArrowRect() const noexcept { return firstArrowRect_; }
  [[nodiscard]] const Rect& SecondArrowRect() const noexcept { return secondArrowRect_; }
  // Whether the arrow-repeat timer runs.
  [[nodiscard]] bool Repeating() const noexcept { return static_cast<bool>(repeatTimer_); }

  // Accessible: a scroll bar named by its direction, its value the position
  // as a percentage of the range.
  [[nodiscard]] LONG AccRole() const override { return ROLE_SYSTEM_SCROLLBAR; }
  [[nodiscard]] std::wstring AccName() const override;
  [[nodiscard]] std::optional<std::wstring> AccValue() const override;

 private:
  // Paint's steps: the thumb's rectangle from the position, then the parts drawn.
  void PlaceThumb();
  void DrawBar(Gdiplus::GpGraphics* graphics, bool full, int hot);
  // Track start and length along the axis.
  [[nodiscard]] float TrackStart() const noexcept;
  [[nodiscard]] float TrackLength() const noexcept;
  [[nodiscard]] int HitPart(float x, float y) const noexcept;
  void OnRepeat();
  void StopRepeat() noexcept;
  // The pointer now, in the window's client area.
  [[nodiscard]] POINT PointerNow() const noexcept;

  int minimum_ = 0;
  int maximum_ = 100;
  int pageSize_ = 10;
  int step_ = 1;
  int liveNotify_ = 1;
  int orientation_ = kScrollHorizontal;
  int pressedPart_ = kScrollPartNone;
  int compactWhenIdle_ = 1;
  int position_ = 0;
  int thumbLength_ = 0;
  int dragAnchor_ = 0;
  Rect trackRect_;
  Rect thumbRect_;
  Rect firstArrowRect_;
  Rect secondArrowRect_;
  ScrollHandler scrollHandler_;
  int lastPart_ = kScrollPartNone;
  WindowTimer repeatTimer_;  // identifier: the handle
};

}  // namespace tandrel
