/*
 * Turns mouse, wheel and key input into list state. ListInput reads geometry from layout_, changes
 * model_ (selection, current, anchor and hot rows, and plain row states) and tells sink_ what to
 * redraw, show, scroll or report. Rows count from 1, and 0 means no row. A press sets the current
 * row, which a later Release compares against and a Shift press extends from.
 */
#include "dui/controls/list_view/list_input_p.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace tandrel {

int ListInput::RowAt(float x, float y) const noexcept {
  return layout_.HitRow(x, y, model_.RowCount());
}

// Outside report view every point counts as column 1. Report view hit-tests the column widths in
// model order.
int ListInput::ColumnAt(float x) const {
  if (layout_.view != kListReport) return 1;
  std::vector<int> widths;
  widths.reserve(model_.Columns().size());
  for (const ListColumn& column : model_.Columns()) widths.push_back(column.width);
  return layout_.HitColumn(x, widths);
}

// Redraws only when SetPlainState reports that the row's state actually changed.
void ListInput::Cool(int row) {
  if (model_.SetPlainState(row, kRowNormal)) sink_.RedrawRowInView(row);
}

void ListInput::CellTooltip(int row, int column) {
  const std::optional<ListCell> cell = model_.Cell(row, column);
  sink_.ShowTooltip(cell ? CellGbk(*cell) : std::string());
}

// --- the mouse ------------------------------------------------------------------

void ListInput::MouseMove(float x, float y) {
  const int row = RowAt(x, y);
  // Over no row, the tooltip is hidden and the hot row is cooled and cleared.
  if (row == 0) {
    sink_.ShowTooltip(std::string());
    Cool(model_.HotRow());
    model_.SetHot(0, 0);
    return;
  }
  // With hover-select, moving onto a row moves the current row there and adds that row to the
  // selection, as a press would. The previous current row is dropped from the selection.
  if (behaviour_.hoverSelect) {
    const int current = model_.CurrentRow();
    if (row == current) return;
    sink_.RowPressed(row);
    if (model_.RemoveFromSelection(current)) sink_.RedrawRowInView(current);
    model_.AddToSelection(row);
    model_.SetCurrentRow(row);
    sink_.RedrawRowInView(row);
    return;
  }
  const int column = ColumnAt(x);
  const int hot = model_.HotRow();
  // On the same hot row, the tooltip is refreshed only when the column changes.
  if (row == hot) {
    if (column != model_.HotColumn()) CellTooltip(row, column);
  } else {
    CellTooltip(row, column);
    Cool(hot);
    if (model_.SetPlainState(row, kRowHot)) sink_.RedrawRowInView(row);
  }
  model_.SetHot(row, column);
}

void ListInput::MouseLeave() {
  Cool(model_.HotRow());
  model_.SetHot(0, 0);
}

bool ListInput::OnCheckBox(int row, float x, float y) const {
  if (!behaviour_.checkBoxes || layout_.view != kListReport) return false;
  const ListColumn* first = model_.Column(1);
  if (first == nullptr || first->width <= 0) return false;  // no box is drawn
  // The box is shifted right by the row's indent times the icon width. The point is moved into
  // rows-image coordinates and tested against half-open bounds.
  const Rect box = layout_.CheckBoxRect(row, model_.Row(row)->indent * rowIcons_.Width());
  const float rx = layout_.RowsImageX(x);
  const float ry = layout_.RowsImageY(y);
  return rx >= box.x && rx < box.x + box.width && ry >= box.y && ry < box.y + box.height;
}

// Cleared rows other than the target are redrawn, and the target is redrawn only if it was not
// already selected.
void ListInput::SelectOnly(int row) {
  const bool was = model_.IsSelected(row);
  for (int other : model_.ClearSelection()) {
    if (other != row) sink_.RedrawRowInView(other);
  }
  const int current = model_.CurrentRow();
  if (current != row && model_.SetPlainState(current, kRowNormal)) sink_.RedrawRowInView(current);
  model_.AddToSelection(row);
  if (!was) sink_.RedrawRowInView(row);
}

// Both ends are included, in either direction: from 5 to 2 adds 5, 4, 3 and 2. Nothing is redrawn
// here.
void ListInput::SelectRange(int from, int to) {
  model_.ClearSelection();
  const int step = from <= to ? 1 : -1;
  for (int row = from;; row += step) {
    model_.AddToSelection(row);
    if (row == to) break;
  }
}

void ListInput::Press(float x, float y, bool right, bool ctrl, bool shift) {
  const int row = RowAt(x, y);
  if (row == 0) return;
  // Toggling a check box leaves the selection and the current row unchanged.
  if (OnCheckBox(row, x, y)) {
    ListRow* r = model_.Row(row);
    r->checked = !r->checked;
    sink_.RedrawRowInView(row);
    sink_.RowChecked(row, r->checked);
    return;
  }
  sink_.RowPressed(row);
  if (behaviour_.singleSelection) {
    SelectOnly(row);
  } else if (ctrl) {
    if (!model_.RemoveFromSelection(row)) model_.AddToSelection(row);
    sink_.RedrawRowInView(row);
  } else if (shift) {
    // Without a current row the range is the pressed row alone.
    const int from = model_.CurrentRow() != 0 ? model_.CurrentRow() : row;
    SelectRange(from, row);
    sink_.RedrawVisibleRows();
  } else if (!right || !model_.IsSelected(row)) {
    SelectOnly(row);
  }
  model_.SetCurrentRow(row);
  // A Shift press leaves the anchor where it was.
  if (!shift) model_.SetAnchorRow(row);
}

void ListInput::Release(float x, float y, bool right) {
  // A click is reported only when the release lands on the row the press made current.
  if (RowAt(x, y) == model_.CurrentRow()) sink_.RowClicked(right, model_.CurrentRow());
}

// --- wheel and keys ---------------------------------------------------------------

bool ListInput::Wheel(int delta) {
  // Without a vertical bar the wheel is left unhandled.
  if (!sink_.VerticalBarShown()) return false;
  const int step = layout_.WheelStep();
  // offsetY is the negated scroll position. A positive delta moves up one step, and the result is
  // clamped to the scroll range.
  const int position = -layout_.offsetY;
  sink_.ScrollToY(layout_.ClampScrollY(delta > 0 ? position - step : position + step));
  return true;
}

bool ListInput::Key(int key, bool shift) {
  const int count = model_.RowCount();
  if (count == 0) return false;
  const int current = model_.CurrentRow();
  const bool grid = layout_.view == kListIconGrid;
  // In the icon grid, Up and Down move a whole line: with 4 items per row, Up from row 10 goes to
  // row 6.
  const int line = grid ? layout_.itemsPerRow : 1;
  const int page = layout_.RowsPerPage() * line;
  int target = 0;
  switch (key) {
    // With no current row, every navigation key starts at row 1.
    case VK_UP: target = current != 0 ? current - line : 1; break;
    case VK_DOWN: target = current != 0 ? current + line : 1; break;
    case VK_LEFT:
      if (!grid) return false;
      target = current != 0 ? current - 1 : 1;
      break;
    case VK_RIGHT:
      if (!grid) return false;
      target = current != 0 ? current + 1 : 1;
      break;
    case VK_HOME: target = 1; break;
    case VK_END: target = count; break;
    case VK_PRIOR: target = current != 0 ? current - page : 1; break;
    case VK_NEXT: target = current != 0 ? current + page : 1; break;
    case VK_SPACE:
      // Selects the row that has the focus mark.
      if (current == 0) return false;
      target = current;
      shift = false;
      break;
    default: return false;
  }
  // Example: with 20 rows, a current row of 18 and a page of 10, Page Down gives 28, clamped to
  // 20.
  target = std::clamp(target, 1, count);
  if (shift && !behaviour_.singleSelection) {
    const int anchor = model_.AnchorRow();
    // The range starts at the anchor, or else the current row, or else the target. It is stored as
    // the anchor so that later Shift moves extend from the same row.
    const int from = anchor != 0 ? anchor : (current != 0 ? current : target);
    model_.SetAnchorRow(from);
    SelectRange(from, target);
  } else {
    model_.ClearSelection();
    model_.SetPlainState(current, kRowNormal);
    model_.AddToSelection(target);
    model_.SetAnchorRow(target);
  }
  model_.SetCurrentRow(target);
  // A row already fully shown is only redrawn. Otherwise the list scrolls to align the row to the
  // top if it lies above the view, and to the bottom if it lies below.
  if (layout_.RowFullyShown(target)) {
    sink_.RedrawVisibleRows();
  } else {
    sink_.ScrollToY(layout_.RowTop(target) < 0 ? layout_.TopAlignedPosition(target)
                                               : layout_.BottomAlignedPosition(target));
  }
  return true;
}

}  // namespace tandrel
