// The edit box's keyboard: keys and menu commands, typed characters and
// input-method results, and the editing operations they run.
#include "dui/controls/edit/edit.h"

#include <algorithm>

#include "base/text_conversion.h"
#include "dui/controls/edit/edit_clipboard_p.h"
#include "dui/controls/edit/edit_measurer_p.h"
#include "dui/core/gdiplus_services.h"

namespace tandrel {

namespace {

bool HasHighByte(const std::string& text) noexcept {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

int ExEdit::DeleteSelection(bool quiet) {
  return RunOnWindowThread([&] {
    if (mode_ == kEditModeReadOnly) return 1;
    if (selection_.Empty()) return 0;
    const int a = PointToByte(buffer_, selection_.anchor);
    const int b = PointToByte(buffer_, selection_.caret);
    selection_.caret = selection_.Start();
    selection_.Collapse();
    buffer_.DeleteRange(a, b, multiLine_);
    Relayout(false);
    PlaceCaret(true);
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
    DeleteSelection(true);
    const int at = PointToByte(buffer_, selection_.caret);
    const int before = buffer_.Length();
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
                                    MeasuringRect(view_.textRect, ScrollFlags()), format_.get())) {
          margin = box->Height;
        }
      } else {
        std::size_t breaks = 0;
        for (std::size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i + 2)) ++breaks;
        margin *= static_cast<float>(breaks + 1);
      }
    }
    if (selection_.caret.line == buffer_.LineCount()) view_.ScrollToEnd(buffer_);
    PlaceCaret(true, margin);
    Refresh();
    NotifyChange();
  });
}

void ExEdit::Paste() {
  bool dropped = false;
  const std::optional<std::string> text = EditClipboard::ReadText(Window(), &dropped);
  if (dropped) MessageBeep(MB_OK);
  if (text && !text->empty()) InsertText(LoneLineFeedsToCrLf(*text));
}

LRESULT ExEdit::HandleKey(WPARAM key, LPARAM /*lparam*/, bool fromMenu) {
  return RunOnWindowThread([&]() -> LRESULT {
    if (fromMenu || KeyIsDown(VK_CONTROL)) return CommandKey(key);
    return EditingKey(key);
  });
}

// Ctrl+A, C, V and X, also chosen from the context menu.
LRESULT ExEdit::CommandKey(WPARAM key) {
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

// Deleting, a new line and moving the caret (Shift: the selection with it).
LRESULT ExEdit::EditingKey(WPARAM key) {
  const bool shift = ShiftHeld();
  switch (key) {
    case VK_BACK:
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
  PlaceCaret(true);
  Refresh();
  return 0;
}

void ExEdit::OnChar(wchar_t unit) {
  if (imeEcho_.Swallow(unit)) return;
  if (!EditTakesChar(mode_, unit, buffer_.Text())) return;
  const std::optional<std::string> gbk = WideToGbkExact(std::wstring_view(&unit, 1));
  if (!gbk || gbk->empty()) {
    MessageBeep(MB_OK);  // GBK cannot hold it
    return;
  }
  InsertText(*gbk);
}

void ExEdit::OnImeComposition(LPARAM lparam) {
  const std::optional<std::wstring> result = ImeResultString(Window(), lparam);
  if (!result) return;
  bool dropped = false;
  const std::string gbk = HoldableGbk(*result, &dropped);
  if (dropped) MessageBeep(MB_OK);
  // Plain ASCII results come as character events.
  if (!HasHighByte(gbk)) return;
  InsertText(gbk);
  imeEcho_.Expect(*result);
}

}  // namespace tandrel
