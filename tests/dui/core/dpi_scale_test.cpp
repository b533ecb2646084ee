// Logical units to device pixels and back, the artwork choice and the DPI query.
#include "dui/core/dpi_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/headless_window.h"

namespace tandrel {
namespace {

struct ScaleCase {
  int dpi;
  SIZE window;          // the main window, 414 x 326 logical
  SIZE button;          // a 130 x 58 button
  int fontHeight;       // LOGFONT height -13
  ArtworkScale artwork;
  double resample;
};

// 168 is the odd one: 1.75, halves everywhere.
const ScaleCase kCases[] = {
    {96, {414, 326}, {130, 58}, -13, ArtworkScale::k100, 1.0},
    {120, {518, 408}, {163, 73}, -16, ArtworkScale::k150, 120.0 / 144.0},
    {144, {621, 489}, {195, 87}, -20, ArtworkScale::k150, 1.0},
    {168, {725, 571}, {228, 102}, -23, ArtworkScale::k200, 0.875},
    {192, {828, 652}, {260, 116}, -26, ArtworkScale::k200, 1.0},
};

class DpiScaleTable : public testing::TestWithParam<ScaleCase> {};

TEST_P(DpiScaleTable, SizesFontsAndArtwork) {
  const ScaleCase& c = GetParam();
  const DpiScale scale(c.dpi);
  EXPECT_DOUBLE_EQ(scale.Factor(), c.dpi / 96.0);
  const SIZE window = scale.ToDevice(LogicalSize{414, 326});
  EXPECT_EQ(window.cx, c.window.cx);
  EXPECT_EQ(window.cy, c.window.cy);
  const SIZE button = scale.ToDevice(LogicalSize{130, 58});
  EXPECT_EQ(button.cx, c.button.cx);
  EXPECT_EQ(button.cy, c.button.cy);
  EXPECT_EQ(scale.FontHeight(-13), c.fontHeight);
  EXPECT_EQ(scale.FontHeight(13), -c.fontHeight);
  EXPECT_FLOAT_EQ(scale.FontSize(9.0f), static_cast<float>(9.0 * c.dpi / 96));
  EXPECT_EQ(scale.Artwork(), c.artwork);
  EXPECT_DOUBLE_EQ(scale.ArtworkResample(), c.resample);
}

TEST_P(DpiScaleTable, AdjacentRectanglesTileWithoutGapOrOverlap) {
  const DpiScale scale(GetParam().dpi);
  // A row of controls and a column of list rows, at odd and half positions.
  for (const float start : {0.0f, 3.0f, 7.5f, -11.0f}) {
    const std::vector<float> widths{7, 13, 1, 22, 5, 0.5f, 19.5f, 130};
    float x = start;
    RECT previous{};
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const RECT r = scale.ToDevice(Rect{x, 2, widths[i], 17});
      if (i > 0) {
        EXPECT_EQ(r.left, previous.right) << "start " << start << " piece " << i;
      }
      EXPECT_GE(r.right, r.left);
      EXPECT_EQ(r.top, scale.ToDevice(2.0));
      EXPECT_EQ(r.bottom, scale.ToDevice(19.0));
      previous = r;
      x += widths[i];
    }
    // The pieces cover exactly what the whole row covers.
    const RECT whole = scale.ToDevice(Rect{start, 2, x - start, 17});
    EXPECT_EQ(previous.right, whole.right);
    EXPECT_EQ(scale.ToDevice(Rect{start, 2, 1, 17}).left, whole.left);
  }
}

TEST_P(DpiScaleTable, DeviceValuesRoundTripExactly) {
  const DpiScale scale(GetParam().dpi);
  for (int d = -300; d <= 3000; ++d) {
    ASSERT_EQ(scale.ToDevice(scale.ToLogical(d)), d) << d;
  }
  const RECT device{-7, 11, 621, 489};
  const RECT back = scale.ToDevice(scale.ToLogical(device));
  EXPECT_EQ(back.left, device.left);
  EXPECT_EQ(back.top, device.top);
  EXPECT_EQ(back.right, device.right);
  EXPECT_EQ(back.bottom, device.bottom);
  const POINT p = scale.ToDevice(scale.ToLogical(POINT{37, -5}));
  EXPECT_EQ(p.x, 37);
  EXPECT_EQ(p.y, -5);
}

TEST_P(DpiScaleTable, WholeLogicalValuesComeBackToThemselves) {
  // Scales of 1 and above: each logical pixel owns at least one device pixel.
  const DpiScale scale(GetParam().dpi);
  for (int v = -200; v <= 2000; ++v) {
    ASSERT_EQ(std::lround(scale.ToLogical(scale.ToDevice(static_cast<double>(v)))), v) << v;
  }
}

TEST_P(DpiScaleTable, DevicePointInsideAScaledRectangleHitsItsLogicalRectangle) {
  const DpiScale scale(GetParam().dpi);
  const Rect start{281, 219, 110, 30};
  const RECT device = scale.ToDevice(start);
  // Every device pixel of the scaled rectangle maps into the logical one.
  for (const POINT p : {POINT{device.left, device.top}, POINT{device.right - 1, device.bottom - 1},
                        POINT{(device.left + device.right) / 2, (device.top + device.bottom) / 2}}) {
    const LogicalPoint l = scale.ToLogical(p);
    EXPECT_GE(l.x + 0.5f / static_cast<float>(scale.Factor()), start.x);
    EXPECT_LT(l.x, start.x + start.width);
    EXPECT_GE(l.y + 0.5f / static_cast<float>(scale.Factor()), start.y);
    EXPECT_LT(l.y, start.y + start.height);
  }
}

TEST_P(DpiScaleTable, EachDevicePixelBelongsToTheUnitWhoseDevicePixelsHoldIt) {
  const DpiScale scale(GetParam().dpi);
  // The unit u owns device pixels ToDevice(u) up to ToDevice(u + 1), left and above the origin too.
  for (int u = -300; u <= 2000; ++u) {
    for (int d = scale.ToDevice(static_cast<double>(u)); d < scale.ToDevice(static_cast<double>(u + 1)); ++d) {
      ASSERT_EQ(scale.LogicalUnitOf(d), u) << "device " << d;
    }
  }
}

// A logical point goes to its device pixel and that pixel comes back to the
// point: the host's mouse, cursor and accessibility points all go this way.
TEST_P(DpiScaleTable, ALogicalPointComesBackFromItsDevicePixel) {
  const DpiScale scale(GetParam().dpi);
  for (const POINT p : {POINT{0, 0}, POINT{337, 197}, POINT{-7, 13}, POINT{1279, 719}}) {
    const POINT device = scale.DevicePointOf(LogicalPoint{static_cast<float>(p.x), static_cast<float>(p.y)});
    const POINT back = scale.LogicalPointOf(device);
    EXPECT_EQ(back.x, p.x);
    EXPECT_EQ(back.y, p.y);
  }
}

// The area composed again for a changed rectangle holds every device pixel
// of the rectangle and of its rounded edges, and no more than one pixel past them.
TEST_P(DpiScaleTable, TheDeviceAreaTouchedHoldsTheRoundedRectangle) {
  const DpiScale scale(GetParam().dpi);
  for (const Rect r : {Rect{281, 219, 110, 30}, Rect{10.5f, 3.25f, 0.5f, 7.75f}, Rect{-5, -5, 3, 3}}) {
    const RECT touched = scale.DeviceAreaTouched(r);
    const RECT rounded = scale.ToDevice(r);
    EXPECT_LE(touched.left, rounded.left);
    EXPECT_LE(touched.top, rounded.top);
    EXPECT_GE(touched.right, rounded.right);
    EXPECT_GE(touched.bottom, rounded.bottom);
    EXPECT_GE(touched.left, rounded.left - 1);
    EXPECT_LE(touched.right, rounded.right + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Dpis, DpiScaleTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                           return "Dpi" + std::to_string(info.param.dpi);
                         });

TEST(DpiScale, UnknownDpiCountsAsNinetySix) {
  EXPECT_EQ(DpiScale(0).Dpi(), 96);
  EXPECT_EQ(DpiScale(-1).Dpi(), 96);
  EXPECT_TRUE(DpiScale().IsIdentity());
  EXPECT_EQ(DpiScale(0), DpiScale(96));
}

TEST(DpiScale, ArtworkOutsideTheGeneratedScales) {
  // Below 1x the 1x artwork shrinks; above 2x the 2x artwork grows.
  EXPECT_EQ(DpiScale(72).Artwork(), ArtworkScale::k100);
  EXPECT_DOUBLE_EQ(DpiScale(72).ArtworkResample(), 0.75);
  EXPECT_EQ(DpiScale(97).Artwork(), ArtworkScale::k150);
  EXPECT_EQ(DpiScale(145).Artwork(), ArtworkScale::k200);
  EXPECT_EQ(DpiScale(288).Artwork(), ArtworkScale::k200);
  EXPECT_DOUBLE_EQ(DpiScale(288).ArtworkResample(), 1.5);
  EXPECT_STREQ(ArtworkSuffix(ArtworkScale::k100), L"");
  EXPECT_STREQ(ArtworkSuffix(ArtworkScale::k150), L"@1.5x");
  EXPECT_STREQ(ArtworkSuffix(ArtworkScale::k200), L"@2x");
}

TEST(DpiScale, ArtworkTakesTheCopyForTheScaleElseTheImage) {
  const std::vector<std::uint8_t> image{1};
  const ScaledImages both{{ArtworkScale::k150, {15}}, {ArtworkScale::k200, {20}}};
  const ScaledImages onlyLarge{{ArtworkScale::k200, {20}}};
  const ScaledImages emptyCopy{{ArtworkScale::k150, {}}};
  struct Case {
    const ScaledImages* copies;
    ArtworkScale wanted;
    std::uint8_t byte;
    ArtworkScale drawnAs;
  };
  const Case cases[] = {
      {&both, ArtworkScale::k100, 1, ArtworkScale::k100},
      {&both, ArtworkScale::k150, 15, ArtworkScale::k150},
      {&both, ArtworkScale::k200, 20, ArtworkScale::k200},
      {&onlyLarge, ArtworkScale::k150, 1, ArtworkScale::k100},  // no larger copy is shrunk
      {&emptyCopy, ArtworkScale::k150, 1, ArtworkScale::k100},
  };
  for (const Case& c : cases) {
    const ChosenArtwork chosen = ChooseArtwork(image, *c.copies, c.wanted);
    ASSERT_EQ(chosen.bytes.size(), 1u);
    EXPECT_EQ(chosen.bytes[0], c.byte) << static_cast<int>(c.wanted);
    EXPECT_EQ(chosen.scale, c.drawnAs) << static_cast<int>(c.wanted);
  }
}

TEST(DpiQuery, WindowAnswersWhatTheSystemReports) {
  testsupport::HeadlessWindow window;
  const int systemDpi = DpiFromDeviceCaps(nullptr);
  ASSERT_GT(systemDpi, 0);
  // Without a per-monitor context both ways agree: the window shows at the system DPI.
  EXPECT_EQ(DpiFromDeviceCaps(window.hwnd()), systemDpi);
  EXPECT_EQ(DpiFromWindowApi(window.hwnd()).value_or(systemDpi), systemDpi);
  EXPECT_EQ(QueryWindowDpi(window.hwnd()), systemDpi);
  EXPECT_EQ(ScaleForWindow(window.hwnd()).Dpi(), systemDpi);
}

TEST(DpiQuery, NoWindowFallsBackToTheScreen) {
  EXPECT_FALSE(DpiFromWindowApi(nullptr).has_value());
  EXPECT_EQ(QueryWindowDpi(nullptr), DpiFromDeviceCaps(nullptr));
}

}  // namespace
}  // namespace tandrel
