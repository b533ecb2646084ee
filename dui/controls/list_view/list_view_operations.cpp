// The list's operations on columns, rows, selection and callbacks. Any thread
// may call them: each runs on the window's thread, carried there by the
// control base, so a worker that appends rows never changes them under a paint.
#include "dui/controls/list_view/list_view.h"

#include <utility>

namespace tandrel {

// --- columns -------------------------------------------------------------------------------

int ExListView::InsertColumn(const NewColumn& column) {
  // The model returns 0 when it adds no column. On success the total width is recomputed first,
  // and lparam 1 asks for the rows to be rebuilt along with the header.
  return RunOnWindowThread([&] {
    const int index = model_.InsertColumn(column);
    if (index == 0) return 0;
    UpdateTotalWidth();
    SendEvent(kListColumnsChanged, 0, 1);
    return index;
  });
}

// Same path as InsertColumn: width, then header and rows rebuilt.
bool ExListView::DeleteColumn(int column) {
  return RunOnWindowThread([&] {
    if (!model_.DeleteColumn(column)) return false;
    UpdateTotalWidth();
    SendEvent(kListColumnsChanged, 0, 1);
    return true;
  });
}

int ExListView::ColumnCount() {
  return RunOnWindowThread([this] { return model_.ColumnCount(); });
}

std::string ExListView::ColumnTitle(int column) {
  return RunOnWindowThread([&] {
    const ListColumn* c = model_.Column(column);
    return c != nullptr ? c->title : std::string();
  });
}

// lparam 0: only the header is rebuilt, since the rows do not show column titles.
bool ExListView::SetColumnTitle(int column, std::string title) {
  return RunOnWindowThread([&] {
    ListColumn* c = model_.Column(column);
    if (c == nullptr) return false;
    c->title = std::move(title);
    SendEvent(kListColumnsChanged, 0, 0);
    return true;
  });
}

int ExListView::ColumnWidth(int column) {
  return RunOnWindowThread([&] {
    const ListColumn* c = model_.Column(column);
    return c != nullptr ? c->width : 0;
  });
}

// The width is stored unchecked, so zero or negative values are kept. The notification is posted
// rather than sent, so the rebuild runs after this call returns.
bool ExListView::SetColumnWidth(int column, int width) {
  return RunOnWindowThread([&] {
    ListColumn* c = model_.Column(column);
    if (c == nullptr) return false;
    c->width = width;
    UpdateTotalWidth();
    PostEvent(kListColumnsChanged, 0, 1);
    return true;
  });
}

int ExListView::ColumnImage(int column) {
  return RunOnWindowThread([&] {
    const ListColumn* c = model_.Column(column);
    return c != nullptr ? c->image : 0;
  });
}

// Like SetColumnTitle, this touches only the header.
bool ExListView::SetColumnImage(int column, int image) {
  return RunOnWindowThread([&] {
    ListColumn* c = model_.Column(column);
    if (c == nullptr) return false;
    c->image = image;
    SendEvent(kListColumnsChanged, 0, 0);
    return true;
  });
}

// --- rows ------------------------------------------------------------------------------------

int ExListView::RowCount() {
  return RunOnWindowThread([this] { return model_.RowCount(); });
}

// The content height is updated at once, but the scrollbar change is deferred through
// ContentSizeLater. The new row is drawn only when repaint is not false and the row lands in view;
// the model's index is returned, or 0 when it added nothing.
int ExListView::InsertRow(const NewRow& row) {
  return RunOnWindowThread([&] {
    const int index = model_.InsertRow(row, rowTextColor_);
    if (index == 0) return 0;
    layout_.UpdateContentHeight(model_.RowCount());
    ContentSizeLater();
    if (row.repaint.value_or(true) && layout_.InView(index)) {
      SendEvent(kListRowsChanged, kRowsInserted, index);
    }
    return index;
  });
}

// In grid view the total width is recomputed too. The content-size notification is sent before the
// row notification, and both are sent rather than posted.
bool ExListView::DeleteRow(int row) {
  return RunOnWindowThread([&] {
    if (!model_.DeleteRow(row)) return false;
    layout_.UpdateContentHeight(model_.RowCount());
    if (layout_.view == kListIconGrid) layout_.UpdateTotalWidth(0);
    SendEvent(kListContentSized, 0, 0);
    SendEvent(kListRowsChanged, kRowDeleted, row);
    return true;
  });
}

void ExListView::DeleteAllRows() {
  // Resets the visible range, both offsets, the content height and the vertical bar's position
  // directly, then one notification redraws the emptied list.
  RunOnWindowThread([this] {
    model_.DeleteAllRows();
    layout_.firstVisible = layout_.lastVisible = 0;
    layout_.offsetX = layout_.offsetY = 0;
    layout_.contentHeight = 0;
    bars_.vertical().Position(0);
    SendEvent(kListRowsCleared, 0, 0);
  });
}

// Unlike SetCellImage, repaint defaults to true here.
bool ExListView::SetCellText(int row, int column, std::string text, std::optional<bool> repaint) {
  return RunOnWindowThread([&] {
    if (!model_.SetCellText(row, column, text)) return false;
    if (repaint.value_or(true) && layout_.InView(row)) SendEvent(kListRowsChanged, kRowRedrawn, row);
    return true;
  });
}

std::string ExListView::CellText(int row, int column) {
  return RunOnWindowThread([&] {
    const std::optional<ListCell> cell = model_.Cell(row, column);
    return cell ? CellGbk(*cell) : std::string();
  });
}

// Repaint defaults to false, so images can be set in bulk with no redraw.
bool ExListView::SetCellImage(int row, int column, int image, std::optional<bool> repaint) {
  return RunOnWindowThread([&] {
    if (!model_.SetCellImage(row, column, image)) return false;
    if (repaint.value_or(false) && layout_.InView(row)) SendEvent(kListRowsChanged, kRowRedrawn, row);
    return true;
  });
}

int ExListView::CellImage(int row, int column) {
  return RunOnWindowThread([&] {
    const std::optional<ListCell> cell = model_.Cell(row, column);
    return cell ? cell->image : 0;
  });
}

bool ExListView::SetRowTag(int row, std::intptr_t tag) {
  return RunOnWindowThread([&] {
    ListRow* r = model_.Row(row);
    if (r == nullptr) return false;
    r->tag = tag;
    return true;
  });
}

// An invalid row gives 0, which cannot be told apart from a stored tag of 0.
std::intptr_t ExListView::RowTag(int row) {
  return RunOnWindowThread([&]() -> std::intptr_t {
    const ListRow* r = model_.Row(row);
    return r != nullptr ? r->tag : 0;
  });
}

bool ExListView::SetRowColor(int row, Argb colour, std::optional<bool> repaint) {
  return RunOnWindowThread([&] {
    ListRow* r = model_.Row(row);
    if (r == nullptr) return false;
    r->color = colour;
    if (repaint.value_or(true) && layout_.InView(row)) SendEvent(kListRowsChanged, kRowRedrawn, row);
    return true;
  });
}

// Setting kRowSelected goes through the selection and leaves the byte to the model. Any other
// value first leaves the selection, then is truncated to a byte, so 257 is stored as 1. The state
// returned is the one read after the change.
int ExListView::RowState(int row, std::optional<int> state) {
  return RunOnWindowThread([&] {
    ListRow* r = model_.Row(row);
    if (r == nullptr) return 0;
    if (state) {
      // The selection and the selected state stay one.
      if (*state == kRowSelected) {
        model_.AddToSelection(row);
      } else {
        model_.RemoveFromSelection(row);
        r->state = static_cast<std::uint8_t>(*state);
      }
    }
    return static_cast<int>(r->state);
  });
}

bool ExListView::Checked(int row) {
  return RunOnWindowThread([&] {
    const ListRow* r = model_.Row(row);
    return r != nullptr && r->checked;
  });
}

// Does not raise the check callback; only the input unit's RowChecked does. For an invalid row it
// returns false.
bool ExListView::SetChecked(int row, bool flag) {
  return RunOnWindowThread([&] {
    ListRow* r = model_.Row(row);
    if (r == nullptr) return false;
    if (r->checked != flag) {
      r->checked = flag;
      RedrawRow(row);
    }
    return r->checked;
  });
}

// --- selection -----------------------------------------------------------------------------

int ExListView::CurrentRow(std::optional<int> row) {
  // Marks the selection first so AnnounceSelection can compare. For example, with 2 and 5 selected
  // and 5 current, CurrentRow(3) redraws 2 and 5, resets 5 to normal, and makes 3 current, anchor
  // and sole selection, returning 3. An out-of-range row clears everything and returns 0.
  return RunOnWindowThread([&] {
    if (!row) return model_.CurrentRow();
    const SelectionMark before = MarkSelection();
    for (int selected : model_.ClearSelection()) RedrawRow(selected);
    const int old = model_.CurrentRow();
    if (model_.SetPlainState(old, kRowNormal)) RedrawRow(old);
    const int next = model_.ValidIndex(*row, std::nullopt) ? *row : 0;
    model_.SetCurrentRow(next);
    model_.SetAnchorRow(next);
    if (next != 0) {
      model_.AddToSelection(next);
      RedrawRow(next);
    }
    AnnounceSelection(before);
    return next;
  });
}

// Turning single selection on does not trim a selection that already holds several rows.
bool ExListView::SingleSelection(std::optional<bool> flag) {
  return RunOnWindowThread([&] {
    if (flag) behaviour_.singleSelection = *flag;
    return behaviour_.singleSelection;
  });
}

bool ExListView::HoverSelect(std::optional<bool> flag) {
  return RunOnWindowThread([&] {
    if (flag) behaviour_.hoverSelect = *flag;
    return behaviour_.hoverSelect;
  });
}

// Returns 1 even when the row was already selected; the redraw happens only when the model reports
// a change.
int ExListView::Select(int row) {
  return RunOnWindowThread([&] {
    if (behaviour_.singleSelection || !model_.ValidIndex(row, std::nullopt)) return 0;
    if (model_.AddToSelection(row)) RedrawRow(row);
    return 1;
  });
}

// Unlike Select, this also works in single-selection mode.
int ExListView::Deselect(int row) {
  return RunOnWindowThread([&] {
    if (!model_.ValidIndex(row, std::nullopt)) return 0;
    if (model_.RemoveFromSelection(row)) RedrawRow(row);
    return 1;
  });
}

bool ExListView::IsSelected(int row) {
  return RunOnWindowThread([&] { return model_.IsSelected(row); });
}

int ExListView::SelectedCount() {
  return RunOnWindowThread([this] { return static_cast<int>(model_.Selection().size()); });
}

std::vector<int> ExListView::SelectedRows() {
  return RunOnWindowThread([this] { return model_.Selection(); });
}

int ExListView::FindSelected(int row) {
  return RunOnWindowThread([&] { return model_.FindSelected(row); });
}

int ExListView::HotRow() {
  return RunOnWindowThread([this] { return model_.HotRow(); });
}

// --- search --------------------------------------------------------------------------------

int ExListView::FindText(std::string_view text, std::optional<int> start, std::optional<bool> whole,
                         std::optional<int> column) {
  return RunOnWindowThread([&] {
    // -1 means every column only in report view; elsewhere it narrows to column 1.
    int in = column.value_or(1);
    if (in == -1 && layout_.view != kListReport) in = 1;
    return model_.FindText(text, start.value_or(1), whole.value_or(true), in);
  });
}

int ExListView::FindTag(std::optional<int> start, std::intptr_t tag) {
  return RunOnWindowThread([&] { return model_.FindTag(start.value_or(1), tag); });
}

bool ExListView::ValidIndex(std::optional<int> row, std::optional<int> column) {
  return RunOnWindowThread([&] {
    // An empty model answers false for any part asked about; a part left empty is not checked.
    if (row && model_.RowCount() == 0) return false;
    if (column && model_.ColumnCount() == 0) return false;
    return model_.ValidIndex(row, column);
  });
}

// --- callbacks ---------------------------------------------------------------------------

void ExListView::OnLeftClick(Callback routine) {
  // The assignment happens on the window thread, so input handling never sees a routine half
  // replaced.
  RunOnWindowThread([&] { onLeftClick_ = std::move(routine); });
}
void ExListView::OnRightClick(Callback routine) {
  RunOnWindowThread([&] { onRightClick_ = std::move(routine); });
}
void ExListView::OnPress(Callback routine) {
  RunOnWindowThread([&] { onPress_ = std::move(routine); });
}
void ExListView::OnCheck(Callback routine) {
  RunOnWindowThread([&] { onCheck_ = std::move(routine); });
}

void ExListView::Invoke(const Callback& routine, int row, int value) {
  // An empty routine is skipped. The copy keeps the function object alive even if the call assigns
  // a new routine to the same member.
  if (!routine) return;
  Callback call = routine;  // the routine may replace itself
  call(*this, row, value);
}

void ExListView::ShowTooltip(const std::string& text) { ApplyTooltip(text); }
void ExListView::RowPressed(int row) { Invoke(onPress_, row, 0); }
// The value passed is always 0 for clicks; only the check callback carries a value, 1 or 0.
void ExListView::RowClicked(bool right, int row) {
  Invoke(right ? onRightClick_ : onLeftClick_, row, 0);
}
void ExListView::RowChecked(int row, bool checked) { Invoke(onCheck_, row, checked ? 1 : 0); }

}  // namespace tandrel
