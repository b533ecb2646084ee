// The edit box: creation, its events, its properties and the focus.
#include "dui/controls/edit/edit.h"

#include "base/text_conversion.h"
#include "dui/controls/control_setup.h"
#include "dui/core/accessible_events.h"
#include "dui/core/control_word.h"
#include "dui/core/gdiplus_services.h"

namespace tandrel {

namespace {

// NoFontFallback, MeasureTrailingSpaces, NoClip; LineLimit for wrapped lines.
constexpr int kEditFormatFlags = 0x400 | 0x800 | 0x4000;
constexpr int kLineLimit = 0x2000;
constexpr int kIBeam = 32513;
constexpr float kTabStop = 8.0f;
// The key the input method reports while it takes keys for a composition.
constexpr WPARAM kProcessKey = 229;

}  // namespace

// ---- creation and events ----

ExControl* ExEdit::Create(ControlParent parent, int left, int top, int width, int height,
                          const EditOptions& o) {
  // Every setting below must be in place before Attach, since the box is only attached at the end.
  if (Handle() != nullptr) return Handle();  // attached already: nothing changes
  textBrush_ = gdip::CreateSolidBrush(o.textColor.value_or(kDefaultTextColor));
  backColor_ = o.backColor.value_or(kDefaultBackColor);
  borderColor_ = o.borderColor.value_or(kDefaultBorderColor);
  font_.Open(o.fontName, o.fontSize, o.fontStyle);
  // multiLine_ is set before the bars and the buffer, as both use it.
  multiLine_ = o.multiLine.value_or(0) != 0;
  mode_ = o.mode.value_or(kEditModeNormal);
  passwordChar_ = o.passwordChar.value_or("*");
  // A single-line box gets no bar flags whatever scrollFlags says.
  bars_.SetFlags(multiLine_ ? o.scrollFlags.value_or(kEditScrollHorizontal | kEditScrollVertical) : 0);
  buffer_.SetText(o.text.value_or(std::string()), multiLine_, mode_, passwordChar_);
  // Reads the flags set just above; the line limit is added only when the vertical bar is the only
  // one, the case in which lines wrap.
  format_ = MakeTextFormat(kEditFormatFlags | (ScrollFlags() == kEditScrollVertical ? kLineLimit : 0),
                           Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingNone, 0);
  gdip::SetTabStops(format_.get(), 1.0f, {kTabStop});
  return Attach(parent, {.bounds = MakeRect(left, top, width, height),
                         .kind = ControlKind::kEditBox,
                         .visible = o.visible.value_or(1),
                         .focusable = 1,
                         .cursorId = kIBeam});
}

LRESULT ExEdit::OnTextRect(PaintContext& /*context*/, Rect& /*textRect*/) { return 0; }
LRESULT ExEdit::OnEvent(const ControlEvent& /*event*/) { return -1; }

LRESULT ExEdit::HandleEvent(const ControlEvent& event) {
  // A subclass's hook sees every event first and can replace the handling.
  const LRESULT hooked = OnEvent(event);
  if (hooked != -1) return hooked;
  switch (event.code) {
    case WM_CREATE:
      OnCreate();
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_KEYDOWN:
      // Only kProcessKey leaves imeEcho_ as it is; any other key clears it.
      if (event.key->key != kProcessKey) imeEcho_.Clear();
      return HandleKey(event.key->key, event.lparam, false);
    case WM_CHAR:
    case WM_IME_CHAR:
      OnChar(static_cast<wchar_t>(event.key->key));
      break;
    case WM_IME_COMPOSITION:
      OnImeComposition(event.lparam);
      break;
    case WM_COMMAND:
      // Menu commands arrive with the command as wparam and share the key path, marked by
      // fromMenu.
      return HandleKey(event.wparam, event.lparam, true);
    case WM_TIMER:
      // The timer id compared here is the one OnFocus starts the blink with, so other timers on
      // the window do not toggle the caret.
      if (event.wparam == ControlWord<WPARAM>(this)) DrawCaret(caret_.ShowsNext(), false);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      OnMouse(event.code, *event.mouse);
      break;
    case WM_MOUSEWHEEL:
      OnWheel(event.mouse->wheelDelta);
      break;
    case EXM_GOTFOCUS:
      OnFocus(true);
      break;
    case EXM_LOSTFOCUS:
      OnFocus(false);
      break;
    case EXM_RESIZED:
      // A resize measures the lines again, since wrapping depends on the width.
      Paint(true);
      break;
    case EXM_ALPHACHANGED:
      bars_.Alpha(static_cast<int>(event.lparam));
      break;
    default:
      break;
  }
  // The box paints itself through Paint; WM_PAINT gets no answer.
  return -1;
}

void ExEdit::OnCreate() {
  view_ = EditView{};
  selection_.Reset();
  if (multiLine_) {
    bars_.Create(this, {.horizontal = [this](int position) { OnHScroll(position); },
                        .vertical = [this](int position) { OnVScroll(position); }});
  }
  // Lays the lines out before the caret is placed against them.
  Paint(true);
  PlaceCaret(false);
}

void ExEdit::OnDestroy() {
  buffer_.SetText("", multiLine_, mode_, passwordChar_);
  format_.reset();
  FreeFont();
  view_ = EditView{};
  selection_.Reset();
  caret_.StopBlinking();
  caret_.DestroySystemCaret();
  // Undoes a detachment OnFocus may have made in a mode without input-method input.
  ime_.Reattach();
  imeEcho_.Clear();
  clicks_.Reset();
}

// ---- properties ----

std::string ExEdit::Text(std::optional<std::string> text, int caretToEnd) {
  return RunOnWindowThread([&]() -> std::string {
    if (!text) return buffer_.Text();
    // Only a caretToEnd of 1 moves the caret to the end; any other value leaves it at the start.
    SetTextNow(*text, caretToEnd == 1);
    return *text;
  });
}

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
  // A box without focus keeps no blink running after its text is set.
  if (!Focused()) caret_.StopBlinking();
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

void ExEdit::NotifyChange() {
  RunOnWindowThread([this] {
    NotifyAccessibleEvent(AccessibleEvent::kValueChange, *this);
    if (changeHandler_) changeHandler_(*this);
  });
}

std::optional<std::wstring> ExEdit::AccValue() const {
  // A password box exposes no value at all.
  if (mode_ == kEditModePassword) return std::nullopt;
  return GbkToWide(buffer_.Text());
}

DWORD ExEdit::AccState() const {
  DWORD state = ExControl::AccState();
  if (mode_ == kEditModeReadOnly) state |= STATE_SYSTEM_READONLY;
  if (mode_ == kEditModePassword) state |= STATE_SYSTEM_PROTECTED;
  return state;
}

std::string ExEdit::SelectedText() {
  return RunOnWindowThread([this] {
    // TextRange orders the two byte positions, so the result is the same whichever end of the
    // selection the caret is at.
    return buffer_.TextRange(PointToByte(buffer_, selection_.anchor),
                             PointToByte(buffer_, selection_.caret));
  });
}

int ExEdit::ColumnToByte(int line, int column) {
  return RunOnWindowThread([&] { return buffer_.ColumnToByte(line, column); });
}

void ExEdit::OnFocus(bool gained) {
  // Every mode from read-only to decimal (1 through 4) takes no input-method input; only the
  // normal mode keeps it.
  const bool noIme = mode_ >= kEditModeReadOnly && mode_ <= kEditModeDecimal;
  if (gained) {
    caret_.StartBlinking(Window(), ControlWord<UINT_PTR>(this));
    const float fontHeight = gdip::FontHeight(font_.get(), Graphics()).value_or(12.0f);
    // The system caret is the font height plus 3, scaled to device units; with no font height 12
    // is used, giving 15 before scaling.
    caret_.CreateSystemCaret(Window(), Scale().ToDevice(static_cast<int>(fontHeight + 3)));
    Paint();
    if (noIme) ime_.Detach(Window());
    DrawCaret(true, true);
  } else {
    if (noIme) ime_.Reattach();
    caret_.StopBlinking();
    // The selection is collapsed before the repaint, so an unfocused box shows no highlight.
    selection_.Collapse();
    DrawCaret(false, false);
    Paint();
    caret_.DestroySystemCaret();
  }
}

// A password box reports Shift as never held.
bool ExEdit::ShiftHeld() const noexcept { return mode_ != kEditModePassword && KeyIsDown(VK_SHIFT); }

bool ExEdit::Focused() { return HasFocus(); }

}  // namespace tandrel
