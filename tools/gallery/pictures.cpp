// Pictures in each drawing mode, from an icon handle and from bytes.
#include "tools/gallery/gallery.h"

#include <cstdint>
#include <vector>

#include "dui/controls/group_box.h"
#include "dui/controls/picture.h"
#include "dui/core/toolkit.h"

namespace tandrel::gallery {

void AddPictures(Gallery& g) {
  GroupBoxOptions frame;
  frame.title = "ExPicture";
  g.Make<ExGroupBox>().Create(g.window, 218, 440, 154, 110, frame);

  // The window icon from its handle, stretched to 32 x 32.
  HICON icon = LoadIconW(ToolkitInstance(), MAKEINTRESOURCEW(kWindowIconResource));
  auto& windowIcon = g.Make<ExPicture>();
  windowIcon.CreateFromIcon(g.window, 228, 462, 32, 32, icon);
  // The tooltips name the pictures for screen readers too.
  windowIcon.Tooltip("Window icon");

  const std::vector<std::uint8_t> tick = IconBytes();
  PictureOptions natural;
  natural.drawMode = kPictureNatural;
  natural.border = kFrameSingle;
  g.Make<ExPicture>().Create(g.window, 268, 462, 32, 32, tick, natural);
  g.controls.back()->Tooltip("Natural size");
  PictureOptions centred;
  centred.drawMode = kPictureCentred;
  centred.background = 0xFFFFF2C8;
  centred.border = kFrameSunken;
  g.Make<ExPicture>().Create(g.window, 308, 462, 32, 32, tick, centred);
  g.controls.back()->Tooltip("Centred");
  PictureOptions stretched;
  stretched.border = 0x60000000;
  g.Make<ExPicture>().Create(g.window, 228, 502, 40, 40, tick, stretched);
  g.controls.back()->Tooltip("Stretched");

  PictureOptions grid;
  grid.drawMode = kPictureNineGrid;
  grid.grid = RECT{5, 5, 7, 7};
  g.Make<ExPicture>().Create(g.window, 276, 502, 88, 40, TileBytes(), grid);
  g.controls.back()->Tooltip("Nine-part grid");
}

}  // namespace tandrel::gallery
