// ExEdit: the toolkit's text box. Edits GBK text in one line or in many, with
// a caret, a selection, keyboard and mouse editing, clipboard commands, the
// shared context menu, input-method input and five modes (normal, read-only,
// password, integer, decimal).
//
// A facade over its units: the text and its line layout (ExEditBuffer), the
// caret and anchor (EditSelection), the view geometry and scrolling
// (EditView), drawing (EditPainter), the caret (EditCaret), the clipboard
// (EditClipboard), the input method (edit_ime.h), what typing and clicks
// mean (edit_typing.h, EditClicks) and a multi-line box's two scrollbars
// (EditScrollBars). Its own operations live by concern: creation, events and
// properties here; edit_keys (keys, typing, the editing operations),
// edit_mouse, edit_scrolling and edit_drawing.
//
// Threads: every public operation may be called from any thread; it runs on
// the window's thread. Text() called by a worker copies the text there.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <optional>
#include <string>

#include "dui/controls/control_font.h"
#include "dui/controls/edit/edit_buffer_p.h"
#include "dui/controls/edit/edit_caret_p.h"
#include "dui/controls/edit/edit_clicks_p.h"
#include "dui/controls/edit/edit_ime_p.h"
#include "dui/controls/edit/edit_scroll_bars_p.h"
#include "dui/controls/edit/edit_selection_p.h"
#include "dui/controls/edit/edit_typing_p.h"
#include "dui/controls/edit/edit_view_p.h"
#include "dui/controls/paint_routines.h"
#include "dui/controls/scroll_bar.h"
#include "dui/core/control.h"
#include "dui/core/handles.h"
#include "dui/core/window_services.h"

namespace tandrel {

// What ExEdit::Create may be given; a field left empty takes the default in its comment.
struct EditOptions {
  std::optional<std::string> text;          // GBK; empty
  std::optional<Argb> textColor;            // 0xE6000000
  std::optional<Argb> backColor;            // 0xA0FFFFFF
  std::optional<std::string> fontName;      // GBK; none of the three: the shared default font
  std::optional<int> fontSize;              // 12
  std::optional<int> fontStyle;             // 0
  std::optional<int> multiLine;             // 0
  std::optional<int> mode;                  // kEditModeNormal
  std::optional<std::string> passwordChar;  // "*"
  std::optional<int> scrollFlags;           // multi-line 3 (both bars); single-line always 0
  std::optional<Argb> borderColor;          // 0x50000000; 0 draws no frame
  std::optional<int> visible;               // 1
};

class ExEdit : public ExControl {
 public:
  static constexpr Argb kDefaultTextColor = 0xE6000000;
  static constexpr Argb kDefaultBackColor = 0xA0FFFFFF;
  static constexpr Argb kDefaultBorderColor = 0x50000000;

  // Called after every text change with the box.
  using ChangeHandler = std::function<void(ExEdit& box)>;

  ExEdit() = default;

  LRESULT HandleEvent(const ControlEvent& event) override;
  ExControl* Create(ControlParent parent, int left, int top, int width, int height,
                    const EditOptions& options = {});

  // Scroll handlers of the two bars.
  void OnVScroll(int position);
  void OnHScroll(int position);
  // Draws the box; with relayout the lines are measured anew first.
  void Paint(bool relayout = false);
  // A key or a menu command (fromMenu); 0 handled, -1 not.
  LRESULT HandleKey(WPARAM key, LPARAM lparam, bool fromMenu);
  // Replaces the selection by the GBK text.
  void InsertText(const std::string& text);
  // 1 when something was deleted or the box is read-only, 0 for an empty selection.
  int DeleteSelection(bool quiet = false);
  // Shows or removes the caret on the host's image; reset shows it at once
  // and restarts the blink.
  void DrawCaret(bool show, bool reset);
  [[nodiscard]] std::string SelectedText();
  // 1-based byte position of a line's column.
  [[nodiscard]] int ColumnToByte(int line, int column);
  // Without text: a copy of the whole text. With text: replaces it (the
  // caret at the end with caretToEnd 1, else at the start) and returns it.
  std::string Text(std::optional<std::string> text = {}, int caretToEnd = 0);
  void SetTextColor(Argb argb);
  Argb BackColor(std::optional<Argb> argb = {});
  int Mode(std::optional<int> mode = {});
  void SetChangeHandler(ChangeHandler handler);
  void FreeFont();
  void NotifyChange();
  // Recomputes the bars' places (place) and ranges (ranges).
  void UpdateScrollbars(bool place, bool ranges);

  // Accessible: editable text named by the accessible name the application
  // gives it (the label above the box); the value is the text, except in a
  // password box (PROTECTED, no value leaves it). Edits are announced as
  // value changes.
  [[nodiscard]] LONG AccRole() const override { return ROLE_SYSTEM_TEXT; }
  [[nodiscard]] std::optional<std::wstring> AccValue() const override;
  [[nodiscard]] DWORD AccState() const override;

  // --- state, for the view, the menu and tests -----------------------------
  [[nodiscard]] const ExEditBuffer& Buffer() const noexcept { return buffer_; }
  [[nodiscard]] const EditSelection& Selection() const noexcept { return selection_; }
  [[nodiscard]] const EditView& View() const noexcept { return view_; }
  [[nodiscard]] bool MultiLine() const noexcept { return multiLine_; }
  [[nodiscard]] int ScrollFlags() const noexcept { return bars_.flags(); }
  [[nodiscard]] ExScrollBar& VerticalBar() noexcept { return bars_.vertical(); }
  [[nodiscard]] ExScrollBar& HorizontalBar() noexcept { return bars_.horizontal(); }
  [[nodiscard]] bool Blinking() const noexcept { return caret_.blinking(); }
  [[nodiscard]] int BlinkPhase() const noexcept { return caret_.phase(); }
  [[nodiscard]] Gdiplus::GpFont* FontHandle() const noexcept { return font_.get(); }
  [[nodiscard]] Gdiplus::GpStringFormat* FormatHandle() const noexcept { return format_.get(); }

 protected:
  // Hooks: called by Paint once the text area is known (the answer is not
  // used), and first by HandleEvent (anything but -1 is the answer).
  virtual LRESULT OnTextRect(PaintContext& context, Rect& textRect);
  virtual LRESULT OnEvent(const ControlEvent& event);

 private:
  // HandleKey's two kinds: the clipboard commands and the editing keys.
  LRESULT CommandKey(WPARAM key);
  LRESULT EditingKey(WPARAM key);
  [[nodiscard]] EditTextTools Tools() const noexcept;
  // The view's caret rectangle for the caret (column - 1), moving the bars.
  void PlaceCaret(bool scrollIntoView, float margin = 0);
  // A bar moved to position: the view's offset along it, and the caret with it.
  void FollowBar(int& scroll, float& caret, int position);
  void Relayout(bool full);
  // After an edit or a move: bars, repaint, caret.
  void Refresh();
  void SetTextNow(const std::string& text, bool caretToEnd);
  void OnCreate();
  void OnDestroy();
  void OnChar(wchar_t unit);
  void OnImeComposition(LPARAM lparam);
  void OnMouse(UINT code, const MouseInput& mouse);
  void OnWheel(int delta);
  void OnFocus(bool gained);
  void ShowContextMenu();
  void Paste();
  [[nodiscard]] bool ShiftHeld() const noexcept;
  [[nodiscard]] bool Focused();

  ExEditBuffer buffer_;
  EditSelection selection_;
  EditView view_;
  StringFormatHandle format_;
  ControlFont font_{*this, [this] { Paint(true); }};
  SolidBrushHandle textBrush_;
  Argb backColor_ = kDefaultBackColor;
  Argb borderColor_ = kDefaultBorderColor;
  int mode_ = kEditModeNormal;
  std::string passwordChar_ = "*";
  bool multiLine_ = false;
  EditScrollBars bars_;
  ImeDetachment ime_;
  EditCaret caret_;
  EditClicks clicks_;
  ChangeHandler changeHandler_;
  ImeEcho imeEcho_;
};

}  // namespace tandrel
