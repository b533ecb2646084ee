// ExListView: wide cell texts, selecting all, copying the selection and
// asking for the context menu.

#include <algorithm>

#include "base/text_conversion.h"
#include "dui/controls/edit/edit_clipboard_p.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/host.h"

namespace tandrel {

// Returns false and redraws nothing when the model refuses the cell. The model's last argument is
// true only when the exact GBK conversion failed and the bytes handed over are UTF-8.
bool ExListView::SetCellWideText(int row, int column, std::wstring_view text, std::optional<bool> repaint) {
  return RunOnWindowThread([&] {
    // GBK where it holds every character (two bytes a Chinese character), UTF-8 otherwise.
    const std::optional<std::string> gbk = WideToGbkExact(text);
    if (!model_.SetCellText(row, column, gbk ? *gbk : WideToUtf8(text), !gbk)) return false;
    if (repaint.value_or(true) && layout_.InView(row)) SendEvent(kListRowsChanged, kRowRedrawn, row);
    return true;
  });
}

std::wstring ExListView::CellWideText(int row, int column) {
  return RunOnWindowThread([&] {
    const std::optional<ListCell> cell = model_.Cell(row, column);
    return cell ? CellWide(*cell) : std::wstring();
  });
}

// Leaves the selection untouched in single-selection mode. Rows are redrawn only once the control
// has a window handle; before that the model alone changes.
int ExListView::SelectAll() {
  return RunOnWindowThread([&] {
    if (behaviour_.singleSelection) return 0;
    model_.SelectAll();
    if (Handle() != nullptr) RedrawVisibleRows();
    return 1;
  });
}

// Sorts a copy of the selection so the text follows row order. With rows 5 and 2 selected, holding
// "b" and "a" in the copy column, the result is "a\r\nb". A row with no cell in the copy column
// still gets its separator.
std::wstring ExListView::SelectedText() {
  return RunOnWindowThread([&] {
    std::vector<int> rows = model_.Selection();
    std::sort(rows.begin(), rows.end());
    std::wstring text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) text += L"\r\n";
      if (const std::optional<ListCell> cell = model_.Cell(rows[i], copyColumn_)) text += CellWide(*cell);
    }
    return text;
  });
}

// Not run on the window thread as a whole: SelectedCount and SelectedText each carry themselves
// there. Otherwise returns whatever the clipboard write returns.
bool ExListView::CopySelection() {
  if (SelectedCount() == 0) return false;
  return EditClipboard::WriteWideText(Window(), SelectedText());
}

// Values below 1 are ignored and the current column is returned. There is no upper bound, so a
// column past the last gives empty lines in SelectedText.
int ExListView::CopyColumn(std::optional<int> column) {
  return RunOnWindowThread([&] {
    if (column && *column >= 1) copyColumn_ = *column;
    return copyColumn_;
  });
}

// The menu key counts whatever the modifiers. A and C count only with Ctrl down and Alt up, so
// Ctrl+Alt (AltGr) combinations pass through. C reports the key as handled even when the copy
// fails.
bool ExListView::EditingKey(int key) {
  if (key == VK_APPS) {
    AskForContextMenu();
    return true;
  }
  if (!KeyIsDown(VK_CONTROL) || KeyIsDown(VK_MENU)) return false;
  if (key == 'A') {
    SelectAll();
    return true;
  }
  if (key == 'C') {
    CopySelection();
    return true;
  }
  return false;
}

void ExListView::AskForContextMenu(std::optional<POINT> client) {
  LPARAM where = -1;  // WM_CONTEXTMENU's mark for the keyboard
  if (client) {
    POINT point = *client;
    if (Host() != nullptr) {
      // With a host, its own mapping turns the client point into a screen point; without one, the
      // window's ClientToScreen does.
      point = Host()->ScreenPoint(static_cast<float>(client->x), static_cast<float>(client->y));
    } else {
      ClientToScreen(Window(), &point);
    }
    where = MAKELPARAM(point.x, point.y);
  }
  // Posted: the menu's own loop must not run inside the input handler.
  PostEvent(WM_CONTEXTMENU, 0, where);
}

}  // namespace tandrel
