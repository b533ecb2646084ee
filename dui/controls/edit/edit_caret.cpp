#include "dui/controls/edit/edit_caret_p.h"

#include "dui/controls/edit/edit_painter_p.h"
#include "dui/controls/paint_routines.h"

namespace tandrel {

void EditCaret::StartBlinking(HWND window, UINT_PTR id) {
  blinkTimer_ = StartTimer(window, id, kEditBlinkMs);
}

void EditCaret::Draw(ExHost& host, const Rect& box, const Rect& caretRect, bool show, bool reset) {
  if (show && reset) {
    systemCaret_.MoveTo(static_cast<int>(box.x + caretRect.x), static_cast<int>(box.y + caretRect.y));
    phase_ = 1;
  }
  phase_ += show ? 1 : -1;
  EditPainter::DrawCaretOnHost(host, box, caretRect, show);
}

}  // namespace tandrel
