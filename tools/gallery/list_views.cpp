// Lists: the results list, the keyword caption, the status frame, check boxes, one column and an icon grid.
#include "tools/gallery/gallery.h"

#include <commctrl.h>

#include <optional>
#include <string>

#include "dui/controls/group_box.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/toolkit.h"

namespace tandrel::gallery {

void AddListViews(Gallery& g) {
  GroupBoxOptions frame;
  frame.title = "ExListView";
  g.Make<ExGroupBox>().Create(g.window, 528, 10, 262, 540, frame);

  // The results list: numbered titles, several selected, one hot, scrolled.
  ListViewOptions results;
  results.singleSelection = 0;
  results.selectedBackColor = ArgbFromRgb(0xFF8800, 50);
  results.fontName = kYaHei;
  auto& list = g.Make<ExListView>();
  list.Create(g.window, 534, 30, 250, 200, results);
  NewColumn id;
  id.title = "ID";
  id.width = 45;
  list.InsertColumn(id);
  NewColumn title;
  title.title = "\xCE\xCA\xCC\xE2\xB1\xEA\xCC\xE2\xC1\xD0\xB1\xED";  // "问题标题列表"
  title.width = 196;
  title.alignment = 1;
  list.InsertColumn(title);
  const char* titles[] = {
      "\xBB\xAA\xCE\xAA\xCA\xD6\xBB\xFA\xD4\xF5\xC3\xB4\xD1\xF9",  // "华为手机怎么样"
      "How do I reset a router?",
      ("\xB2\xE2\xCA\xD4\xD2\xBB\xCF\xC2\xB3\xA4\xB1\xEA\xCC\xE2\xB1\xBB\xBD\xD8\xB6\xCF\xB5\xC4"
       "\xD0\xA7\xB9\xFB\xBA\xCD\xCA\xA1\xC2\xD4\xBA\xC5"),  // a long title, cut: one literal on two lines
  };
  for (int i = 1; i <= 14; ++i) {
    const int row = list.InsertRow();
    list.SetCellText(row, 1, std::to_string(i));
    list.SetCellText(row, 2, titles[i % 3]);
  }
  list.SetScrollY(30);
  list.Select(3);
  list.Select(4);
  list.Select(6);
  list.RowState(8, kRowHot);
  list.Repaint();

  // The keyword caption: a rowless list whose second column title is the caption.
  ListViewOptions caption;
  caption.selectedBackColor = ArgbFromRgb(0xFF8800, 50);
  caption.fontName = kYaHei;
  auto& keyword = g.Make<ExListView>();
  keyword.Create(g.window, 534, 238, 130, 25, caption);
  NewColumn empty;
  empty.width = 0;
  keyword.InsertColumn(empty);
  NewColumn words;
  words.title = "\xC9\xE8\xD6\xC3\xB9\xD8\xBC\xFC\xB4\xCA(\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6)";  // "设置关键词(一行一个)"
  words.width = 126;
  words.alignment = 1;
  keyword.InsertColumn(words);

  // The status frame: rowless and headerless.
  ListViewOptions status;
  status.headerHidden = 1;
  status.gridLines = 0;
  status.fontName = kYaHei;
  auto& frameList = g.Make<ExListView>();
  frameList.Create(g.window, 534, 270, 250, 20, status);
  NewColumn one;
  one.width = 167;
  frameList.InsertColumn(one);
  // Lists without column titles are named for screen readers.
  frameList.AccessibleName("Status frame");

  // Check boxes, wide columns (a horizontal scrollbar) and the default colours.
  ListViewOptions checks;
  checks.checkBoxes = 1;
  checks.singleSelection = 0;
  auto& checked = g.Make<ExListView>();
  checked.Create(g.window, 534, 298, 250, 120, checks);
  const char* names[] = {"Name", "Size", "Kind"};
  for (const char* name : names) {
    NewColumn c;
    c.title = name;
    c.width = 100;
    checked.InsertColumn(c);
  }
  for (int i = 1; i <= 4; ++i) {
    NewRow r;
    r.text = "item " + std::to_string(i);
    const int row = checked.InsertRow(r);
    checked.SetCellText(row, 2, std::to_string(i * 1024));
    checked.SetCellText(row, 3, i % 2 != 0 ? "file" : "folder");
    checked.SetChecked(row, i % 2 != 0);
  }
  checked.SetRowColor(4, 0xFEC03020);
  checked.CurrentRow(2);

  // A one-column list without a header or grid.
  ListViewOptions single;
  single.view = kListSingleColumn;
  single.selectedBackColor = 0x503A6EA5;
  auto& plain = g.Make<ExListView>();
  plain.Create(g.window, 534, 426, 110, 116, single);
  NewColumn column;
  plain.InsertColumn(column);
  plain.AccessibleName("One column");
  for (const char* text : {"First", "Second", "Third (current)", "Fourth"}) {
    NewRow r;
    r.text = text;
    plain.InsertRow(r);
  }
  plain.CurrentRow(3);

  // An icon grid with the window icon.
  g.imageLists.emplace_back(ImageList_Create(16, 16, ILC_COLOR32, 1, 1), &ImageList_Destroy);
  HIMAGELIST icons = g.imageLists.back().get();
  ImageList_AddIcon(icons, LoadIconW(ToolkitInstance(), MAKEINTRESOURCEW(kWindowIconResource)));
  ListViewOptions grid;
  grid.view = kListIconGrid;
  grid.selectedBackColor = 0x503A6EA5;
  auto& items = g.Make<ExListView>();
  items.Create(g.window, 650, 426, 134, 116, grid);
  items.SetImageLists(std::nullopt, std::nullopt, icons);
  NewColumn name;
  name.alignment = 1;
  items.InsertColumn(name);
  items.AccessibleName("Icon grid");
  for (const char* text : {"One", "Two", "Three", "Four"}) {
    NewRow r;
    r.text = text;
    r.image = 0;
    items.InsertRow(r);
  }
  items.CurrentRow(2);
}

}  // namespace tandrel::gallery
