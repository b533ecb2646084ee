#include "dui/controls/edit/edit_scroll_bars_p.h"

#include <utility>

namespace tandrel {

namespace {

constexpr float kBarWidth = 10.0f;

int Truncate(float value) noexcept { return static_cast<int>(value); }

float Whole(float value) noexcept { return static_cast<float>(Truncate(value)); }

}  // namespace

void EditScrollBars::Create(ExControl* box, ScrollHandler vertical, ScrollHandler horizontal) {
  ScrollBarOptions verticalOptions;
  verticalOptions.orientation = kScrollVertical;
  verticalOptions.visible = hasVertical() ? 1 : 0;
  vertical_.Create(box, 0, 0, 0, 0, verticalOptions);
  ScrollBarOptions horizontalOptions;
  horizontalOptions.orientation = kScrollHorizontal;
  horizontalOptions.visible = hasHorizontal() ? 1 : 0;
  horizontal_.Create(box, 0, 0, 0, 0, horizontalOptions);
  for (ExScrollBar* bar : {&vertical_, &horizontal_}) bar->FrameInterval(0);
  vertical_.SetScrollHandler(std::move(vertical));
  horizontal_.SetScrollHandler(std::move(horizontal));
}

void EditScrollBars::Place(const Rect& box, Rect& text) {
  if (hasVertical()) {
    text.width -= kBarWidth;
    vertical_.Move(Whole(box.x + text.x + text.width), Whole(box.y + text.y), kBarWidth,
                   Whole(text.height - (hasHorizontal() ? kBarWidth : 0.0f)));
  }
  if (hasHorizontal()) {
    text.height -= kBarWidth;
    horizontal_.Move(Whole(box.x + text.x), Whole(box.y + text.y + text.height), Whole(text.width),
                     kBarWidth);
  }
}

void EditScrollBars::FitRanges(const ExEditBuffer& buffer, const Rect& text) {
  if (hasVertical()) {
    const int maximum = Truncate(static_cast<float>(buffer.TotalHeight()) - text.height);
    if (vertical_.Maximum() != maximum) vertical_.Maximum(maximum);
    vertical_.Step(buffer.LineHeight());
  }
  if (hasHorizontal()) {
    const int maximum = Truncate(static_cast<float>(buffer.MaxWidth()) - text.width);
    if (horizontal_.Maximum() != maximum) horizontal_.Maximum(maximum);
  }
}

void EditScrollBars::Follow(const EditView& view) {
  if (hasHorizontal()) horizontal_.Position(-view.scrollX);
  if (hasVertical()) vertical_.Position(-view.scrollY);
}

void EditScrollBars::Alpha(int alpha) {
  if (hasHorizontal()) horizontal_.Alpha(alpha);
  if (hasVertical()) vertical_.Alpha(alpha);
}

}  // namespace tandrel
