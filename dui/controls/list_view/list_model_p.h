// ListModel: the columns, rows and selection of a list view, without any
// drawing. Rows and columns are 1-based; 0 means none. Texts are GBK.
//
// Invariants: every row has one cell per column; the selection holds valid,
// distinct row indexes in the order they were selected, and exactly those
// rows have the selected state.
#pragma once

#include <cstdint>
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

struct ListCell {
  std::string text;  // GBK
  int image = -1;    // into the row image list; -1 none
};

struct ListRow {
  std::vector<ListCell> cells;
  std::intptr_t tag = 0;
  Argb color = kDefaultRowTextColor;
  int indent = 0;  // the first cell moves right by indent x the row icon width
  std::uint8_t state = kRowNormal;
  bool checked = false;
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
  [[nodiscard]] const ListCell* Cell(int row, int column) const noexcept;
  [[nodiscard]] ListCell* Cell(int row, int column) noexcept;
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
  std::vector<ListColumn> columns_;
  std::vector<ListRow> rows_;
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
