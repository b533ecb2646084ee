// ListModel: the columns, rows and selection of a list view, without any
// drawing. Rows and columns are 1-based; 0 means none. Texts are GBK.
//
// Invariants: every row has one cell per column; the selection holds valid,
// distinct row indexes in the order they were selected, and exactly those
// rows have the selected state.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dui/core/gdiplus_services.h"

namespace tandrel {

// Row states.
inline constexpr int kRowNormal = 0;
inline constexpr int kRowHot = 1;
inline constexpr int kRowSelected = 4;

inline constexpr Argb kDefaultRowTextColor = 0xD2000000;

struct ListColumn {
  std::string title;  // GBK
  int alignment = 0;  // 0 near, 1 centre, 2 far
  int width = 50;
  int image = -1;     // into the header image list; -1 none
};

// A cell as the model hands it out; the text stays valid until the model changes.
struct ListCell {
  std::string_view text;  // GBK, or UTF-8 when utf8 is set
  int image = -1;         // into the row image list; -1 none
  bool utf8 = false;      // set from UTF-16 text, which may hold characters GBK lacks
};

// The cell's text in UTF-16 and in GBK (characters GBK lacks become "?").
[[nodiscard]] std::wstring CellWide(const ListCell& cell);
[[nodiscard]] std::string CellGbk(const ListCell& cell);

// A row's own data; its cells live in the model.
struct ListRow {
  std::intptr_t tag = 0;
  Argb color = kDefaultRowTextColor;
  std::int16_t indent = 0;  // the first cell moves right by indent x the row icon width
  std::uint8_t state = kRowNormal;
  bool checked = false;
};

// The cell texts of a model, packed one after another into shared blocks:
// a list of a million short titles must not pay a heap block for each.
// Replaced and deleted texts stay behind as garbage until the model packs
// its texts anew.
class ListTexts {
 public:
  struct Ref {
    std::uint32_t at = 0;  // block index << kOffsetBits | offset in the block
    std::uint32_t length = 0;
  };

  [[nodiscard]] Ref Add(std::string_view text);
  [[nodiscard]] std::string_view View(Ref ref) const noexcept;
  void Drop(Ref ref) noexcept { garbage_ += ref.length; }
  // More garbage than live text, and enough of it to be worth packing anew.
  [[nodiscard]] bool Wasteful() const noexcept;
  void Clear() noexcept;

 private:
  static constexpr std::uint32_t kOffsetBits = 16;
  static constexpr std::uint32_t kBlockSize = 1u << kOffsetBits;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::uint32_t current_ = 0;  // the block new texts go to, when blocks_ is not empty
  std::uint32_t used_ = kBlockSize;  // bytes taken in the current block
  std::size_t stored_ = 0;     // bytes of every text added
  std::size_t garbage_ = 0;    // bytes of texts dropped
};

// The optional arguments of a new column.
struct NewColumn {
  std::optional<int> position;     // append; p inserts before column p
  std::optional<std::string> title;  // ""
  std::optional<int> width;        // 50
  std::optional<int> alignment;    // 0; the first column is always near-aligned
  std::optional<int> image;        // -1
};

// The optional arguments of a new row.
struct NewRow {
  std::optional<int> position;          // append; p inserts before row p
  std::optional<std::string> text;      // first cell, ""
  std::optional<int> image;             // first cell's image, -1
  std::optional<std::intptr_t> tag;     // 0
  std::optional<int> indent;            // 0
  std::optional<Argb> color;            // the list's row text colour
  std::optional<bool> repaint;          // true: redraw the rows from it when in view
};

class ListModel {
 public:
  // --- columns ----------------------------------------------------------
  // The new column's index; 0 when the position lies beyond the end.
  int InsertColumn(const NewColumn& column);
  bool DeleteColumn(int column);
  [[nodiscard]] int ColumnCount() const noexcept { return static_cast<int>(columns_.size()); }
  // Null for an invalid index.
  [[nodiscard]] const ListColumn* Column(int column) const noexcept;
  [[nodiscard]] ListColumn* Column(int column) noexcept;
  [[nodiscard]] const std::vector<ListColumn>& Columns() const noexcept { return columns_; }
  [[nodiscard]] int ColumnWidthSum() const noexcept;

  // --- rows -------------------------------------------------------------
  // The new row's index; 0 when there are no columns.
  int InsertRow(const NewRow& row, Argb defaultColor);
  bool DeleteRow(int row);
  void DeleteAllRows();
  [[nodiscard]] int RowCount() const noexcept { return static_cast<int>(rows_.size()); }
  [[nodiscard]] const ListRow* Row(int row) const noexcept;
  [[nodiscard]] ListRow* Row(int row) noexcept;
  // Nothing for an invalid index.
  [[nodiscard]] std::optional<ListCell> Cell(int row, int column) const noexcept;
  // utf8: the text is UTF-8 (it holds characters GBK lacks); GBK otherwise.
  bool SetCellText(int row, int column, std::string_view text, bool utf8 = false);
  bool SetCellImage(int row, int column, int image);
  // 1 when each given index lies in 1..count (and the count is not 0).
  [[nodiscard]] bool ValidIndex(std::optional<int> row, std::optional<int> column) const noexcept;

  // --- selection ----------------------------------------------------------
  [[nodiscard]] const std::vector<int>& Selection() const noexcept { return selection_; }
  // The 1-based place of the row in the selection; 0 when not selected.
  [[nodiscard]] int FindSelected(int row) const noexcept;
  [[nodiscard]] bool IsSelected(int row) const noexcept;
  // Appends to the selection with the selected state; false when invalid or already in.
  bool AddToSelection(int row);
  // Leaves the selection with the normal state; false when it was not in.
  bool RemoveFromSelection(int row);
  // Every row not yet selected joins the selection, in row order.
  void SelectAll();
  // Every selected row back to normal; the selection empty. Returns the rows.
  std::vector<int> ClearSelection();
  [[nodiscard]] int CurrentRow() const noexcept { return current_; }
  void SetCurrentRow(int row) noexcept { current_ = row; }
  // Where a Shift range from the keyboard starts.
  [[nodiscard]] int AnchorRow() const noexcept { return anchor_; }
  void SetAnchorRow(int row) noexcept { anchor_ = row; }
  [[nodiscard]] int HotRow() const noexcept { return hot_; }
  [[nodiscard]] int HotColumn() const noexcept { return hotColumn_; }
  void SetHot(int row, int column) noexcept {
    hot_ = row;
    hotColumn_ = column;
  }
  // Sets the state of a row that is not selected (hot or normal); a selected
  // row keeps its state. False for an invalid or selected row.
  bool SetPlainState(int row, int state);

  // --- search -------------------------------------------------------------
  // The first row from start whose cell in the column matches; column -1
  // searches every cell. whole: exact bytes; otherwise the text inside the
  // cell, letters compared without case, matched at character boundaries.
  [[nodiscard]] int FindText(std::string_view text, int start, bool whole, int column) const;
  [[nodiscard]] int FindTag(int start, std::intptr_t tag) const noexcept;

 private:
  struct CellSlot {
    ListTexts::Ref text;
    // The flag shares the image's word: a million rows must not pay for padding.
    std::int32_t image : 31 = -1;
    std::int32_t utf8 : 1 = 0;
  };

  [[nodiscard]] std::size_t SlotIndex(int row, int column) const noexcept {
    return static_cast<std::size_t>(row - 1) * columns_.size() + static_cast<std::size_t>(column - 1);
  }
  [[nodiscard]] std::string_view TextOf(const CellSlot& slot) const noexcept { return texts_.View(slot.text); }
  // Packs the live texts anew once the garbage outweighs them.
  void TidyTexts();

  std::vector<ListColumn> columns_;
  // Deques grow by small blocks, without the spare half a vector may keep.
  std::deque<ListRow> rows_;
  std::deque<CellSlot> cells_;  // row after row, one per column
  ListTexts texts_;
  std::vector<int> selection_;
  int current_ = 0;
  int anchor_ = 0;
  int hot_ = 0;
  int hotColumn_ = 0;
};

// Whether the GBK text holds the needle, ASCII letters compared without case,
// starting at a character boundary of the text.
[[nodiscard]] bool ContainsIgnoringCase(std::string_view text, std::string_view needle) noexcept;

}  // namespace tandrel
