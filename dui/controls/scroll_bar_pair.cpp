/*
 * Creates an owner's horizontal and vertical ExScrollBar children from one set of options and
 * handlers, then lays them along the bottom and right edges of an area. Create comes first, Place
 * after each resize of the area, and Alpha passes one opacity to both bars.
 */
#include "dui/controls/scroll_bar_pair.h"

#include <utility>

namespace tandrel {
namespace {

// Truncates toward zero, so 12.7 gives 12.
float Whole(float value) noexcept { return static_cast<float>(static_cast<int>(value)); }

}  // namespace

void ScrollBarPair::Create(ExControl* owner, const Options& options, Handlers handlers) {
  const Rect at = owner->Bounds();
  const auto x = static_cast<int>(at.x);
  const auto y = static_cast<int>(at.y);
  ScrollBarOptions bar;
  bar.orientation = kScrollHorizontal;
  // One options struct serves both bars, so orientation and visibility are the only creation
  // settings that differ.
  bar.visible = options.horizontalVisible ? 1 : 0;
  horizontal_.Create(owner, x, y, 0, 0, bar);
  bar.orientation = kScrollVertical;
  bar.visible = options.verticalVisible ? 1 : 0;
  vertical_.Create(owner, x, y, 0, 0, bar);
  for (ExScrollBar* each : {&horizontal_, &vertical_}) {
    if (!options.focusable) each->Focusable(0);
    if (!options.fades) each->FrameInterval(0);
  }
  horizontal_.SetScrollHandler(std::move(handlers.horizontal));
  vertical_.SetScrollHandler(std::move(handlers.vertical));
}

void ScrollBarPair::Place(const Rect& area, const Room& room) {
  const float right = area.x + area.width;
  const float bottom = area.y + area.height;
  // Example: area 300 wide at x 10, inset 2, horizontal bar shortened, gives length 300 - 4 - 10 =
  // 286, placed at x 12.
  const float length = area.width - 2 * room.inset - (room.horizontalShortened ? kThickness : 0.0f);
  horizontal_.Move(Whole(area.x + room.inset), Whole(bottom - kThickness), Whole(length), kThickness);
  const float height = area.height - 2 * room.inset - (room.verticalShortened ? kThickness : 0.0f);
  vertical_.Move(Whole(right - kThickness), Whole(area.y + room.inset), kThickness, Whole(height));
}

void ScrollBarPair::Alpha(int alpha) {
  horizontal_.Alpha(alpha);
  vertical_.Alpha(alpha);
}

}  // namespace tandrel
