// ExCheckBox: a box with a tick and a caption beside it, on the window's
// own background. It is a button in all but looks: it takes the focus and
// the keyboard (Space or Enter while focused, Alt with the caption's access
// key) and the mouse as a button does, and each click flips the tick. Drawn
// with lines, so it is sharp at any DPI.
//
// Threads: as ExButton.
#pragma once

#include <optional>

#include "dui/controls/button.h"

namespace tandrel {

class ExCheckBox : public ExButton {
 public:
  ExCheckBox() = default;

  // Attaches as ExButton::Create does; the caption starts beside the box.
  ExControl* Create(ControlParent parent, int x, int y, int width, int height, const ButtonOptions& options = {},
                    bool checked = false);

  // Sets the tick without a click; returns whether it is ticked.
  bool Checked(std::optional<bool> checked = {});

  [[nodiscard]] LONG AccRole() const override { return ROLE_SYSTEM_CHECKBUTTON; }
  [[nodiscard]] DWORD AccState() const override;
  [[nodiscard]] std::wstring AccDefaultAction() const override;

 protected:
  int OnDrawBackground(PaintContext& context, int state) override;
  int OnDrawContent(PaintContext& context, int state, const Rect& caption, const Rect& image) override;
  LRESULT OnEvent(const ControlEvent& event) override;

 private:
  bool checked_ = false;
};

}  // namespace tandrel
