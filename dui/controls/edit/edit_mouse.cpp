// The edit box's mouse: presses and drags placing the caret and the
// selection, the context menu and the wheel.
#include "dui/controls/edit/edit.h"

#include <algorithm>

#include "dui/controls/edit/edit_clipboard_p.h"
#include "dui/controls/edit/edit_context_menu_p.h"
#include "dui/controls/menu/menu.h"
#include "dui/core/toolkit.h"

namespace tandrel {

namespace {

bool Contains(const Rect& r, float x, float y) noexcept {
  return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

}  // namespace

void ExEdit::OnMouse(UINT code, const MouseInput& mouse) {
  const Gdiplus::PointF point = mouse.local;
  const bool password = mode_ == kEditModePassword;
  switch (code) {
    case WM_LBUTTONDOWN:
      // A double click selects the word and records its time, so a plain press within
      // kEditTripleClickMs after it selects the line.
      if (mouse.doubleClick && !password) {
        clicks_.DoubleClick(GetTickCount());
        selection_.SelectWord(buffer_);
      } else {
        // Every plain press clears the pending double click, so only the next press can complete a
        // triple click. A password box never gets word or line selection.
        if (clicks_.ThirdPress(GetTickCount()) && !password) {
          selection_.SelectLine(buffer_);
        } else if (Contains(view_.textRect, point.X, point.Y)) {
          // HitTest fills line and returns the column under the point.
          int line = 1;
          const int column = view_.HitTest(buffer_, Tools(), point.X, point.Y, ScrollFlags(), line);
          selection_.caret = EditPoint{line, column};
          selection_.Collapse();
        }
      }
      PlaceCaret(true);
      Paint();
      DrawCaret(Focused(), true);
      break;
    case WM_MOUSEMOVE: {
      if (!mouse.captured || password) break;
      // Dragging left of the box while the text is scrolled left scrolls it back by the overshoot,
      // capped at 0. For example, scrollX -30 with point.X -12 gives -18.
      if (point.X < 0 && view_.scrollX < 0) view_.scrollX = std::min(0, view_.scrollX + static_cast<int>(-point.X));
      // A single-line box is hit-tested at a fixed y inside its text area, so moving the mouse up
      // or down cannot leave the line.
      const float y = multiLine_ ? point.Y : view_.textRect.y + 2;
      int line = 1;
      const int column = view_.HitTest(buffer_, Tools(), point.X, y, ScrollFlags(), line);
      // Only the caret moves; the anchor stays where the press left it, so the selection grows or
      // shrinks with the drag.
      selection_.caret = EditPoint{line, column};
      PlaceCaret(true);
      if (!selection_.Empty()) Paint();
      break;
    }
    case WM_LBUTTONUP:
      DrawCaret(Focused(), true);
      break;
    case WM_RBUTTONUP:
      if (!password) ShowContextMenu();
      break;
    default:
      break;
  }
}

void ExEdit::ShowContextMenu() {
  ExMenu* menu = EditMenu();
  if (menu == nullptr) return;
  // Each entry's state is worked out fresh before the menu opens, so it reflects the current
  // selection, mode and clipboard.
  const EditMenuStates states = EditMenuStatesFor(selection_.Empty(), mode_ == kEditModeReadOnly,
                                                  EditClipboard::HasText(), buffer_.Length() == 0);
  menu->ItemState(kEditMenuCut, states.cut);
  menu->ItemState(kEditMenuCopy, states.copy);
  menu->ItemState(kEditMenuPaste, states.paste);
  menu->ItemState(kEditMenuSelectAll, states.selectAll);
  // Runs the menu's modal loop; a chosen entry comes back as WM_COMMAND.
  menu->PopupAt(Window());
}

void ExEdit::OnWheel(int delta) {
  // The wheel does nothing in a single-line box or when the vertical bar has no range to scroll.
  if (!multiLine_ || bars_.vertical().Maximum() < 1) return;
  view_.Wheel(buffer_, delta);
  PlaceCaret(false);
  Paint();
}

}  // namespace tandrel
