// The list's two scrollbars: children of the list, placed along its content's
// bottom and right edges, shown while the header or the rows outgrow the view.
#pragma once

#include "dui/controls/list_view/list_layout_p.h"
#include "dui/controls/scroll_bar_pair.h"
#include "dui/core/control.h"

namespace tandrel {

class ListScrollBars {
 public:
  // Both hidden; they scroll the list but never take its focus.
  void Create(ExControl* list, ScrollBarPair::Handlers handlers);
  // Bounds: the list's. The horizontal bar stops short of a vertical one.
  void Place(const Rect& bounds, const ListLayout& layout);
  // A header wider than the content shows the horizontal bar and shortens the rows.
  void FitHeader(ListLayout& layout, int headerWidth);
  // After the content height changed: shows or hides the vertical bar and
  // keeps the view within the rows. True when the visible rows must be redrawn.
  [[nodiscard]] bool FitContent(ListLayout& layout);
  void Alpha(int alpha) { bars_.Alpha(alpha); }

  [[nodiscard]] ExScrollBar& horizontal() noexcept { return bars_.horizontal(); }
  [[nodiscard]] ExScrollBar& vertical() noexcept { return bars_.vertical(); }

 private:
  ScrollBarPair bars_;
};

}  // namespace tandrel
