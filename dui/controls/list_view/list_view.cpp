/*
 * Implements the list view control on top of ListLayout, ListModel, ListPainter and
 * ListScrollBars. Create fills the layout, looks and behaviour from the options and attaches the
 * control; HandleEvent then builds everything on creation, redraws rows on paint and routes the
 * list's own messages. Most work runs through RunOnWindowThread. Scroll positions live in the
 * layout as negative offsets. Content height changes may be posted for later, tracked by
 * contentSizePending_ so only one is queued at a time.
 */
#include "dui/controls/list_view/list_view.h"

#include <algorithm>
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
constexpr int kEllipsisCharacter = 3;

}  // namespace

// --- creation and events ---------------------------------------------------------

ExControl* ExListView::Create(ControlParent parent, int x, int y, int width, int height,
                              const ListViewOptions& o) {
  // A second Create on an attached control returns its handle and changes none of its settings.
  if (Handle() != nullptr) return Handle();  // attached already: nothing changes
  const int view = o.view.value_or(kListReport);
  layout_ = ListLayout{};
  layout_.view = view;
  looks_ = ListLooks{};
  // The icon grid always puts icons on top, report and single-column views at the left edge; only
  // the other views read the option.
  looks_.iconPlacement = view == kListIconGrid ? kImageAtTop
                         : view == kListReport || view == kListSingleColumn
                             ? kImageAtLeftEdge
                             : o.iconPlacement.value_or(kImageAtLeftEdge);
  // Icon grid and single-column views never show a header.
  headerHidden_ = view == kListIconGrid || view == kListSingleColumn || o.headerHidden.value_or(0) != 0;
  // Default grid lines: both kinds in report view, none in the others.
  looks_.gridLines = o.gridLines.value_or(view == kListReport ? kGridRows | kGridColumns : 0);
  behaviour_ = ListBehaviour{};
  behaviour_.singleSelection = o.singleSelection.value_or(1) != 0;
  // Check boxes are only ever on in report view.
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
  looks_.font = font_.get();
  looks_.format = format_.get();
  return Attach(parent, {.bounds = MakeRect(x, y, width, height),
                         .kind = ControlKind::kListView,
                         .visible = o.visible.value_or(1)});
}

// -1 means not handled; an override returning anything else stops HandleEvent there.
LRESULT ExListView::OnEvent(const ControlEvent& /*event*/) { return -1; }
void ExListView::OnLayout(const Rect& /*inner*/, const Rect& /*header*/, const Rect& /*content*/) {}

LRESULT ExListView::HandleEvent(const ControlEvent& event) {
  const LRESULT hooked = OnEvent(event);
  if (hooked != -1) return hooked;
  // Mouse and key events go to HandleInput before any message code is looked at.
  if (event.mouse || event.key) return HandleInput(event);
  switch (event.code) {
    // Order matters: the layout and total width come before the header, whose width may show the
    // horizontal bar and shrink the rows; the rows image is made from that final layout.
    case WM_CREATE:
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
      // Redraws the visible rows into the existing rows image before composing.
      UpdateVisibleRows(false, true);
      Paint();
      break;
    case EXM_MOUSELEAVE:
      input_.MouseLeave();
      break;
    case EXM_GOTFOCUS:
      // With the key focus the current row may first move to a fully shown row; the redraw adds
      // the dashed frame, and losing focus redraws it without.
      if (HasKeyFocus()) PlaceFocusMark();
      RedrawRow(model_.CurrentRow());
      break;
    case EXM_LOSTFOCUS:
      RedrawRow(model_.CurrentRow());
      break;
    case EXM_RESIZED:
      Rebuild();
      OnContentSized();
      break;
    case EXM_ALPHACHANGED:
      bars_.Alpha(static_cast<int>(event.lparam));
      break;
    case EXM_SNAPSHOT:
      // With single selection only the current row is redrawn; otherwise every visible row.
      if (behaviour_.singleSelection) {
        RedrawRow(model_.CurrentRow());
      } else {
        UpdateVisibleRows(false, true);
        Paint();
      }
      break;
    default:
      OnListMessage(event);
      break;
  }
  return -1;
}

// Mouse and keys; they may move the selection, and screen readers hear of it after.
LRESULT ExListView::HandleInput(const ControlEvent& event) {
  // The selection is recorded only for events that can change it, so AnnounceSelection can compare
  // after the input.
  const bool selecting = event.code == WM_LBUTTONDOWN || event.code == WM_RBUTTONDOWN ||
                         event.code == WM_LBUTTONUP || event.code == WM_KEYDOWN;
  const SelectionMark before = selecting ? MarkSelection() : SelectionMark{};
  switch (event.code) {
    case WM_MOUSEMOVE: {
      const Gdiplus::PointF at = event.mouse->local;
      input_.MouseMove(at.X, at.Y);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      const MouseInput& mouse = *event.mouse;
      input_.Press(mouse.local.X, mouse.local.Y, mouse.button == MouseButton::kRight,
                   HasFlags(mouse.modifiers, KeyModifiers::kControl),
                   HasFlags(mouse.modifiers, KeyModifiers::kShift));
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      const MouseInput& mouse = *event.mouse;
      const bool right = mouse.button == MouseButton::kRight;
      input_.Release(mouse.local.X, mouse.local.Y, right);
      // The context menu is asked for with client coordinates, after the release was handled.
      if (right) AskForContextMenu(mouse.client);
      break;
    }
    case WM_KEYDOWN: {
      const KeyInput& key = *event.key;
      // Keys for which EditingKey is true are left to the host.
      if (EditingKey(static_cast<int>(key.key))) break;
      // A key the list used is no Space or Enter for the host to click with.
      if (input_.Key(static_cast<int>(key.key), HasFlags(key.modifiers, KeyModifiers::kShift))) {
        AnnounceSelection(before);
        return 0;
      }
      break;
    }
    case WM_MOUSEWHEEL:
      input_.Wheel(event.mouse->wheelDelta);
      break;
    default:
      break;
  }
  if (selecting) AnnounceSelection(before);
  return -1;
}

// The list's own messages, which its operations send or post to the window's thread.
void ExListView::OnListMessage(const ControlEvent& event) {
  switch (event.code) {
    case kListRowsChanged:
      OnRowsChanged(event.wparam, static_cast<int>(event.lparam));
      break;
    case kListRowsCleared:
      // Clearing the rows resets the horizontal bar's position to 0.
      bars_.horizontal().Position(0);
      OnContentSized();
      UpdateVisibleRows(false, true);
      Paint();
      break;
    case kListScrollTo:
      // The offset is set first (clamped), then the bar is moved to the requested position.
      SetScrollY(static_cast<int>(event.lparam));
      bars_.vertical().Position(static_cast<int>(event.lparam));
      break;
    case kListContentSized:
      // Posted (wparam 1): an EnsureVisible since may have sized the content already.
      if (event.wparam == 0 || contentSizePending_) OnContentSized();
      break;
    case kListColumnsChanged:
      // Forced: a new title or image keeps the width but must show.
      BuildHeader(true);
      // lparam 1 also makes a new rows image before redrawing the rows.
      if (event.lparam == 1) UpdateVisibleRows(true, true);
      Paint();
      break;
    default:
      break;
  }
}

void ExListView::PlaceFocusMark() {
  if (model_.RowCount() == 0) return;
  const int current = model_.CurrentRow();
  const ListRow* row = model_.Row(current);
  // A selected current row keeps its place, shown or not: the keys go on from it.
  if (row != nullptr && (row->state == kRowSelected || layout_.RowFullyShown(current))) return;
  // Rows count from 1. Example: first visible row 5 partly hidden, row 6 fully shown gives current
  // row 6; with no fully shown row the search stops at the last visible row.
  int top = std::max(layout_.firstVisible, 1);
  while (top < layout_.lastVisible && !layout_.RowFullyShown(top)) ++top;
  model_.SetCurrentRow(top);
}

void ExListView::Release() {
  painter_.Release();
  model_ = ListModel{};
  layout_ = ListLayout{};
  headerIcons_.Set(nullptr);
  rowIcons_.Set(nullptr);
  font_.Free();
  // The looks pointers are cleared with the font and format, so no draw reads them after they are
  // freed.
  format_.reset();
  looks_.font = nullptr;
  looks_.format = nullptr;
  // A posted content-size message (wparam 1) arriving after this is ignored, since the flag is
  // false.
  contentSizePending_ = false;
}

// --- layout ------------------------------------------------------------------------

void ExListView::Layout() {
  RunOnWindowThread([this] {
    const Rect bounds = Bounds();
    ListMetrics metrics;
    // Falls back to 12 when the font height cannot be read; the base height is then 15.
    const float fontHeight = gdip::FontHeight(font_.get(), Graphics()).value_or(12.0f);
    metrics.baseHeight = static_cast<int>(std::trunc(fontHeight + 3));
    metrics.headerIconHeight = headerIcons_.Height();
    metrics.rowIconWidth = rowIcons_.Width();
    metrics.rowIconHeight = rowIcons_.Height();
    layout_.Compute(bounds.width, bounds.height, layout_.view, headerHidden_, metrics);
    // Content height is recomputed from the row count after every layout.
    layout_.UpdateContentHeight(model_.RowCount());
    OnLayout(layout_.inner, layout_.header, layout_.content);
  });
}

void ExListView::UpdateTotalWidth() { layout_.UpdateTotalWidth(model_.ColumnWidthSum()); }

void ExListView::Rebuild() {
  // The font pointer is taken again so the looks match font_ before measuring.
  looks_.font = font_.get();
  Layout();
  UpdateTotalWidth();
  BuildBackground();
  // Forced, since a resize or new icons can change the header without changing its width.
  BuildHeader(true);
  UpdateVisibleRows(true, true);
  PlaceScrollBars();
}

void ExListView::CreateScrollBars() {
  RunOnWindowThread([this] {
    bars_.Create(this, {.horizontal = [this](int position) { SetScrollX(position); },
                        .vertical = [this](int position) { SetScrollY(position); }});
    // The visible range starts at row 1 only.
    layout_.firstVisible = layout_.lastVisible = 1;
  });
}

void ExListView::PlaceScrollBars() {
  RunOnWindowThread([this] { bars_.Place(Bounds(), layout_); });
}

void ExListView::BuildBackground() {
  RunOnWindowThread([this] {
    const Rect bounds = Bounds();
    painter_.SetScale(Scale());
    painter_.BuildBackground(static_cast<int>(bounds.width), static_cast<int>(bounds.height));
  });
}

void ExListView::BuildHeader(bool force) {
  RunOnWindowThread([&] {
    painter_.SetScale(Scale());
    // The scrollbars are refitted only when a new header was made and the view is report.
    if (!painter_.BuildHeader(force) || layout_.view != kListReport) return;
    bars_.FitHeader(layout_, painter_.HeaderWidth());
  });
}

void ExListView::OnContentSized() {
  // Cleared first, so a posted kListContentSized that arrives afterwards does nothing.
  contentSizePending_ = false;
  layout_.UpdateContentHeight(model_.RowCount());
  if (bars_.FitContent(layout_)) {
    UpdateVisibleRows(false, true);
    Paint();
  }
}

void ExListView::ContentSizeLater() {
  if (contentSizePending_) return;
  // The flag follows PostEvent's result: a failed post leaves it false so the next call tries
  // again, and calls while one is queued post nothing.
  contentSizePending_ = PostEvent(kListContentSized, 1, 0);
}

// --- painting --------------------------------------------------------------------

bool ExListView::HasKeyFocus() const noexcept { return KeyFocus(Host()) == this; }

void ExListView::SyncHostColour() noexcept {
  // Read before each drawing so hot and selected fills derived from the host colour follow it;
  // with no host it is 0.
  looks_.hostBackground = Host() != nullptr ? Host()->BackgroundColor() : 0;
}

void ExListView::UpdateVisibleRows(bool newImage, bool draw) {
  RunOnWindowThread([&] {
    SyncHostColour();
    if (newImage) {
      painter_.SetScale(Scale());
      painter_.NewRowsImage();
    }
    // The visible range is updated even when draw is false.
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
    // The header is composed only when the layout gives it height.
    if (paint) painter_.Compose(paint.graphics(), layout_.headerHeight > 0);
  });
}

void ExListView::DrawRow(int row, bool present) {
  RunOnWindowThread([&] {
    if (!layout_.InView(row)) return;
    SyncHostColour();
    painter_.DrawRow(row, HasKeyFocus());
    if (!present) return;
    Rect area = layout_.RowRect(row);
    // The row rect is in rows-image coordinates; adding the content origin and horizontal offset
    // gives the area in control coordinates.
    area.x += layout_.content.x + static_cast<float>(layout_.offsetX);
    area.y += layout_.content.y;
    PaintScope paint(*this, PaintMode::kClear, area);
    if (paint) painter_.ComposeArea(paint.graphics(), area);
  });
}

int ExListView::RedrawRow(int row) {
  return RunOnWindowThread([&] {
    if (!layout_.InView(row)) return 0;
    DrawRow(row, true);
    return 1;
  });
}

// Redraws from the changed row to the last visible one, then composes the whole control; returns
// 0, drawing nothing, when the row is out of view.
int ExListView::RedrawFrom(int row) {
  return RunOnWindowThread([&] {
    if (!layout_.InView(row)) return 0;
    SyncHostColour();
    const bool focus = HasKeyFocus();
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
  if (RedrawFrom(row) != 0) return;
  // Rows above the view moved every row in it.
  if (row < layout_.firstVisible && bars_.vertical().Visible() != 0) {
    // A deletion can leave the offset past the new maximum scroll, so it is pulled back before
    // redrawing.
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
    // Only composing is needed: the horizontal offset is applied when the rows image is copied.
    layout_.offsetX = -position;
    Paint();
  });
}

void ExListView::SetScrollY(int position) {
  RunOnWindowThread([&] {
    // The position is clamped, and the rows are redrawn because the rows image holds only the rows
    // in view.
    layout_.offsetY = -layout_.ClampScrollY(position);
    UpdateVisibleRows(false, true);
    Paint();
  });
}

void ExListView::ScrollToY(int position) {
  SetScrollY(position);
  // The bar takes the clamped position, not the requested one.
  bars_.vertical().Position(-layout_.offsetY);
}

bool ExListView::VerticalBarShown() { return bars_.vertical().Visible() != 0; }

bool ExListView::EnsureVisible(int row) {
  return RunOnWindowThread([&] {
    if (!model_.ValidIndex(row, std::nullopt)) return false;
    // A content size still waiting in the queue decides how far we may scroll.
    if (contentSizePending_) OnContentSized();
    if (layout_.RowFullyShown(row)) return true;
    // Scrolls so the row ends at the bottom of the view; an already fully shown row causes no
    // scroll.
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
    const Gdiplus::PointF at = LocalPoint(POINT{x, y});
    const int row = input_.RowAt(at.X, at.Y);
    // Row 0 means the point hits no row; without wantColumn the column is reported as 1.
    if (row == 0) return std::nullopt;
    return ListHit{row, wantColumn ? input_.ColumnAt(at.X) : 1};
  });
}

// --- image lists and font ----------------------------------------------------------------

void ExListView::SetImageLists(std::optional<HIMAGELIST> list0, std::optional<HIMAGELIST> header,
                               std::optional<HIMAGELIST> rows) {
  RunOnWindowThread([&] {
    // Only the lists passed in are replaced; before the control is attached they are just stored.
    if (list0) list0_ = *list0;
    if (header) headerIcons_.Set(*header);
    if (rows) rowIcons_.Set(*rows);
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

}  // namespace tandrel
