// The edit box's scrolling: the view following the caret, the bars' places
// and ranges, and the view following the bars.
#include "dui/controls/edit/edit.h"

namespace tandrel {

void ExEdit::PlaceCaret(bool scrollIntoView, float margin) {
  // Caret columns count the characters before the caret. CaretRect wants the character the caret
  // follows, so column 0 becomes -1, before the first.
  int index = selection_.caret.column - 1;
  view_.caretRect = view_.CaretRect(buffer_, Tools(), selection_.caret.line, index, scrollIntoView,
                                    margin, multiLine_);
  // CaretVisible reads the caret's foot from lastCaretRect.
  view_.lastCaretRect = view_.caretRect;
  bars_.Follow(view_);
}

void ExEdit::Refresh() {
  // Ranges are refitted before painting, and the caret is drawn last on top of the new image.
  UpdateScrollbars(false, true);
  Paint();
  DrawCaret(Focused(), true);
}

void ExEdit::OnVScroll(int position) {
  RunOnWindowThread([&] { FollowBar(view_.scrollY, view_.caretRect.y, position); });
}

void ExEdit::OnHScroll(int position) {
  RunOnWindowThread([&] { FollowBar(view_.scrollX, view_.caretRect.x, position); });
}

void ExEdit::FollowBar(int& scroll, float& caret, int position) {
  const int old = scroll;
  // Moves the caret by the same amount as the text: scrolling from 0 to -40 takes a caret y of 100
  // to 60.
  scroll = -position;
  caret += static_cast<float>(scroll - old);
  Paint();
}

void ExEdit::UpdateScrollbars(bool place, bool ranges) {
  RunOnWindowThread([&] {
    // A single-line box has no bars to place or fit.
    if (!multiLine_) return;
    if (place) bars_.Place(Bounds(), view_.textRect);
    if (ranges) bars_.FitRanges(buffer_, view_.textRect);
  });
}

}  // namespace tandrel
