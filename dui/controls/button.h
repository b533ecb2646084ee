// ExButton: a push button with a tinted, bordered face, an optional image
// and a one-line caption. Hot, pressed and focused looks; hover and focus
// changes cross-fade. The click is the host's EXM_CLICK (mouse release over
// the button, Enter or Space while focused, Alt with the access key taken
// from an "&" in the caption); the button itself raises nothing.
//
// Threads: every operation may be called from any thread; it runs on the
// window's thread (the control base carries it there).
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dui/controls/control_font.h"
#include "dui/controls/paint_routines.h"
#include "dui/core/control.h"
#include "dui/core/handles.h"

namespace tandrel {

// Looks of a button; each has its colour row.
inline constexpr int kButtonNormal = 0;
inline constexpr int kButtonHot = 1;
inline constexpr int kButtonPressed = 2;
inline constexpr int kButtonFocused = 3;
inline constexpr int kButtonInactive = -1;

// What ExButton::Create may be given; a field left empty takes the default in its comment.
struct ButtonOptions {
  std::optional<std::string> text;       // GBK caption; "&" marks the access key
  std::optional<Argb> textColor;         // 0xD2000000
  std::optional<std::string> fontName;   // GBK; the default font's family
  std::optional<int> fontSize;           // pixels; 12
  std::optional<int> fontStyle;          // 0
  std::optional<int> effect;             // 0; 3 soft halo, 4 sharp halo
  std::optional<Argb> effectColor;       // 0 automatic
  std::optional<bool> rounded;           // the host's border style is not 0
  std::optional<int> visible;            // 1
};

// One state's colours: the face fill, the alphas of the background-coloured
// gradient at top and bottom, the outer and inner borders and the bottom line.
struct ButtonColors {
  Argb fill;
  int topAlpha;
  int bottomAlpha;
  Argb outer;
  Argb inner;
  Argb line;
};
// The colours of a state (an unknown state gets the normal row).
[[nodiscard]] ButtonColors ButtonColorsOf(int state) noexcept;

class ExButton : public ExControl {
 public:
  static constexpr Argb kDefaultTextColor = 0xD2000000;
  static constexpr int kFadeFrames = 4;
  static constexpr int kFadeInterval = 60;

  ExButton() = default;

  LRESULT HandleEvent(const ControlEvent& event) override;
  // Attaches to a host window or under a control. Returns the handle or null.
  ExControl* Create(ControlParent parent, int x, int y, int width, int height,
                    const ButtonOptions& options = {});

  // GBK caption. A changed caption registers its access key anew and repaints.
  std::string Text(std::optional<std::string> text = {});
  std::wstring TextWide(std::optional<std::wstring> text = {});
  Argb TextColor(std::optional<Argb> argb = {});
  int Effect(std::optional<int> kind = {});
  std::string FontName(std::optional<std::string> name = {});
  int FontStyle(std::optional<int> style = {});
  float FontSize(std::optional<int> pixels = {});
  // Takes the font over (the shared default font stays borrowed).
  Gdiplus::GpFont* Font(std::optional<FontHandle> font = {});
  Gdiplus::GpStringFormat* Format(std::optional<StringFormatHandle> format = {});
  Argb EffectColor(std::optional<Argb> argb = {});
  bool Rounded(std::optional<bool> flag = {});
  bool AutoContrast(std::optional<bool> flag = {});
  // An image file's bytes (any format GDI+ decodes); empty for none.
  std::vector<std::uint8_t> Image(std::optional<std::vector<std::uint8_t>> bytes = {});
  // A PlaceImageAndText kind, 0..6.
  int ImageLayout(std::optional<int> kind = {});
  int LayoutOffsetX(std::optional<int> value = {});
  int LayoutOffsetY(std::optional<int> value = {});
  int ImageGap(std::optional<int> value = {});
  // Deletes the font unless it is the shared default font.
  void FreeFont();
  // Draws the button in the state and remembers it.
  void Paint(int state, std::optional<bool> clear = {});

  // The state last painted.
  [[nodiscard]] int State() const noexcept { return state_; }

  // Accessible: a push button named by its caption (AccessibleNameOfCaption,
  // its access key as AccessibleShortcutOfCaption), PRESSED while held; its
  // default action "Press" has the host press it as a click does
  // (ExHost::PostPress: the same events, the bound routines run once the
  // window's thread gets to it).
  [[nodiscard]] LONG AccRole() const override { return ROLE_SYSTEM_PUSHBUTTON; }
  [[nodiscard]] std::wstring AccName() const override;
  [[nodiscard]] std::wstring AccKeyboardShortcut() const override;
  [[nodiscard]] DWORD AccState() const override;
  [[nodiscard]] std::wstring AccDefaultAction() const override;
  bool DoAccDefaultAction() override { return PostClick(); }

 protected:
  // Hooks. A nonzero background answer skips face and borders; a nonzero
  // content answer skips the focus mark (image and caption are still drawn).
  virtual int OnDrawBackground(PaintContext& context, int state);
  virtual int OnDrawContent(PaintContext& context, int state, const Rect& caption,
                            const Rect& image);
  // Called first by HandleEvent; anything but -1 is the answer.
  virtual LRESULT OnEvent(const ControlEvent& event);

 private:
  // Tells the host the caption's access key (0 removes it); true when it took it.
  bool RegisterAccessKey();
  void PaintBackground(PaintContext& context, int state, float w, float h);

  int state_ = kButtonNormal;
  std::wstring text_;
  ControlFont font_{*this, [this] { Repaint(); }};
  int effect_ = 0;
  Argb textColor_ = kDefaultTextColor;
  bool rounded_ = false;
  StringFormatHandle format_;
  Argb effectColor_ = 0;
  bool autoContrast_ = false;
  std::vector<std::uint8_t> image_;
  int imageLayout_ = 0;
  int offsetX_ = 0;
  int offsetY_ = 0;
  int gap_ = 0;
};

}  // namespace tandrel
