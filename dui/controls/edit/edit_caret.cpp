/*
 * Draws or removes the edit caret through the painter, keeps the blink phase that decides the next
 * timer tick, and on a reset moves the system caret to the caret's spot in device pixels.
 */
#include "dui/controls/edit/edit_caret_p.h"

#include "dui/controls/edit/edit_painter_p.h"
#include "dui/controls/paint_routines.h"
#include "dui/core/host.h"

namespace tandrel {

void EditCaret::StartBlinking(HWND window, UINT_PTR id) {
  blinkTimer_ = StartTimer(window, id, kEditBlinkMs);
}

void EditCaret::Draw(ExHost& host, const Rect& box, const Rect& caretRect, bool show, bool reset) {
  if (show && reset) {
    // The system caret (the input method's anchor) lives in device pixels.
    const DpiScale scale = host.Scale();
    systemCaret_.MoveTo(scale.ToDevice(static_cast<int>(box.x + caretRect.x)),
                        scale.ToDevice(static_cast<int>(box.y + caretRect.y)));
    phase_ = 1;
  }
  // A reset sets the phase to 1, and this makes it 2, so ShowsNext is false and the next tick
  // hides the caret; that hide takes it back to 1, so the tick after shows it.
  phase_ += show ? 1 : -1;
  EditPainter::DrawCaretOnHost(host, box, caretRect, show);
}

}  // namespace tandrel
