#include "dui/controls/list_view/list_scroll_bars_p.h"

#include <utility>

namespace tandrel {

namespace {

constexpr int kHorizontalStep = 5;
constexpr float kThickness = 10.0f;

}  // namespace

void ListScrollBars::Create(ExControl* list, const Rect& bounds, ScrollHandler horizontal,
                            ScrollHandler vertical) {
  const auto x = static_cast<int>(bounds.x);
  const auto y = static_cast<int>(bounds.y);
  ScrollBarOptions options;
  options.visible = 0;
  options.orientation = kScrollHorizontal;
  horizontal_.Create(list, x, y, 10, 10, options);
  options.orientation = kScrollVertical;
  vertical_.Create(list, x, y, 10, 10, options);
  horizontal_.Focusable(0);
  vertical_.Focusable(0);
  horizontal_.SetScrollHandler(std::move(horizontal));
  vertical_.SetScrollHandler(std::move(vertical));
  horizontal_.Step(kHorizontalStep);
}

void ListScrollBars::Place(const Rect& bounds, const ListLayout& layout) {
  const Rect& c = layout.content;
  const float tall = layout.contentHeight > static_cast<int>(c.height) ? kThickness : 0.0f;
  horizontal_.Move(bounds.x + c.x + 1, bounds.y + c.y + c.height - kThickness, c.width - 2 - tall, kThickness);
  vertical_.Move(bounds.x + c.x + c.width - kThickness, bounds.y + c.y + 1, kThickness, c.height - 2);
}

void ListScrollBars::FitHeader(ListLayout& layout, int headerWidth) {
  const bool wide = static_cast<float>(headerWidth) > layout.content.width;
  layout.horizontalBar = wide;
  layout.FitRows();
  horizontal_.Visible(wide ? 1 : 0);
  if (wide) horizontal_.Maximum(headerWidth - static_cast<int>(layout.rows.width) - 2);
}

bool ListScrollBars::FitContent(ListLayout& layout) {
  const bool tall = layout.contentHeight > static_cast<int>(layout.rows.height);
  vertical_.Visible(tall ? 1 : 0);
  bool redraw = false;
  if (tall) {
    if (!layout.verticalBar) {
      layout.verticalBar = true;
      layout.FitRows();
      redraw = true;
    }
    vertical_.Maximum(layout.MaxScrollY());
    horizontal_.Width(static_cast<int>(layout.rows.width) - 2);
    // Fewer rows than before: no blank space below the last one.
    if (-layout.offsetY > layout.MaxScrollY()) {
      layout.offsetY = -layout.MaxScrollY();
      vertical_.Position(layout.MaxScrollY());
      redraw = true;
    }
  } else {
    if (layout.offsetY != 0) {
      layout.offsetY = 0;
      vertical_.Position(0);
      redraw = true;
    }
    if (layout.verticalBar) {
      layout.verticalBar = false;
      layout.FitRows();
      redraw = true;
    }
    horizontal_.Width(static_cast<int>(layout.content.width) - 2);
  }
  return redraw;
}

void ListScrollBars::Alpha(int alpha) {
  horizontal_.Alpha(alpha);
  vertical_.Alpha(alpha);
}

}  // namespace tandrel
