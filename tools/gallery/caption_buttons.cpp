// Caption buttons (minimise, maximise, close), normal, hot and pressed.
#include "tools/gallery/gallery.h"

#include "dui/controls/caption/caption_button.h"
#include "dui/controls/group_box.h"

namespace tandrel::gallery {

void AddCaptionButtons(Gallery& g) {
  GroupBoxOptions frame;
  frame.title = "ExCaptionButton";
  frame.titleColor = 0xFEFFFFFF;
  frame.border = 0x90FFFFFF;
  g.Make<ExGroupBox>().Create(g.window, 388, 440, 120, 110, frame);

  // One row per look: normal, hot, pressed.
  const int looks[] = {kCaptionNormal, kCaptionHot, kCaptionPressed};
  int y = 462;
  for (int look : looks) {
    int x = 396;
    for (int id : {256, 16, 4}) {
      const int width = id == 4 ? kCloseButtonWidth : kCaptionButtonWidth;
      auto& button = g.Make<ExCaptionButton>();
      button.Create(g.window, x, y, width, kCaptionButtonHeight, id);
      button.Paint(look, true);
      x += width;
    }
    y += 26;
  }
}

}  // namespace tandrel::gallery
