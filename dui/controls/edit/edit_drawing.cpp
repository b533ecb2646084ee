// The edit box's drawing: the text area, the lines' layout, and the caret on
// the host's image.
#include "dui/controls/edit/edit.h"

#include "dui/controls/edit/edit_measurer_p.h"
#include "dui/controls/edit/edit_painter_p.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"

namespace tandrel {

namespace {

// Truncates toward zero, giving the whole pixels the layout below works in.
int Truncate(float value) noexcept { return static_cast<int>(value); }

}  // namespace

EditTextTools ExEdit::Tools() const noexcept {
  return EditTextTools{Graphics(), font_.get(), format_.get()};
}

// A full layout redoes every line, as after a resize; otherwise the buffer updates only what is
// pending.
void ExEdit::Relayout(bool full) {
  const EditMeasurer measurer(Graphics(), font_.get(), format_.get(), view_.textRect, ScrollFlags());
  if (full) {
    buffer_.LayoutLines(measurer, ScrollFlags());
  } else {
    buffer_.UpdateLayout(measurer, ScrollFlags());
  }
}

void ExEdit::Paint(bool relayout) {
  RunOnWindowThread([&] {
    PaintScope paint(*this);
    if (!paint) return;
    Gdiplus::GpGraphics* graphics = paint.graphics();
    const Rect bounds = Bounds();
    const Rect whole{0, 0, bounds.width, bounds.height};
    FillSolid(graphics, whole, backColor_);
    if (borderColor_ != 0) DrawFrame(graphics, whole, borderColor_);
    // The content area sits 2 pixels inside the border on each side.
    Rect r{2, 2, bounds.width - 4, bounds.height - 4};
    if (!multiLine_) {
      // A single-line box is one text line high (the font's height plus 3, with 12 when
      // unmeasurable) and centred vertically. For example, a box 24 high gives r.height 20; a font
      // height of 14.4 gives 17, and r.y becomes 2 + 1 = 3.
      const float lineHeight = static_cast<float>(
          Truncate(gdip::FontHeight(font_.get(), graphics).value_or(12.0f) + 3));
      r.y += static_cast<float>(Truncate((r.height - lineHeight) / 2));
      r.height = lineHeight;
    }
    view_.paddedRect = r;
    view_.paddedRect.y += 1;
    // Only a multi-line box gives back the pixel taken by moving the text down by 1.
    if (multiLine_) view_.paddedRect.height -= 1;
    view_.textRect = view_.paddedRect;
    OnTextRect(paint.context(), view_.textRect);
    UpdateScrollbars(true, false);
    if (relayout) {
      Relayout(true);
      // After a full relayout the scrollbars are updated again with the new line extents.
      UpdateScrollbars(false, true);
    } else if (buffer_.LayoutPending()) {
      Relayout(false);
    }
    EditPainter::DrawLines(EditLineArt{buffer_, selection_, Tools(), textBrush_.get(), multiLine_},
                           view_);
    if (KeyFocus(Host()) == this) DrawFrame(graphics, r, kFrameDashed);
  });
}

void ExEdit::DrawCaret(bool show, bool reset) {
  RunOnWindowThread([&] {
    ExHost* host = Host();
    // Nothing is drawn without a host, while it is suspended, unless Visible() is exactly 1, or
    // when the view's caret is out of sight.
    if (host == nullptr || host->Suspended() || Visible() != 1 || !view_.CaretVisible()) return;
    caret_.Draw(*host, Bounds(), view_.caretRect, show, reset);
  });
}

}  // namespace tandrel
