// Drawing an edit box's visible lines with the selection highlight, and its
// caret straight onto the host's composed image (blinking never repaints the
// box). Only lines that show are drawn.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "dui/controls/edit/edit_buffer_p.h"
#include "dui/controls/edit/edit_selection_p.h"
#include "dui/controls/edit/edit_view_p.h"
#include "dui/core/drawing.h"

namespace tandrel {

class ExHost;

// Selected text: white on blue.
inline constexpr Argb kEditSelectionFill = 0xFE3399FF;
inline constexpr Argb kEditSelectedText = 0xFEFFFFFF;
inline constexpr Argb kEditCaretColor = 0xE6000000;

// What one pass over the lines draws with.
struct EditLineArt {
  const ExEditBuffer& buffer;
  const EditSelection& selection;
  EditTextTools tools;
  Gdiplus::GpBrush* textBrush = nullptr;
  bool multiLine = false;
};

class EditPainter {
 public:
  // From the first line that shows (found from the last first line) down to
  // the first line reaching past the bottom; updates the view's first
  // visible and last drawn lines. Returns the number of lines drawn.
  static int DrawLines(const EditLineArt& art, EditView& view);
  // One line at its content rectangle.
  static void DrawLine(const EditLineArt& art, const EditView& view, int line, Rect rect);
  // The characters of the line that are selected, as (first, length);
  // length 0 when none.
  [[nodiscard]] static Gdiplus::CharacterRange SelectedRange(const EditSelection& selection,
                                                             int line, int characters) noexcept;

  // Draws (show) or removes (recomposes) the caret's 1-pixel column on the
  // host's image at the box's bounds, and presents that column.
  static void DrawCaretOnHost(ExHost& host, const Rect& boxBounds, const Rect& caretRect, bool show);
};

}  // namespace tandrel
