/*
 * A list control that joins a row and column model, a layout, a painter, an input handler and two
 * child scroll bars. Create chooses view-dependent defaults and attaches the control. The created
 * event lays out, builds the background and header, draws the visible rows and places the bars.
 * Public edits run on the window thread and then send or post private events (rows changed, rows
 * cleared, content sized, columns changed, scroll to), whose handlers redraw only what is in view.
 * The painter draws rows, then Paint composes them onto the window. Invoke runs the stored press,
 * click and check callbacks.
 */
#include "dui/controls/list_view.h"

#include <cmath>
#include <utility>

#include "dui/controls/control_setup.h"
#include "dui/controls/paint_routines.h"
#include "dui/core/events.h"
#include "dui/core/host.h"

namespace tandrel {

namespace {

// NoWrap and MeasureTrailingSpaces; cut with an ellipsis.
constexpr int kListFormatFlags = 0x1800;
// Passed as the trimming argument of the list's text format.
constexpr int kEllipsisCharacter = 3;
// Given to the horizontal bar as its step.
constexpr int kHorizontalStep = 5;

}  // namespace

// --- creation and events ---------------------------------------------------------

ExControl* ExListView::Create(ControlParent parent, int x, int y, int width, int height,
                              const ListViewOptions& o) {
  // Only a control that is not yet attached is configured; a second Create returns the existing
  // handle and ignores the options.
  if (Handle() != nullptr) return Handle();  // attached already: nothing changes
  const int view = o.view.value_or(kListReport);
  layout_ = ListLayout{};
  layout_.view = view;
  looks_ = ListLooks{};
  // The icon grid always puts images at the top, and report and single-column views always at the
  // left edge; only the other views read the iconPlacement option.
  looks_.iconPlacement = view == kListIconGrid ? kImageAtTop
                         : view == kListReport || view == kListSingleColumn
                             ? kImageAtLeftEdge
                             : o.iconPlacement.value_or(kImageAtLeftEdge);
  // The header is hidden in the icon grid and single-column views whatever the option says.
  headerHidden_ = view == kListIconGrid || view == kListSingleColumn || o.headerHidden.value_or(0) != 0;
  // By default, row and column grid lines appear in report view and none appear in the other
  // views.
  looks_.gridLines = o.gridLines.value_or(view == kListReport ? kGridRows | kGridColumns : 0);
  behaviour_ = ListBehaviour{};
  behaviour_.singleSelection = o.singleSelection.value_or(1) != 0;
  // Check boxes exist only in report view; asking for them in another view is ignored.
  behaviour_.checkBoxes = view == kListReport && o.checkBoxes.value_or(0) != 0;
  looks_.checkBoxes = behaviour_.checkBoxes;
  rowTextColor_ = o.rowTextColor.value_or(kDefaultRowTextColor);
  looks_.hotText = o.hotTextColor.value_or(0);
  looks_.selectedText = o.selectedTextColor.value_or(0);
  looks_.hotBack = o.hotBackColor.value_or(0);
  looks_.selectedBack = o.selectedBackColor.value_or(0);
  looks_.background = o.backColor.value_or(0xD2FFFFFF);
  looks_.headerText = o.headerTextColor.value_or(0);
  looks_.border = o.border.value_or(0x50000000);
  font_.Open(o.fontName, o.fontSize, o.fontStyle);
  format_ = MakeTextFormat(kListFormatFlags, 0, kEllipsisCharacter, 0);
  // looks_ holds raw pointers to the font and format, so they are set again wherever font_ or
  // format_ changes: in Rebuild, FreeFont and Release.
  looks_.font = font_.get();
  looks_.format = format_.get();
  return Attach(parent, {.bounds = MakeRect(x, y, width, height),
                         .kind = kKindListView,
                         .visible = o.visible.value_or(1)});
}

LRESULT ExListView::OnEvent(UINT /*code*/, WPARAM /*wparam*/, LPARAM /*lparam*/) { return -1; }
void ExListView::OnLayout(const Rect& /*inner*/, const Rect& /*header*/, const Rect& /*content*/) {}

LRESULT ExListView::HandleEvent(UINT code, WPARAM wparam, LPARAM lparam) {
  // A derived class's OnEvent sees every event first; any answer other than -1 skips the list's
  // own handling.
  const LRESULT hooked = OnEvent(code, wparam, lparam);
  if (hooked != -1) return hooked;
  switch (code) {
    case WM_CREATE:
      // The layout comes first because the later steps read its rectangles. The bars are created
      // before BuildHeader, which shows or hides the horizontal one, and are placed last.
      Layout();
      UpdateTotalWidth();
      CreateScrollBars();
      BuildBackground();
      BuildHeader(false);
      UpdateVisibleRows(true, true);
      PlaceScrollBars();
      break;
    case WM_DESTROY:
      Release();
      break;
    case WM_PAINT:
      // Each paint event redraws the visible rows into the painter's current image before
      // composing.
      UpdateVisibleRows(false, true);
      Paint();
      break;
    case WM_MOUSEMOVE: {
      const Gdiplus::PointF at = LocalPoint(lparam);
      input_.MouseMove(at.X, at.Y);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // A double click's press carries a mark instead of the key state.
      const bool marked = wparam == DBLCLK_MARK;
      const bool ctrl = marked ? KeyIsDown(VK_CONTROL) : (wparam & MK_CONTROL) != 0;
      const bool shift = marked ? KeyIsDown(VK_SHIFT) : (wparam & MK_SHIFT) != 0;
      const Gdiplus::PointF at = LocalPoint(lparam);
      input_.Press(at.X, at.Y, code == WM_RBUTTONDOWN, ctrl, shift);
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      const Gdiplus::PointF at = LocalPoint(lparam);
      input_.Release(at.X, at.Y, code == WM_RBUTTONUP);
      break;
    }
    case EXM_MOUSELEAVE:
      input_.MouseLeave();
      break;
    case WM_KEYDOWN:
      (void)KeyFilter(static_cast<int>(wparam));
      input_.Key(static_cast<int>(wparam), KeyIsDown(VK_SHIFT));
      break;
    case WM_MOUSEWHEEL:
      input_.Wheel(GET_WHEEL_DELTA_WPARAM(wparam));
      break;
    case EXM_GOTFOCUS:
    case EXM_LOSTFOCUS:
      // Only the current row is redrawn, since DrawRow takes the focus state into account.
      RedrawRow(model_.CurrentRow());
      break;
    case EXM_RESIZED:
      Rebuild();
      OnContentSized();
      break;
    case EXM_ALPHACHANGED:
      horizontal_.Alpha(static_cast<int>(lparam));
      vertical_.Alpha(static_cast<int>(lparam));
      break;
    case EXM_SNAPSHOT:
      // With single selection only the current row is redrawn; otherwise every visible row is
      // redrawn and composed.
      if (behaviour_.singleSelection) {
        RedrawRow(model_.CurrentRow());
      } else {
        UpdateVisibleRows(false, true);
        Paint();
      }
      break;
    case kListRowsChanged:
      // wparam carries the change kind and lparam the row.
      OnRowsChanged(wparam, static_cast<int>(lparam));
      break;
    case kListRowsCleared:
      // Clearing resets the horizontal position here; DeleteAllRows has already reset the vertical
      // one.
      horizontal_.Position(0);
      OnContentSized();
      UpdateVisibleRows(false, true);
      Paint();
      break;
    case kListScrollTo:
      // The view offset and the bar's position are both set, so they agree.
      SetScrollY(static_cast<int>(lparam));
      vertical_.Position(static_cast<int>(lparam));
      break;
    case kListContentSized:
      OnContentSized();
      break;
    case kListColumnsChanged:
      // Forced: a new title or image keeps the width but must show.
      BuildHeader(true);
      // lparam 1 (insert, delete or width change) also redraws the rows into a new image; 0 (title
      // or image only) rebuilds the header and composes.
      if (lparam == 1) UpdateVisibleRows(true, true);
      Paint();
      break;
    default:
      break;
  }
  return -1;
}

void ExListView::Release() {
  painter_.Release();
  model_ = ListModel{};
  layout_ = ListLayout{};
  headerIcons_.Set(nullptr);
  rowIcons_.Set(nullptr);
  font_.Free();
  format_.reset();
  // The looks pointers are cleared along with the font and format they point at.
  looks_.font = nullptr;
  looks_.format = nullptr;
  contentSizePending_ = false;
}

// --- layout ------------------------------------------------------------------------

void ExListView::Layout() {
  RunOnWindowThread([this] {
    const Rect bounds = Bounds();
    ListMetrics metrics;
    const float fontHeight = gdip::FontHeight(font_.get(), Graphics()).value_or(12.0f);
    // The row base height is the font height + 3, truncated; an unknown font height falls back to
    // 12, which gives 15.
    metrics.baseHeight = static_cast<int>(std::trunc(fontHeight + 3));
    metrics.headerIconHeight = headerIcons_.Height();
    metrics.rowIconWidth = rowIcons_.Width();
    metrics.rowIconHeight = rowIcons_.Height();
    layout_.Compute(bounds.width, bounds.height, layout_.view, headerHidden_, metrics);
    layout_.UpdateContentHeight(model_.RowCount());
    // The hook receives the rectangles just computed.
    OnLayout(layout_.inner, layout_.header, layout_.content);
  });
}

void ExListView::UpdateTotalWidth() { layout_.UpdateTotalWidth(model_.ColumnWidthSum()); }

void ExListView::Rebuild() {
  looks_.font = font_.get();
  Layout();
  UpdateTotalWidth();
  BuildBackground();
  BuildHeader(true);
  UpdateVisibleRows(true, true);
  PlaceScrollBars();
}

void ExListView::CreateScrollBars() {
  RunOnWindowThread([this] {
    const Rect bounds = Bounds();
    const auto x = static_cast<int>(bounds.x);
    const auto y = static_cast<int>(bounds.y);
    ScrollBarOptions options;
    options.visible = 0;
    options.orientation = kScrollHorizontal;
    horizontal_.Create(this, x, y, 10, 10, options);
    options.orientation = kScrollVertical;
    vertical_.Create(this, x, y, 10, 10, options);
    // They scroll the list but never take the keyboard focus from it.
    horizontal_.Focusable(0);
    vertical_.Focusable(0);
    horizontal_.SetScrollHandler([this](int position) { SetScrollX(position); });
    vertical_.SetScrollHandler([this](int position) { SetScrollY(position); });
    horizontal_.Step(kHorizontalStep);
    layout_.firstVisible = layout_.lastVisible = 1;
  });
}

void ExListView::PlaceScrollBars() {
  RunOnWindowThread([this] {
    const Rect bounds = Bounds();
    const Rect& c = layout_.content;
    // When the content is taller than the area the vertical bar shows, so the horizontal bar is 10
    // pixels shorter and leaves the corner free: with a content width of 300 it is 288 wide,
    // otherwise 298.
    const float tall = layout_.contentHeight > static_cast<int>(c.height) ? 10.0f : 0.0f;
    // The bars are positioned in the parent's coordinates (the control's bounds plus the content
    // offset), 10 pixels thick, along the bottom and right edges inside a 1-pixel inset.
    horizontal_.Move(bounds.x + c.x + 1, bounds.y + c.y + c.height - 10, c.width - 2 - tall, 10);
    vertical_.Move(bounds.x + c.x + c.width - 10, bounds.y + c.y + 1, 10, c.height - 2);
  });
}

void ExListView::BuildBackground() {
  RunOnWindowThread([this] {
    const Rect bounds = Bounds();
    painter_.BuildBackground(static_cast<int>(bounds.width), static_cast<int>(bounds.height));
  });
}

void ExListView::BuildHeader(bool force) {
  RunOnWindowThread([&] {
    // When the painter's BuildHeader returns false, or the view is not report, the horizontal bar
    // is left as it is.
    if (!painter_.BuildHeader(force) || layout_.view != kListReport) return;
    const bool wide = static_cast<float>(painter_.HeaderWidth()) > layout_.content.width;
    layout_.horizontalBar = wide;
    layout_.FitRows();
    horizontal_.Visible(wide ? 1 : 0);
    if (wide) {
      // Example: a header 500 wide over rows 300 wide gives a maximum of 500 - 300 - 2 = 198.
      horizontal_.Maximum(painter_.HeaderWidth() - static_cast<int>(layout_.rows.width) - 2);
    }
  });
}

void ExListView::OnContentSized() {
  // The flag is cleared first so that ContentSizeLater can post again.
  contentSizePending_ = false;
  layout_.UpdateContentHeight(model_.RowCount());
  const bool tall = layout_.contentHeight > static_cast<int>(layout_.rows.height);
  vertical_.Visible(tall ? 1 : 0);
  bool redraw = false;
  if (tall) {
    // Showing the bar narrows the rows through FitRows, so the rows must be redrawn.
    if (!layout_.verticalBar) {
      layout_.verticalBar = true;
      layout_.FitRows();
      redraw = true;
    }
    vertical_.Maximum(layout_.MaxScrollY());
    horizontal_.Width(static_cast<int>(layout_.rows.width) - 2);
    // Fewer rows than before: no blank space below the last one.
    if (-layout_.offsetY > layout_.MaxScrollY()) {
      // offsetY is kept negative: a maximum scroll of 120 gives offsetY -120.
      layout_.offsetY = -layout_.MaxScrollY();
      vertical_.Position(layout_.MaxScrollY());
      redraw = true;
    }
  } else {
    // When everything fits, a scrolled view returns to the top.
    if (layout_.offsetY != 0) {
      layout_.offsetY = 0;
      vertical_.Position(0);
      redraw = true;
    }
    if (layout_.verticalBar) {
      layout_.verticalBar = false;
      layout_.FitRows();
      redraw = true;
    }
    horizontal_.Width(static_cast<int>(layout_.content.width) - 2);
  }
  if (redraw) {
    UpdateVisibleRows(false, true);
    Paint();
  }
}

void ExListView::ContentSizeLater() {
  // At most one content-size event waits in the queue. If posting fails the flag stays false, so
  // the next insert tries again.
  if (contentSizePending_) return;
  contentSizePending_ = PostEvent(kListContentSized, 0, 0);
}

// --- painting --------------------------------------------------------------------

bool ExListView::HasKeyFocus() const noexcept { return KeyFocus(Host()) == this; }

void ExListView::SyncHostColour() noexcept {
  // The host's colour is read again before each row draw, since the host's background can change.
  looks_.hostBackground = Host() != nullptr ? Host()->BackgroundColor() : 0;
}

void ExListView::UpdateVisibleRows(bool newImage, bool draw) {
  RunOnWindowThread([&] {
    SyncHostColour();
    // newImage asks the painter for a new rows image; the visible range is then recomputed from
    // the offset, and with draw false nothing more happens.
    if (newImage) painter_.NewRowsImage();
    layout_.UpdateVisibleRange();
    if (!draw) return;
    const bool focus = HasKeyFocus();
    for (int row = layout_.firstVisible; row <= layout_.lastVisible; ++row) {
      painter_.DrawRow(row, focus);
    }
  });
}

void ExListView::Paint() {
  RunOnWindowThread([this] {
    PaintScope paint(*this);
    // The header is composed only when it has a height.
    if (paint) painter_.Compose(paint.graphics(), layout_.headerHeight > 0);
  });
}

void ExListView::DrawRow(int row, bool present) {
  RunOnWindowThread([&] {
    if (!layout_.InView(row)) return;
    SyncHostColour();
    painter_.DrawRow(row, HasKeyFocus());
    if (!present) return;
    // The row rectangle is moved into control coordinates by the content origin and the horizontal
    // offset, and only that area is cleared and composed again.
    Rect area = layout_.RowRect(row);
    area.x += layout_.content.x + static_cast<float>(layout_.offsetX);
    area.y += layout_.content.y;
    PaintScope paint(*this, PaintMode::kClear, area);
    if (paint) painter_.ComposeArea(paint.graphics(), area);
  });
}

int ExListView::RedrawRow(int row) {
  return RunOnWindowThread([&] {
    // Returns 1 when the row was in view and redrawn, 0 otherwise.
    if (!layout_.InView(row)) return 0;
    DrawRow(row, true);
    return 1;
  });
}

int ExListView::RedrawFrom(int row) {
  return RunOnWindowThread([&] {
    if (!layout_.InView(row)) return 0;
    SyncHostColour();
    const bool focus = HasKeyFocus();
    // Every row from the given one to the last visible one is redrawn, because an insert or a
    // delete shifts the rows below it; then the whole control is composed.
    for (int r = row; r <= layout_.lastVisible; ++r) painter_.DrawRow(r, focus);
    Paint();
    return 1;
  });
}

void ExListView::OnRowsChanged(WPARAM kind, int row) {
  if (kind == kRowRedrawn) {
    RedrawRow(row);
    return;
  }
  // A change inside the view is handled by RedrawFrom.
  if (RedrawFrom(row) != 0) return;
  // Rows above the view moved every row in it.
  if (row < layout_.firstVisible && vertical_.Visible() != 0) {
    // A deletion can leave the view past the new end, so the offset is clamped to the new maximum.
    if (kind == kRowDeleted && -layout_.offsetY > layout_.MaxScrollY()) {
      layout_.offsetY = -layout_.MaxScrollY();
    }
    UpdateVisibleRows(false, true);
    Paint();
  }
}

void ExListView::RedrawVisibleRows() {
  UpdateVisibleRows(false, true);
  Paint();
}

// --- scrolling -----------------------------------------------------------------------

void ExListView::SetScrollX(int position) {
  RunOnWindowThread([&] {
    // The offset is the negated position: position 40 gives offsetX -40.
    layout_.offsetX = -position;
    Paint();
  });
}

void ExListView::SetScrollY(int position) {
  RunOnWindowThread([&] {
    // The layout clamps the vertical position before it is stored.
    layout_.offsetY = -layout_.ClampScrollY(position);
    UpdateVisibleRows(false, true);
    Paint();
  });
}

void ExListView::ScrollToY(int position) {
  SetScrollY(position);
  // The bar is set to the clamped position, not the one that was asked for.
  vertical_.Position(-layout_.offsetY);
}

bool ExListView::VerticalBarShown() { return vertical_.Visible() != 0; }

bool ExListView::EnsureVisible(int row) {
  return RunOnWindowThread([&] {
    if (!model_.ValidIndex(row, std::nullopt)) return false;
    // A content size still waiting in the queue decides how far we may scroll.
    if (contentSizePending_) OnContentSized();
    if (layout_.RowFullyShown(row)) return true;
    // Scrolls so that the row sits at the bottom of the view, by sending the event that
    // kListScrollTo handles.
    SendEvent(kListScrollTo, 0, static_cast<LPARAM>(layout_.BottomAlignedPosition(row)));
    return true;
  });
}

Rect ExListView::RowRect(int row) {
  return RunOnWindowThread([&] { return layout_.RowRect(row); });
}

int ExListView::RowAtOffset(int offset) {
  return RunOnWindowThread([&] { return layout_.RowAtOffset(offset); });
}

std::optional<ListHit> ExListView::HitTest(int x, int y, bool wantColumn) {
  return RunOnWindowThread([&]() -> std::optional<ListHit> {
    const Gdiplus::PointF at = LocalPoint(MAKELPARAM(x, y));
    const int row = input_.RowAt(at.X, at.Y);
    // RowAt returns 0 when no row is hit; the column is 1 unless the caller asks for it.
    if (row == 0) return std::nullopt;
    return ListHit{row, wantColumn ? input_.ColumnAt(at.X) : 1};
  });
}

int ExListView::KeyFilter(int key) {
  if (KeyIsDown(VK_CONTROL)) return -1;
  // Returns -1 while Ctrl is down, 1 for the four arrow keys (VK_LEFT through VK_DOWN), and 0
  // otherwise.
  return key >= VK_LEFT && key <= VK_DOWN ? 1 : 0;
}

// --- image lists and font ----------------------------------------------------------------

void ExListView::SetImageLists(std::optional<HIMAGELIST> list0, std::optional<HIMAGELIST> header,
                               std::optional<HIMAGELIST> rows) {
  RunOnWindowThread([&] {
    if (list0) list0_ = *list0;
    if (header) headerIcons_.Set(*header);
    if (rows) rowIcons_.Set(*rows);
    // The lists are stored even before attaching; the rebuild happens only once the control is
    // attached.
    if (Handle() == nullptr) return;
    Rebuild();
    OnContentSized();
    Paint();
  });
}

void ExListView::FreeFont() {
  RunOnWindowThread([this] {
    font_.Free();
    looks_.font = nullptr;
  });
}

// --- columns -------------------------------------------------------------------------------

int ExListView::InsertColumn(const NewColumn& column) {
  return RunOnWindowThread([&] {
    const int index = model_.InsertColumn(column);
    // 0 means the model refused the column.
    if (index == 0) return 0;
    UpdateTotalWidth();
    // Sent, so the header and rows are rebuilt before InsertColumn returns.
    SendEvent(kListColumnsChanged, 0, 1);
    return index;
  });
}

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

bool ExListView::SetColumnWidth(int column, int width) {
  return RunOnWindowThread([&] {
    ListColumn* c = model_.Column(column);
    if (c == nullptr) return false;
    c->width = width;
    UpdateTotalWidth();
    // Posted, unlike the other column changes, so the header is rebuilt later from the queue.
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

int ExListView::InsertRow(const NewRow& row) {
  return RunOnWindowThread([&] {
    const int index = model_.InsertRow(row, rowTextColor_);
    if (index == 0) return 0;
    layout_.UpdateContentHeight(model_.RowCount());
    // The content height is updated at once, but the bars wait for one posted content-size event,
    // so a run of inserts updates them once.
    ContentSizeLater();
    // A row is drawn only when it is in view and repaint is not false.
    if (row.repaint.value_or(true) && layout_.InView(index)) {
      SendEvent(kListRowsChanged, kRowsInserted, index);
    }
    return index;
  });
}

bool ExListView::DeleteRow(int row) {
  return RunOnWindowThread([&] {
    if (!model_.DeleteRow(row)) return false;
    layout_.UpdateContentHeight(model_.RowCount());
    if (layout_.view == kListIconGrid) layout_.UpdateTotalWidth(0);
    // The content size is sent before the rows-changed event, so the maximum scroll is current
    // when OnRowsChanged clamps the offset.
    SendEvent(kListContentSized, 0, 0);
    SendEvent(kListRowsChanged, kRowDeleted, row);
    return true;
  });
}

void ExListView::DeleteAllRows() {
  RunOnWindowThread([this] {
    model_.DeleteAllRows();
    // The visible range and the offsets are reset before the cleared event repaints.
    layout_.firstVisible = layout_.lastVisible = 0;
    layout_.offsetX = layout_.offsetY = 0;
    layout_.contentHeight = 0;
    vertical_.Position(0);
    SendEvent(kListRowsCleared, 0, 0);
  });
}

bool ExListView::SetCellText(int row, int column, std::string text, std::optional<bool> repaint) {
  return RunOnWindowThread([&] {
    ListCell* cell = model_.Cell(row, column);
    if (cell == nullptr) return false;
    cell->text = std::move(text);
    if (repaint.value_or(true) && layout_.InView(row)) SendEvent(kListRowsChanged, kRowRedrawn, row);
    return true;
  });
}

std::string ExListView::CellText(int row, int column) {
  return RunOnWindowThread([&] {
    const ListCell* cell = model_.Cell(row, column);
    return cell != nullptr ? cell->text : std::string();
  });
}

bool ExListView::SetCellImage(int row, int column, int image, std::optional<bool> repaint) {
  return RunOnWindowThread([&] {
    ListCell* cell = model_.Cell(row, column);
    if (cell == nullptr) return false;
    cell->image = image;
    // Unlike text and colour, an image change repaints only when asked to.
    if (repaint.value_or(false) && layout_.InView(row)) SendEvent(kListRowsChanged, kRowRedrawn, row);
    return true;
  });
}

int ExListView::CellImage(int row, int column) {
  return RunOnWindowThread([&] {
    const ListCell* cell = model_.Cell(row, column);
    return cell != nullptr ? cell->image : 0;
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

int ExListView::RowState(int row, std::optional<int> state) {
  return RunOnWindowThread([&] {
    ListRow* r = model_.Row(row);
    if (r == nullptr) return 0;
    if (state) {
      // The selection and the selected state stay one.
      if (*state == kRowSelected) {
        // kRowSelected is recorded through the model's selection; any other value first leaves the
        // selection and is then stored. Nothing is redrawn here.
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
  return RunOnWindowThread([&] {
    if (!row) return model_.CurrentRow();
    // Every selected row is cleared and redrawn, the old current row is reset to normal, and then
    // the new row becomes current, anchor and selected. An invalid index leaves no current row and
    // returns 0.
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
    return next;
  });
}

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

int ExListView::Select(int row) {
  return RunOnWindowThread([&] {
    // Refused with 0 in single-selection mode or for an invalid row; a row that is already
    // selected still returns 1.
    if (behaviour_.singleSelection || !model_.ValidIndex(row, std::nullopt)) return 0;
    if (model_.AddToSelection(row)) RedrawRow(row);
    return 1;
  });
}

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
    int in = column.value_or(1);
    // Column -1 is kept only in report view; the other views search column 1.
    if (in == -1 && layout_.view != kListReport) in = 1;
    return model_.FindText(text, start.value_or(1), whole.value_or(true), in);
  });
}

int ExListView::FindTag(std::optional<int> start, std::intptr_t tag) {
  return RunOnWindowThread([&] { return model_.FindTag(start.value_or(1), tag); });
}

bool ExListView::ValidIndex(std::optional<int> row, std::optional<int> column) {
  return RunOnWindowThread([&] {
    // An empty model makes any given index invalid before the model is asked.
    if (row && model_.RowCount() == 0) return false;
    if (column && model_.ColumnCount() == 0) return false;
    return model_.ValidIndex(row, column);
  });
}

// --- callbacks ---------------------------------------------------------------------------

void ExListView::OnLeftClick(Callback routine) {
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
  // An empty callback is skipped.
  if (!routine) return;
  Callback call = routine;  // the routine may replace itself
  call(*this, row, value);
}

void ExListView::ShowTooltip(const std::string& text) { ApplyTooltip(text); }
void ExListView::RowPressed(int row) { Invoke(onPress_, row, 0); }
void ExListView::RowClicked(bool right, int row) {
  // right picks the right-click routine. Clicks pass 0 as the value, and checks pass 1 or 0.
  Invoke(right ? onRightClick_ : onLeftClick_, row, 0);
}
void ExListView::RowChecked(int row, bool checked) { Invoke(onCheck_, row, checked ? 1 : 0); }

}  // namespace tandrel
