// ExLabel: a static text, single-line or word-wrapped, with an optional
// gradient background, frame, halo behind the glyphs and automatic black or
// white text by the brightness behind it. It never takes the focus as made.
//
// Threads: every operation may be called from any thread; it runs on the
// window's thread (the control base carries it there), so a text change never
// overlaps a paint of the same label.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <optional>
#include <string>

#include "dui/controls/control_font.h"
#include "dui/controls/paint_routines.h"
#include "dui/core/control.h"
#include "dui/core/handles.h"

namespace tandrel {

// What ExLabel::Create may be given; a field left empty takes the default in its comment.
struct LabelOptions {
  std::optional<std::string> text;         // GBK; empty
  std::optional<Argb> textColor;           // 0xD2000000
  std::optional<int> backMode;             // 0; -1 no background, 0..3 gradient mode
  std::optional<Argb> backColor1;          // 0 (transparent)
  std::optional<Argb> backColor2;          // 0 (transparent)
  std::optional<bool> multiLine;           // false
  std::optional<bool> autoContrast;        // false
  std::optional<std::string> fontName;     // GBK; the default font's family
  std::optional<int> fontSize;             // pixels; 12
  std::optional<int> fontStyle;            // 0
  std::optional<int> align;                // 0 near, 1 centre, 2 far
  std::optional<int> trimming;             // 0 none
  std::optional<int> effect;               // 0; 3 soft halo, 4 sharp halo
  std::optional<Argb> effectColor;         // 0 automatic
  std::optional<std::uint32_t> border;     // 0; DrawFrame style or an ARGB colour
  std::optional<int> visible;              // 1
};

class ExLabel : public ExControl {
 public:
  static constexpr Argb kDefaultTextColor = 0xD2000000;
  static constexpr int kDefaultTransitionSteps = 5;
  static constexpr int kDefaultTransitionInterval = 60;
  // String format flags of one line and of word-wrapped text.
  static constexpr int kSingleLineFlags = 0x1000;  // NoWrap
  // NoFontFallback, MeasureTrailingSpaces, NoClip, LineLimit.
  static constexpr int kMultiLineFlags = 0x6C00;

  ExLabel() = default;

  LRESULT HandleEvent(const ControlEvent& event) override;
  // Measures the text into TextWidth and TextHeight.
  void MeasureText();
  // Binds the label to the host of the window (or under a control) at the
  // rectangle. Returns the handle, or null when the base refuses.
  ExControl* Create(ControlParent parent, int x, int y, int width, int height,
                    const LabelOptions& options = {});

  // GBK. A transition kind plays a transition to the new text, even an equal one.
  std::string Text(std::optional<std::string> text = {}, std::optional<int> transitionKind = {},
                   std::optional<int> steps = {}, std::optional<int> interval = {});
  std::wstring TextWide(std::optional<std::wstring> text = {},
                        std::optional<int> transitionKind = {}, std::optional<int> steps = {},
                        std::optional<int> interval = {});
  Argb TextColor(std::optional<Argb> argb = {});
  Argb EffectColor(std::optional<Argb> argb = {});
  Argb BackColor1(std::optional<Argb> argb = {});
  Argb BackColor2(std::optional<Argb> argb = {});
  int BackMode(std::optional<int> mode = {});
  // GBK family name.
  std::string FontName(std::optional<std::string> name = {});
  int FontStyle(std::optional<int> style = {});
  float FontSize(std::optional<int> pixels = {});
  int Trimming(std::optional<int> mode = {});
  int FormatFlags(std::optional<int> flags = {});
  // Takes the font over (the shared default font stays borrowed).
  Gdiplus::GpFont* Font(std::optional<FontHandle> font = {});
  Gdiplus::GpStringFormat* Format(std::optional<StringFormatHandle> format = {});
  int Align(std::optional<int> alignment = {});
  bool MultiLine(std::optional<bool> flag = {});
  int VAlign(std::optional<int> alignment = {});
  int Effect(std::optional<int> kind = {});
  std::uint32_t Border(std::optional<std::uint32_t> style = {});
  bool AutoContrast(std::optional<bool> flag = {});
  // Deletes the font unless it is the shared default font.
  void FreeFont();
  void Paint();

  // Last measured size of the text, whole pixels.
  [[nodiscard]] int TextWidth() const noexcept { return textWidth_; }
  [[nodiscard]] int TextHeight() const noexcept { return textHeight_; }
  // A text transition waits for its paint or is still playing.
  [[nodiscard]] bool TransitionPending() const noexcept { return TransitionArmed(); }

  // Accessible: static text named by its text, READONLY (a changed text is
  // announced as a name change, so a status line is read out).
  [[nodiscard]] LONG AccRole() const override { return ROLE_SYSTEM_STATICTEXT; }
  [[nodiscard]] std::wstring AccName() const override;
  [[nodiscard]] DWORD AccState() const override;

 protected:
  // Hooks: the final text layout rectangle; the events before the label's
  // own handling (anything but -1 is the answer); after the created event.
  virtual void OnTextRect(const Rect& rect, int flag);
  virtual LRESULT OnEvent(const ControlEvent& event);
  virtual void OnCreated();

 private:
  std::wstring ChangeText(std::optional<std::wstring> text, std::optional<int> transitionKind,
                          std::optional<int> steps, std::optional<int> interval);

  ControlFont font_{*this, [this] {
    MeasureText();
    Repaint();
  }};
  std::wstring text_;
  Argb textColor_ = kDefaultTextColor;
  int backMode_ = 0;
  Argb backColor1_ = 0;
  Argb backColor2_ = 0;
  bool multiLine_ = false;
  int vAlign_ = 1;
  int effect_ = 0;
  std::uint32_t border_ = 0;
  bool autoContrast_ = false;
  Argb effectColor_ = 0;
  StringFormatHandle format_;
  int textWidth_ = 0;
  int textHeight_ = 0;
};

}  // namespace tandrel
