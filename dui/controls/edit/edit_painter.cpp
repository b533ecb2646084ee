/*
 * Draws an edit box's visible lines with the selection highlight, and draws or removes its caret
 * on the host's composed image. DrawLines finds the first line showing through EditView::LineAtY,
 * then calls DrawLine for each line until one reaches past the text area's bottom, and records the
 * first and last lines in the view. DrawLine draws the text, asks SelectedRange which characters
 * are selected, measures them with MeasureTextRegion, fills each measured row, and redraws the
 * text in the selected colour clipped to those rows. DrawCaretOnHost works apart from the lines:
 * it draws one column and presents only that column.
 */
#include "dui/controls/edit/edit_painter_p.h"

#include <algorithm>
#include <string>

#include "dui/controls/paint_routines.h"
#include "dui/core/control.h"
#include "dui/core/drawing.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"

namespace tandrel {

int EditPainter::DrawLines(const EditLineArt& art, EditView& view) {
  const ExEditBuffer& buffer = art.buffer;
  // The content y at the text area's top; scrollY is never above 0, so a scrollY of -30 gives 30.
  const float top = static_cast<float>(-view.scrollY);
  // LineAtY returns 0 above the first line, hence the max; starting from the previous first line
  // keeps the search short.
  view.firstVisibleLine = std::max(1, view.LineAtY(buffer, top, view.firstVisibleLine));
  int drawn = 0;
  for (int line = view.firstVisibleLine; buffer.IsValidLine(line); ++line) {
    const Rect rect = buffer.LineRect(line);
    DrawLine(art, view, line, rect);
    view.lastDrawnLine = line;
    ++drawn;
    // The line that crosses the bottom is still drawn, clipped. With top 30 and a text height of
    // 100, the loop stops after the first line whose bottom passes 130.
    if (rect.y + rect.height > top + view.textRect.height) break;
  }
  return drawn;
}

Gdiplus::CharacterRange EditPainter::SelectedRange(const EditSelection& selection, int line,
                                                   int characters) noexcept {
  const EditPoint a = selection.anchor;
  const EditPoint c = selection.caret;
  auto span = [](int from, int to) {
    return Gdiplus::CharacterRange(std::min(from, to), std::abs(to - from));
  };
  if (selection.Empty()) return {0, 0};
  // Both ends on this line, in either order: caret 5 and anchor 2 give (2,3).
  if (line == a.line && line == c.line) return span(c.column, a.column);
  if (line == a.line) return a.line < c.line ? span(a.column, characters) : span(0, a.column);
  if (line == c.line) return a.line > c.line ? span(c.column, characters) : span(0, c.column);
  if (line > std::min(a.line, c.line) && line < std::max(a.line, c.line)) return span(0, characters);
  return {0, 0};
}

void EditPainter::DrawLine(const EditLineArt& art, const EditView& view, int line, Rect rect) {
  Gdiplus::GpGraphics* graphics = art.tools.graphics;
  const Rect& text = view.textRect;
  // Converts to control coordinates; text.x is truncated so the text starts on a whole pixel.
  // Because scrollX and scrollY are at most 0, the width and height grow by exactly what x and y
  // lose, so the right and bottom edges stay unscrolled.
  rect.x += static_cast<float>(view.scrollX) + static_cast<float>(static_cast<int>(text.x));
  rect.y += static_cast<float>(view.scrollY) + static_cast<float>(static_cast<int>(text.y));
  rect.width -= static_cast<float>(view.scrollX);
  rect.height -= static_cast<float>(view.scrollY);
  std::wstring t = art.buffer.DisplayLine(line);
  // Turning an empty line into one space gives it one character to draw and select. A line lying
  // wholly inside a multi-line selection therefore still shows a one-space highlight.
  if (t.empty()) t = L" ";
  gdip::ClipToRect(graphics, ToRectF(text));
  // Room past the measured width (the text area still clips): on a scaled
  // image Wine's GDI+ draws wider than it measures and drops a last character
  // that does not fit, which leaves a one-character box empty.
  Rect drawn = rect;
  drawn.width += kCaptionDrawSlack;
  gdip::DrawString(graphics, t, art.tools.font, ToRectF(drawn), art.tools.format, art.textBrush);

  const Gdiplus::CharacterRange range =
      SelectedRange(art.selection, line, static_cast<int>(t.size()));
  RegionHandle measured;
  if (range.Length > 0 &&
      MeasureTextRegion(art.tools, t, range.First, range.Length, rect, measured)) {
    // A line taller than one line height plus 3 holds more than one visual row; its rows grow by 3
    // instead of 4.
    const bool wrapped = art.buffer.LineRect(line).height >
                         static_cast<float>(art.buffer.LineHeight() + 3);
    // The highlight region starts empty and gathers the union of the adjusted rows.
    RegionHandle highlight = gdip::CreateRegion(Gdiplus::RectF());
    gp::GdipSetEmpty(highlight.get());
    for (Gdiplus::RectF scan : gdip::RegionScans(measured.get())) {
      scan.Y -= art.multiLine ? 2.0f : 3.0f;
      scan.Height += wrapped ? 3.0f : 4.0f;
      const Rect box{scan.X, scan.Y, scan.Width, scan.Height};
      FillSolid(graphics, box, kEditSelectionFill);
      DrawFrame(graphics, box, kEditSelectionFill);
      gp::GdipCombineRegionRect(highlight.get(), &scan, Gdiplus::CombineModeUnion);
    }
    // Intersecting with the text-area clip keeps the selected-colour redraw inside both the rows
    // and the text area. This redraw uses rect, without the slack.
    gdip::ClipToRegion(graphics, highlight.get(), Gdiplus::CombineModeIntersect);
    SolidBrushHandle white = gdip::CreateSolidBrush(kEditSelectedText);
    gdip::DrawString(graphics, t, art.tools.font, ToRectF(rect), art.tools.format, white.get());
  }
  // Clears both clips so later drawing on the same graphics is not cut.
  gdip::ResetClip(graphics);
}

// caretRect is relative to boxBounds. Hiding asks the host to recompose that column instead of
// drawing over it.
void EditPainter::DrawCaretOnHost(ExHost& host, const Rect& boxBounds, const Rect& caretRect,
                                  bool show) {
  const float x = boxBounds.x + caretRect.x;
  const float y = boxBounds.y + caretRect.y;
  const Rect column{x, y, 1, caretRect.height};
  if (!show) {
    host.Compose(column, true);
    return;
  }
  PenHandle pen = MakePen(host.Graphics(), kEditCaretColor);
  // The window image is in device pixels; the caret stays one device pixel wide.
  const DpiScale scale = host.Scale();
  float dx = x;
  float dy = y;
  float height = caretRect.height;
  if (!scale.IsIdentity()) {
    dx = static_cast<float>(scale.ToDevice(x));
    dy = static_cast<float>(scale.ToDevice(y));
    // The height is taken as the converted bottom minus the converted top, so both ends land where
    // their own coordinates convert.
    height = static_cast<float>(scale.ToDevice(static_cast<double>(y) + caretRect.height)) - dy;
  }
  // Shortens the line by one logical pixel at each end, measured in device units.
  const float inset = scale.IsIdentity() ? 1.0f : static_cast<float>(scale.ToDevice(1));
  gdip::DrawLine(host.Graphics(), pen.get(), dx, dy + inset, dx, dy + height - inset);
  // An alpha of -1 copies just the one-pixel column from the memory DC to the window DC. Otherwise
  // the window is asked to present itself.
  if (host.Alpha() == -1) {
    BitBlt(host.WindowDc(), static_cast<int>(dx), static_cast<int>(dy), 1, static_cast<int>(height),
           host.MemoryDc(), static_cast<int>(dx), static_cast<int>(dy), SRCCOPY);
  } else {
    SendMessageW(host.Window(), EXM_PRESENT, 0, 0);
  }
}

}  // namespace tandrel
