// The caret and the selection anchor of an edit box as (line, column) pairs,
// with the moves the keys and the mouse make. Columns count characters, so
// no move ever stops inside a two-byte GBK character.
#pragma once

#include "dui/controls/edit/edit_buffer_p.h"

namespace tandrel {

struct EditPoint {
  int line = 1;    // 1-based
  int column = 0;  // 0-based characters
  friend bool operator==(const EditPoint&, const EditPoint&) = default;
};

class EditSelection {
 public:
  EditPoint anchor;
  EditPoint caret;

  [[nodiscard]] bool Empty() const noexcept { return anchor == caret; }
  // The end that comes first in the text, and the other one.
  [[nodiscard]] EditPoint Start() const noexcept;
  [[nodiscard]] EditPoint End() const noexcept;
  // The anchor follows the caret: nothing selected.
  void Collapse() noexcept { anchor = caret; }
  void Reset() noexcept { anchor = caret = EditPoint{}; }

  // Keyboard moves of the caret; without extend the anchor follows it.
  // Left and Right cross line ends only in a multi-line box.
  void Left(const ExEditBuffer& buffer, bool multiLine, bool extend);
  void Right(const ExEditBuffer& buffer, bool multiLine, bool extend);
  void Up(const ExEditBuffer& buffer, bool extend);
  void Down(const ExEditBuffer& buffer, bool extend);
  void Home(bool extend) noexcept;
  void End(const ExEditBuffer& buffer, bool extend);
  // One character back for Backspace: to the end of the previous line from a
  // line start; line 1 column 0 stays. The anchor stays where it was.
  void StepBack(const ExEditBuffer& buffer);

  // From the first character to the end of the last line.
  void SelectAll(const ExEditBuffer& buffer);
  // The run of ASCII letters and digits around the anchor and caret columns
  // (a GBK character or anything else ends it); no run: the one character
  // after the caret.
  void SelectWord(const ExEditBuffer& buffer);
  // The caret's whole line.
  void SelectLine(const ExEditBuffer& buffer);
  // Keeps both ends on lines and columns that exist.
  void Clamp(const ExEditBuffer& buffer);

 private:
  void Follow(bool extend) noexcept {
    if (!extend) anchor = caret;
  }
};

// 1-based byte positions of a point.
[[nodiscard]] inline int PointToByte(const ExEditBuffer& buffer, const EditPoint& point) {
  return buffer.ColumnToByte(point.line, point.column);
}
// The point of a byte position (within its line's characters).
[[nodiscard]] EditPoint PointOfByte(const ExEditBuffer& buffer, int position);

}  // namespace tandrel
