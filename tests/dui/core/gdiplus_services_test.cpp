// The GDI+ layer: images with time frames, clipping, regions and text measurement.
#include "dui/core/gdiplus_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "dui/core/drawing.h"
#include "dui/core/toolkit.h"
#include "tests/support/pixel_canvas.h"

namespace tandrel {
namespace {

using testsupport::PixelCanvas;

// Checks the gdip wrapper functions against real GDI+: animated frames and their delays, bitmap
// creation and pixel reads, clipping by rectangle and by HRGN, regions, string measuring and
// drawing, alpha image attributes, and HBITMAP conversion. Each test either draws into a
// PixelCanvas or builds an image, then reads pixels or measurements back. SetUpTestSuite starts
// the toolkit once per suite through StartToolkit, before any test creates GDI+ objects.
class GdiplusServices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartToolkit()); }
};

// A 1 x 1 GIF of two frames: red for 10/100 s, then blue for 20/100 s.
const std::vector<std::uint8_t> kTwoFrameGif = {
    'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,      // screen, 2-colour table
    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                         // red, blue
    0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,  // loop
    0x21, 0xF9, 4, 0x04, 10, 0, 0, 0,                           // frame 1: 10
    0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,       // index 0
    0x21, 0xF9, 4, 0x04, 20, 0, 0, 0,                           // frame 2: 20
    0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,       // index 1
    0x3B};

// Delays come back in the GIF's hundredths of a second, and selecting a frame changes the pixels
// read through the same bitmap object.
TEST_F(GdiplusServices, AnimatedImageKeepsItsTimeFramesAndDelays) {
  StreamImage gif = ImageFromBytesKeepingStream(kTwoFrameGif);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gdip::TimeFrameCount(gif.get()), 2u);
  EXPECT_EQ(gdip::TimeFrameDelays(gif.get()), (std::vector<unsigned>{10, 20}));
  auto* bitmap = static_cast<Gdiplus::GpBitmap*>(gif.get());
  ASSERT_TRUE(gdip::SelectTimeFrame(gif.get(), 0));
  // Masking with 0xFFFFFF drops alpha. A failed read becomes 0 and fails the comparison instead of
  // dereferencing an empty optional.
  EXPECT_EQ(gdip::PixelAt(bitmap, 0, 0).value_or(0) & 0xFFFFFF, 0xFF0000u);
  ASSERT_TRUE(gdip::SelectTimeFrame(gif.get(), 1));
  EXPECT_EQ(gdip::PixelAt(bitmap, 0, 0).value_or(0) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(GdiplusServices, StillImagesHaveNoDelays) {
  BitmapHandle bitmap = gdip::CreateBitmap(3, 2);
  ASSERT_TRUE(bitmap);
  EXPECT_TRUE(gdip::TimeFrameDelays(bitmap.get()).empty());
  EXPECT_EQ(gdip::SizeOf(bitmap.get()).width, 3u);
  EXPECT_EQ(gdip::PixelFormatOf(bitmap.get()), PixelFormat32bppARGB);
  // A fresh bitmap reads as 0, fully transparent black, at an in-range pixel; (5, 5) lies outside
  // the 3 x 2 bitmap and reads as no value.
  EXPECT_EQ(gdip::PixelAt(bitmap.get(), 1, 1), std::optional<Argb>(0u));
  EXPECT_FALSE(gdip::PixelAt(bitmap.get(), 5, 5).has_value());
  // A zero width yields an empty handle rather than a bitmap.
  EXPECT_FALSE(gdip::CreateBitmap(0, 4));
}

TEST_F(GdiplusServices, ClippingLimitsDrawingAndResets) {
  PixelCanvas canvas(20, 20);
  ASSERT_TRUE(gdip::ClipToRect(canvas.graphics(), Gdiplus::RectF(5, 5, 4, 3)));
  const auto bounds = gdip::VisibleClipBounds(canvas.graphics());
  ASSERT_TRUE(bounds);
  EXPECT_FLOAT_EQ(bounds->Width, 4);
  EXPECT_TRUE(gdip::Clear(canvas.graphics(), 0xFF00FF00));
  // The clip at (5, 5) with size 4 x 3 gives ink with exclusive right and bottom edges: 5 + 4 = 9
  // and 5 + 3 = 8.
  const RECT ink = canvas.InkBounds();
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 9);
  EXPECT_EQ(ink.bottom, 8);
  ASSERT_TRUE(gdip::ResetClip(canvas.graphics()));
  GdiRegion hrgn(::CreateRectRgn(0, 0, 2, 2));
  ASSERT_TRUE(gdip::ClipToHrgn(canvas.graphics(), hrgn.get()));
  gdip::Clear(canvas.graphics(), 0xFFFF0000);
  // (1, 1) lies outside the first rectangle, so its turning red shows the reset dropped that clip;
  // (6, 6) keeps the earlier green, so the HRGN clip held.
  EXPECT_EQ(canvas.At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(6, 6), 0xFF00FF00u);
}

TEST_F(GdiplusServices, RegionsFromHrgnReportBoundsAndScans) {
  // The rectangle (2, 3) to (12, 8) gives a width of 12 - 2 = 10 and a height of 8 - 3 = 5. The 4
  // x 4 canvas only lends a Graphics and does not cut the bounds down.
  GdiRegion hrgn(::CreateRectRgn(2, 3, 12, 8));
  RegionHandle region = gdip::RegionFromHrgn(hrgn.get());
  ASSERT_TRUE(region);
  PixelCanvas canvas(4, 4);
  const auto bounds = gdip::RegionBounds(region.get(), canvas.graphics());
  ASSERT_TRUE(bounds);
  EXPECT_FLOAT_EQ(bounds->X, 2);
  EXPECT_FLOAT_EQ(bounds->Y, 3);
  EXPECT_FLOAT_EQ(bounds->Width, 10);
  EXPECT_FLOAT_EQ(bounds->Height, 5);
  const auto scans = gdip::RegionScans(region.get());
  // A plain rectangle region yields exactly one scan, as wide as the region.
  ASSERT_EQ(scans.size(), 1u);
  EXPECT_FLOAT_EQ(scans[0].Width, 10);
}

TEST_F(GdiplusServices, TextMeasuresGrowWithTheText) {
  PixelCanvas canvas(200, 40);
  StringFormatHandle format = gdip::CreateStringFormat(0x1000);  // no wrap
  ASSERT_TRUE(format);
  const Gdiplus::RectF layout(0, 0, 200, 40);
  const auto one = gdip::MeasureString(canvas.graphics(), L"ab", DefaultFont(), layout, format.get());
  const auto two = gdip::MeasureString(canvas.graphics(), L"abab", DefaultFont(), layout, format.get());
  ASSERT_TRUE(one && two);
  EXPECT_GT(two->Width, one->Width);
  EXPECT_GT(one->Height, 8);
  // Range (0, 1) covers the first of the two escaped characters and (2, 2) covers "ab"; the second
  // box starting to the right of the first shows the ranges are measured in string order.
  const auto ranges = gdip::MeasureRanges(canvas.graphics(), L"\u5b8b\u4f53ab", DefaultFont(), layout,
                                          format.get(), {Gdiplus::CharacterRange(0, 1), Gdiplus::CharacterRange(2, 2)});
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_GT(ranges[0].Width, 0);
  EXPECT_GT(ranges[1].X, ranges[0].X);
  SolidBrushHandle brush = gdip::CreateSolidBrush(0xFF000000);
  EXPECT_TRUE(gdip::DrawString(canvas.graphics(), L"ab", DefaultFont(), layout, format.get(), brush.get()));
  // Ink reaching past column 0 shows that DrawString put pixels on the canvas.
  EXPECT_GT(canvas.InkBounds().right, 0);
}

TEST_F(GdiplusServices, AlphaAttributesScaleOnlyTheAlpha) {
  PixelCanvas canvas(4, 4);
  ImageHandle image = testsupport::SolidImage(4, 4, 0xFF3366CC);
  ImageAttributesHandle attributes = gdip::AlphaAttributes(0.2f);
  ASSERT_TRUE(attributes);
  ASSERT_TRUE(gdip::DrawImagePart(canvas.graphics(), image.get(), Gdiplus::RectF(0, 0, 4, 4),
                                  Gdiplus::RectF(0, 0, 4, 4), attributes.get()));
  const Argb p = canvas.At(2, 2);
  // 0.2 x 255 = 51, allowing one step of rounding; red and blue stay near 0x33 and 0xCC, so only
  // alpha was scaled.
  EXPECT_NEAR(static_cast<int>(p >> 24), 51, 1);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x33, 3);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xCC, 3);
}

TEST_F(GdiplusServices, HbitmapRoundTripKeepsTheSize) {
  ImageHandle image = testsupport::SolidImage(5, 3, 0xFF102030);
  GdiBitmap hbitmap = gdip::HbitmapFromBitmap(static_cast<Gdiplus::GpBitmap*>(image.get()), 0);
  ASSERT_TRUE(hbitmap);
  BitmapHandle back = gdip::BitmapFromHbitmap(hbitmap.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(gdip::SizeOf(back.get()).width, 5u);
  EXPECT_EQ(gdip::SizeOf(back.get()).height, 3u);
  // After the GDI round trip the colour survives apart from alpha, which the mask drops.
  EXPECT_EQ(gdip::PixelAt(back.get(), 2, 1).value_or(0) & 0xFFFFFF, 0x102030u);
  // A 2 x 2 area taken from (1, 1) fits inside the 5 x 3 bitmap and yields a bitmap 2 pixels wide.
  BitmapHandle part = gdip::CloneArea(back.get(), 1, 1, 2, 2);
  ASSERT_TRUE(part);
  EXPECT_EQ(gdip::SizeOf(part.get()).width, 2u);
}

}  // namespace
}  // namespace tandrel
