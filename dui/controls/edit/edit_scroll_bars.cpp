/*
 * Keeps a multi-line edit box's scrollbar pair in step with its text area and view. Create builds
 * the bars that the flags ask for. Place takes their thickness out of the text rectangle and lays
 * them over the area. FitRanges sets each maximum from the shrunk text rectangle, so Place has to
 * run before it when both are needed. Follow copies the view's negated scroll offsets into the
 * positions.
 */
#include "dui/controls/edit/edit_scroll_bars_p.h"

#include <utility>

namespace tandrel {

namespace {

// Truncates toward zero: -3.7 gives -3.
int Truncate(float value) noexcept { return static_cast<int>(value); }

}  // namespace

void EditScrollBars::Create(ExControl* box, ScrollBarPair::Handlers handlers) {
  ScrollBarPair::Options options;
  options.horizontalVisible = hasHorizontal();
  options.verticalVisible = hasVertical();
  options.fades = false;
  bars_.Create(box, options, std::move(handlers));
}

void EditScrollBars::Place(const Rect& box, Rect& text) {
  // The area is taken before the text rectangle shrinks, so the bars cover the full text area in
  // box coordinates.
  const Rect area{box.x + text.x, box.y + text.y, text.width, text.height};
  if (hasVertical()) text.width -= ScrollBarPair::kThickness;
  if (hasHorizontal()) text.height -= ScrollBarPair::kThickness;
  // The corner between two bars stays empty.
  bars_.Place(area, {.horizontalShortened = hasVertical(), .verticalShortened = hasHorizontal()});
}

void EditScrollBars::FitRanges(const ExEditBuffer& buffer, const Rect& text) {
  if (hasVertical()) {
    // How far the text reaches past the view. With a total height of 500 and a text height of 200
    // the maximum is 300; text shorter than the view makes it negative. Maximum is set only when
    // it changes.
    const int maximum = Truncate(static_cast<float>(buffer.TotalHeight()) - text.height);
    if (vertical().Maximum() != maximum) vertical().Maximum(maximum);
    vertical().Step(buffer.LineHeight());
  }
  if (hasHorizontal()) {
    const int maximum = Truncate(static_cast<float>(buffer.MaxWidth()) - text.width);
    if (horizontal().Maximum() != maximum) horizontal().Maximum(maximum);
  }
}

void EditScrollBars::Follow(const EditView& view) {
  // Offsets are 0 or below, so positions are their negation: a scrollY of -120 puts the bar at
  // 120.
  if (hasHorizontal()) horizontal().Position(-view.scrollX);
  if (hasVertical()) vertical().Position(-view.scrollY);
}

void EditScrollBars::Alpha(int alpha) { bars_.Alpha(alpha); }

}  // namespace tandrel
