// ExListView: the toolkit's list - rows of text cells under a header of
// titled columns (report view), a grid of icon items, or a one-column list;
// with a hot row, a current row, single or multiple selection, check boxes,
// two scrollbars of its own and four callbacks.
//
// The list is a facade over its units: ListModel (columns, rows, selection,
// search), ListLayout (geometry and scrolling), ListPainter (the cached
// background, header and rows images), ListInput (mouse, wheel, keys) and
// ListScrollBars (its two scrollbars).
//
// Threads: every operation may be called from any thread; it runs on the
// window's thread (carried there by the control base), so a worker that
// appends rows never changes them under a paint. The operations on columns,
// rows, selection and callbacks are in list_view_operations.cpp.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dui/controls/control_font.h"
#include "dui/controls/list_view/list_icons_p.h"
#include "dui/controls/list_view/list_input_p.h"
#include "dui/controls/list_view/list_layout_p.h"
#include "dui/controls/list_view/list_model_p.h"
#include "dui/controls/list_view/list_painter_p.h"
#include "dui/controls/list_view/list_scroll_bars_p.h"
#include "dui/controls/scroll_bar.h"
#include "dui/core/control.h"

namespace tandrel {

// The list's notifications to itself (wparam, lparam as noted).
inline constexpr UINT kListRowsChanged = 4102;     // kind (below), row
inline constexpr UINT kListRowsCleared = 4105;
inline constexpr UINT kListScrollTo = 4115;        // -, vertical position
inline constexpr UINT kListContentSized = 4116;    // 1: posted, may be done already
inline constexpr UINT kListColumnsChanged = 4122;  // -, 1: the rows too
inline constexpr WPARAM kRowRedrawn = 0;
inline constexpr WPARAM kRowsInserted = 1;
inline constexpr WPARAM kRowDeleted = 2;

// What ExListView::Create may be given; a field left empty takes the default in its comment.
struct ListViewOptions {
  std::optional<int> view;                  // kListReport
  std::optional<int> iconPlacement;         // only other views: report and list 4, grid 6
  std::optional<int> headerHidden;          // 0; the grid and the list always hide it
  std::optional<int> gridLines;             // report view 3, else 0
  std::optional<int> singleSelection;       // 1
  std::optional<int> unused;                // Create's sixth argument, which it ignores
  std::optional<int> checkBoxes;            // 0; report view only
  std::optional<Argb> rowTextColor;         // 0xD2000000
  std::optional<Argb> hotTextColor;         // 0: the row's colour
  std::optional<Argb> selectedTextColor;    // 0: the row's colour
  std::optional<Argb> hotBackColor;         // 0: the host's background at alpha 51
  std::optional<Argb> selectedBackColor;    // 0: the host's background at alpha 102
  std::optional<Argb> backColor;            // 0xD2FFFFFF; 0 none
  std::optional<Argb> headerTextColor;      // 0: 0xD2000000
  std::optional<std::string> fontName;      // GBK; the default font's family
  std::optional<int> fontSize;              // pixels; 12
  std::optional<int> fontStyle;             // 0
  std::optional<std::uint32_t> border;      // 0x50000000; DrawFrame style 0..4 or a colour
  std::optional<int> visible;               // 1
};

// Where a point hits a list.
struct ListHit {
  int row = 0;
  int column = 1;
};

class ExListView : public ExControl, private ListInputSink {
 public:
  // The list, the row, and the column or the new checked flag.
  using Callback = std::function<void(ExListView& list, int row, int value)>;

  ExListView() = default;

  LRESULT HandleEvent(const ControlEvent& event) override;

  // Returns the handle, or null when the base refuses.
  ExControl* Create(ControlParent parent, int x, int y, int width, int height,
                    const ListViewOptions& options = {});

  // --- scrolling -----------------------------------------------------------
  void SetScrollX(int position);
  void SetScrollY(int position);
  // Scrolls the least that shows the whole row (its bottom at the view's
  // bottom). False for an invalid row.
  bool EnsureVisible(int row);

  // --- layout and painting ---------------------------------------------------
  void Layout();
  void PlaceScrollBars();
  void CreateScrollBars();
  void BuildBackground();
  void BuildHeader(bool force);
  void UpdateVisibleRows(bool newImage, bool draw);
  // Composes the control image from the three images and presents it.
  void Paint();
  // One row into the rows image (in view only); with present, also onto the screen.
  void DrawRow(int row, bool present);
  // 1 when something was redrawn, 0 when the row is not in view.
  int RedrawRow(int row);
  int RedrawFrom(int row);
  [[nodiscard]] Rect RowRect(int row);
  [[nodiscard]] int RowAtOffset(int offset);
  // x, y in window client coordinates.
  [[nodiscard]] std::optional<ListHit> HitTest(int x, int y, bool wantColumn);

  // --- image lists (the application's; never destroyed here) --------------------
  void SetImageLists(std::optional<HIMAGELIST> list0, std::optional<HIMAGELIST> header,
                     std::optional<HIMAGELIST> rows);
  void FreeFont();

  // --- columns --------------------------------------------------------------
  int InsertColumn(const NewColumn& column = {});
  bool DeleteColumn(int column);
  [[nodiscard]] int ColumnCount();
  [[nodiscard]] std::string ColumnTitle(int column);
  bool SetColumnTitle(int column, std::string title);
  [[nodiscard]] int ColumnWidth(int column);
  bool SetColumnWidth(int column, int width);
  [[nodiscard]] int ColumnImage(int column);
  bool SetColumnImage(int column, int image);

  // --- rows -------------------------------------------------------------------
  [[nodiscard]] int RowCount();
  int InsertRow(const NewRow& row = {});
  bool DeleteRow(int row);
  void DeleteAllRows();
  // GBK. Redraws the row when it is in view unless repaint is given as false.
  bool SetCellText(int row, int column, std::string text, std::optional<bool> repaint = {});
  bool SetCellText(int row, std::string text) { return SetCellText(row, 1, std::move(text)); }
  [[nodiscard]] std::string CellText(int row, int column = 1);
  // UTF-16 text, every character kept (GBK lacks some).
  bool SetCellWideText(int row, int column, std::wstring_view text, std::optional<bool> repaint = {});
  [[nodiscard]] std::wstring CellWideText(int row, int column = 1);
  // Redraws only when repaint is given as true.
  bool SetCellImage(int row, int column, int image, std::optional<bool> repaint = {});
  [[nodiscard]] int CellImage(int row, int column);
  bool SetRowTag(int row, std::intptr_t tag);
  [[nodiscard]] std::intptr_t RowTag(int row);
  bool SetRowColor(int row, Argb colour, std::optional<bool> repaint = {});
  // Get or set without repainting; kRowSelected joins the selection.
  int RowState(int row, std::optional<int> state = {});
  [[nodiscard]] bool Checked(int row);
  // Redraws the row when the flag changed; returns the row's flag.
  bool SetChecked(int row, bool flag);

  // --- selection ----------------------------------------------------------------
  // With a row: it becomes the only selected row (0 when invalid).
  int CurrentRow(std::optional<int> row = {});
  bool SingleSelection(std::optional<bool> flag = {});
  bool HoverSelect(std::optional<bool> flag = {});
  // 0 in single-selection mode or for an invalid row; 1 otherwise.
  int Select(int row);
  int Deselect(int row);
  [[nodiscard]] bool IsSelected(int row);
  [[nodiscard]] int SelectedCount();
  [[nodiscard]] std::vector<int> SelectedRows();
  // The 1-based place of the row in the selection; 0 when not selected.
  [[nodiscard]] int FindSelected(int row);
  // Every row selected (Ctrl+A); 0 in single-selection mode.
  int SelectAll();
  // The copy column's text of the selected rows in row order, CR LF between.
  [[nodiscard]] std::wstring SelectedText();
  // Puts SelectedText on the clipboard as Unicode and GBK text (Ctrl+C);
  // false when nothing is selected or the clipboard is busy.
  bool CopySelection();
  // The column Ctrl+C copies; 1 until set.
  int CopyColumn(std::optional<int> column = {});

  // --- search ---------------------------------------------------------------------
  // From start (1), exact (whole, the default) or inside ignoring case; column
  // 1 by default, -1 every column in report view.
  [[nodiscard]] int FindText(std::string_view text, std::optional<int> start = {},
                             std::optional<bool> whole = {}, std::optional<int> column = {});
  [[nodiscard]] int FindTag(std::optional<int> start, std::intptr_t tag);
  [[nodiscard]] bool ValidIndex(std::optional<int> row, std::optional<int> column);

  // --- callbacks --------------------------------------------------------------------
  void OnLeftClick(Callback routine);
  void OnRightClick(Callback routine);
  void OnPress(Callback routine);
  void OnCheck(Callback routine);

  // --- state, for the application and tests ---------------------------------------
  [[nodiscard]] const ListLayout& Geometry() const noexcept { return layout_; }
  [[nodiscard]] const ListPainter& Images() const noexcept { return painter_; }
  [[nodiscard]] ExScrollBar& HorizontalBar() noexcept { return bars_.horizontal(); }
  [[nodiscard]] ExScrollBar& VerticalBar() noexcept { return bars_.vertical(); }
  [[nodiscard]] int HotRow();
  [[nodiscard]] int View() const noexcept { return layout_.view; }

  // --- accessibility (list_accessible.cpp) -------------------------------------------
  // A list named by its accessible name, else its column titles; its rows are
  // virtual items 1..RowCount() answered per row (a list item named by its
  // cells, selectable, with selected and focused states, bounds from the row
  // layout), so many rows need no object each; hit test and focused row come
  // from its own input code, AccSelect selects rows, and a row's default
  // action "Click" presses it (scrolled into view first) as a click does.
  // Its scroll bars stay child controls (ids after the rows). Selection
  // changes, by mouse, keys or AccSelect, raise kSelection / kSelectionAdd /
  // kSelectionRemove and kFocus with the row.
  [[nodiscard]] LONG AccRole() const override { return ROLE_SYSTEM_LIST; }
  [[nodiscard]] std::wstring AccName() const override;
  [[nodiscard]] LONG AccItemCount() const override { return model_.RowCount(); }
  [[nodiscard]] AccessibleItem AccItem(LONG index) const override;
  [[nodiscard]] LONG AccItemAt(POINT screen) const override;
  [[nodiscard]] LONG AccFocusedItem() const override;
  [[nodiscard]] std::vector<LONG> AccSelectedItems() const override;
  bool AccSelect(LONG item, LONG flags) override;
  bool DoAccItemAction(LONG index) override;
  // The focus event names the current row when there is one.
  void AnnounceFocus() override;

 protected:
  // Called first by HandleEvent; anything but -1 is the answer.
  virtual LRESULT OnEvent(const ControlEvent& event);
  // At the end of Layout.
  virtual void OnLayout(const Rect& inner, const Rect& header, const Rect& content);

 private:
  // ListInputSink
  void RedrawRowInView(int row) override { RedrawRow(row); }
  void RedrawVisibleRows() override;
  void ScrollToY(int position) override;
  bool VerticalBarShown() override;
  void ShowTooltip(const std::string& text) override;
  void RowPressed(int row) override;
  void RowClicked(bool right, int row) override;
  void RowChecked(int row, bool checked) override;

  // What tells a selection change: the current row and the selection's extent.
  struct SelectionMark {
    int current = 0;
    std::size_t count = 0;
    int last = 0;
    bool operator==(const SelectionMark&) const = default;
  };
  [[nodiscard]] SelectionMark MarkSelection() const noexcept;
  // A row's rectangle in window client coordinates.
  [[nodiscard]] Rect RowClientRect(int row) const;
  // HandleEvent's mouse and keys, and the list's own messages.
  LRESULT HandleInput(const ControlEvent& event);
  void OnListMessage(const ControlEvent& event);
  // Raises the selection (and focus) events for what changed since the mark;
  // `dropped` names the row taken out of the selection when the caller knows it.
  void AnnounceSelection(const SelectionMark& before, std::optional<int> dropped = std::nullopt);

  void Invoke(const Callback& routine, int row, int value);
  // Ctrl+A, Ctrl+C and the menu key; true when the key was one of them.
  bool EditingKey(int key);
  // Posts WM_CONTEXTMENU: at a right release's client point, or from the keyboard without one.
  void AskForContextMenu(std::optional<POINT> client = {});
  // The content size changed: the vertical scrollbar shown or hidden.
  void OnContentSized();
  // Posts one content-size notification at a time.
  void ContentSizeLater();
  void OnRowsChanged(WPARAM kind, int row);
  void Rebuild();  // after a new size, font or image lists
  void UpdateTotalWidth();
  [[nodiscard]] bool HasKeyFocus() const noexcept;
  // Focused by the keyboard: the focus mark goes on the top row fully in
  // view unless a current row is selected or in view.
  void PlaceFocusMark();
  void SyncHostColour() noexcept;
  void Release();

  ListModel model_;
  ListLayout layout_;
  ListLooks looks_;
  ListBehaviour behaviour_;
  ListIcons headerIcons_;
  ListIcons rowIcons_;
  HIMAGELIST list0_ = nullptr;  // SetImageLists stores its first list; nothing draws from it
  ListPainter painter_{layout_, model_, looks_, headerIcons_, rowIcons_};
  ListInput input_{model_, layout_, behaviour_, rowIcons_, *this};
  ControlFont font_{*this, [this] { Rebuild(); }};
  StringFormatHandle format_;
  Argb rowTextColor_ = kDefaultRowTextColor;
  bool headerHidden_ = false;
  bool contentSizePending_ = false;
  Callback onLeftClick_, onRightClick_, onPress_, onCheck_;
  ListScrollBars bars_;
  int copyColumn_ = 1;
};

// A list asks for its context menu by posting itself WM_CONTEXTMENU (bind a
// routine to it): lparam the screen point of a right-button release, or -1
// from the keyboard's menu key.

}  // namespace tandrel
