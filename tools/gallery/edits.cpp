// Edit boxes: the keyword box with a selection, single line, password, decimal and both scrollbars.
#include "tools/gallery/gallery.h"

#include "app/keyword_box.h"
#include "dui/controls/edit/edit.h"
#include "dui/controls/group_box.h"

namespace tandrel::gallery {

void AddEdits(Gallery& g) {
  GroupBoxOptions frame;
  frame.title = "ExEdit";
  g.Make<ExGroupBox>().Create(g.window, 12, 558, 496, 132, frame);

  // The keyword box: one keyword per line, long lines wrap, a selection
  // over two lines (Shift+Down from the middle of line 2).
  EditOptions keywords = KeywordBoxOptions();
  // "华为手机", "keyword two", "一个很长的关键词会在框内换行", "测试", ...
  keywords.text =
      "\xBB\xAA\xCE\xAA\xCA\xD6\xBB\xFA\r\nkeyword two\r\n"
      "\xD2\xBB\xB8\xF6\xBA\xDC\xB3\xA4\xB5\xC4\xB9\xD8\xBC\xFC\xB4\xCA\xBB\xE1\xD4\xDA"
      "\xBF\xF2\xC4\xDA\xBB\xBB\xD0\xD0\r\n\xB2\xE2\xCA\xD4\r\nlast line\r\nmore\r\nand more";
  auto& box = g.Make<ExEdit>();
  box.Create(g.window, 22, 578, 130, 104, keywords);
  // Boxes take their names from the application, as the main window's does.
  box.AccessibleName("Keywords");
  box.HandleKey(VK_DOWN, 0, false);
  box.HandleKey(VK_RIGHT, 0, false);
  box.HandleKey(VK_RIGHT, 0, false);
  {
    BYTE keys[256];
    GetKeyboardState(keys);
    const BYTE shift = keys[VK_SHIFT];
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    box.HandleKey(VK_DOWN, 0, false);
    keys[VK_SHIFT] = shift;
    SetKeyboardState(keys);
  }

  EditOptions single;
  single.text = "single line";
  auto& line = g.Make<ExEdit>();
  line.Create(g.window, 164, 580, 150, 24, single);
  line.AccessibleName("Single line");
  line.HandleKey('A', 0, true);

  EditOptions password;
  password.text = "secret";
  password.mode = kEditModePassword;
  g.Make<ExEdit>().Create(g.window, 164, 614, 150, 24, password);
  g.controls.back()->AccessibleName("Password");

  EditOptions decimal;
  decimal.text = "3.14/2";
  decimal.mode = kEditModeDecimal;
  decimal.backColor = 0xC0E8F0FF;
  decimal.borderColor = 0;
  g.Make<ExEdit>().Create(g.window, 164, 648, 150, 24, decimal);
  g.controls.back()->AccessibleName("Decimal");

  // Both bars: lines never wrap and scroll sideways.
  EditOptions wide;
  wide.multiLine = 1;
  wide.text = "a line far longer than the box is wide\r\nshort\r\n\r\nafter an empty line\r\n4\r\n5\r\n6";
  g.Make<ExEdit>().Create(g.window, 326, 578, 172, 104, wide);
  g.controls.back()->AccessibleName("Both scrollbars");
}

}  // namespace tandrel::gallery
