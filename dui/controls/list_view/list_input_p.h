// ListInput: how a list view turns the mouse, the wheel and the keys into hot
// rows, selections, check box toggles, scrolling and callbacks. Points are
// in the control's own coordinates. What it changes on screen and whom it
// tells goes through ListInputSink, which the list view implements.
#pragma once

#include <string>

#include "dui/controls/list_view/list_icons_p.h"
#include "dui/controls/list_view/list_layout_p.h"
#include "dui/controls/list_view/list_model_p.h"

namespace tandrel {

// The selection switches of a list.
struct ListBehaviour {
  bool singleSelection = true;
  bool hoverSelect = false;  // the row under the mouse becomes current and selected
  bool checkBoxes = false;   // report view only
};

class ListInputSink {
 public:
  // Redraws and presents one row when it is in view.
  virtual void RedrawRowInView(int row) = 0;
  // Redraws the rows in view and composes the control.
  virtual void RedrawVisibleRows() = 0;
  // Scrolls to a vertical position (the scrollbar follows) and redraws.
  virtual void ScrollToY(int position) = 0;
  [[nodiscard]] virtual bool VerticalBarShown() = 0;
  // GBK text; empty hides the tooltip.
  virtual void ShowTooltip(const std::string& text) = 0;
  // The four callbacks.
  virtual void RowPressed(int row) = 0;
  virtual void RowClicked(bool right, int row) = 0;
  virtual void RowChecked(int row, bool checked) = 0;

 protected:
  ~ListInputSink() = default;
};

class ListInput {
 public:
  ListInput(ListModel& model, ListLayout& layout, const ListBehaviour& behaviour,
            ListIcons& rowIcons, ListInputSink& sink) noexcept
      : model_(model), layout_(layout), behaviour_(behaviour), rowIcons_(rowIcons), sink_(sink) {}

  // Hot tracking, or selection by hovering.
  void MouseMove(float x, float y);
  // A left or right press; ctrl and shift as held.
  void Press(float x, float y, bool right, bool ctrl, bool shift);
  // The click callback when released over the current row.
  void Release(float x, float y, bool right);
  void MouseLeave();
  // One wheel notch: towards the top for a positive delta. False when the
  // list does not scroll.
  bool Wheel(int delta);
  // Up, Down, Home, End, Page Up and Page Down move the current row (Left and
  // Right as well in the icon grid); Shift extends the selection from the
  // anchor (the row last made current without Shift) in multi-selection.
  // Space selects the current row alone. True when the key was used.
  bool Key(int key, bool shift);

  // The row under a point; 0 for none.
  [[nodiscard]] int RowAt(float x, float y) const noexcept;
  // The column under a point in report view; 1 otherwise.
  [[nodiscard]] int ColumnAt(float x) const;

 private:
  // Leaves the hot state (not a selected row's) and redraws the row.
  void Cool(int row);
  // The text of a cell as the tooltip.
  void CellTooltip(int row, int column);
  // Only this row selected and current.
  void SelectOnly(int row);
  // The rows from one to the other, both included, selected in that order.
  void SelectRange(int from, int to);
  bool OnCheckBox(int row, float x, float y) const;

  ListModel& model_;
  ListLayout& layout_;
  const ListBehaviour& behaviour_;
  ListIcons& rowIcons_;
  ListInputSink& sink_;
};

}  // namespace tandrel
