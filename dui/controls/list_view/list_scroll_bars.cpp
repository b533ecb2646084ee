/*
 * Sizes the list's two scrollbars from the layout and writes their state back into it. FitHeader
 * turns on the horizontal bar when the header image is wider than the content, FitContent the
 * vertical one when the content is taller than the rows area; each change of a bar flag calls
 * FitRows so the rows area shrinks or grows to match. FitContent also pulls the vertical offset
 * back in range.
 */
#include "dui/controls/list_view/list_scroll_bars_p.h"

#include <utility>

namespace tandrel {

namespace {

// Pixels moved by one horizontal step.
constexpr int kHorizontalStep = 5;

}  // namespace

void ListScrollBars::Create(ExControl* list, ScrollBarPair::Handlers handlers) {
  bars_.Create(list, {.focusable = false}, std::move(handlers));
  horizontal().Step(kHorizontalStep);
}

void ListScrollBars::Place(const Rect& bounds, const ListLayout& layout) {
  const Rect& c = layout.content;
  // The vertical bar takes the corner.
  const bool tall = layout.contentHeight > static_cast<int>(c.height);
  bars_.Place({bounds.x + c.x, bounds.y + c.y, c.width, c.height}, {.inset = 1.0f, .horizontalShortened = tall});
}

void ListScrollBars::FitHeader(ListLayout& layout, int headerWidth) {
  const bool wide = static_cast<float>(headerWidth) > layout.content.width;
  layout.horizontalBar = wide;
  layout.FitRows();
  horizontal().Visible(wide ? 1 : 0);
  // Scrolls by the header's excess over the rows width, less 2: a 600-wide header over 400-wide
  // rows gives a maximum of 198.
  if (wide) horizontal().Maximum(headerWidth - static_cast<int>(layout.rows.width) - 2);
}

bool ListScrollBars::FitContent(ListLayout& layout) {
  const bool tall = layout.contentHeight > static_cast<int>(layout.rows.height);
  vertical().Visible(tall ? 1 : 0);
  bool redraw = false;
  if (tall) {
    if (!layout.verticalBar) {
      layout.verticalBar = true;
      layout.FitRows();
      redraw = true;
    }
    vertical().Maximum(layout.MaxScrollY());
    horizontal().Width(static_cast<int>(layout.rows.width) - 2);
    // Fewer rows than before: no blank space below the last one.
    if (-layout.offsetY > layout.MaxScrollY()) {
      layout.offsetY = -layout.MaxScrollY();
      vertical().Position(layout.MaxScrollY());
      redraw = true;
    }
  } else {
    if (layout.offsetY != 0) {
      layout.offsetY = 0;
      vertical().Position(0);
      redraw = true;
    }
    if (layout.verticalBar) {
      layout.verticalBar = false;
      layout.FitRows();
      redraw = true;
    }
    // Without a vertical bar the horizontal bar spans the whole content width, less 2.
    horizontal().Width(static_cast<int>(layout.content.width) - 2);
  }
  return redraw;
}

}  // namespace tandrel
