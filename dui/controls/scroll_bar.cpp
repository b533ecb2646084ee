/*
 * Implements ExScrollBar, a thin owner-drawn bar whose two arrow boxes and track are laid out from
 * the control size, and whose thumb length and offset follow from minimum_, maximum_ and
 * position_. Mouse events go to Paint, which moves a dragged thumb, hit-tests the parts, records
 * the pressed part and starts a repeat timer; each WM_TIMER then steps the position in OnRepeat.
 * The owner hears of changes through Notify, during a drag or only at release when liveNotify_ is
 * 0. Create and EXM_RESIZED call Layout, on which all thumb geometry depends.
 */
#include "dui/controls/scroll_bar.h"

#include <array>
#include <cmath>

#include "dui/controls/paint_routines.h"
#include "dui/core/accessible_text.h"
#include "dui/core/control_word.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"

namespace tandrel {

namespace {

// Slack on the end test in PositionFromPixel, so a coordinate a rounding error short of the last
// thumb place still maps to maximum_.
constexpr float kTolerance = 1e-7f;
// Smallest thumb length in pixels, so a large range still leaves a thumb that can be grabbed.
constexpr int kMinimumThumb = 30;
constexpr float kArrowCorner = 4.0f;
constexpr float kBarCorner = 6.0f;

// Black at an alpha, as the toolkit builds colours.
constexpr Argb Black(int alpha) noexcept { return ArgbFromRgb(0, alpha); }

bool Contains(const Rect& r, float x, float y) noexcept {
  return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

// L x L / (L + maximum), at least 30; 0 without a range. A track so short
// that the divisor is not positive gets the smallest thumb.
int ThumbLengthFor(double track, int maximum) noexcept {
  if (maximum <= 0) return 0;
  const double divisor = track + maximum;
  if (divisor <= 0) return kMinimumThumb;
  // A 180-pixel track with maximum 100 gives 32400 / 280 = 115 pixels; with maximum 1000 it gives
  // 27, raised to 30.
  const int length = static_cast<int>(track * track / divisor);
  return length < kMinimumThumb ? kMinimumThumb : length;
}

using Triangle = std::array<Gdiplus::PointF, 3>;

// The fill needs both path and brush, but the outline is drawn in either case.
void FillRounded(Gdiplus::GpGraphics* graphics, const Rect& rect, float corner, Argb fill,
                 Argb outline) {
  PathHandle path = RoundedPath(rect, corner);
  SolidBrushHandle brush = gdip::CreateSolidBrush(fill);
  if (path && brush) gdip::FillPath(graphics, brush.get(), path.get());
  DrawRoundedOutline(graphics, rect, corner, outline);
}

// Fill first, then outline, so the outline sits on top.
void DrawTriangle(Gdiplus::GpGraphics* graphics, const Triangle& points, Argb fill, Argb outline) {
  SolidBrushHandle brush = gdip::CreateSolidBrush(fill);
  PenHandle pen = MakePen(graphics, outline);
  if (brush) gdip::FillPolygon(graphics, brush.get(), points.data(), 3);
  if (pen) gdip::DrawPolygon(graphics, pen.get(), points.data(), 3);
}

}  // namespace

// --- geometry -----------------------------------------------------------

float ExScrollBar::TrackStart() const noexcept {
  return orientation_ == kScrollVertical ? trackRect_.y : trackRect_.x;
}

float ExScrollBar::TrackLength() const noexcept {
  return orientation_ == kScrollVertical ? trackRect_.height : trackRect_.width;
}

// A bar 10 pixels thick: 9-pixel arrows at both ends and a track from 10 to length minus 10, inset
// by 1 pixel on the thin axis. A vertical bar of height 200 gets a track at y 10 of height 180 and
// the second arrow at y 191. The thumb length is recomputed because it depends on the track.
void ExScrollBar::Layout(float width, float height) noexcept {
  if (orientation_ == kScrollVertical) {
    firstArrowRect_ = Rect{0, 0, 10, 9};
    secondArrowRect_ = Rect{0, height - 9, 10, 9};
    trackRect_ = Rect{1, 10, 8, height - 20};
  } else {
    firstArrowRect_ = Rect{0, 0, 9, 10};
    secondArrowRect_ = Rect{width - 9, 0, 9, 10};
    trackRect_ = Rect{10, 1, width - 20, 8};
  }
  thumbLength_ = ThumbLengthFor(TrackLength(), maximum_);
}

int ExScrollBar::UpdateThumbLength() {
  // Runs on the window thread and returns the new length; Maximum calls it after the range
  // changes.
  return RunOnWindowThread([this] {
    thumbLength_ = ThumbLengthFor(static_cast<int>(TrackLength()), maximum_);
    return thumbLength_;
  });
}

int ExScrollBar::ThumbOffset() const noexcept {
  const float start = TrackStart();
  // An empty range has one place for the thumb: the start.
  if (position_ == minimum_ || maximum_ == minimum_) return static_cast<int>(start);
  // travel is how far the thumb's leading edge can move: a 180 track with a 115 thumb has 65, so
  // position 50 of 0..100 with start 10 lands at 42.5, truncated to 42.
  const float travel = TrackLength() - static_cast<float>(thumbLength_);
  return static_cast<int>(start + static_cast<float>(position_ - minimum_) * travel /
                                      static_cast<float>(maximum_ - minimum_));
}

// Inverse of ThumbOffset: coordinate is the wanted leading edge of the thumb. With start 10,
// travel 65 and range 0..100, a coordinate of 43 gives 33 / 0.65, about 50.8, truncated to 50.
int ExScrollBar::PositionFromPixel(float coordinate) const noexcept {
  const float start = TrackStart();
  const float travel = TrackLength() - static_cast<float>(thumbLength_);
  if (coordinate <= start) return minimum_;
  if (coordinate >= start + travel - kTolerance) return maximum_;
  // Avoids dividing by zero when the range is empty.
  if (maximum_ == minimum_) return minimum_;
  const float perStep = travel / static_cast<float>(maximum_ - minimum_);
  return static_cast<int>((coordinate - start) / perStep + static_cast<float>(minimum_));
}

// Tests in order arrows, thumb, track, so a point on the thumb is never reported as track;
// thumbRect_ is as PlaceThumb last set it.
int ExScrollBar::HitPart(float x, float y) const noexcept {
  if (Contains(firstArrowRect_, x, y)) return kScrollPartFirstArrow;
  if (Contains(secondArrowRect_, x, y)) return kScrollPartSecondArrow;
  if (Contains(thumbRect_, x, y)) return kScrollPartThumb;
  if (Contains(trackRect_, x, y)) return kScrollPartTrack;
  return kScrollPartNone;
}

// --- creation and properties ---------------------------------------------

ExControl* ExScrollBar::Create(ControlParent parent, int left, int top, int width, int height,
                               const ScrollBarOptions& options) {
  // Range defaults to 0..100 with the position at the minimum; a given position is stored as
  // passed.
  minimum_ = options.minimum.value_or(0);
  maximum_ = options.maximum.value_or(100);
  pageSize_ = options.pageSize.value_or(10);
  step_ = options.step.value_or(1);
  liveNotify_ = options.liveNotify.value_or(1);
  orientation_ = options.orientation.value_or(kScrollHorizontal);
  compactWhenIdle_ = options.compactWhenIdle.value_or(1);
  position_ = options.position.value_or(minimum_);
  pressedPart_ = kScrollPartNone;
  lastPart_ = kScrollPartNone;
  // Layout runs with the creation size so the first paint has geometry; later sizes arrive through
  // EXM_RESIZED.
  Layout(static_cast<float>(width), static_cast<float>(height));
  return Attach(parent, {.bounds = MakeRect(left, top, width, height),
                         .kind = ControlKind::kScrollBar,
                         .visible = options.visible.value_or(1),
                         .frameInterval = 60});
}

int ExScrollBar::Position(std::optional<int> value) {
  // Clamps into the range and repaints only on a change; Notify is not called, so the handler
  // hears only of changes made with the mouse.
  return RunOnWindowThread([&] {
    if (value) {
      int next = *value;
      if (next > maximum_) next = maximum_;
      // Applied last, so when maximum_ is below minimum_ the minimum wins.
      if (next < minimum_) next = minimum_;
      if (next != position_) {
        position_ = next;
        Repaint();
      }
    }
    return position_;
  });
}

// Raises position_ to the new minimum but leaves thumbLength_ as it is, since ThumbLengthFor reads
// only maximum_.
int ExScrollBar::Minimum(std::optional<int> value) {
  return RunOnWindowThread([&] {
    if (value) {
      minimum_ = *value;
      if (position_ < minimum_) position_ = minimum_;
      Repaint();
    }
    return minimum_;
  });
}

// Clamps the position into the range, minimum applied last, and recomputes the thumb length, which
// depends on maximum_.
int ExScrollBar::Maximum(std::optional<int> value) {
  return RunOnWindowThread([&] {
    if (value) {
      maximum_ = *value;
      if (position_ > maximum_) position_ = maximum_;
      if (position_ < minimum_) position_ = minimum_;
      UpdateThumbLength();
      Repaint();
    }
    return maximum_;
  });
}

int ExScrollBar::PageSize(std::optional<int> value) {
  return RunOnWindowThread([&] {
    if (value) pageSize_ = *value;
    return pageSize_;
  });
}

// The amount OnRepeat moves on each tick of a held arrow.
int ExScrollBar::Step(std::optional<int> value) {
  return RunOnWindowThread([&] {
    if (value) step_ = *value;
    return step_;
  });
}

int ExScrollBar::LiveNotify(std::optional<int> flag) {
  return RunOnWindowThread([&] {
    if (flag) liveNotify_ = *flag;
    return liveNotify_;
  });
}

int ExScrollBar::CompactWhenIdle(std::optional<int> flag) {
  return RunOnWindowThread([&] {
    if (flag) compactWhenIdle_ = *flag;
    return compactWhenIdle_;
  });
}

// Runs on the window thread and returns the handler now stored.
ExScrollBar::ScrollHandler ExScrollBar::SetScrollHandler(ScrollHandler handler) {
  return RunOnWindowThread([&] {
    scrollHandler_ = std::move(handler);
    return scrollHandler_;
  });
}

void ExScrollBar::Notify() {
  // With thumb length 0, which ThumbLengthFor gives when maximum_ is 0 or below, nothing is
  // reported.
  if (thumbLength_ == 0 || !scrollHandler_) return;
  ScrollHandler handler = scrollHandler_;  // the owner may replace it while it runs
  handler(position_);
}

// --- input ----------------------------------------------------------------

POINT ExScrollBar::PointerNow() const noexcept {
  // The host's cursor position when the control has a host, else the cursor in the window's client
  // area.
  const ExHost* host = Host();
  return host != nullptr ? host->CursorPoint() : CursorInClient(Window());
}

void ExScrollBar::StopRepeat() noexcept { repeatTimer_.reset(); }

// Each tick of the timer started by a press moves step_ toward the held arrow, clamping and
// stopping the timer at the end of the range. A press on thumb or track, or a released button,
// stops the timer on its first tick.
void ExScrollBar::OnRepeat() {
  if (pressedPart_ == kScrollPartFirstArrow) {
    position_ -= step_;
    if (position_ <= minimum_) {
      StopRepeat();
      position_ = minimum_;
    }
  } else if (pressedPart_ == kScrollPartSecondArrow) {
    position_ += step_;
    if (position_ >= maximum_) {
      StopRepeat();
      position_ = maximum_;
    }
  } else {
    StopRepeat();
    return;
  }
  // Repainted as hover while dragging, but with an arrow held the thumb-drag branch in Paint is
  // skipped.
  Paint(kScrollPaintHover, true, PointerNow());
  Notify();
}

LRESULT ExScrollBar::HandleEvent(const ControlEvent& event) {
  switch (event.code) {
    case WM_DESTROY:
      StopRepeat();
      // Thumb length 0 also keeps Notify silent for anything that arrives after this.
      thumbLength_ = position_ = minimum_ = maximum_ = 0;
      pressedPart_ = lastPart_ = kScrollPartNone;
      scrollHandler_ = nullptr;
      break;
    case WM_PAINT:
      Paint(kScrollPaintIdle, false, PointerNow());
      break;
    case WM_MOUSEMOVE:
      // While an arrow is held, moves are ignored so the arrow stays drawn hot and the repeat goes
      // on.
      if (pressedPart_ != kScrollPartFirstArrow && pressedPart_ != kScrollPartSecondArrow) {
        Paint(kScrollPaintHover, event.mouse->captured, event.mouse->client);
      }
      break;
    case WM_LBUTTONDOWN:
      Paint(kScrollPaintPress, event.mouse->captured, event.mouse->client);
      break;
    case WM_LBUTTONUP:
      // With live notify off, a thumb drag reports once, at release.
      if (liveNotify_ == 0 && pressedPart_ == kScrollPartThumb) Notify();
      pressedPart_ = kScrollPartNone;
      break;
    case WM_TIMER:
      OnRepeat();
      break;
    case EXM_MOUSEENTER:
      ArmTransition(5);
      Paint(kScrollPaintHover, false, PointerNow());
      break;
    case EXM_MOUSELEAVE:
      ArmTransition(5);
      Paint(kScrollPaintIdle, false, PointerNow());
      break;
    case EXM_RESIZED:
      // wparam and lparam carry the new width and height.
      Layout(static_cast<float>(static_cast<int>(event.wparam)), static_cast<float>(static_cast<int>(event.lparam)));
      break;
    case EXM_QUERYPRESS:
      // 1 here; every other event returns -1.
      return 1;
    default:
      break;
  }
  return -1;
}

// --- painting ---------------------------------------------------------------

void ExScrollBar::Paint(int kind, bool dragging, POINT client) {
  if (Handle() == nullptr) return;
  const Gdiplus::PointF local = LocalPoint(client);
  const float mx = local.X;
  const float my = local.Y;
  const bool vertical = orientation_ == kScrollVertical;
  const float along = vertical ? my : mx;

  // During a thumb drag the pointer minus dragAnchor_ is the thumb's new leading edge; an
  // unchanged position skips the repaint entirely.
  if (kind == kScrollPaintHover && dragging && pressedPart_ == kScrollPartThumb) {
    const int next = PositionFromPixel(along - static_cast<float>(dragAnchor_));
    if (next == position_) return;
    position_ = next;
    if (liveNotify_ != 0) Notify();
  }

  PlaceThumb();
  int hot = kScrollPartNone;
  // Hover, press, or compactWhenIdle_ 0 draw the full bar; otherwise only a faint thumb is drawn.
  const bool full = kind == kScrollPaintHover || kind == kScrollPaintPress || compactWhenIdle_ == 0;
  if (full) {
    // A held part stays hot even after the pointer leaves it.
    if (pressedPart_ != kScrollPartNone) {
      hot = pressedPart_;
    } else {
      hot = HitPart(mx, my);
      if (kind == kScrollPaintPress) {
        pressedPart_ = hot;
        if (hot == kScrollPartThumb) {
          // Where in the thumb it was grabbed: a press at 60 on a thumb starting at 42 stores 18,
          // so dragging keeps that point under the pointer.
          dragAnchor_ = static_cast<int>(along) - static_cast<int>(vertical ? thumbRect_.y : thumbRect_.x);
        }
      }
      // A mouse move over the part already drawn hot changes nothing. (Other
      // idle repaints come from content changes and always draw.)
      if (kind == kScrollPaintHover && hot == lastPart_ && hot != kScrollPartNone) return;
    }
  }
  PaintScope paint(*this);
  if (!paint) return;
  DrawBar(paint.graphics(), full, hot);
  // With no thumb no part counts as hot, so the next hover over any part draws again.
  if (thumbLength_ < 1) hot = kScrollPartNone;
  lastPart_ = hot;
  if (kind == kScrollPaintPress) {
    // Stopped first: the new timer has the same identifier as the old one.
    repeatTimer_.reset();
    // Every press starts the repeat timer, even on thumb or track, where OnRepeat stops it on its
    // first tick.
    repeatTimer_ = StartTimer(Window(), ControlWord<UINT_PTR>(this), kScrollRepeatMs);
  }
}

// Keeps the track's thin-axis position and size and sets only the long axis from ThumbOffset and
// thumbLength_.
void ExScrollBar::PlaceThumb() {
  thumbRect_ = trackRect_;
  if (orientation_ == kScrollVertical) {
    thumbRect_.y = static_cast<float>(ThumbOffset());
    thumbRect_.height = static_cast<float>(thumbLength_);
  } else {
    thumbRect_.x = static_cast<float>(ThumbOffset());
    thumbRect_.width = static_cast<float>(thumbLength_);
  }
}

// Full: the arrows (the hot one outlined) and the track under the thumb;
// idle and compact: only a faint thumb.
void ExScrollBar::DrawBar(Gdiplus::GpGraphics* graphics, bool full, int hot) {
  if (full) {
    const bool vertical = orientation_ == kScrollVertical;
    const Rect& a1 = firstArrowRect_;
    const Rect& a2 = secondArrowRect_;
    // Points are in control pixels on the bar's centre line at 4.5; the first arrow points toward
    // the start, the second toward the end.
    const Triangle first = vertical ? Triangle{{{4.5f, a1.y + 2}, {1, a1.y + 5}, {8, a1.y + 5}}}
                                    : Triangle{{{a1.x + 2, 4.5f}, {a1.x + 5, 1}, {a1.x + 5, 8}}};
    const Triangle second = vertical ? Triangle{{{4.5f, a2.y + 6}, {1, a2.y + 3}, {8, a2.y + 3}}}
                                     : Triangle{{{a2.x + 6, 4.5f}, {a2.x + 3, 1}, {a2.x + 3, 8}}};
    // Arrows are drawn hot only while there is a thumb.
    const bool live = thumbLength_ > 0;
    const auto arrow = [&](const Rect& box, const Triangle& points, bool isHot) {
      if (isHot) {
        DrawRoundedOutline(graphics, box, kArrowCorner, Black(160));
        DrawTriangle(graphics, points, Black(160), Black(140));
      } else {
        DrawTriangle(graphics, points, Black(100), Black(60));
      }
    };
    arrow(a1, first, hot == kScrollPartFirstArrow && live);
    arrow(a2, second, hot == kScrollPartSecondArrow && live);
    // The track is drawn before the thumb so the thumb lies on top of it.
    FillRounded(graphics, trackRect_, kBarCorner, Black(40), Black(30));
  }
  if (thumbLength_ > 0) {
    // The thumb is darker on the full bar than on the compact idle bar.
    FillRounded(graphics, thumbRect_, kBarCorner, Black(full ? 110 : 40), Black(full ? 80 : 30));
  }
}

// ---- accessibility ----

std::wstring ExScrollBar::AccName() const {
  // "垂直滚动条" and "水平滚动条".
  return GivenNameOr(orientation_ == kScrollVertical ? L"\u5782\u76f4\u6eda\u52a8\u6761"
                                                     : L"\u6c34\u5e73\u6eda\u52a8\u6761");
}

std::optional<std::wstring> ExScrollBar::AccValue() const {
  // The value comes from position_ within minimum_..maximum_, computed by ScrollPercentValue.
  return ScrollPercentValue(position_, minimum_, maximum_);
}

}  // namespace tandrel
