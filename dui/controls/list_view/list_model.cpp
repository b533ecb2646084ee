#include "dui/controls/list_view/list_model_p.h"

#include <algorithm>

namespace tandrel {

namespace {

bool IsLead(unsigned char byte) noexcept { return byte >= 0x81 && byte <= 0xFE; }
bool IsTrail(unsigned char byte) noexcept { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

unsigned char FoldCase(unsigned char byte) noexcept {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// An index that moves when a row is inserted before it or deleted.
void ShiftUp(int& index, int inserted) noexcept {
  if (index >= inserted) ++index;
}
void ShiftDown(int& index, int deleted) noexcept {
  if (index == deleted) {
    index = 0;
  } else if (index > deleted) {
    --index;
  }
}

}  // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view needle) noexcept {
  if (needle.empty()) return true;
  std::size_t at = 0;
  while (at + needle.size() <= text.size()) {
    bool match = true;
    for (std::size_t i = 0; i < needle.size(); ++i) {
      const auto a = static_cast<unsigned char>(text[at + i]);
      const auto b = static_cast<unsigned char>(needle[i]);
      if (FoldCase(a) != FoldCase(b)) {
        match = false;
        break;
      }
    }
    if (match) return true;
    // Next character: a lead byte takes its trail byte along.
    const auto byte = static_cast<unsigned char>(text[at]);
    at += IsLead(byte) && at + 1 < text.size() && IsTrail(static_cast<unsigned char>(text[at + 1]))
              ? 2
              : 1;
  }
  return false;
}

// --- columns ----------------------------------------------------------------

int ListModel::InsertColumn(const NewColumn& c) {
  const int count = ColumnCount();
  const int position = c.position.value_or(0);
  if (position < 0 || position - 1 > count) return 0;
  const int index = position == 0 ? count + 1 : position;
  ListColumn column;
  column.title = c.title.value_or(std::string());
  column.width = c.width.value_or(50);
  column.alignment = count > 0 ? c.alignment.value_or(0) : 0;
  column.image = c.image.value_or(-1);
  columns_.insert(columns_.begin() + (index - 1), std::move(column));
  for (ListRow& row : rows_) row.cells.insert(row.cells.begin() + (index - 1), ListCell{});
  return index;
}

bool ListModel::DeleteColumn(int column) {
  if (!ValidIndex(std::nullopt, column)) return false;
  columns_.erase(columns_.begin() + (column - 1));
  for (ListRow& row : rows_) row.cells.erase(row.cells.begin() + (column - 1));
  return true;
}

const ListColumn* ListModel::Column(int column) const noexcept {
  return ValidIndex(std::nullopt, column) ? &columns_[static_cast<std::size_t>(column - 1)]
                                          : nullptr;
}

ListColumn* ListModel::Column(int column) noexcept {
  return ValidIndex(std::nullopt, column) ? &columns_[static_cast<std::size_t>(column - 1)]
                                          : nullptr;
}

int ListModel::ColumnWidthSum() const noexcept {
  int sum = 0;
  for (const ListColumn& column : columns_) sum += column.width;
  return sum;
}

// --- rows -------------------------------------------------------------------

int ListModel::InsertRow(const NewRow& r, Argb defaultColor) {
  if (columns_.empty()) return 0;
  const int count = RowCount();
  int index = count + 1;
  if (r.position && *r.position >= 1 && *r.position - 1 <= count) index = *r.position;
  ListRow row;
  row.cells.resize(columns_.size());
  row.cells[0].text = r.text.value_or(std::string());
  row.cells[0].image = r.image.value_or(-1);
  row.tag = r.tag.value_or(0);
  row.indent = r.indent.value_or(0);
  row.color = r.color.value_or(defaultColor);
  if (index == count + 1) {
    rows_.push_back(std::move(row));
  } else {
    rows_.insert(rows_.begin() + (index - 1), std::move(row));
    for (int& selected : selection_) ShiftUp(selected, index);
    ShiftUp(current_, index);
    ShiftUp(anchor_, index);
    ShiftUp(hot_, index);
  }
  return index;
}

bool ListModel::DeleteRow(int row) {
  if (!ValidIndex(row, std::nullopt)) return false;
  const int place = FindSelected(row);
  if (place != 0) selection_.erase(selection_.begin() + (place - 1));
  for (int& selected : selection_) ShiftDown(selected, row);
  ShiftDown(current_, row);
  ShiftDown(anchor_, row);
  ShiftDown(hot_, row);
  rows_.erase(rows_.begin() + (row - 1));
  return true;
}

void ListModel::DeleteAllRows() {
  rows_.clear();
  rows_.shrink_to_fit();
  selection_.clear();
  current_ = anchor_ = hot_ = hotColumn_ = 0;
}

const ListRow* ListModel::Row(int row) const noexcept {
  return ValidIndex(row, std::nullopt) ? &rows_[static_cast<std::size_t>(row - 1)] : nullptr;
}

ListRow* ListModel::Row(int row) noexcept {
  return ValidIndex(row, std::nullopt) ? &rows_[static_cast<std::size_t>(row - 1)] : nullptr;
}

const ListCell* ListModel::Cell(int row, int column) const noexcept {
  if (!ValidIndex(row, column)) return nullptr;
  return &rows_[static_cast<std::size_t>(row - 1)].cells[static_cast<std::size_t>(column - 1)];
}

ListCell* ListModel::Cell(int row, int column) noexcept {
  if (!ValidIndex(row, column)) return nullptr;
  return &rows_[static_cast<std::size_t>(row - 1)].cells[static_cast<std::size_t>(column - 1)];
}

bool ListModel::ValidIndex(std::optional<int> row, std::optional<int> column) const noexcept {
  if (row && (*row < 1 || *row > RowCount())) return false;
  if (column && (*column < 1 || *column > ColumnCount())) return false;
  return true;
}

// --- selection --------------------------------------------------------------

int ListModel::FindSelected(int row) const noexcept {
  const auto found = std::find(selection_.begin(), selection_.end(), row);
  return found == selection_.end() ? 0 : static_cast<int>(found - selection_.begin()) + 1;
}

bool ListModel::IsSelected(int row) const noexcept {
  const ListRow* r = Row(row);
  return r != nullptr && r->state == kRowSelected;
}

bool ListModel::AddToSelection(int row) {
  ListRow* r = Row(row);
  if (r == nullptr || FindSelected(row) != 0) return false;
  selection_.push_back(row);
  r->state = kRowSelected;
  return true;
}

bool ListModel::RemoveFromSelection(int row) {
  const int place = FindSelected(row);
  if (place == 0) return false;
  selection_.erase(selection_.begin() + (place - 1));
  if (ListRow* r = Row(row)) r->state = kRowNormal;
  return true;
}

std::vector<int> ListModel::ClearSelection() {
  std::vector<int> cleared;
  cleared.swap(selection_);
  for (int row : cleared) {
    if (ListRow* r = Row(row)) r->state = kRowNormal;
  }
  return cleared;
}

bool ListModel::SetPlainState(int row, int state) {
  ListRow* r = Row(row);
  if (r == nullptr || r->state == kRowSelected) return false;
  r->state = static_cast<std::uint8_t>(state);
  return true;
}

// --- search -----------------------------------------------------------------

int ListModel::FindText(std::string_view text, int start, bool whole, int column) const {
  const bool everyColumn = column == -1;
  if (!everyColumn && !ValidIndex(std::nullopt, column)) return 0;
  const auto matches = [&](const ListCell& cell) {
    return whole ? cell.text == text : ContainsIgnoringCase(cell.text, text);
  };
  for (int row = std::max(start, 1); row <= RowCount(); ++row) {
    const ListRow& r = rows_[static_cast<std::size_t>(row - 1)];
    if (everyColumn) {
      for (const ListCell& cell : r.cells) {
        if (matches(cell)) return row;
      }
    } else if (matches(r.cells[static_cast<std::size_t>(column - 1)])) {
      return row;
    }
  }
  return 0;
}

int ListModel::FindTag(int start, std::intptr_t tag) const noexcept {
  for (int row = std::max(start, 1); row <= RowCount(); ++row) {
    if (rows_[static_cast<std::size_t>(row - 1)].tag == tag) return row;
  }
  return 0;
}

}  // namespace tandrel
