/*
 * Keeps a list view's columns, rows, cells and selection in plain containers. The cells sit in one
 * deque, row after row, one per column, and their texts are packed into a ListTexts store
 * addressed by Ref. Inserting or deleting a column rebuilds the whole cell deque. Inserting or
 * deleting a row splices that row's slots and shifts the selection, current, anchor and hot
 * indexes. Replaced and dropped texts only count as garbage until TidyTexts, run after each
 * deletion and each text change, repacks every live text into a fresh store once Wasteful says so.
 */
#include "dui/controls/list_view/list_model_p.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/gbk_chars.h"
#include "base/text_conversion.h"

namespace tandrel {

namespace {

// Only the bytes 'A' to 'Z' change, e.g. 'Q' becomes 'q'; every other byte compares as it is.
unsigned char FoldCase(unsigned char byte) noexcept {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// An index that moves when a row is inserted before it or deleted.
void ShiftUp(int& index, int inserted) noexcept {
  // Example: inserting at row 3 moves an index of 3 to 4 and leaves 2 alone. An index of 0 (none)
  // never moves, since rows start at 1.
  if (index >= inserted) ++index;
}
void ShiftDown(int& index, int deleted) noexcept {
  // The deleted row's own index becomes 0 (none), and later rows move up one.
  if (index == deleted) {
    index = 0;
  } else if (index > deleted) {
    --index;
  }
}

}  // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view needle) noexcept {
  // An empty needle is found in any text, an empty one included.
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
    // The next try starts after the whole character at this position, as GbkCharLength measures
    // it, not at its next byte.
    at += GbkCharLength(text, at);
  }
  return false;
}

// --- texts ------------------------------------------------------------------

ListTexts::Ref ListTexts::Add(std::string_view text) {
  // An empty text takes no storage: its Ref has length 0, which View reads as empty.
  if (text.empty()) return {};
  const auto length = static_cast<std::uint32_t>(text.size());
  Ref ref;
  ref.length = length;
  // The threshold is a quarter of the 65536-byte block, 16384 bytes.
  if (length > kBlockSize / 4) {
    // A long text gets a block of its own; the current block stays open.
    auto block = std::make_unique<char[]>(length);
    std::memcpy(block.get(), text.data(), length);
    // The offset part stays 0, so View's mask finds the start of a block of its own.
    ref.at = static_cast<std::uint32_t>(blocks_.size()) << kOffsetBits;
    blocks_.push_back(std::move(block));
  } else {
    // A text that does not fit in the rest of the current block opens a fresh one, and the old
    // block's tail stays unused. The same happens on the first add and after Clear, where used_
    // equals the block size.
    if (blocks_.empty() || kBlockSize - used_ < length) {
      current_ = static_cast<std::uint32_t>(blocks_.size());
      blocks_.push_back(std::make_unique<char[]>(kBlockSize));
      used_ = 0;
    }
    std::memcpy(blocks_[current_].get() + used_, text.data(), length);
    // Example: block 2 at offset 100 gives 2 << 16 | 100 = 131172.
    ref.at = current_ << kOffsetBits | used_;
    used_ += length;
  }
  stored_ += length;
  return ref;
}

std::string_view ListTexts::View(Ref ref) const noexcept {
  if (ref.length == 0) return {};
  const char* block = blocks_[ref.at >> kOffsetBits].get();
  return std::string_view(block + (ref.at & (kBlockSize - 1)), ref.length);
}

bool ListTexts::Wasteful() const noexcept {
  // stored_ counts dropped texts too, so the second test means the garbage outweighs the live
  // text. Example: 3 MB dropped out of 5 MB added packs; 2 MB of 5 does not. The garbage must also
  // exceed 16 blocks (1 MiB).
  return garbage_ > kBlockSize * 16 && garbage_ * 2 > stored_;
}

void ListTexts::Clear() noexcept {
  blocks_.clear();
  blocks_.shrink_to_fit();
  current_ = 0;
  used_ = kBlockSize;
  stored_ = garbage_ = 0;
}

// --- columns ----------------------------------------------------------------

int ListModel::InsertColumn(const NewColumn& c) {
  const int count = ColumnCount();
  const int position = c.position.value_or(0);
  // Position 0 or absent appends, and count + 1 appends as well; anything beyond that, or
  // negative, is refused. Example: with 3 columns, 4 gives column 4 and 5 gives 0.
  if (position < 0 || position - 1 > count) return 0;
  const int index = position == 0 ? count + 1 : position;
  ListColumn column;
  column.title = c.title.value_or(std::string());
  column.width = c.width.value_or(50);
  // The alignment given is used only when columns already exist.
  column.alignment = count > 0 ? c.alignment.value_or(0) : 0;
  column.image = c.image.value_or(-1);
  // Every row gains a cell: the slots are laid out anew, row after row.
  const std::size_t before = columns_.size();
  columns_.insert(columns_.begin() + (index - 1), std::move(column));
  std::deque<CellSlot> cells;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    for (std::size_t c = 0; c < before; ++c) {
      // The empty slot goes in front of the old cell at the new column's place. An appended column
      // has no such old cell, so the check after the loop adds its slot at the row's end.
      if (c == static_cast<std::size_t>(index - 1)) cells.emplace_back();
      cells.push_back(cells_[r * before + c]);
    }
    if (static_cast<std::size_t>(index - 1) == before) cells.emplace_back();
  }
  cells_.swap(cells);
  return index;
}

bool ListModel::DeleteColumn(int column) {
  if (!ValidIndex(std::nullopt, column)) return false;
  const std::size_t before = columns_.size();
  const auto gone = static_cast<std::size_t>(column - 1);
  std::deque<CellSlot> cells;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    // With the old count as divisor, the remainder picks the column: deleting column 2 of 3 drops
    // slots 1, 4, 7 and so on.
    if (i % before == gone) {
      texts_.Drop(cells_[i].text);
    } else {
      cells.push_back(cells_[i]);
    }
  }
  cells_.swap(cells);
  columns_.erase(columns_.begin() + (column - 1));
  TidyTexts();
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
  // A position outside 1..count+1 falls back to appending.
  if (r.position && *r.position >= 1 && *r.position - 1 <= count) index = *r.position;
  ListRow row;
  row.tag = r.tag.value_or(0);
  row.indent = static_cast<std::int16_t>(r.indent.value_or(0));
  row.color = r.color.value_or(defaultColor);
  CellSlot first;
  first.text = texts_.Add(r.text.value_or(std::string()));
  first.image = r.image.value_or(-1);
  if (index == count + 1) {
    rows_.push_back(row);
    cells_.push_back(first);
    cells_.resize(cells_.size() + columns_.size() - 1);
  } else {
    rows_.insert(rows_.begin() + (index - 1), row);
    const auto at = cells_.begin() + static_cast<std::ptrdiff_t>(SlotIndex(index, 1));
    // The inner insert returns the first empty slot, so the first cell lands in front of the
    // empties.
    cells_.insert(cells_.insert(at, columns_.size() - 1, CellSlot{}), first);
    // Indexes at or after the new row move down one place; the hot column is kept.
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
  // The row leaves the selection before the shift. Otherwise the shift would turn its entry into a
  // 0 that no row matches.
  if (place != 0) selection_.erase(selection_.begin() + (place - 1));
  for (int& selected : selection_) ShiftDown(selected, row);
  ShiftDown(current_, row);
  ShiftDown(anchor_, row);
  ShiftDown(hot_, row);
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(SlotIndex(row, 1));
  const auto last = first + static_cast<std::ptrdiff_t>(columns_.size());
  for (auto slot = first; slot != last; ++slot) texts_.Drop(slot->text);
  cells_.erase(first, last);
  rows_.erase(rows_.begin() + (row - 1));
  TidyTexts();
  return true;
}

void ListModel::DeleteAllRows() {
  // Assigning fresh deques releases their blocks; the columns stay.
  rows_ = {};
  cells_ = {};
  texts_.Clear();
  selection_.clear();
  current_ = anchor_ = hot_ = hotColumn_ = 0;
}

const ListRow* ListModel::Row(int row) const noexcept {
  return ValidIndex(row, std::nullopt) ? &rows_[static_cast<std::size_t>(row - 1)] : nullptr;
}

ListRow* ListModel::Row(int row) noexcept {
  return ValidIndex(row, std::nullopt) ? &rows_[static_cast<std::size_t>(row - 1)] : nullptr;
}

std::optional<ListCell> ListModel::Cell(int row, int column) const noexcept {
  if (!ValidIndex(row, column)) return std::nullopt;
  const CellSlot& slot = cells_[SlotIndex(row, column)];
  // The text view points into the store and goes stale when the model changes, a TidyTexts repack
  // included.
  return ListCell{TextOf(slot), slot.image, slot.utf8 != 0};
}

bool ListModel::SetCellText(int row, int column, std::string_view text, bool utf8) {
  if (!ValidIndex(row, column)) return false;
  CellSlot& slot = cells_[SlotIndex(row, column)];
  slot.utf8 = utf8 ? 1 : 0;
  // Added before the old one is dropped: the text may be a view into this model.
  const ListTexts::Ref added = texts_.Add(text);
  texts_.Drop(std::exchange(slot.text, added));
  TidyTexts();
  return true;
}

bool ListModel::SetCellImage(int row, int column, int image) {
  if (!ValidIndex(row, column)) return false;
  cells_[SlotIndex(row, column)].image = image;
  return true;
}

void ListModel::TidyTexts() {
  if (!texts_.Wasteful()) return;
  ListTexts packed;
  // Texts are re-added in slot order, so the new store holds only live text. The old store still
  // backs the views while they are copied.
  for (CellSlot& slot : cells_) slot.text = packed.Add(texts_.View(slot.text));
  texts_ = std::move(packed);
}

bool ListModel::ValidIndex(std::optional<int> row, std::optional<int> column) const noexcept {
  // An absent index is not checked.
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
  // Reads the row's state instead of searching the selection, so the cost does not grow with the
  // selection.
  return r != nullptr && r->state == kRowSelected;
}

bool ListModel::AddToSelection(int row) {
  ListRow* r = Row(row);
  // Duplicates are refused, which keeps the selection's entries distinct.
  if (r == nullptr || FindSelected(row) != 0) return false;
  selection_.push_back(row);
  r->state = kRowSelected;
  return true;
}

void ListModel::SelectAll() {
  // The state tells a selected row at once; the selection is never searched.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].state == kRowSelected) continue;
    rows_[i].state = kRowSelected;
    selection_.push_back(static_cast<int>(i) + 1);
  }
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
  // The swap empties the selection at once; the rows go back to the caller in selection order.
  cleared.swap(selection_);
  for (int row : cleared) {
    if (ListRow* r = Row(row)) r->state = kRowNormal;
  }
  return cleared;
}

bool ListModel::SetPlainState(int row, int state) {
  ListRow* r = Row(row);
  // A selected row is refused so that hot tracking cannot wipe its selected state.
  if (r == nullptr || r->state == kRowSelected) return false;
  r->state = static_cast<std::uint8_t>(state);
  return true;
}

// --- search -----------------------------------------------------------------

int ListModel::FindText(std::string_view text, int start, bool whole, int column) const {
  const bool everyColumn = column == -1;
  if (!everyColumn && !ValidIndex(std::nullopt, column)) return 0;
  const auto matches = [&](const CellSlot& slot) {
    const std::string_view cell = TextOf(slot);
    // whole compares bytes exactly, case included. Otherwise an empty search text matches every
    // cell.
    return whole ? cell == text : ContainsIgnoringCase(cell, text);
  };
  const std::size_t columns = columns_.size();
  // A start below 1 begins at row 1; the first matching row wins.
  for (int row = std::max(start, 1); row <= RowCount(); ++row) {
    if (everyColumn) {
      for (std::size_t c = 0; c < columns; ++c) {
        // A row's cells are contiguous from its first slot, so adding c walks its columns.
        if (matches(cells_[SlotIndex(row, 1) + c])) return row;
      }
    } else if (matches(cells_[SlotIndex(row, column)])) {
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

// The cell's utf8 flag picks which conversion applies.
std::wstring CellWide(const ListCell& cell) { return cell.utf8 ? Utf8ToWide(cell.text) : GbkToWide(cell.text); }

std::string CellGbk(const ListCell& cell) { return cell.utf8 ? Utf8ToGbk(cell.text) : std::string(cell.text); }

}  // namespace tandrel
