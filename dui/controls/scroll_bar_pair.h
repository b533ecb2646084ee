// A control's two scroll bars, its children along the right and bottom edges
// of an area of it: the edit box's and the list view's.
#pragma once

#include "dui/controls/scroll_bar.h"
#include "dui/core/control.h"

namespace tandrel {

class ScrollBarPair {
 public:
  using ScrollHandler = ExScrollBar::ScrollHandler;
  static constexpr float kThickness = 10.0f;

  struct Handlers {
    ScrollHandler horizontal;
    ScrollHandler vertical;
  };
  struct Options {
    bool horizontalVisible = false;  // false
    bool verticalVisible = false;    // false
    bool focusable = true;           // true: a press on a bar takes the focus
    bool fades = true;               // true: a bar's changes are animated; false: shown at once
  };
  // How the bars share the area's bottom right corner.
  struct Room {
    float inset = 0.0f;               // 0: free room at both ends of each bar
    bool horizontalShortened = false;  // false: the horizontal bar leaves the corner
    bool verticalShortened = false;    // false: the vertical bar leaves the corner
  };

  // Both bars at the owner's top left corner, not yet sized.
  void Create(ExControl* owner, const Options& options, Handlers handlers);
  // area: in the window's coordinates, as the owner's bounds are. Positions
  // and sizes are cut to whole pixels.
  void Place(const Rect& area, const Room& room);
  void Alpha(int alpha);

  [[nodiscard]] ExScrollBar& horizontal() noexcept { return horizontal_; }
  [[nodiscard]] ExScrollBar& vertical() noexcept { return vertical_; }

 private:
  ExScrollBar horizontal_;
  ExScrollBar vertical_;
};

}  // namespace tandrel
