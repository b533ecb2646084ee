// ExGroupBox: a frame with a title set into its top edge. The frame line runs
// half a title height below the top, open behind the title; the frame may
// have a solid background and rounded corners. No input, no focus.
//
// Threads: every operation may be called from any thread; it runs on the
// window's thread (the control base carries it there).
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dui/controls/control_font.h"
#include "dui/controls/paint_routines.h"
#include "dui/core/control.h"
#include "dui/core/handles.h"

namespace tandrel {

// What ExGroupBox::Create may be given; a field left empty takes the default in its comment.
struct GroupBoxOptions {
  std::optional<std::string> title;        // GBK; empty
  std::optional<Argb> titleColor;          // 0xD2000000
  std::optional<std::string> fontName;     // GBK; the default font's family
  std::optional<int> fontSize;             // pixels; 12
  std::optional<int> fontStyle;            // 0
  std::optional<int> effect;               // 0; 3 soft halo, 4 sharp halo
  std::optional<Argb> effectColor;         // 0 automatic
  std::optional<int> titleAlign;           // 0 left, 1 centre, other right
  std::optional<Argb> backColor;           // 0 none
  std::optional<std::uint32_t> border;     // 0x50000000; DrawFrame style or ARGB
  std::optional<int> rounded;              // the host's border style
  std::optional<int> visible;              // 1
};

class ExGroupBox : public ExControl {
 public:
  static constexpr Argb kDefaultTitleColor = 0xD2000000;
  static constexpr std::uint32_t kDefaultBorder = 0x50000000;

  ExGroupBox() = default;

  LRESULT HandleEvent(const ControlEvent& event) override;
  // Measures the title into TitleWidth and TitleHeight.
  void MeasureText();
  ExControl* Create(ControlParent parent, int x, int y, int width, int height,
                    const GroupBoxOptions& options = {});
  // GBK title; an equal title changes nothing.
  std::string Text(std::optional<std::string> title = {});
  std::wstring TextWide(std::optional<std::wstring> title = {});
  Argb TextColor(std::optional<Argb> colour = {});
  Argb BackColor(std::optional<Argb> colour = {});
  int TitleAlign(std::optional<int> alignment = {});
  std::uint32_t BorderColor(std::optional<std::uint32_t> border = {});
  void Paint();

  [[nodiscard]] int TitleWidth() const noexcept { return titleWidth_; }
  [[nodiscard]] int TitleHeight() const noexcept { return titleHeight_; }
  // Where the title goes in the box's image: (x, 2, title width - 1, title height).
  [[nodiscard]] Rect TitleRect();
  // The frame: (1, half + 1, w - 2, h - half - 2), half = title height / 2.
  [[nodiscard]] Rect FrameRect();

  // Accessible: a grouping named by its title.
  [[nodiscard]] LONG AccRole() const override { return ROLE_SYSTEM_GROUPING; }
  [[nodiscard]] std::wstring AccName() const override { return GivenNameOr(title_); }

 private:
  std::wstring title_;
  int titleAlign_ = 0;
  ControlFont font_{*this, [this] { Repaint(); }};
  Argb titleColor_ = kDefaultTitleColor;
  StringFormatHandle format_;
  int effect_ = 0;
  Argb effectColor_ = 0;
  Argb backColor_ = 0;
  std::uint32_t border_ = kDefaultBorder;
  int rounded_ = 0;
  int titleWidth_ = 0;
  int titleHeight_ = 0;
};

}  // namespace tandrel
