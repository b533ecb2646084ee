// The view geometry of an edit box: its text area, the scroll offsets, the
// caret rectangle, and the way from a point to a line and column and back.
//
// Coordinates: control coordinates start at the top-left of the box's image;
// the text area lies in them. Content coordinates are those of the buffer's
// line rectangles. A content point shows at (x + scrollX + textRect.x,
// y + scrollY + textRect.y); the offsets are never above 0.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <string_view>

#include "dui/controls/edit/edit_buffer_p.h"
#include "dui/core/drawing.h"
#include "dui/core/handles.h"

namespace tandrel {

// What measuring a line's characters needs.
struct EditTextTools {
  Gdiplus::GpGraphics* graphics = nullptr;
  Gdiplus::GpFont* font = nullptr;
  Gdiplus::GpStringFormat* format = nullptr;
};

// The region the characters (first, length) of the text cover when laid out
// in the rectangle: one scan rectangle per visual row. False on failure.
bool MeasureTextRegion(const EditTextTools& tools, std::wstring_view text, int first, int length,
                       const Rect& layout, RegionHandle& region);

class EditView {
 public:
  Rect paddedRect;
  Rect textRect;
  int scrollX = 0;
  int scrollY = 0;
  int firstVisibleLine = 1;
  int lastDrawnLine = 1;
  Rect caretRect;
  Rect lastCaretRect;

  // The line whose rectangle holds the content y, searched from start
  // towards y; past the last line the last line (y > 0), before the first 0.
  [[nodiscard]] int LineAtY(const ExEditBuffer& buffer, float y, int start) const noexcept;

  // The caret after the character index of the line (-1: before the first;
  // an index at or past the end steps back one and is written back). With
  // scrollIntoView the offsets move so the caret shows (down by one caret
  // height plus margin at most). The offsets are always kept in range.
  Rect CaretRect(const ExEditBuffer& buffer, const EditTextTools& tools, int line, int& index,
                 bool scrollIntoView, float margin, bool multiLine);

  // The column under a point in control coordinates; line gets its line.
  // A point right of a line's end gives its end, one below the last line the
  // last line.
  int HitTest(const ExEditBuffer& buffer, const EditTextTools& tools, float x, float y,
              int scrollFlags, int& line) const;
  // Bisection over the characters of t laid out in r for the one under
  // (x, y); right of a character's middle counts as after it.
  [[nodiscard]] static int CharIndexAt(const EditTextTools& tools, std::wstring_view t,
                                       const Rect& r, float x, float y);

  // Keeps the offsets within the content and never above 0.
  void ClampScroll(const ExEditBuffer& buffer) noexcept;
  // Scrolled to the end (ClampScroll brings it back into range).
  void ScrollToEnd(const ExEditBuffer& buffer) noexcept;
  // One wheel notch: up for a positive delta, down otherwise, by three lines.
  void Wheel(const ExEditBuffer& buffer, int delta) noexcept;
  // Whether (caretRect.x, caretRect.y + 2) and the caret's foot lie in the text area.
  [[nodiscard]] bool CaretVisible() const noexcept;
};

}  // namespace tandrel
