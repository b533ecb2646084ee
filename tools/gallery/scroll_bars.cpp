// Scrollbars idle and hovered over each part, both orientations.
#include "tools/gallery/gallery.h"

#include "dui/controls/group_box.h"
#include "dui/controls/scroll_bar.h"

namespace tandrel::gallery {

namespace {

// A client point packed like a mouse event's lparam.
POINT At(int x, int y) { return POINT{x, y}; }

}  // namespace

void AddScrollBars(Gallery& g) {
  GroupBoxOptions frame;
  frame.title = "ExScrollBar";
  g.Make<ExGroupBox>().Create(g.window, 12, 440, 200, 110, frame);

  // Idle: only a faint thumb. Hovered: arrows, track and a darker thumb.
  ScrollBarOptions horizontal;
  horizontal.maximum = 100;
  g.Make<ExScrollBar>().Create(g.window, 22, 466, 116, 10, horizontal);
  horizontal.position = 40;
  auto& hovered = g.Make<ExScrollBar>();
  hovered.Create(g.window, 22, 486, 116, 10, horizontal);
  hovered.Paint(kScrollPaintHover, false, At(120, 491));  // over the track
  horizontal.position = 100;
  horizontal.maximum = 400;
  auto& arrow = g.Make<ExScrollBar>();
  arrow.Create(g.window, 22, 506, 116, 10, horizontal);
  arrow.Paint(kScrollPaintHover, false, At(25, 511));  // over the first arrow
  horizontal.compactWhenIdle = 0;
  horizontal.maximum = 0;  // no range: no thumb
  g.Make<ExScrollBar>().Create(g.window, 22, 526, 116, 10, horizontal);

  ScrollBarOptions vertical;
  vertical.orientation = kScrollVertical;
  vertical.maximum = 60;
  g.Make<ExScrollBar>().Create(g.window, 152, 462, 10, 80, vertical);
  vertical.position = 30;
  auto& thumb = g.Make<ExScrollBar>();
  thumb.Create(g.window, 170, 462, 10, 80, vertical);
  thumb.Paint(kScrollPaintHover, false, At(175, 500));  // over the thumb
  auto& down = g.Make<ExScrollBar>();
  down.Create(g.window, 188, 462, 10, 80, vertical);
  down.Paint(kScrollPaintHover, false, At(193, 538));  // over the second arrow
}

}  // namespace tandrel::gallery
