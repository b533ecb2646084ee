// The list's accessible side: rows as virtual items, made when asked for.
#include <algorithm>
#include <cmath>

#include "base/text_conversion.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/accessible_events.h"
#include "dui/core/accessible_text.h"
#include "dui/core/host.h"

namespace tandrel {

namespace {

constexpr wchar_t kClickAction[] = L"Click";

// Texts joined by single spaces, empty ones left out.
void AppendWord(std::wstring& text, const std::wstring& word) {
  if (word.empty()) return;
  if (!text.empty()) text += L' ';
  text += word;
}

}  // namespace

std::wstring ExListView::AccName() const {
  std::wstring titles;
  for (const ListColumn& column : model_.Columns()) AppendWord(titles, GbkToWide(column.title));
  return GivenNameOr(std::move(titles));
}

AccessibleItem ExListView::AccItem(LONG index) const {
  AccessibleItem item;
  const int row = static_cast<int>(index);
  if (!model_.ValidIndex(row, std::nullopt)) return item;
  for (int column = 1; column <= model_.ColumnCount(); ++column) {
    if (const std::optional<ListCell> cell = model_.Cell(row, column)) AppendWord(item.name, CellWide(*cell));
  }
  item.state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
  if (model_.IsSelected(row)) item.state |= STATE_SYSTEM_SELECTED;
  if (AccFocusedItem() == index) item.state |= STATE_SYSTEM_FOCUSED;
  if (!layout_.InView(row)) item.state |= STATE_SYSTEM_OFFSCREEN;
  item.defaultAction = kClickAction;
  if (Window() != nullptr) item.bounds = ScreenBoundsOf(Window(), RowClientRect(row), Scale());
  return item;
}

// Rows-image coordinates, moved as DrawRow moves them, then into the window.
Rect ExListView::RowClientRect(int row) const {
  Rect rect = layout_.RowRect(row);
  const Rect bounds = ExControl::View().bounds;
  rect.x += bounds.x + layout_.content.x + static_cast<float>(layout_.offsetX);
  rect.y += bounds.y + layout_.content.y;
  return rect;
}

// The row is brought into view and pressed as a click on it would, near its
// visible left end (a row may be wider than the view).
bool ExListView::DoAccItemAction(LONG index) {
  const int row = static_cast<int>(index);
  ExHost* host = Host();
  if (host == nullptr || !model_.ValidIndex(row, std::nullopt)) return false;
  if (!layout_.InView(row) && !EnsureVisible(row)) return false;
  const Rect rect = RowClientRect(row);
  const float viewLeft = ExControl::View().bounds.x + layout_.content.x;
  constexpr float kInset = 4;
  return host->PostPress(*this, LogicalPoint{std::max(rect.x, viewLeft) + kInset, rect.y + rect.height / 2});
}

LONG ExListView::AccItemAt(POINT screen) const {
  const std::optional<LogicalPoint> client = ClientPointOf(Window(), screen, Scale());
  if (!client) return 0;
  const Gdiplus::PointF at =
      LocalPoint(POINT{static_cast<LONG>(std::lround(client->x)), static_cast<LONG>(std::lround(client->y))});
  return input_.RowAt(at.X, at.Y);
}

// The host's focus read directly: every row's state asks, and the list keeps
// no focus of its own that HasFocus would have to ask the class for.
LONG ExListView::AccFocusedItem() const {
  const int current = model_.CurrentRow();
  if (current <= 0 || current > model_.RowCount()) return 0;
  const ExHost* host = Host();
  return host != nullptr && host->Focus() == this ? current : 0;
}

std::vector<LONG> ExListView::AccSelectedItems() const {
  return std::vector<LONG>(model_.Selection().begin(), model_.Selection().end());
}

bool ExListView::AccSelect(LONG item, LONG flags) {
  ExHost* host = Host();
  if ((flags & SELFLAG_TAKEFOCUS) != 0 && host != nullptr) host->FocusControl(this, false);
  if (item == 0) return (flags & ~SELFLAG_TAKEFOCUS) == 0;
  const int row = static_cast<int>(item);
  if (!model_.ValidIndex(row, std::nullopt)) return false;
  if ((flags & SELFLAG_TAKESELECTION) != 0) {
    CurrentRow(row);  // announces itself
    return true;
  }
  const SelectionMark before = MarkSelection();
  std::optional<int> dropped;
  if ((flags & SELFLAG_ADDSELECTION) != 0) {
    if (Select(row) == 0) return false;  // a single-selection list takes one row only
  } else if ((flags & SELFLAG_REMOVESELECTION) != 0) {
    Deselect(row);
    dropped = row;
  }
  if ((flags & SELFLAG_TAKEFOCUS) != 0 && model_.CurrentRow() != row) {
    const int old = model_.CurrentRow();
    model_.SetCurrentRow(row);
    RedrawRow(old);
    RedrawRow(row);
  }
  AnnounceSelection(before, dropped);
  return true;
}

void ExListView::AnnounceFocus() {
  const LONG row = AccFocusedItem();
  if (row > 0) {
    NotifyAccessibleEvent(AccessibleEvent::kFocus, *this, row);
  } else {
    ExControl::AnnounceFocus();
  }
}

ExListView::SelectionMark ExListView::MarkSelection() const noexcept {
  const std::vector<int>& selection = model_.Selection();
  return SelectionMark{model_.CurrentRow(), selection.size(), selection.empty() ? 0 : selection.back()};
}

void ExListView::AnnounceSelection(const SelectionMark& before, std::optional<int> dropped) {
  const SelectionMark now = MarkSelection();
  if (now == before) return;
  if (now.count != before.count || now.last != before.last) {
    if (now.count == 1) {
      NotifyAccessibleEvent(AccessibleEvent::kSelection, *this, model_.Selection().front());
    } else if (now.count > before.count) {
      NotifyAccessibleEvent(AccessibleEvent::kSelectionAdd, *this, now.last);
    } else {
      // The row the caller took out; else Ctrl+click took the current row
      // out; else a cleared selection names its last row.
      int removed = before.last;
      if (dropped) {
        removed = *dropped;
      } else if (now.current > 0 && !model_.IsSelected(now.current)) {
        removed = now.current;
      }
      if (model_.ValidIndex(removed, std::nullopt)) {
        NotifyAccessibleEvent(AccessibleEvent::kSelectionRemove, *this, removed);
      }
    }
  }
  if (now.current != before.current && AccFocusedItem() > 0) {
    NotifyAccessibleEvent(AccessibleEvent::kFocus, *this, now.current);
  }
}

}  // namespace tandrel
