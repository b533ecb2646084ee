// The group box: title placement, the gap in the frame line, borders,
// background and corners, with pixels read from the box's own image.
#include "dui/controls/group_box.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/dui/core/probe_control.h"
#include "tests/support/gbk_text.h"

namespace tandrel::testing {
namespace {

using testsupport::Gbk;

// Every test builds one 200 by 100 box on the fixture's window and reads pixels from the box's own
// image.
class GroupBoxTest : public HostFixture {
 protected:
  ExControl* Make(GroupBoxOptions options) {
    // An unset corner radius becomes 0, so these boxes have square corners whatever the window's
    // corner style is (see CornersFollowTheWindowUnlessGiven).
    if (!options.rounded) options.rounded = 0;
    return box.Create(window.hwnd(), 0, 0, 200, 100, options);
  }
  // A pixel that can't be read counts as 0, the same as a transparent one.
  std::uint32_t PixelOf(int x, int y) { return gdip::PixelAt(box.Image(), x, y).value_or(0); }

  ExGroupBox box;
};

TEST_F(GroupBoxTest, TitleGoesLeftCentreOrRightOverTheFrameLine) {
  GroupBoxOptions options;
  options.title = "Group";
  ASSERT_EQ(Make(options), &box);
  const int tw = box.TitleWidth();
  const int th = box.TitleHeight();
  ASSERT_GT(tw, 20);
  ASSERT_GT(th, 8);
  // The frame line sits half a title height down, truncated: for a title 16 high, half is 8 and
  // the frame's top is 9.
  const float half = std::trunc(static_cast<float>(th) / 2);
  const Rect frame = box.FrameRect();
  // The frame is inset by 1 on the left, right and bottom: width 200 - 2 = 198, height 100 - half
  // - 2.
  EXPECT_FLOAT_EQ(frame.x, 1);
  EXPECT_FLOAT_EQ(frame.y, half + 1);
  EXPECT_FLOAT_EQ(frame.width, 198);
  EXPECT_FLOAT_EQ(frame.height, 100 - half - 2);
  struct Case {
    int align;
    float x;
  };
  // With tw = 40: left is 8, centre is trunc((198 - 14 - 40) / 2 + 8) = 80, and right is trunc(198
  // - 8 - 40) = 150. Alignment 7 is placed like 2.
  const Case cases[] = {{0, 8},
                        {1, std::trunc((198 - 14 - static_cast<float>(tw)) / 2 + 8)},
                        {2, std::trunc(198 - 8 - static_cast<float>(tw))},
                        {7, std::trunc(198 - 8 - static_cast<float>(tw))}};
  for (const Case& c : cases) {
    box.TitleAlign(c.align);
    const Rect title = box.TitleRect();
    EXPECT_FLOAT_EQ(title.x, c.x) << c.align;
    // Whatever the alignment, the title rectangle's top is 2 and it is one pixel narrower than the
    // measured width.
    EXPECT_FLOAT_EQ(title.y, 2) << c.align;
    EXPECT_FLOAT_EQ(title.width, static_cast<float>(tw - 1)) << c.align;
    EXPECT_FLOAT_EQ(title.height, static_cast<float>(th)) << c.align;
  }
}

TEST_F(GroupBoxTest, TitleSixteenHighPutsTheLineAtNine) {
  GroupBoxOptions options;
  options.title = "Group";
  options.fontSize = 14;  // measured 16 high
  ASSERT_NE(Make(options), nullptr);
  ASSERT_EQ(box.TitleHeight(), 16);
  // 9 = trunc(16 / 2) + 1.
  EXPECT_FLOAT_EQ(box.FrameRect().y, 9);
  // The line is drawn on row 9 and the row above it stays transparent.
  EXPECT_EQ(PixelOf(4, 9), 0x50000000u);
  EXPECT_EQ(PixelOf(4, 8), 0u);
}

TEST_F(GroupBoxTest, FrameLineIsOpenBehindTheTitleOnly) {
  GroupBoxOptions options;
  options.title = "Title";
  options.titleColor = 0;  // an invisible title leaves the gap bare
  ASSERT_NE(Make(options), nullptr);
  const int line = static_cast<int>(box.FrameRect().y);
  const Rect title = box.TitleRect();
  EXPECT_EQ(PixelOf(4, line), 0x50000000u);
  // Under the middle of the title the line is missing: this is the gap.
  EXPECT_EQ(PixelOf(static_cast<int>(title.x + title.width / 2), line), 0u);
  // Three pixels past the title's right end, the line is back.
  EXPECT_EQ(PixelOf(static_cast<int>(title.x + title.width + 3), line), 0x50000000u);
  // The rest of the frame: left, right and bottom lines.
  EXPECT_EQ(PixelOf(1, 50), 0x50000000u);
  EXPECT_EQ(PixelOf(198, 50), 0x50000000u);
  EXPECT_EQ(PixelOf(100, 98), 0x50000000u);
  // With no back colour, the inside of the frame stays transparent.
  EXPECT_EQ(PixelOf(100, 50), 0u);
}

TEST_F(GroupBoxTest, EmptyTitleDrawsTheFullFrame) {
  ASSERT_NE(Make({}), nullptr);
  // With no title set, the text reads as empty.
  EXPECT_EQ(box.Text(), "");
  const int line = static_cast<int>(box.FrameRect().y);
  // Every pixel from x = 2 to 196 is on the line, so an empty title leaves no gap.
  for (int x = 2; x < 197; ++x) {
    ASSERT_EQ(PixelOf(x, line), 0x50000000u) << x;
  }
}

TEST_F(GroupBoxTest, SameTitleAgainDoesNotRepaint) {
  GroupBoxOptions options;
  options.title = Gbk(u8"分组");
  ASSERT_NE(Make(options), nullptr);
  int paints = 0;
  box.Bind(WM_PAINT, [&](ExControl*, UINT, WPARAM, LPARAM) { ++paints; });
  const int width = box.TitleWidth();
  // Setting the same text returns it and doesn't repaint.
  EXPECT_EQ(box.Text(Gbk(u8"分组")), Gbk(u8"分组"));
  EXPECT_EQ(paints, 0);
  // A different text, set through the wide setter, repaints once and is measured again; it reads
  // back in GBK form.
  box.TextWide(L"分组标题");
  EXPECT_EQ(paints, 1);
  EXPECT_GT(box.TitleWidth(), width);
  EXPECT_EQ(box.Text(), Gbk(u8"分组标题"));
}

TEST_F(GroupBoxTest, BorderStylesAndColours) {
  ASSERT_NE(Make({}), nullptr);
  const int line = static_cast<int>(box.FrameRect().y);
  // Single: grey; dashed: black at 120 with gaps; any other value: that colour.
  box.BorderColor(kFrameSingle);
  EXPECT_EQ(PixelOf(1, 50), ArgbFromRgb(0x646464));
  box.BorderColor(kFrameDashed);
  int drawn = 0;
  // This counts the left-edge pixels from the line down to the bottom that carry the dashed
  // colour.
  for (int y = line; y < 98; ++y) drawn += PixelOf(1, y) == 0x78000000u ? 1 : 0;
  EXPECT_GT(drawn, 10);
  // Fewer drawn pixels than the span less 5 shows there are gaps between the dashes.
  EXPECT_LT(drawn, 98 - line - 5);
  // Sunken: dark top and left, light bottom and right.
  box.BorderColor(kFrameSunken);
  // The red channel measures how light the edge is, and the alpha shows it is drawn at all.
  EXPECT_LT(Red(PixelOf(1, 50)), 60);
  EXPECT_GT(Alpha(PixelOf(1, 50)), 100);
  EXPECT_GT(Red(PixelOf(198, 50)), 200);
  box.BorderColor(kFrameRaised);
  EXPECT_GT(Red(PixelOf(1, 50)), 200);
  EXPECT_LT(Red(PixelOf(198, 50)), 60);
  // Any other ARGB value is drawn exactly as given.
  box.BorderColor(0xFFFF0000);
  EXPECT_EQ(PixelOf(1, 50), 0xFFFF0000u);
  box.BorderColor(kFrameNone);
  // kFrameNone leaves the edge transparent.
  EXPECT_EQ(PixelOf(1, 50), 0u);
}

TEST_F(GroupBoxTest, BackgroundFillsTheFrameSquareOrRounded) {
  GroupBoxOptions options;
  options.backColor = 0xFF0000FF;
  ASSERT_NE(Make(options), nullptr);
  const int top = static_cast<int>(box.FrameRect().y);
  EXPECT_EQ(PixelOf(100, 50), 0xFF0000FFu);
  // With a radius of 0, the pixel just inside the frame's top-left corner is filled too.
  EXPECT_EQ(PixelOf(2, top + 1), 0xFF0000FFu);  // square corner filled
  // The band above the frame line isn't filled.
  EXPECT_EQ(PixelOf(100, top - 2), 0u);          // nothing above the frame

  ExGroupBox round;
  options.rounded = 7;
  ASSERT_NE(round.Create(window.hwnd(), 0, 0, 200, 100, options), nullptr);
  const std::uint32_t corner = gdip::PixelAt(round.Image(), 1, top).value_or(0);
  // With a radius of 7, the corner pixel is only partly covered.
  EXPECT_LT(Alpha(corner), 0x80);
  EXPECT_EQ(gdip::PixelAt(round.Image(), 100, 50).value_or(0), 0xFF0000FFu);
  round.Destroy();

  box.BackColor(0);
  // A back colour of 0 removes the fill.
  EXPECT_EQ(PixelOf(100, 50), 0u);
}

TEST_F(GroupBoxTest, CornersFollowTheWindowUnlessGiven) {
  // With no options, the radius comes from the host's border style: 0 gives a square corner drawn
  // at the full line value.
  host.BorderStyle(0);
  ASSERT_NE(box.Create(window.hwnd(), 0, 0, 100, 60), nullptr);
  const std::uint32_t square = PixelOf(1, static_cast<int>(box.FrameRect().y));
  EXPECT_EQ(square, 0x50000000u);
  box.Destroy();
  host.BorderStyle(7);
  ASSERT_NE(box.Create(window.hwnd(), 0, 0, 100, 60), nullptr);
  // Border style 7 gives rounded corners, so the corner pixel is fainter than the line.
  EXPECT_LT(Alpha(PixelOf(1, static_cast<int>(box.FrameRect().y))), 0x50);
}

TEST_F(GroupBoxTest, NeverTakesTheFocusAndKeepsTheSharedFont) {
  ASSERT_NE(Make({}), nullptr);
  EXPECT_EQ(box.Kind(), ControlKind::kGroupBox);
  EXPECT_EQ(box.Focusable(), 0);
  box.Destroy();
  // Destroying the box leaves the shared default font alive at size 12.
  EXPECT_EQ(gdip::FontSize(DefaultFont()).value_or(0), 12.0f);
}

}  // namespace
}  // namespace tandrel::testing
