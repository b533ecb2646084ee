/*
 * Tests for the scroll bar control, which lays out an arrow at each end and a track between them,
 * with a thumb inside the track. The thumb's length comes from the track length and the maximum.
 * Its offset and the inverse pixel-to-position mapping both work on the position relative to the
 * minimum. Mouse messages sent to the host, in bar coordinates, press, drag and hover the parts.
 * Timer messages whose id is the bar's handle drive the repeat of held arrows. Every position the
 * bar reports goes to a handler that records it in `notified`.
 */
#include "dui/controls/scroll_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dui/core/gdiplus_services.h"
#include "tests/dui/core/probe_control.h"

namespace tandrel {
namespace {

using testing::Alpha;
using testing::HostFixture;

// A horizontal bar 120 wide has a track of 100 pixels starting at x 10.
constexpr int kBarX = 20;
constexpr int kBarY = 30;
constexpr int kBarWidth = 120;

class ScrollBarTest : public HostFixture {
 protected:
  // The default bar is 120 x 10. Each bar's reports are appended to `notified`.
  std::unique_ptr<ExScrollBar> MakeBar(ScrollBarOptions options = {}, int width = kBarWidth,
                                       int height = 10) {
    auto bar = std::make_unique<ExScrollBar>();
    EXPECT_NE(bar->Create(window.hwnd(), kBarX, kBarY, width, height, options), nullptr);
    bar->SetScrollHandler([this](int position) { notified.push_back(position); });
    return bar;
  }

  // Mouse messages to the host, in bar coordinates.
  void Mouse(UINT message, int x, int y) {
    // Button messages carry `MK_LBUTTON`, while moves carry no key state.
    Send(message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, Point(kBarX + x, kBarY + y));
  }
  void Tick(ExScrollBar& bar) {
    // Stands in for the bar's repeat timer, whose id is its handle value.
    Send(WM_TIMER, reinterpret_cast<WPARAM>(bar.Handle()), 0);
  }
  static std::uint32_t PixelOf(ExScrollBar& bar, int x, int y) {
    return gdip::PixelAt(static_cast<ExControl&>(bar).Image(), x, y).value_or(0xDEADBEEF);
  }

  // Positions reported to the scroll handler, in order.
  std::vector<int> notified;
};

// Expected thumb length for a track length and maximum. The formula is track * track / (track +
// maximum), so 100 * 100 / 200 is 50 and 300 * 300 / 400 is 225. The 1000 row gives 30 rather than
// 9, so the thumb is not drawn shorter than 30 on a 100-pixel track. A maximum of 0 or below gives
// no thumb.
struct ThumbCase {
  int trackLength;
  int maximum;
  int thumb;
};

class ThumbLengthTest : public ScrollBarTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(ThumbLengthTest, FollowsTrackAndMaximum) {
  const ThumbCase c = GetParam();
  ScrollBarOptions options;
  options.maximum = c.maximum;
  // The arrows and their gaps take 20 pixels, so the bar is 20 longer than the track.
  auto bar = MakeBar(options, c.trackLength + 20);
  EXPECT_EQ(bar->ThumbLength(), c.thumb);
  EXPECT_EQ(bar->UpdateThumbLength(), c.thumb);
  // Vertical bars use their height the same way.
  options.orientation = kScrollVertical;
  auto vertical = MakeBar(options, 10, c.trackLength + 20);
  EXPECT_EQ(vertical->ThumbLength(), c.thumb);
}

INSTANTIATE_TEST_SUITE_P(Table, ThumbLengthTest,
                         ::testing::Values(ThumbCase{100, 100, 50}, ThumbCase{100, 1000, 30},
                                           ThumbCase{100, 10, 90}, ThumbCase{300, 100, 225},
                                           ThumbCase{100, 0, 0}, ThumbCase{100, -5, 0}),
                         [](const ::testing::TestParamInfo<ThumbCase>& info) {
                           const ThumbCase& c = info.param;
                           // Builds the case name from the numbers, writing "Minus" for a negative
                           // maximum, since gtest names must be alphanumeric.
                           return "Track" + std::to_string(c.trackLength) + "Maximum" +
                                  (c.maximum < 0 ? "Minus" + std::to_string(-c.maximum)
                                                 : std::to_string(c.maximum));
                         });

TEST_F(ScrollBarTest, LayoutOfBothOrientations) {
  auto horizontal = MakeBar();
  // Each arrow is 9 pixels long with a 1-pixel gap before the track, so a 120-wide bar has its
  // track at 10 to 110 and its second arrow at 111.
  EXPECT_EQ(horizontal->FirstArrowRect().x, 0);
  EXPECT_EQ(horizontal->FirstArrowRect().width, 9);
  EXPECT_EQ(horizontal->SecondArrowRect().x, kBarWidth - 9);
  EXPECT_EQ(horizontal->TrackRect().x, 10);
  // The track is inset by one pixel across the bar: y 1 and height 8 on a 10-high bar.
  EXPECT_EQ(horizontal->TrackRect().y, 1);
  EXPECT_EQ(horizontal->TrackRect().width, kBarWidth - 20);
  EXPECT_EQ(horizontal->TrackRect().height, 8);

  ScrollBarOptions options;
  options.orientation = kScrollVertical;
  auto vertical = MakeBar(options, 10, 80);
  EXPECT_EQ(vertical->SecondArrowRect().y, 71);
  EXPECT_EQ(vertical->SecondArrowRect().height, 9);
  EXPECT_EQ(vertical->TrackRect().x, 1);
  EXPECT_EQ(vertical->TrackRect().y, 10);
  EXPECT_EQ(vertical->TrackRect().width, 8);
  EXPECT_EQ(vertical->TrackRect().height, 60);

  // A resize lays the bar out anew.
  horizontal->Width(200);
  // At 200 wide, the second arrow moves to 191 and the track grows to 180.
  EXPECT_EQ(horizontal->SecondArrowRect().x, 191);
  EXPECT_EQ(horizontal->TrackRect().width, 180);
}

TEST_F(ScrollBarTest, ThumbOffsetAndPositionFromPixelAreInverse) {
  auto bar = MakeBar();  // track 10..110, thumb 50: 50 pixels of travel for 100 steps
  struct {
    int position;
    int offset;
  } const table[] = {{0, 10}, {1, 10}, {2, 11}, {50, 35}, {99, 59}, {100, 60}};
  for (const auto& row : table) {
    bar->Position(row.position);
    EXPECT_EQ(bar->ThumbOffset(), row.offset) << "position " << row.position;
  }
  // The inverse is (pixel - 10) * 100 / 50, clamped to the range. For example, 59.5 gives 99,
  // while -40 and 500 clamp to 0 and 100.
  EXPECT_EQ(bar->PositionFromPixel(-40), 0);
  EXPECT_EQ(bar->PositionFromPixel(10), 0);
  EXPECT_EQ(bar->PositionFromPixel(35), 50);
  EXPECT_EQ(bar->PositionFromPixel(59.5f), 99);
  EXPECT_EQ(bar->PositionFromPixel(60), 100);
  EXPECT_EQ(bar->PositionFromPixel(500), 100);
}

TEST_F(ScrollBarTest, RangeAwayFromZeroWorksInPositionMinusMinimum) {
  ScrollBarOptions options;
  options.minimum = 20;
  options.maximum = 120;
  auto bar = MakeBar(options);
  EXPECT_EQ(bar->Position(), 20);  // the position defaults to the minimum
  // The thumb follows the maximum, not the width of the range: 100 x 100 / 220.
  EXPECT_EQ(bar->ThumbLength(), 45);
  bar->Position(70);
  // Position 70 is 50 steps into the 100-step range, and the travel is 100 - 45 = 55, so the
  // offset is 10 + 27 = 37.
  EXPECT_EQ(bar->ThumbOffset(), 10 + 50 * 55 / 100);
  // Pixel 38 is 28 pixels in: 28 * 100 / 55 truncates to 50, plus the minimum gives 70.
  EXPECT_EQ(bar->PositionFromPixel(38), 70);
  EXPECT_EQ(bar->PositionFromPixel(0), 20);
}

TEST_F(ScrollBarTest, MinimumSetLaterGivesTheGeometryOfOneGivenAtCreation) {
  ScrollBarOptions from70;
  from70.minimum = 70;
  auto made = MakeBar(from70);
  auto changed = MakeBar();
  EXPECT_EQ(changed->Minimum(70), 70);
  const float trackEnd = changed->TrackRect().x + changed->TrackRect().width;
  for (int position : {70, 71, 85, 100}) {
    made->Position(position);
    changed->Position(position);
    EXPECT_EQ(changed->ThumbOffset(), made->ThumbOffset()) << "position " << position;
    // The thumb never runs past the end of the track.
    EXPECT_LE(changed->ThumbOffset() + changed->ThumbLength(), trackEnd) << "position " << position;
  }
  for (float pixel : {10.0f, 20.0f, 35.0f, 59.0f}) {
    EXPECT_EQ(changed->PositionFromPixel(pixel), made->PositionFromPixel(pixel)) << "pixel " << pixel;
  }
  EXPECT_EQ(changed->Position(-3), 70);  // clamped to the minimum, not to 0
  EXPECT_EQ(changed->ThumbOffset(), 10);
}

TEST_F(ScrollBarTest, EmptyRangeNeitherDividesByZeroNorMoves) {
  ScrollBarOptions options;
  options.minimum = 50;
  options.maximum = 50;
  options.position = 50;
  auto bar = MakeBar(options);
  // With minimum equal to maximum there is still a thumb, but it has nowhere to move, and every
  // pixel maps back to 50.
  ASSERT_GT(bar->ThumbLength(), 0);
  EXPECT_EQ(bar->ThumbOffset(), 10);
  EXPECT_EQ(bar->PositionFromPixel(12), 50);
  EXPECT_EQ(bar->PositionFromPixel(5), 50);
}

TEST_F(ScrollBarTest, PositionIsClampedToMinimumAndMaximumWithoutNotifying) {
  auto bar = MakeBar();
  // Setters clamp into the range and return the stored value. Setting the position never calls the
  // handler.
  EXPECT_EQ(bar->Position(250), 100);
  EXPECT_EQ(bar->Position(-3), 0);
  EXPECT_EQ(bar->Position(42), 42);
  EXPECT_TRUE(notified.empty());
}

TEST_F(ScrollBarTest, RangeChangesPullThePositionIn) {
  auto bar = MakeBar();
  bar->Position(80);
  // Lowering the maximum below the position pulls the position down, and the thumb grows to 100 *
  // 100 / 160 = 62.
  EXPECT_EQ(bar->Maximum(60), 60);
  EXPECT_EQ(bar->Position(), 60);
  EXPECT_EQ(bar->ThumbLength(), 100 * 100 / 160);
  // Raising the minimum above the position pushes the position up to it.
  EXPECT_EQ(bar->Minimum(70), 70);
  EXPECT_EQ(bar->Position(), 70);
  // Page size and step are plain values.
  EXPECT_EQ(bar->PageSize(33), 33);
  EXPECT_EQ(bar->Step(4), 4);
  EXPECT_EQ(bar->LiveNotify(0), 0);
  EXPECT_EQ(bar->CompactWhenIdle(0), 0);
}

TEST_F(ScrollBarTest, DraggingTheThumbClampsAtBothEnds) {
  auto bar = MakeBar();
  // The thumb spans 10 to 60, so a press at 15 lands 5 pixels into it and becomes the drag anchor.
  Mouse(WM_LBUTTONDOWN, 15, 5);  // on the thumb, 5 pixels into it
  EXPECT_EQ(bar->PressedPart(), kScrollPartThumb);
  EXPECT_EQ(bar->DragAnchor(), 5);
  // The thumb start is the pointer minus the anchor: 40 - 5 = 35, which maps to (35 - 10) * 2 =
  // 50.
  Mouse(WM_MOUSEMOVE, 40, 5);  // thumb start 35: half way
  EXPECT_EQ(bar->Position(), 50);
  Mouse(WM_MOUSEMOVE, 400, 5);
  EXPECT_EQ(bar->Position(), 100);
  // The position is already 100, so nothing is reported.
  Mouse(WM_MOUSEMOVE, 401, 5);  // no change: no second report
  Mouse(WM_MOUSEMOVE, -300, 5);
  EXPECT_EQ(bar->Position(), 0);
  Mouse(WM_LBUTTONUP, -300, 5);
  EXPECT_EQ(bar->PressedPart(), kScrollPartNone);
  // With live notify on, which is the default here, each change is reported while dragging.
  EXPECT_EQ(notified, (std::vector<int>{50, 100, 0}));
}

TEST_F(ScrollBarTest, WithoutLiveNotifyADragReportsOnceAtRelease) {
  ScrollBarOptions options;
  options.liveNotify = 0;
  auto bar = MakeBar(options);
  // The anchor is 2. The last move to 47 puts the thumb start at 45, which maps to (45 - 10) * 2 =
  // 70.
  Mouse(WM_LBUTTONDOWN, 12, 5);
  Mouse(WM_MOUSEMOVE, 30, 5);
  Mouse(WM_MOUSEMOVE, 60, 5);
  Mouse(WM_MOUSEMOVE, 47, 5);
  EXPECT_TRUE(notified.empty());
  Mouse(WM_LBUTTONUP, 47, 5);
  EXPECT_EQ(notified, (std::vector<int>{bar->Position()}));
  EXPECT_EQ(bar->Position(), 70);
}

TEST_F(ScrollBarTest, HoldingTheSecondArrowStepsUntilTheMaximum) {
  ScrollBarOptions options;
  options.maximum = 3;
  auto bar = MakeBar(options);
  // x 116 falls inside the second arrow at 111 to 120.
  Mouse(WM_LBUTTONDOWN, kBarWidth - 4, 5);
  EXPECT_EQ(bar->PressedPart(), kScrollPartSecondArrow);
  EXPECT_TRUE(bar->Repeating());
  EXPECT_EQ(bar->Position(), 0);  // the first step waits for the first tick
  for (int expected : {1, 2, 3}) {
    Tick(*bar);
    EXPECT_EQ(bar->Position(), expected);
  }
  // Repeating ends on the tick that reaches the maximum.
  EXPECT_FALSE(bar->Repeating());
  EXPECT_EQ(notified, (std::vector<int>{1, 2, 3}));
}

TEST_F(ScrollBarTest, HoldingTheFirstArrowStepsDownToTheMinimum) {
  ScrollBarOptions options;
  options.position = 5;
  options.step = 2;
  auto bar = MakeBar(options);
  Mouse(WM_LBUTTONDOWN, 3, 5);
  EXPECT_EQ(bar->PressedPart(), kScrollPartFirstArrow);
  // With step 2 from 5, the third step would go to -1 and is clamped to the minimum, 0, which also
  // ends the repeat.
  for (int expected : {3, 1, 0}) {
    Tick(*bar);
    EXPECT_EQ(bar->Position(), expected);
  }
  EXPECT_FALSE(bar->Repeating());
}

TEST_F(ScrollBarTest, RealTimerRepeatsAndStopsItself) {
  ScrollBarOptions options;
  options.maximum = 3;
  auto bar = MakeBar(options);
  Mouse(WM_LBUTTONDOWN, kBarWidth - 4, 5);
  // Pumps real timer messages until the bar reaches 3, giving up after 10000.
  EXPECT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return bar->Position() == 3; }, 10000));
  EXPECT_EQ(notified, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(bar->Repeating());
  // The timer is gone: there is nothing left to kill.
  EXPECT_FALSE(KillTimer(window.hwnd(), reinterpret_cast<UINT_PTR>(bar->Handle())));
  Mouse(WM_LBUTTONUP, kBarWidth - 4, 5);
}

TEST_F(ScrollBarTest, AClickReleasedBeforeTheFirstTickDoesNotMove) {
  auto bar = MakeBar();
  Mouse(WM_LBUTTONDOWN, kBarWidth - 4, 5);
  // Releasing before any tick cancels the repeat, so the later tick does nothing.
  Mouse(WM_LBUTTONUP, kBarWidth - 4, 5);
  Tick(*bar);
  EXPECT_EQ(bar->Position(), 0);
  EXPECT_FALSE(bar->Repeating());
  EXPECT_TRUE(notified.empty());
}

TEST_F(ScrollBarTest, WithoutARangeThereIsNoThumbNoHotArrowAndNoReport) {
  ScrollBarOptions options;
  options.maximum = 0;
  auto bar = MakeBar(options);
  EXPECT_EQ(bar->ThumbLength(), 0);
  Mouse(WM_LBUTTONDOWN, kBarWidth - 4, 5);
  // With no range, pressing an arrow leaves no part recorded.
  EXPECT_EQ(bar->LastPart(), kScrollPartNone);
  // The arrow is drawn plain: triangle at alpha 100, no rounded outline.
  EXPECT_EQ(Alpha(PixelOf(*bar, kBarWidth - 5, 4)), 100);
  EXPECT_EQ(Alpha(PixelOf(*bar, kBarWidth - 9, 0)), 0);
  Tick(*bar);
  EXPECT_EQ(bar->Position(), 0);
  // Even an explicit `Notify` reports nothing when there is no range.
  bar->Notify();
  EXPECT_TRUE(notified.empty());
  Mouse(WM_LBUTTONUP, kBarWidth - 4, 5);
}

TEST_F(ScrollBarTest, IdleDrawsAFaintThumbOnlyAndHoverDrawsEverything) {
  auto bar = MakeBar();  // thumb over x 10..60
  // Compact idle drawing is on by default: only the thumb shows, at alpha 40.
  EXPECT_EQ(Alpha(PixelOf(*bar, 35, 5)), 40);
  EXPECT_EQ(Alpha(PixelOf(*bar, 85, 5)), 0);  // no track
  EXPECT_EQ(Alpha(PixelOf(*bar, 4, 4)), 0);   // no arrow

  Mouse(WM_MOUSEMOVE, 85, 5);  // over the track
  EXPECT_EQ(bar->LastPart(), kScrollPartTrack);
  // The thumb at alpha 110 lies over the track at 40.
  EXPECT_NEAR(Alpha(PixelOf(*bar, 35, 5)), 255 - (255 - 110) * (255 - 40) / 255, 1);
  EXPECT_EQ(Alpha(PixelOf(*bar, 85, 5)), 40);
  EXPECT_EQ(Alpha(PixelOf(*bar, 4, 4)), 100);

  Mouse(WM_MOUSEMOVE, 3, 5);  // over the first arrow: drawn hot
  EXPECT_EQ(bar->LastPart(), kScrollPartFirstArrow);
  EXPECT_EQ(Alpha(PixelOf(*bar, 4, 4)), 160);

  // Host point 5, 5 lies outside the bar, which starts at 20, 30, so the bar returns to idle
  // drawing.
  Send(WM_MOUSEMOVE, 0, Point(5, 5));  // off the bar: it leaves
  EXPECT_EQ(bar->LastPart(), kScrollPartNone);
  EXPECT_EQ(Alpha(PixelOf(*bar, 4, 4)), 0);
  EXPECT_EQ(Alpha(PixelOf(*bar, 35, 5)), 40);

  // With compact idle drawing off, the track is drawn even when the pointer is away.
  bar->CompactWhenIdle(0);
  bar->Repaint();
  EXPECT_EQ(Alpha(PixelOf(*bar, 85, 5)), 40);
}

TEST_F(ScrollBarTest, VerticalArrowsPointUpAndDown) {
  ScrollBarOptions options;
  options.orientation = kScrollVertical;
  // Compact idle drawing is off, so the arrows are drawn without hovering.
  options.compactWhenIdle = 0;
  auto bar = MakeBar(options, 10, 80);
  // The up arrow is wide at its bottom (y 5) and a point at its top (y 2);
  // the down arrow the other way round.
  EXPECT_EQ(Alpha(PixelOf(*bar, 4, 4)), 100);
  EXPECT_EQ(Alpha(PixelOf(*bar, 2, 2)), 0);
  EXPECT_EQ(Alpha(PixelOf(*bar, 4, 75)), 100);
  EXPECT_EQ(Alpha(PixelOf(*bar, 2, 77)), 0);
}

TEST_F(ScrollBarTest, TheHostCapturesAPressOnTheBar) {
  auto bar = MakeBar();
  EXPECT_EQ(bar->Focusable(), 1);
  EXPECT_EQ(bar->Kind(), ControlKind::kScrollBar);
  // x 85 is on the track beyond the thumb.
  Mouse(WM_LBUTTONDOWN, 85, 5);
  EXPECT_TRUE(host.Pressing());
  EXPECT_EQ(host.Pressed(), bar.get());
  EXPECT_EQ(bar->PressedPart(), kScrollPartTrack);
  // Only arrow presses repeat, so a tick does not move the position.
  Tick(*bar);  // the track does not page
  EXPECT_EQ(bar->Position(), 0);
  EXPECT_FALSE(bar->Repeating());
  Mouse(WM_LBUTTONUP, 85, 5);
}

TEST_F(ScrollBarTest, ReportsToItsOwnerAndForgetsOnDestroy) {
  auto bar = MakeBar();
  bar->Position(30);
  bar->Notify();
  EXPECT_EQ(notified, (std::vector<int>{30}));
  // `Destroy` clears the range, the position and the thumb, and stops later reports to the
  // handler.
  bar->Destroy();
  EXPECT_EQ(bar->Position(), 0);
  EXPECT_EQ(bar->Maximum(), 0);
  EXPECT_EQ(bar->ThumbLength(), 0);
  bar->Notify();
  EXPECT_EQ(notified.size(), 1u);
}

}  // namespace
}  // namespace tandrel
