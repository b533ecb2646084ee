// The multi-line edit box's two scrollbars: children of the box along the
// text area's right and bottom edges, each there only when the box's scroll
// flags ask for it, following the view's scroll offsets.
#pragma once

#include "dui/controls/edit/edit_buffer_p.h"
#include "dui/controls/edit/edit_view_p.h"
#include "dui/controls/scroll_bar_pair.h"
#include "dui/core/control.h"

namespace tandrel {

class EditScrollBars {
 public:
  // kEditScroll* flags; a single-line box has none.
  void SetFlags(int flags) noexcept { flags_ = flags; }
  // Both bars under the box, shown as the flags say, without transitions.
  void Create(ExControl* box, ScrollBarPair::Handlers handlers);
  // Takes the bars' room from the text area and moves them there; box: the
  // box's bounds.
  void Place(const Rect& box, Rect& textRect);
  // Ranges: how far the text reaches beyond the text area.
  void FitRanges(const ExEditBuffer& buffer, const Rect& textRect);
  // Positions: the view's scroll offsets.
  void Follow(const EditView& view);
  void Alpha(int alpha);

  [[nodiscard]] int flags() const noexcept { return flags_; }
  [[nodiscard]] bool hasVertical() const noexcept { return (flags_ & kEditScrollVertical) != 0; }
  [[nodiscard]] bool hasHorizontal() const noexcept { return (flags_ & kEditScrollHorizontal) != 0; }
  [[nodiscard]] ExScrollBar& vertical() noexcept { return bars_.vertical(); }
  [[nodiscard]] ExScrollBar& horizontal() noexcept { return bars_.horizontal(); }

 private:
  int flags_ = 0;
  ScrollBarPair bars_;
};

}  // namespace tandrel
