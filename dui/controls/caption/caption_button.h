// ExCaptionButton: one button of a host window's caption (close, maximise,
// minimise, three free ones and the menu button). It draws a cell of the
// toolkit's caption-button image for its normal, hot and pressed look and
// carries out the close, maximise and minimise commands itself; the host
// reports every click of a kind-1 control with its identifier to the
// application's click callback.
#pragma once

#include <windows.h>

#include <optional>

#include "dui/core/control.h"
#include "dui/core/drawing.h"

namespace tandrel {

// Looks of a caption button.
inline constexpr int kCaptionNormal = 0;
inline constexpr int kCaptionHot = 1;
inline constexpr int kCaptionPressed = 2;

// Size of the caption buttons: the close button is wider.
inline constexpr int kCaptionButtonHeight = 19;
inline constexpr int kCloseButtonWidth = 39;
inline constexpr int kCaptionButtonWidth = 28;

// The cell of the caption-button image for an identifier (a caption style
// bit) and a look; maximised picks the restore cell of button 8. Looks 3
// and -1 use the normal cell; anything unknown gives an empty rectangle.
[[nodiscard]] Rect CaptionButtonCell(int identifier, int state, bool maximised) noexcept;

class ExCaptionButton : public ExControl {
 public:
  ExCaptionButton() = default;

  LRESULT HandleEvent(const ControlEvent& event) override;

  // Draws the look unless it is the one drawn last (force draws anyway);
  // frameCount > 0 cross-fades over that many frames.
  void Paint(int state, bool force = false, int frameCount = 0);
  // Returns the handle, or null when the parent cannot take it.
  ExControl* Create(ControlParent parent, int left, int top, int width, int height, int identifier,
                    std::optional<int> visible = {});
  [[nodiscard]] int Identifier() const noexcept { return identifier_; }
  // The look drawn last.
  [[nodiscard]] int State() const noexcept { return state_; }

  // Accessible: a push button named by what it does (the free buttons by
  // their tooltip), PRESSED while held; its default action "Press" has the
  // host press it as a click does. Never a tab stop.
  [[nodiscard]] LONG AccRole() const override { return ROLE_SYSTEM_PUSHBUTTON; }
  [[nodiscard]] std::wstring AccName() const override;
  [[nodiscard]] DWORD AccState() const override;
  [[nodiscard]] std::wstring AccDefaultAction() const override;
  bool DoAccDefaultAction() override { return PostClick(); }

 private:
  int identifier_ = 0;
  int state_ = kCaptionNormal;
};

}  // namespace tandrel
