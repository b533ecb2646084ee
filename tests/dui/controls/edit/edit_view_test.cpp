/*
 * Checks EditView's scrolling and hit testing, and EditPainter's drawing and per-line selection
 * ranges. The buffers are laid out by FakeLineMeasurer with 16-pixel lines. scrollY is zero or
 * negative: its size is the number of pixels scrolled past the top, and it is clamped so that the
 * end of the text stays at the bottom of the area.
 */
#include "dui/controls/edit/edit_view_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dui/controls/edit/edit_painter_p.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/toolkit.h"
#include "tests/dui/controls/edit/fake_line_measurer.h"
#include "tests/support/pixel_canvas.h"

namespace tandrel {
namespace {

// Lines of 16 pixels (no wrapping), laid out without GDI+.
ExEditBuffer Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + (i < count ? "\r\n" : "");
  ExEditBuffer buffer;
  buffer.SetText(text, true, kEditModeNormal);
  buffer.LayoutLines(testing::FakeLineMeasurer(), kEditScrollHorizontal | kEditScrollVertical);
  return buffer;
}

// Ten lines fill 160 pixels in a 60-pixel area, so scrollY runs from 0 to -100. Each notch moves
// 48 pixels: -48, -96, then -144 clamped to -100. Going back up gives -52, -4, then 0.
TEST(EditViewTest, WheelStepsThreeLinesAndStopsAtTheEnd) {
  const ExEditBuffer buffer = Lines(10);  // 160 pixels
  EditView view;
  view.textRect = Rect{3, 3, 100, 60};    // 100 pixels less
  std::vector<int> offsets;
  for (int notch = 0; notch < 3; ++notch) {
    view.Wheel(buffer, -120);
    offsets.push_back(view.scrollY);
  }
  EXPECT_EQ(offsets, (std::vector<int>{-48, -96, -100}));
  view.Wheel(buffer, 120);
  EXPECT_EQ(view.scrollY, -52);
  view.Wheel(buffer, 120);
  view.Wheel(buffer, 120);
  EXPECT_EQ(view.scrollY, 0);
}

// Two lines take 32 pixels, which fit in 60, so neither the wheel nor ScrollToEnd moves the view.
TEST(EditViewTest, ShortTextNeverScrolls) {
  const ExEditBuffer buffer = Lines(2);
  EditView view;
  view.textRect = Rect{3, 3, 100, 60};
  view.Wheel(buffer, -120);
  EXPECT_EQ(view.scrollY, 0);
  view.ScrollToEnd(buffer);
  view.ClampScroll(buffer);
  EXPECT_EQ(view.scrollY, 0);
}

TEST(EditViewTest, LineAtYSearchesFromTheStartLineEitherWay) {
  const ExEditBuffer buffer = Lines(10);
  EditView view;
  EXPECT_EQ(view.LineAtY(buffer, 40, 1), 3);
  EXPECT_EQ(view.LineAtY(buffer, 40, 9), 3);
  EXPECT_EQ(view.LineAtY(buffer, 40, 99), 3);  // not a line: from line 1
  EXPECT_EQ(view.LineAtY(buffer, 500, 5), 10);
  EXPECT_EQ(view.LineAtY(buffer, -5, 5), 0);
}

TEST(EditViewTest, DrawingTouchesOnlyVisibleLines) {
  ASSERT_TRUE(StartToolkit());
  const ExEditBuffer buffer = Lines(2000);
  testsupport::PixelCanvas canvas(120, 80);
  StringFormatHandle format = gdip::CreateStringFormat(0x4000);
  SolidBrushHandle brush = gdip::CreateSolidBrush(0xFF000000);
  EditSelection selection;
  EditView view;
  view.textRect = Rect{3, 3, 100, 60};
  view.scrollY = -16008;  // half of line 1001 above the top
  const EditLineArt art{buffer, selection, {canvas.graphics(), DefaultFont(), format.get()},
                        brush.get(), true};
  EXPECT_LE(EditPainter::DrawLines(art, view), 5);
  EXPECT_EQ(view.firstVisibleLine, 1001);
  EXPECT_EQ(view.lastDrawnLine, 1005);
  EXPECT_NE(canvas.InkBounds().right, 0);
}

TEST(EditViewTest, SelectedRangesPerLine) {
  EditSelection selection;
  selection.anchor = EditPoint{2, 3};
  selection.caret = EditPoint{4, 1};
  struct Row {
    int line;
    int first;
    int length;
  };
  for (const Row row : {Row{1, 0, 0}, Row{2, 3, 2}, Row{3, 0, 5}, Row{4, 0, 1}, Row{5, 0, 0}}) {
    const Gdiplus::CharacterRange range = EditPainter::SelectedRange(selection, row.line, 5);
    EXPECT_EQ(range.Length, row.length) << row.line;
    if (row.length > 0) {
      EXPECT_EQ(range.First, row.first) << row.line;
    }
  }
  std::swap(selection.anchor, selection.caret);  // the same text selected backwards
  EXPECT_EQ(EditPainter::SelectedRange(selection, 2, 5).First, 3);
  EXPECT_EQ(EditPainter::SelectedRange(selection, 4, 5).Length, 1);
  selection.anchor = EditPoint{1, 4};
  selection.caret = EditPoint{1, 1};
  EXPECT_EQ(EditPainter::SelectedRange(selection, 1, 5).First, 1);
  EXPECT_EQ(EditPainter::SelectedRange(selection, 1, 5).Length, 3);
}

}  // namespace
}  // namespace tandrel
