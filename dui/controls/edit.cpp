/*
 * Implements a GBK text box: the text lives in buffer_ as lines, selection_ holds an anchor and a
 * caret as line and column points, and view_ holds the scroll offsets and the text, padded and
 * caret rectangles. Window events enter through HandleEvent, which first offers them to the
 * OnEvent hook and then routes keys, characters, input-method results, mouse, wheel, focus and
 * timer ticks to handlers that edit the buffer or move the selection. InsertText and
 * DeleteSelection change the buffer, then call Relayout, PlaceCaret (which also moves the scroll
 * bars), Refresh and NotifyChange, in that order. Paint rebuilds the text rectangle on each call,
 * and the caret blinks on a timer whose id is the control handle.
 */
#include "dui/controls/edit.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "base/text_conversion.h"
#include "dui/controls/control_setup.h"
#include "dui/controls/edit_clipboard.h"
#include "dui/controls/edit_context_menu.h"
#include "dui/controls/edit_measurer.h"
#include "dui/controls/edit_painter.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/menu.h"
#include "dui/core/toolkit.h"

namespace tandrel {

namespace {

// NoFontFallback, MeasureTrailingSpaces, NoClip; LineLimit for wrapped lines.
constexpr int kEditFormatFlags = 0x400 | 0x800 | 0x4000;
constexpr int kLineLimit = 0x2000;
// The value of IDC_IBEAM, passed as the control's cursor id.
constexpr int kIBeam = 32513;
// One tab interval; GDI+ repeats the last tab stop along the line.
constexpr float kTabStop = 8.0f;
// "微软雅黑" in GBK.
constexpr char kYaHei[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";
// The key the input method reports while it takes keys for a composition.
constexpr WPARAM kProcessKey = 229;

// Drops the fraction toward zero, as the int conversion does: 12.9 gives 12 and -3.7 gives -3.
int Truncate(float value) noexcept { return static_cast<int>(value); }

// True if any byte is 0x80 or above, as a GBK double-byte character always has; pure ASCII gives
// false.
bool HasHighByte(const std::string& text) noexcept {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A half-open test: a point on the right or bottom edge, such as x equal to r.x + r.width, is
// outside.
bool Contains(const Rect& r, float x, float y) noexcept {
  return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

}  // namespace

// A multi-line box that scrolls only vertically, so at creation its format also gets the
// line-limit flag.
EditOptions KeywordBoxOptions() {
  EditOptions options;
  options.fontName = kYaHei;
  options.multiLine = 1;
  options.mode = kEditModeNormal;
  options.scrollFlags = kEditScrollVertical;
  return options;
}

// ---- creation and events ----

ExControl* ExEdit::Create(ControlParent parent, int left, int top, int width, int height,
                          const EditOptions& o) {
  if (Handle() != nullptr) return Handle();  // attached already: nothing changes
  textBrush_ = gdip::CreateSolidBrush(o.textColor.value_or(kDefaultTextColor));
  backColor_ = o.backColor.value_or(kDefaultBackColor);
  borderColor_ = o.borderColor.value_or(kDefaultBorderColor);
  font_.Open(o.fontName, o.fontSize, o.fontStyle);
  multiLine_ = o.multiLine.value_or(0) != 0;
  mode_ = o.mode.value_or(kEditModeNormal);
  passwordChar_ = o.passwordChar.value_or("*");
  // A single-line box never has scroll bars; a multi-line box given no flags gets both.
  scrollFlags_ = multiLine_ ? o.scrollFlags.value_or(kEditScrollHorizontal | kEditScrollVertical) : 0;
  buffer_.SetText(o.text.value_or(std::string()), multiLine_, mode_, passwordChar_);
  format_ = MakeTextFormat(kEditFormatFlags | (scrollFlags_ == kEditScrollVertical ? kLineLimit : 0),
                           Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingNone, 0);
  gdip::SetTabStops(format_.get(), 1.0f, {kTabStop});
  // Always focusable, with the I-beam cursor; visible unless told otherwise.
  return Attach(parent, {.bounds = MakeRect(left, top, width, height),
                         .kind = kKindEditBox,
                         .visible = o.visible.value_or(1),
                         .focusable = 1,
                         .cursorId = kIBeam});
}

LRESULT ExEdit::OnTextRect(PaintContext& /*context*/, Rect& /*textRect*/) { return 0; }
LRESULT ExEdit::OnEvent(UINT /*code*/, WPARAM /*wparam*/, LPARAM /*lparam*/) { return -1; }

// A subclass hook that returns anything but -1 takes the event whole and skips all the handling
// below.
LRESULT ExEdit::HandleEvent(UINT code, WPARAM wparam, LPARAM lparam) {
  const LRESULT hooked = OnEvent(code, wparam, lparam);
  if (hooked != -1) return hooked;
  switch (code) {
    case WM_CREATE:
      OnCreate();
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SETTEXT:
      // A null wparam clears the text; lparam 1 moves the caret to the end.
      SetTextNow(wparam != 0 ? reinterpret_cast<const char*>(wparam) : "", lparam == 1);
      break;
    case WM_GETTEXT:
      return reinterpret_cast<LRESULT>(buffer_.TextPointer());
    case WM_KEYDOWN:
      // Any key other than the input method's marker ends the wait for an echo, so a later
      // identical character the user types is not swallowed.
      if (wparam != kProcessKey) imeEcho_.clear();
      return HandleKey(wparam, lparam, false);
    case WM_CHAR:
    case WM_IME_CHAR:
      OnChar(static_cast<wchar_t>(wparam));
      break;
    case WM_IME_COMPOSITION:
      OnImeComposition(lparam);
      break;
    case WM_COMMAND:
      // Menu commands share the key handler with fromMenu set, and their wparam is read as the
      // shortcut letter.
      return HandleKey(wparam, lparam, true);
    case WM_TIMER:
      // Only the blink timer, whose id is the control handle, toggles the caret here; an odd phase
      // shows it.
      if (wparam == reinterpret_cast<WPARAM>(Handle())) DrawCaret(blinkPhase_ % 2 != 0, false);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      OnMouse(code, wparam, lparam);
      break;
    case WM_MOUSEWHEEL:
      OnWheel(wparam);
      break;
    case EXM_GOTFOCUS:
      OnFocus(true);
      break;
    case EXM_LOSTFOCUS:
      OnFocus(false);
      break;
    case EXM_RESIZED:
      Paint(true);
      break;
    case EXM_ALPHACHANGED:
      // The new alpha goes only to the scroll bars in use.
      if ((scrollFlags_ & kEditScrollHorizontal) != 0) hScrollBar_.Alpha(static_cast<int>(lparam));
      if ((scrollFlags_ & kEditScrollVertical) != 0) vScrollBar_.Alpha(static_cast<int>(lparam));
      break;
    default:
      break;
  }
  // The box paints itself through Paint; WM_PAINT gets no answer.
  return -1;
}

// Returns the view and the selection to their starting state before anything is drawn.
void ExEdit::OnCreate() {
  view_ = EditView{};
  selection_.Reset();
  // Both bars are created for a multi-line box even when one is hidden, so the scroll flags only
  // choose visibility; a single-line box gets none.
  if (multiLine_) {
    ScrollBarOptions vertical;
    vertical.orientation = kScrollVertical;
    vertical.visible = (scrollFlags_ & kEditScrollVertical) != 0 ? 1 : 0;
    vScrollBar_.Create(this, 0, 0, 0, 0, vertical);
    ScrollBarOptions horizontal;
    horizontal.orientation = kScrollHorizontal;
    horizontal.visible = (scrollFlags_ & kEditScrollHorizontal) != 0 ? 1 : 0;
    hScrollBar_.Create(this, 0, 0, 0, 0, horizontal);
    for (ExScrollBar* bar : {&vScrollBar_, &hScrollBar_}) bar->FrameInterval(0);
    // The bars report their positions back, and OnVScroll and OnHScroll turn them into negative
    // scroll offsets.
    vScrollBar_.SetScrollHandler([this](int position) { OnVScroll(position); });
    hScrollBar_.SetScrollHandler([this](int position) { OnHScroll(position); });
  }
  // Paint(true) sizes the text rectangle and lays the lines out before the caret is placed against
  // them.
  Paint(true);
  PlaceCaret(false);
}

// Empties the box so a later creation starts clean: the text, format and font go, the blink timer
// and system caret are released, and the input method is reattached.
void ExEdit::OnDestroy() {
  buffer_.SetText("", multiLine_, mode_, passwordChar_);
  format_.reset();
  FreeFont();
  view_ = EditView{};
  selection_.Reset();
  blinkTimer_.Stop();
  systemCaret_.Destroy();
  ime_.Reattach();
  imeEcho_.clear();
  multiClickPending_ = false;
}

// ---- properties ----

std::string ExEdit::Text(std::optional<std::string> text, int caretToEnd) {
  return RunOnWindowThread([&]() -> std::string {
    if (!text) return buffer_.Text();
    SetTextNow(*text, caretToEnd == 1);
    return *text;
  });
}

// Replacing the text resets scrolling and the selection, lays out every line and recomputes the
// bar ranges before the change handler runs.
void ExEdit::SetTextNow(const std::string& text, bool caretToEnd) {
  buffer_.SetText(text, multiLine_, mode_, passwordChar_);
  view_.scrollX = 0;
  view_.scrollY = 0;
  selection_.Reset();
  Relayout(true);
  UpdateScrollbars(false, true);
  NotifyChange();
  if (caretToEnd) {
    selection_.caret = EditPoint{buffer_.LineCount(), buffer_.LineLength(buffer_.LineCount())};
    selection_.Collapse();
    view_.ScrollToEnd(buffer_);
    PlaceCaret(true);
  } else {
    PlaceCaret(false);
  }
  // Painted once the caret's scrolling is known.
  Paint();
  if (!Focused()) blinkTimer_.Stop();
}

void ExEdit::SetTextColor(Argb argb) {
  RunOnWindowThread([&] {
    textBrush_ = gdip::CreateSolidBrush(argb);
    Paint();
  });
}

Argb ExEdit::BackColor(std::optional<Argb> argb) {
  return RunOnWindowThread([&] {
    if (argb) {
      backColor_ = *argb;
      Paint();
    }
    return backColor_;
  });
}

// Changes only the field: there is no repaint, and text already entered is not checked against the
// new mode.
int ExEdit::Mode(std::optional<int> mode) {
  return RunOnWindowThread([&] {
    if (mode) mode_ = *mode;
    return mode_;
  });
}

void ExEdit::SetChangeHandler(ChangeHandler handler) {
  RunOnWindowThread([&] { changeHandler_ = std::move(handler); });
}

void ExEdit::FreeFont() { font_.Free(); }

// Called after each edit except DeleteSelection(true), which InsertText uses so that one insertion
// notifies only once.
void ExEdit::NotifyChange() {
  RunOnWindowThread([this] {
    if (changeHandler_) changeHandler_(*this);
  });
}

// Converts both ends of the selection to byte offsets and asks the buffer for the text between
// them.
std::string ExEdit::SelectedText() {
  return RunOnWindowThread([this] {
    return buffer_.TextRange(PointToByte(buffer_, selection_.anchor),
                             PointToByte(buffer_, selection_.caret));
  });
}

int ExEdit::ColumnToByte(int line, int column) {
  return RunOnWindowThread([&] { return buffer_.ColumnToByte(line, column); });
}

// ---- editing ----

int ExEdit::DeleteSelection(bool quiet) {
  // Returns 0 only for an empty selection, and 1 both after a deletion and in read-only mode,
  // where nothing is deleted; Backspace relies on the 0 to fall back to deleting one character.
  return RunOnWindowThread([&] {
    if (mode_ == kEditModeReadOnly) return 1;
    if (selection_.Empty()) return 0;
    const int a = PointToByte(buffer_, selection_.anchor);
    const int b = PointToByte(buffer_, selection_.caret);
    // The caret moves to the start of the selection before the buffer changes, since that point
    // stays valid once the range is gone.
    selection_.caret = selection_.Start();
    selection_.Collapse();
    buffer_.DeleteRange(a, b, multiLine_);
    Relayout(false);
    PlaceCaret(true);
    // A view line beyond the shortened buffer would point nowhere, so it falls back to 0.
    if (!buffer_.IsValidLine(view_.firstVisibleLine)) view_.firstVisibleLine = 0;
    if (!buffer_.IsValidLine(view_.lastDrawnLine)) view_.lastDrawnLine = 0;
    Refresh();
    if (!quiet) NotifyChange();
    return 1;
  });
}

void ExEdit::InsertText(const std::string& text) {
  RunOnWindowThread([&] {
    if (mode_ == kEditModeReadOnly || text.empty()) return;
    // Any selection is replaced quietly; the one NotifyChange at the end covers both steps.
    DeleteSelection(true);
    const int at = PointToByte(buffer_, selection_.caret);
    const int before = buffer_.Length();
    // If the buffer keeps 4 of 6 bytes given, Length grows by 4 and the caret lands at at + 4.
    buffer_.InsertAt(at, text, multiLine_);
    // The caret goes after what the buffer kept of the text.
    selection_.caret = PointOfByte(buffer_, at + buffer_.Length() - before);
    selection_.Collapse();
    Relayout(false);
    float margin = 0;
    if (multiLine_) {
      // How far the text reaches below the caret's line: its measured height,
      // or a line per CR LF (a long paste is not measured as a whole).
      margin = static_cast<float>(buffer_.LineHeight());
      if (text.find("\r\n") == std::string::npos) {
        if (const std::optional<Gdiplus::RectF> box =
                gdip::MeasureString(Graphics(), GbkToWide(text), font_.get(),
                                    MeasuringRect(view_.textRect, scrollFlags_), format_.get())) {
          margin = box->Height;
        }
      } else {
        std::size_t breaks = 0;
        // Counts CR LF pairs that do not overlap: "a\r\nb\r\nc" has 2, so the margin becomes 3
        // line heights.
        for (std::size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i + 2)) ++breaks;
        margin *= static_cast<float>(breaks + 1);
      }
    }
    // Text inserted on the last line scrolls the view to the end so that it shows.
    if (selection_.caret.line == buffer_.LineCount()) view_.ScrollToEnd(buffer_);
    PlaceCaret(true, margin);
    Refresh();
    NotifyChange();
  });
}

// The beep answers a ReadText report of dropped text; lone line feeds become CR LF before
// insertion.
void ExEdit::Paste() {
  bool dropped = false;
  const std::optional<std::string> text = EditClipboard::ReadText(Window(), &dropped);
  if (dropped) MessageBeep(MB_OK);
  if (text && !text->empty()) InsertText(LoneLineFeedsToCrLf(*text));
}

LRESULT ExEdit::HandleKey(WPARAM key, LPARAM /*lparam*/, bool fromMenu) {
  return RunOnWindowThread([&]() -> LRESULT {
    if (fromMenu || KeyIsDown(VK_CONTROL)) {
      // In password mode every Ctrl shortcut and menu command is swallowed with 0, so the text
      // can't be copied, cut or selected whole.
      if (mode_ == kEditModePassword) return 0;
      switch (key) {
        case 'A':
          selection_.SelectAll(buffer_);
          view_.ScrollToEnd(buffer_);
          PlaceCaret(true);
          Paint();
          DrawCaret(Focused(), true);
          return 0;
        case 'C':
          if (const std::string text = SelectedText(); !text.empty()) {
            EditClipboard::WriteText(Window(), text);
          }
          return 0;
        case 'V':
          Paste();
          return 0;
        case 'X':
          // Cut in read-only mode is passed on as unhandled (-1), while copy still works there.
          if (mode_ == kEditModeReadOnly) return -1;
          if (const std::string text = SelectedText(); !text.empty()) {
            EditClipboard::WriteText(Window(), text);
            DeleteSelection();
          }
          return 0;
        default:
          return -1;
      }
    }
    // Shift is ignored in password mode, so the arrows there never extend a selection.
    const bool shift = ShiftHeld();
    switch (key) {
      case VK_BACK:
        // With no selection, StepBack makes one over the character before the caret, and the
        // second call deletes it.
        if (DeleteSelection() == 0) {
          selection_.StepBack(buffer_);
          DeleteSelection();
        }
        return 0;
      case VK_DELETE:
        // Without a selection the character after the caret goes (at a
        // line's end: the line break, joining the next line).
        if (DeleteSelection() == 0) {
          const EditPoint caret = selection_.caret;
          selection_.Right(buffer_, multiLine_, true);
          selection_.anchor = caret;
          if (!selection_.Empty()) DeleteSelection();
        }
        return 0;
      case VK_RETURN:
        if (multiLine_) InsertText("\r\n");
        return 0;
      // Consumed as a key; the space itself arrives as a character.
      case VK_SPACE:
        return 0;
      case VK_END:
        selection_.End(buffer_, shift);
        break;
      case VK_HOME:
        selection_.Home(shift);
        break;
      case VK_LEFT:
        selection_.Left(buffer_, multiLine_, shift);
        break;
      case VK_RIGHT:
        selection_.Right(buffer_, multiLine_, shift);
        break;
      case VK_UP:
        // Up and Down do nothing in a single-line box but still report the key handled.
        if (!multiLine_) return 0;
        selection_.Up(buffer_, shift);
        break;
      case VK_DOWN:
        if (!multiLine_) return 0;
        selection_.Down(buffer_, shift);
        break;
      default:
        return -1;
    }
    // Every caret move scrolls the caret into view and refreshes the bars and the painting.
    PlaceCaret(true);
    Refresh();
    return 0;
  });
}

void ExEdit::OnChar(wchar_t unit) {
  // Units that repeat an input-method result already inserted by OnImeComposition are swallowed
  // one at a time; the first mismatch ends the echo and the unit is handled normally.
  if (!imeEcho_.empty()) {
    if (imeEcho_.front() == unit) {
      imeEcho_.erase(0, 1);
      return;
    }
    imeEcho_.clear();
  }
  // Backspace, Enter and Tab arrive as keys; the low half of a surrogate pair
  // was refused with its high half.
  if (unit < 28 || unit == 127 || (unit >= 0xDC00 && unit <= 0xDFFF)) return;
  // Integer mode lets only digits and the minus sign through, at any place in the text.
  if (mode_ == kEditModeInteger && !((unit >= L'0' && unit <= L'9') || unit == L'-')) return;
  if (mode_ == kEditModeDecimal) {
    if (unit < 45 || unit > 57) return;
    // Decimal mode allows a single point in the whole text.
    if (unit == L'.' && buffer_.Text().find('.') != std::string::npos) return;
  }
  const std::optional<std::string> gbk = WideToGbkExact(std::wstring_view(&unit, 1));
  if (!gbk || gbk->empty()) {
    MessageBeep(MB_OK);  // GBK cannot hold it
    return;
  }
  InsertText(*gbk);
}

void ExEdit::OnImeComposition(LPARAM lparam) {
  const std::optional<std::wstring> result = ImeResultString(Window(), lparam);
  // Only results holding non-ASCII bytes are inserted here. The result is then kept in imeEcho_,
  // so the same units arriving as character events are not inserted a second time.
  if (!result) return;
  bool dropped = false;
  const std::string gbk = HoldableGbk(*result, &dropped);
  if (dropped) MessageBeep(MB_OK);
  // Plain ASCII results come as character events.
  if (!HasHighByte(gbk)) return;
  InsertText(gbk);
  imeEcho_ = *result;
}

// ---- mouse and focus ----

void ExEdit::OnMouse(UINT code, WPARAM wparam, LPARAM lparam) {
  const Gdiplus::PointF point = LocalPoint(lparam);
  const bool password = mode_ == kEditModePassword;
  switch (code) {
    case WM_LBUTTONDOWN:
      // A double click selects a word and opens the time window for a third click.
      if (wparam == DBLCLK_MARK && !password) {
        multiClickPending_ = true;
        lastDoubleClickTime_ = GetTickCount();
        selection_.SelectWord(buffer_);
      } else {
        // A press within kEditTripleClickMs of the double click selects the whole line.
        if (multiClickPending_ && !password && GetTickCount() - lastDoubleClickTime_ <= kEditTripleClickMs) {
          selection_.SelectLine(buffer_);
        } else if (Contains(view_.textRect, point.X, point.Y)) {
          int line = 1;
          const int column = view_.HitTest(buffer_, Tools(), point.X, point.Y, scrollFlags_, line);
          selection_.caret = EditPoint{line, column};
          selection_.Collapse();
        }
        multiClickPending_ = false;
      }
      PlaceCaret(true);
      Paint();
      DrawCaret(Focused(), true);
      break;
    case WM_MOUSEMOVE: {
      if (wparam != reinterpret_cast<WPARAM>(Handle()) || password) break;
      // Dragging left of the box scrolls the text back right by the distance outside, capped at 0:
      // a pointer at x -15 with scrollX -40 gives -25.
      if (point.X < 0 && view_.scrollX < 0) view_.scrollX = std::min(0, view_.scrollX + Truncate(-point.X));
      // A single-line box hit-tests at a fixed y inside its one line, so vertical pointer movement
      // makes no difference.
      const float y = multiLine_ ? point.Y : view_.textRect.y + 2;
      int line = 1;
      const int column = view_.HitTest(buffer_, Tools(), point.X, y, scrollFlags_, line);
      // Only the caret moves and the anchor stays, so a drag extends the selection.
      selection_.caret = EditPoint{line, column};
      PlaceCaret(true);
      if (!selection_.Empty()) Paint();
      break;
    }
    case WM_LBUTTONUP:
      DrawCaret(Focused(), true);
      break;
    case WM_RBUTTONUP:
      if (!password) ShowContextMenu();
      break;
    default:
      break;
  }
}

void ExEdit::ShowContextMenu() {
  ExMenu* menu = EditMenu();
  if (menu == nullptr) return;
  // The entry states come from the selection, read-only mode, the clipboard's contents and whether
  // the text is empty.
  const EditMenuStates states = EditMenuStatesFor(selection_.Empty(), mode_ == kEditModeReadOnly,
                                                  EditClipboard::HasText(), buffer_.Length() == 0);
  menu->ItemState(kEditMenuCut, states.cut);
  menu->ItemState(kEditMenuCopy, states.copy);
  menu->ItemState(kEditMenuPaste, states.paste);
  menu->ItemState(kEditMenuSelectAll, states.selectAll);
  // Runs the menu's modal loop; a chosen entry comes back as WM_COMMAND.
  menu->PopupAt(Window());
}

void ExEdit::OnWheel(WPARAM wparam) {
  // The wheel does nothing unless the vertical bar's maximum leaves room to scroll.
  if (!multiLine_ || vScrollBar_.Maximum() < 1) return;
  view_.Wheel(buffer_, GET_WHEEL_DELTA_WPARAM(wparam));
  PlaceCaret(false);
  Paint();
}

void ExEdit::OnFocus(bool gained) {
  // Modes whose values run from kEditModeReadOnly to kEditModeDecimal detach the input method
  // while the box has the focus and reattach it when the focus goes.
  const bool noIme = mode_ >= kEditModeReadOnly && mode_ <= kEditModeDecimal;
  if (gained) {
    blinkTimer_ = StartTimer(Window(), reinterpret_cast<UINT_PTR>(Handle()), kEditBlinkMs);
    const float fontHeight = gdip::FontHeight(font_.get(), Graphics()).value_or(12.0f);
    // The system caret is the font height plus 3 pixels, truncated: a 16.6-pixel font gives 19.
    systemCaret_.Create(Window(), Truncate(fontHeight + 3));
    Paint();
    if (noIme) ime_.Detach(Window());
    DrawCaret(true, true);
  } else {
    if (noIme) ime_.Reattach();
    blinkTimer_.Stop();
    selection_.Collapse();
    DrawCaret(false, false);
    Paint();
    systemCaret_.Destroy();
  }
}

bool ExEdit::ShiftHeld() const noexcept { return mode_ != kEditModePassword && KeyIsDown(VK_SHIFT); }

bool ExEdit::Focused() { return HasFocus(); }

// ---- view ----

EditTextTools ExEdit::Tools() const noexcept {
  return EditTextTools{Graphics(), font_.get(), format_.get()};
}

// A full relayout measures every line; otherwise the buffer's UpdateLayout decides what to
// remeasure.
void ExEdit::Relayout(bool full) {
  const GdipLineMeasurer measurer(Graphics(), font_.get(), format_.get(), view_.textRect, scrollFlags_);
  if (full) {
    buffer_.LayoutLines(measurer, scrollFlags_);
  } else {
    buffer_.UpdateLayout(measurer, scrollFlags_);
  }
}

void ExEdit::PlaceCaret(bool scrollIntoView, float margin) {
  // Columns are 1-based, so column 1 is index 0 for CaretRect.
  int index = selection_.caret.column - 1;
  view_.caretRect = view_.CaretRect(buffer_, Tools(), selection_.caret.line, index, scrollIntoView,
                                    margin, multiLine_);
  view_.lastCaretRect = view_.caretRect;
  SyncBarPositions();
}

// Scroll offsets are zero or negative, so a bar's position is their negation: scrollY -120 puts
// the vertical bar at 120.
void ExEdit::SyncBarPositions() {
  if ((scrollFlags_ & kEditScrollHorizontal) != 0) hScrollBar_.Position(-view_.scrollX);
  if ((scrollFlags_ & kEditScrollVertical) != 0) vScrollBar_.Position(-view_.scrollY);
}

void ExEdit::Refresh() {
  UpdateScrollbars(false, true);
  Paint();
  DrawCaret(Focused(), true);
}

void ExEdit::OnVScroll(int position) {
  RunOnWindowThread([&] {
    const int old = view_.scrollY;
    view_.scrollY = -position;
    // The caret rectangle is shifted by the same amount instead of being recomputed: going from
    // position 40 to 60 moves it 20 pixels up.
    view_.caretRect.y += static_cast<float>(view_.scrollY - old);
    Paint();
  });
}

void ExEdit::OnHScroll(int position) {
  RunOnWindowThread([&] {
    const int old = view_.scrollX;
    view_.scrollX = -position;
    view_.caretRect.x += static_cast<float>(view_.scrollX - old);
    Paint();
  });
}

void ExEdit::UpdateScrollbars(bool place, bool ranges) {
  RunOnWindowThread([&] {
    if (!multiLine_) return;
    const bool vertical = (scrollFlags_ & kEditScrollVertical) != 0;
    const bool horizontal = (scrollFlags_ & kEditScrollHorizontal) != 0;
    Rect& text = view_.textRect;
    if (place) {
      const Rect b = Bounds();
      if (vertical) {
        // Each visible bar takes 10 pixels from the text rectangle. Paint rebuilds textRect before
        // each call that places the bars, so the cut is never applied twice.
        text.width -= 10;
        vScrollBar_.Move(static_cast<float>(Truncate(b.x + text.x + text.width)),
                         static_cast<float>(Truncate(b.y + text.y)), 10.0f,
                         static_cast<float>(Truncate(text.height - (horizontal ? 10.0f : 0.0f))));
      }
      if (horizontal) {
        text.height -= 10;
        hScrollBar_.Move(static_cast<float>(Truncate(b.x + text.x)),
                         static_cast<float>(Truncate(b.y + text.y + text.height)),
                         static_cast<float>(Truncate(text.width)), 10.0f);
      }
    }
    if (ranges) {
      if (vertical) {
        // The range is the content height less the visible height: 500 pixels of text in a
        // 180-pixel area gives 320, and shorter text gives 0 or less, which OnWheel treats as
        // nothing to scroll.
        const int maximum = Truncate(static_cast<float>(buffer_.TotalHeight()) - text.height);
        if (vScrollBar_.Maximum() != maximum) vScrollBar_.Maximum(maximum);
        vScrollBar_.Step(buffer_.LineHeight());
      }
      if (horizontal) {
        const int maximum = Truncate(static_cast<float>(buffer_.MaxWidth()) - text.width);
        if (hScrollBar_.Maximum() != maximum) hScrollBar_.Maximum(maximum);
      }
    }
  });
}

void ExEdit::Paint(bool relayout) {
  RunOnWindowThread([&] {
    PaintScope paint(*this);
    if (!paint) return;
    Gdiplus::GpGraphics* graphics = paint.graphics();
    const Rect bounds = Bounds();
    const Rect whole{0, 0, bounds.width, bounds.height};
    FillSolid(graphics, whole, backColor_);
    if (borderColor_ != 0) DrawFrame(graphics, whole, borderColor_);
    // The text sits 2 pixels inside the border on each side.
    Rect r{2, 2, bounds.width - 4, bounds.height - 4};
    // A single-line box centres one line of font height plus 3: with bounds 30 high and a 19-pixel
    // line, r.y = 2 + Truncate((26 - 19) / 2) = 5.
    if (!multiLine_) {
      const float lineHeight = static_cast<float>(
          Truncate(gdip::FontHeight(font_.get(), graphics).value_or(12.0f) + 3));
      r.y += static_cast<float>(Truncate((r.height - lineHeight) / 2));
      r.height = lineHeight;
    }
    view_.paddedRect = r;
    view_.paddedRect.y += 1;
    if (multiLine_) view_.paddedRect.height -= 1;
    view_.textRect = view_.paddedRect;
    // The hook may move or shrink textRect before the scroll bars and the layout use it.
    OnTextRect(paint.context(), view_.textRect);
    UpdateScrollbars(true, false);
    // Lines are laid out here only on request or when the buffer has layout pending.
    if (relayout) {
      Relayout(true);
      UpdateScrollbars(false, true);
    } else if (buffer_.LayoutPending()) {
      Relayout(false);
    }
    EditPainter::DrawLines(EditLineArt{buffer_, selection_, Tools(), textBrush_.get(), multiLine_},
                           view_);
    // The dashed focus frame goes around the padded area, and only while this box holds the host's
    // key focus.
    if (KeyFocus(Host()) == this) DrawFrame(graphics, r, kFrameDashed);
  });
}

void ExEdit::DrawCaret(bool show, bool reset) {
  RunOnWindowThread([&] {
    ExHost* host = Host();
    // Nothing is drawn while the host is suspended, the box is hidden or the view reports the
    // caret out of sight.
    if (host == nullptr || host->Suspended() || Visible() != 1 || !view_.CaretVisible()) return;
    const Rect bounds = Bounds();
    if (show && reset) {
      // Only a reset show moves the system caret, so blink ticks redraw it in place.
      systemCaret_.MoveTo(Truncate(bounds.x + view_.caretRect.x), Truncate(bounds.y + view_.caretRect.y));
      blinkPhase_ = 1;
    }
    // DrawCaret(true, true) leaves the phase at 2, so the next blink tick hides the caret (phase
    // 1) and the one after shows it again (phase 2).
    blinkPhase_ += show ? 1 : -1;
    EditPainter::DrawCaretOnHost(*host, bounds, view_.caretRect, show);
  });
}

}  // namespace tandrel
