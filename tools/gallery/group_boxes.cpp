// The group boxes that frame the other sections.
#include "tools/gallery/gallery.h"

#include "dui/controls/group_box.h"

namespace tandrel::gallery {

// This section runs first, and drawing follows creation order, so these frames lie under the
// controls placed inside them.
void AddGroupBoxes(Gallery& g) {
  GroupBoxOptions labels;
  labels.title = "ExLabel";
  g.Make<ExGroupBox>().Create(g.window, 12, 10, 360, 190, labels);

  GroupBoxOptions buttons;
  buttons.title = "ExButton";
  buttons.titleAlign = 1;
  // The frame spans y 206 to 428, enclosing the button rows from y 228 down to the 44-high buttons
  // that end at 404.
  g.Make<ExGroupBox>().Create(g.window, 12, 206, 360, 222, buttons);

  GroupBoxOptions dark;
  dark.title = "ExGroupBox";
  dark.titleColor = 0xFEFFFFFF;
  dark.titleAlign = 2;
  dark.backColor = 0x30FFFFFF;
  dark.border = 0x90FFFFFF;
  dark.effect = kEffectSharpHalo;
  dark.rounded = 7;
  // This box and the Sunken box lie at x 388 to 508, inside the skin's dark band, where their
  // white titles stand on dark.
  g.Make<ExGroupBox>().Create(g.window, 388, 10, 120, 100, dark);

  GroupBoxOptions framed;
  framed.title = "Sunken";
  framed.titleColor = 0xFEFFFFFF;
  framed.border = kFrameSunken;
  framed.rounded = 0;
  g.Make<ExGroupBox>().Create(g.window, 388, 118, 120, 60, framed);
}

}  // namespace tandrel::gallery
