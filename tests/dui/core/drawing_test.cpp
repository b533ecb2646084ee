// Pixel tests of the shared drawing routines, read back from ARGB bitmaps.
#include "dui/core/drawing.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "dui/core/caption_button_artwork.h"
#include "dui/core/control_image.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/toolkit.h"
#include "tests/support/pixel_canvas.h"

namespace tandrel {
namespace {

using testsupport::PatternImage;
using testsupport::PixelCanvas;
using testsupport::SolidImage;

// SystemFontFace returns narrow byte strings, so the expected face is compared byte for byte.
constexpr char kSongTi[] = "\xCB\xCE\xCC\xE5";  // "宋体" in GBK

class Drawing : public ::testing::Test {
 protected:
  // Starts the toolkit once for the whole suite. The plain TEST cases further down do not use this
  // fixture.
  static void SetUpTestSuite() { ASSERT_TRUE(StartToolkit()); }
};

// Takes channels out of a 0xAARRGGBB value: for 0x320088FF, alpha is 0x32 (50), red is 0, green is
// 0x88 and blue is 0xFF.
int Alpha(std::uint32_t argb) { return static_cast<int>(argb >> 24); }
int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
int Green(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
int Blue(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }

// ---- colour ----

TEST(ArgbFromRgbRule, SwapsRedAndBlueAndStoresOpaqueAs254) {
  struct Case {
    COLORREF rgb;
    std::optional<int> alpha;
    Argb expected;
  };
  // A COLORREF holds 0x00BBGGRR, so 0xFF8800 has blue FF, green 88 and red 00. It comes out as
  // 0x320088FF, with alpha 50 on top. Alpha 255, or no alpha at all, is stored as 0xFE. Alpha 254
  // and 253 are kept as given, and black with alpha 0 gives 0.
  const Case cases[] = {
      {0xFF8800, 50, 0x320088FF},   {0, 0, 0},
      {0xFFFFFF, 250, 0xFAFFFFFF},  {0xFFFFFF, std::nullopt, 0xFEFFFFFF},
      {0xFFFFFF, 255, 0xFEFFFFFF},  {0xFFFFFF, 254, 0xFEFFFFFF},
      {0xFFFFFF, 253, 0xFDFFFFFF},  {0x123456, std::nullopt, 0xFE563412},
      {0x646464, std::nullopt, 0xFE646464}, {0, 120, 0x78000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArgbFromRgb(c.rgb, c.alpha), c.expected)
        << std::hex << "rgb " << c.rgb << " alpha " << (c.alpha ? *c.alpha : -1);
  }
  // ArgbFromRgb is constexpr, so the same conversion also holds at compile time.
  static_assert(ArgbFromRgb(0xFF8800, 50) == 0x320088FF);
  // The reverse conversion swaps red and blue back and drops the alpha.
  EXPECT_EQ(RgbFromArgb(0x320088FF), 0xFF8800u);
}

// ---- fonts ----

TEST_F(Drawing, MakeFontWithUnknownFamilyFallsBackToTheDefaultFontsFamily) {
  ASSERT_NE(DefaultFont(), nullptr);
  // An unknown family still gives a font, in the default font's family, keeping the asked size of
  // 17, both style bits and pixel units.
  FontHandle font = MakeFont("No Such Family Anywhere", 17.0f, kFontBold | kFontItalic);
  ASSERT_TRUE(font);
  EXPECT_EQ(FontFamilyName(font.get()), FontFamilyName(DefaultFont()));
  EXPECT_FLOAT_EQ(gdip::FontSize(font.get()).value_or(0), 17.0f);
  EXPECT_EQ(gdip::FontStyle(font.get()).value_or(-1), kFontBold | kFontItalic);
  Gdiplus::Unit unit = Gdiplus::UnitWorld;
  // The unit starts as UnitWorld, so if the call did nothing the expectation fails instead of
  // passing by chance.
  gp::GdipGetFontUnit(font.get(), &unit);
  EXPECT_EQ(unit, Gdiplus::UnitPixel);
}

TEST_F(Drawing, MakeFontUsesAKnownFamily) {
  FontHandle font = MakeFont("SimSun", 12.0f, 0);
  ASSERT_TRUE(font);
  EXPECT_FALSE(FontFamilyName(font.get()).empty());
}

// Kind 2, which is also the default, reads the caption font, and its Tahoma face is replaced by
// the kSongTi face. Kind 1 reads the menu font and kind 3 the message font.
TEST_F(Drawing, SystemFontFacePicksTheFontOfTheKindAndMapsTahoma) {
  NONCLIENTMETRICSW metrics{};
  wcscpy(metrics.lfMenuFont.lfFaceName, L"SimSun");
  wcscpy(metrics.lfCaptionFont.lfFaceName, L"Tahoma");
  wcscpy(metrics.lfMessageFont.lfFaceName, L"Microsoft YaHei");
  EXPECT_EQ(SystemFontFace(metrics), kSongTi);
  EXPECT_EQ(SystemFontFace(metrics, 2), kSongTi);
  EXPECT_EQ(SystemFontFace(metrics, 1), "SimSun");
  EXPECT_EQ(SystemFontFace(metrics, 3), "Microsoft YaHei");
  // Not a kind of system font: the safe face instead of stopping the program.
  EXPECT_EQ(SystemFontFace(metrics, 7), kSongTi);
  // A GBK face survives the round trip through the wide metrics.
  wcscpy(metrics.lfCaptionFont.lfFaceName, L"\u5fae\u8f6f\u96c5\u9ed1");  // 微软雅黑
  // The wide face name is converted to the narrow multibyte form that SystemFontFace returns.
  EXPECT_EQ(SystemFontFace(metrics), "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA");
}

TEST_F(Drawing, SystemFontFaceOfThisSystemIsUsable) {
  const std::string face = SystemFontFace();
  ASSERT_FALSE(face.empty());
  // Tahoma is mapped away, so the face found on this system can never be Tahoma.
  EXPECT_NE(face, "Tahoma");
  EXPECT_TRUE(MakeFont(face, 12.0f, 0));
}

// ---- images from bytes ----

std::vector<std::uint8_t> ArtworkWithoutSignature() {
  // The artwork is stored without the PNG signature.
  return std::vector<std::uint8_t>(std::begin(kCaptionButtonArtwork), std::end(kCaptionButtonArtwork));
}

std::vector<std::uint8_t> ArtworkWithSignature() {
  // The eight-byte PNG file signature is put in front of the stored bytes.
  std::vector<std::uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
  const auto rest = ArtworkWithoutSignature();
  png.insert(png.end(), rest.begin(), rest.end());
  return png;
}

TEST_F(Drawing, ImageFromBytesRejectsEmptyAndCorruptBytes) {
  // Empty input fails, whether or not the signature is to be put back.
  EXPECT_FALSE(ImageFromBytes({}));
  EXPECT_FALSE(ImageFromBytes({}, true));
  EXPECT_FALSE(ImageFromBytesKeepingStream({}, true));
  const std::vector<std::uint8_t> garbage(300, 0x5A);
  EXPECT_FALSE(ImageFromBytes(garbage));
  EXPECT_FALSE(ImageFromBytes(garbage, true));
  // A PNG cut short after its header.
  auto truncated = ArtworkWithSignature();
  truncated.resize(40);
  EXPECT_FALSE(ImageFromBytes(truncated));
  // Signature-less bytes decode only when the signature is put back.
  EXPECT_FALSE(ImageFromBytes(ArtworkWithoutSignature()));
}

TEST_F(Drawing, ImageFromBytesDecodesWithOrWithoutTheSignaturePrefix) {
  // The true argument puts the signature back before decoding.
  ImageHandle prefixed = ImageFromBytes(ArtworkWithoutSignature(), true);
  ASSERT_TRUE(prefixed);
  EXPECT_EQ(ImageWidth(prefixed.get()), 728u);
  EXPECT_EQ(ImageHeight(prefixed.get()), 21u);
  // The copy is a plain 32-bit ARGB bitmap.
  EXPECT_EQ(gdip::PixelFormatOf(prefixed.get()), PixelFormat32bppARGB);

  ImageHandle whole = ImageFromBytes(ArtworkWithSignature());
  ASSERT_TRUE(whole);
  // This loader also keeps the stream and its memory block alive next to the image, and the test
  // checks that both are present.
  StreamImage kept = ImageFromBytesKeepingStream(ArtworkWithSignature());
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept.stream);
  EXPECT_TRUE(kept.block);
  // Same pixels whichever way they were loaded.
  for (int x : {0, 19, 45, 130, 300, 650, 710}) {
    for (int y : {2, 10, 12, 20}) {
      const auto a = gdip::PixelAt(static_cast<Gdiplus::GpBitmap*>(prefixed.get()), x, y);
      const auto b = gdip::PixelAt(static_cast<Gdiplus::GpBitmap*>(whole.get()), x, y);
      const auto c = gdip::PixelAt(static_cast<Gdiplus::GpBitmap*>(kept.get()), x, y);
      ASSERT_TRUE(a && b && c);
      EXPECT_EQ(*a, *b) << x << "," << y;
      EXPECT_EQ(*a, *c) << x << "," << y;
    }
  }
}

// ---- DrawImageAt ----

struct CentreCase {
  int image;  // image side
  int rect;   // rectangle side
  int expectedStart;
};

// gtest uses this to print a failing parameter.
void PrintTo(const CentreCase& c, std::ostream* out) { *out << "image " << c.image << " in " << c.rect; }

class DrawImageAtCentred : public Drawing, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(DrawImageAtCentred, CentresAtOwnSizeRoundingHalvesAwayFromZero) {
  const CentreCase c = GetParam();
  PixelCanvas canvas(40, 40);
  ImageHandle image = SolidImage(c.image, c.image, 0xFFFF0000);
  ASSERT_TRUE(DrawImageAt(canvas.graphics(), image.get(), MakeRect(15, 15, c.rect, c.rect), true));
  const RECT ink = canvas.InkBounds();
  EXPECT_EQ(ink.left, c.expectedStart);
  EXPECT_EQ(ink.top, c.expectedStart);
  EXPECT_EQ(ink.right - ink.left, c.image) << "drawn at its own size";
  EXPECT_EQ(ink.bottom - ink.top, c.image);
  EXPECT_EQ(canvas.At(ink.left, ink.top), 0xFFFF0000u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DrawImageAtCentred,
                         ::testing::Values(
                             // larger, even difference: overhangs 2 on each side
                             CentreCase{8, 4, 13},
                             // larger, odd difference 3: 1.5 rounds to 2
                             CentreCase{7, 4, 13},
                             // smaller, even difference: inset 2
                             CentreCase{4, 8, 17},
                             // smaller, odd difference -3: -1.5 rounds to -2
                             CentreCase{4, 7, 17},
                             // equal
                             CentreCase{5, 5, 15}),
                         [](const auto& info) {
                           // Builds the case name from the two sides, for example image7_in4.
                           return "image" + std::to_string(info.param.image) + "_in" + std::to_string(info.param.rect);
                         });

TEST_F(Drawing, DrawImageAtNotCentredPutsTheTopLeftCornerAtTheRectangle) {
  PixelCanvas canvas(40, 40);
  ImageHandle image = SolidImage(6, 3, 0xFF00FF00);
  // False puts the top-left corner at (9, 4), and the image keeps its own 6 x 3 size, so the ink
  // ends at (15, 7).
  ASSERT_TRUE(DrawImageAt(canvas.graphics(), image.get(), MakeRect(9, 4, 20, 20), false));
  const RECT ink = canvas.InkBounds();
  EXPECT_EQ(ink.left, 9);
  EXPECT_EQ(ink.top, 4);
  EXPECT_EQ(ink.right, 15);
  EXPECT_EQ(ink.bottom, 7);
}

// ---- DrawImageAlpha ----

TEST_F(Drawing, DrawImageAlphaAt128HalvesTheAlphaAndKeepsTheColour) {
  PixelCanvas canvas(8, 8);
  ImageHandle image = SolidImage(4, 4, 0xFF20C040);
  // The tolerances allow rounding in the blend, and the columns either side of x 2 to 5 must stay
  // empty.
  ASSERT_TRUE(DrawImageAlpha(canvas.graphics(), image.get(), MakeRect(2, 2, 4, 4), 128));
  const std::uint32_t p = canvas.At(3, 3);
  EXPECT_NEAR(Alpha(p), 128, 1);
  EXPECT_NEAR(Red(p), 0x20, 2);
  EXPECT_NEAR(Green(p), 0xC0, 2);
  EXPECT_NEAR(Blue(p), 0x40, 2);
  EXPECT_EQ(canvas.At(1, 3), 0u);
  EXPECT_EQ(canvas.At(6, 3), 0u);
}

TEST_F(Drawing, DrawImageAlphaAt255StretchesIntoTheRectangle) {
  PixelCanvas canvas(12, 12);
  ImageHandle image = SolidImage(2, 2, 0xFF102030);
  // A 2 x 2 image stretched over 10 x 10 from (1, 1) is inked up to x 11 with its colour exact.
  ASSERT_TRUE(DrawImageAlpha(canvas.graphics(), image.get(), MakeRect(1, 1, 10, 10), 255));
  EXPECT_EQ(canvas.At(5, 5), 0xFF102030u);
  EXPECT_EQ(canvas.InkBounds().right, 11);
}

// ---- DrawNineSlice ----

std::uint32_t NinePattern(int x, int y) {
  // Gives each pixel its own red (x * 20) and green (y * 20), so a pixel out of place shows. For x
  // up to 11 and y up to 9 both values fit in a byte.
  return 0xFF000000u | (static_cast<std::uint32_t>(x * 20) << 16) | (static_cast<std::uint32_t>(y * 20) << 8) | 0x40u;
}

TEST_F(Drawing, DrawNineSliceAtTheImagesSizeReproducesTheImage) {
  ImageHandle image = PatternImage(12, 10, NinePattern);
  PixelCanvas canvas(12, 10);
  // The last rectangle is the stretchable centre of the source. Drawn at the image's own size, all
  // nine pieces land back where they came from.
  ASSERT_TRUE(DrawNineSlice(canvas.graphics(), image.get(), MakeRect(0, 0, 12, 10), MakeRect(3, 2, 5, 4)));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(canvas.At(x, y), NinePattern(x, y)) << x << "," << y;
}

TEST_F(Drawing, DrawNineSliceOntoALargerDestinationKeepsTheCorners) {
  ImageHandle image = PatternImage(12, 10, NinePattern);
  // L = 3, T = 2, R = 12 - 3 - 5 = 4, B = 10 - 2 - 4 = 4
  const int L = 3, T = 2, R = 4, B = 4;
  PixelCanvas canvas(40, 30);
  // The 33 x 25 destination stretches the edges and centre, while the four corners must be copied
  // pixel for pixel.
  const int dx = 2, dy = 1, dw = 33, dh = 25;
  ASSERT_TRUE(DrawNineSlice(canvas.graphics(), image.get(), MakeRect(dx, dy, dw, dh), MakeRect(3, 2, 5, 4)));
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < L; ++x) EXPECT_EQ(canvas.At(dx + x, dy + y), NinePattern(x, y)) << "top-left " << x << "," << y;
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < R; ++x)
      EXPECT_EQ(canvas.At(dx + dw - R + x, dy + y), NinePattern(12 - R + x, y)) << "top-right " << x << "," << y;
  for (int y = 0; y < B; ++y)
    for (int x = 0; x < L; ++x)
      EXPECT_EQ(canvas.At(dx + x, dy + dh - B + y), NinePattern(x, 10 - B + y)) << "bottom-left " << x << "," << y;
  for (int y = 0; y < B; ++y)
    for (int x = 0; x < R; ++x)
      EXPECT_EQ(canvas.At(dx + dw - R + x, dy + dh - B + y), NinePattern(12 - R + x, 10 - B + y))
          << "bottom-right " << x << "," << y;
  // The ink covers the destination rectangle exactly, neither more nor less.
  const RECT ink = canvas.InkBounds();
  EXPECT_EQ(ink.left, dx);
  EXPECT_EQ(ink.top, dy);
  EXPECT_EQ(ink.right, dx + dw);
  EXPECT_EQ(ink.bottom, dy + dh);
}

TEST_F(Drawing, DrawNineSliceWithAlphaScalesEveryPiece) {
  ImageHandle image = SolidImage(9, 9, 0xFF4080C0);
  PixelCanvas canvas(20, 20);
  // Alpha 51 is applied to all nine pieces. The probes sit in a corner, on an edge, in the centre
  // and in the opposite corner.
  ASSERT_TRUE(DrawNineSlice(canvas.graphics(), image.get(), MakeRect(0, 0, 20, 20), MakeRect(3, 3, 3, 3), 51));
  for (auto [x, y] : {std::pair{0, 0}, std::pair{10, 1}, std::pair{10, 10}, std::pair{19, 19}})
    EXPECT_NEAR(Alpha(canvas.At(x, y)), 51, 1) << x << "," << y;
}

// ---- AverageColor ----

TEST_F(Drawing, AverageColorOfATwoColourImageTruncatesEachMean) {
  // Two red pixels and one blue: red 510 / 3 = 170, blue 255 / 3 = 85.
  ImageHandle image = PatternImage(3, 1, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
  EXPECT_EQ(AverageColor(nullptr, image.get()), RGB(170, 0, 85));
  // Half and half: 127.5 truncates to 127.
  ImageHandle halves = PatternImage(4, 2, [](int x, int) { return x < 2 ? 0xFF00FF00u : 0xFF0000FFu; });
  WindowDc screen(nullptr);
  EXPECT_EQ(AverageColor(screen.get(), halves.get()), RGB(0, 127, 127));
}

// ---- rectangles ----

TEST(Rectangles, ConvertAndInflate) {
  Rect r = MakeRect(1, 2, 30, 40);
  // The four values are added to x, y, width and height: x 1 - 1 = 0, y 2 - 2 = 0, width 30 + 3 =
  // 33 and height 40 + 4 = 44.
  InflateRect(r, -1, -2, 3, 4);
  EXPECT_FLOAT_EQ(r.x, 0);
  EXPECT_FLOAT_EQ(r.y, 0);
  EXPECT_FLOAT_EQ(r.width, 33);
  EXPECT_FLOAT_EQ(r.height, 44);
  // Width and height are right - left and bottom - top.
  const Rect from = RectFromRECT(RECT{5, 6, 25, 16});
  EXPECT_FLOAT_EQ(from.width, 20);
  EXPECT_FLOAT_EQ(from.height, 10);
  // The right edge is truncate(1.9 + 10.2) = 12 and the bottom is truncate(2.5 + 3.9) = 6.
  const RECT to = ToRECT(Rect{1.9f, 2.5f, 10.2f, 3.9f});  // whole pixels truncate
  EXPECT_EQ(to.left, 1);
  EXPECT_EQ(to.top, 2);
  EXPECT_EQ(to.right, 12);
  EXPECT_EQ(to.bottom, 6);
}

// ---- DrawFrame ----

// Frame around (2, 2, 10, 8): r = 11, b = 9. Probes stay away from the corners.
struct FrameCase {
  const char* name;
  std::uint32_t style;
  std::optional<Argb> colour;
  std::uint32_t top, left, bottom, right;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class DrawFrameStyles : public Drawing, public ::testing::WithParamInterface<FrameCase> {};

// Each edge is probed at its middle: the top at (6, 2), the left at (2, 5), the bottom at (6, 9)
// and the right at (11, 5).
TEST_P(DrawFrameStyles, DrawsTheEdgesInTheirColours) {
  const FrameCase c = GetParam();
  PixelCanvas canvas(16, 14);
  DrawFrame(canvas.graphics(), MakeRect(2, 2, 10, 8), c.style, c.colour);
  EXPECT_EQ(canvas.At(6, 2), c.top) << c.name;
  EXPECT_EQ(canvas.At(2, 5), c.left) << c.name;
  EXPECT_EQ(canvas.At(6, 9), c.bottom) << c.name;
  EXPECT_EQ(canvas.At(11, 5), c.right) << c.name;
  // Nothing inside or outside the frame.
  EXPECT_EQ(canvas.At(6, 5), 0u) << c.name;
  EXPECT_EQ(canvas.At(6, 1), 0u) << c.name;
  EXPECT_EQ(canvas.At(12, 5), 0u) << c.name;
  EXPECT_EQ(canvas.At(6, 10), 0u) << c.name;
}

// Style 1 draws dark top and left edges with light bottom and right edges, and style 2 does the
// reverse. Style 3 uses the given colour, or 0xFE646464, which is ArgbFromRgb(0x646464). A style
// value with alpha bits set is drawn as that colour, and 0 draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Styles, DrawFrameStyles,
    ::testing::Values(FrameCase{"sunken", 1, std::nullopt, 0xA0000000, 0xA0000000, 0xF5FFFFFF, 0xF5FFFFFF},
                      FrameCase{"raised", 2, std::nullopt, 0xF5FFFFFF, 0xF5FFFFFF, 0xA8000000, 0xA8000000},
                      FrameCase{"single default grey", 3, std::nullopt, 0xFE646464, 0xFE646464, 0xFE646464,
                                0xFE646464},
                      FrameCase{"single given colour", 3, 0xFF112233, 0xFF112233, 0xFF112233, 0xFF112233,
                                0xFF112233},
                      FrameCase{"style as ARGB", 0xFF000000, std::nullopt, 0xFF000000, 0xFF000000, 0xFF000000,
                                0xFF000000},
                      FrameCase{"none", 0, std::nullopt, 0, 0, 0, 0}),
    [](const auto& info) {
      // Test names may contain only letters, digits and underscores, so spaces become underscores.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(Drawing, DrawFrameDashedUsesTranslucentBlackDashes) {
  PixelCanvas canvas(40, 12);
  // Scans the top edge between the corners. Every inked pixel must be exactly 0x78000000, the
  // value ArgbFromRgb(0, 120) gives black.
  DrawFrame(canvas.graphics(), MakeRect(1, 1, 36, 8), kFrameDashed);
  int ink = 0, gaps = 0;
  for (int x = 2; x < 36; ++x) {
    const std::uint32_t p = canvas.At(x, 1);
    if (p == 0) {
      ++gaps;
    } else {
      ++ink;
      EXPECT_EQ(p, 0x78000000u) << "at " << x;
    }
  }
  EXPECT_GT(ink, 0);
  EXPECT_GT(gaps, 0) << "a dashed edge has gaps";
  EXPECT_EQ(canvas.At(10, 5), 0u);
}

// ---- FillGradient and EdgeFade ----

TEST_F(Drawing, FillGradientRunsBetweenTheColoursAndLeavesTheLastRowAndColumn) {
  PixelCanvas canvas(12, 22);
  // The default mode is vertical, so colour changes down the rows: row 0 is nearly red and row 18
  // nearly blue.
  ASSERT_TRUE(FillGradient(canvas.graphics(), MakeRect(0, 0, 10, 20), 0xFFFF0000, 0xFF0000FF));
  const std::uint32_t first = canvas.At(4, 0);
  const std::uint32_t last = canvas.At(4, 18);
  EXPECT_EQ(Alpha(first), 255);
  EXPECT_GT(Red(first), 230);
  EXPECT_LT(Blue(first), 25);
  EXPECT_GT(Blue(last), 210);
  EXPECT_LT(Red(last), 45);
  // Vertical: a row is one colour.
  EXPECT_EQ(canvas.At(0, 9), canvas.At(8, 9));
  // The fill covers (x, y, width - 1, height - 1).
  EXPECT_EQ(canvas.At(4, 19), 0u);
  EXPECT_EQ(canvas.At(9, 5), 0u);
  EXPECT_NE(canvas.At(8, 5), 0u);

  PixelCanvas across(22, 6);
  // Horizontal mode from opaque to fully transparent green: alpha falls across the columns and
  // stays constant down each column.
  ASSERT_TRUE(FillGradient(across.graphics(), MakeRect(0, 0, 20, 5), 0xFF00FF00, 0x0000FF00,
                           Gdiplus::LinearGradientModeHorizontal));
  EXPECT_GT(across.AlphaAt(0, 2), 240);
  EXPECT_LT(across.AlphaAt(18, 2), 40);
  EXPECT_EQ(across.At(5, 0), across.At(5, 3));
}

TEST_F(Drawing, EdgeFadeOnASmallRectangleFadesOverHalfItsSizeAndMovesIt) {
  // 40 x 30 against the default fade of 100: top over 15 rows, left over 20 columns.
  PixelCanvas top(50, 50);
  Rect rect = MakeRect(0, 0, 40, 30);
  // The last argument 0 keeps the rectangle in place. The top fade runs from nearly opaque at row
  // 0 to nothing at row 15, never rising on the way down.
  EdgeFade(top.graphics(), rect, RGB(0, 0, 255), std::nullopt, true, false, false, false, 0.0f);
  EXPECT_GT(top.AlphaAt(5, 0), 230);
  EXPECT_EQ(top.At(5, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_LT(top.AlphaAt(5, 13), 45);
  EXPECT_GT(top.AlphaAt(5, 7), 90);
  EXPECT_LT(top.AlphaAt(5, 7), 160);
  EXPECT_EQ(top.AlphaAt(5, 15), 0);
  for (int y = 1; y < 14; ++y) EXPECT_LE(top.AlphaAt(5, y), top.AlphaAt(5, y - 1)) << "row " << y;

  PixelCanvas left(50, 50);
  rect = MakeRect(0, 0, 40, 30);
  EdgeFade(left.graphics(), rect, RGB(0, 0, 255), std::nullopt, false, true, false, false, 0.0f);
  EXPECT_GT(left.AlphaAt(0, 5), 230);
  EXPECT_GT(left.AlphaAt(10, 5), 90);
  EXPECT_LT(left.AlphaAt(10, 5), 160);
  EXPECT_EQ(left.AlphaAt(20, 5), 0);

  // Bottom and right grow towards the edge; with the default inset of 6 the
  // rectangle moves by (6, 6) and the fades follow it.
  PixelCanvas moved(60, 60);
  rect = MakeRect(0, 0, 40, 30);
  // The rectangle is taken by reference and moved by the default inset, so both fades here are
  // drawn from (6, 6).
  EdgeFade(moved.graphics(), rect, RGB(255, 0, 0), std::nullopt, false, false, true, true);
  EXPECT_FLOAT_EQ(rect.x, 6);
  EXPECT_FLOAT_EQ(rect.y, 6);
  EXPECT_FLOAT_EQ(rect.width, 40);
  // Bottom: (6, 6 + 30 - 15, 40, 16), filled over its first 39 x 15 pixels.
  EXPECT_EQ(moved.AlphaAt(20, 20), 0);
  // The bottom band starts at y = 6 + 30 - 15 = 21 and grows darker towards the edge.
  EXPECT_LT(moved.AlphaAt(20, 21), 40);
  EXPECT_GT(moved.AlphaAt(20, 35), 200);
  EXPECT_EQ(moved.AlphaAt(20, 37), 0);
  // Right: (6 + 40 - 20, 6, 21, 30), filled over 20 x 29 pixels.
  EXPECT_EQ(moved.AlphaAt(25, 10), 0);
  // The right band starts at x = 6 + 40 - 20 = 26.
  EXPECT_LT(moved.AlphaAt(26, 10), 40);
  EXPECT_GT(moved.AlphaAt(45, 10), 200);
  EXPECT_EQ(moved.AlphaAt(46, 10), 0);
}

// ---- paths and regions ----

TEST_F(Drawing, RoundedOutlineStaysInsideTheRectangleAndCutsTheCorners) {
  PixelCanvas canvas(30, 30);
  // With radius 8 the corner pixel (2, 3) stays clear while the middle of the top edge is drawn.
  // Only the outline is inked, not the inside.
  ASSERT_TRUE(DrawRoundedOutline(canvas.graphics(), MakeRect(2, 3, 20, 15), 8, 0xFF000000));
  const RECT ink = canvas.InkBounds();
  EXPECT_GE(ink.left, 1);
  EXPECT_GE(ink.top, 2);
  EXPECT_LE(ink.right, 22);
  EXPECT_LE(ink.bottom, 18);
  EXPECT_EQ(canvas.AlphaAt(2, 3), 0) << "the corner is rounded off";
  EXPECT_GT(canvas.AlphaAt(12, 3), 0) << "the straight top edge is drawn";
  EXPECT_EQ(canvas.AlphaAt(12, 10), 0);
}

// ---- pens ----

// On a control's scaled image a pen covers whole device pixels: a line of 1.5
// would come out one or two pixels wide by where it falls.
TEST_F(Drawing, PensOnScaledImagesAreWholeDevicePixelsWide) {
  struct Case {
    int dpi;
    float width;
    double devicePixels;
  };
  // The expected width is the logical width times the scale, rounded to whole device pixels and
  // never less than one. For example, 2 at 144 DPI is 2 x 1.5 = 3, and 0.5 at 144 DPI is 0.75,
  // which rounds up to 1.
  const Case cases[] = {
      {96, 1, 1}, {120, 1, 1}, {144, 1, 1}, {144, 2, 3}, {144, 0.5f, 1}, {192, 1, 2}, {192, 0.5f, 1}, {288, 1, 3},
  };
  for (const Case& c : cases) {
    const DpiScale scale(c.dpi);
    // Lines across and down at logical places that fall on, and between, device pixels.
    for (const int at : {10, 11, 12, 13}) {
      for (const bool across : {true, false}) {
        ScaledImage image = MakeScaledImage(40, 40, scale);
        ASSERT_TRUE(image.image && image.graphics) << c.dpi;
        PenHandle pen = MakePen(image.graphics.get(), 0xFF000000, c.width);
        ASSERT_TRUE(pen);
        const auto place = static_cast<float>(at);
        ASSERT_TRUE(across ? gdip::DrawLine(image.graphics.get(), pen.get(), 2, place, 38, place)
                           : gdip::DrawLine(image.graphics.get(), pen.get(), place, 2, place, 38));
        // The ink met on a cut through the line is its width, however anti-aliasing spread it.
        const int middle = scale.ToDevice(20);
        double ink = 0;
        for (int k = 0; k < scale.ToDevice(40); ++k) {
          const Argb pixel = gdip::PixelAt(image.image.get(), across ? middle : k, across ? k : middle).value_or(0);
          ink += (pixel >> 24) / 255.0;
        }
        EXPECT_NEAR(ink, c.devicePixels, 0.15)
            << c.dpi << " DPI, width " << c.width << (across ? ", across at " : ", down at ") << at;
      }
    }
  }
}

TEST(Regions, RoundRectRegionUsesTheInsetBox) {
  // Each side is inset by 6, so the box runs from 6 to 100 - 6 = 94 across and from 6 to 60 - 6 =
  // 54 down. With the last argument false, the corner pixel (6, 6) is inside the region; with
  // true, it is cut away.
  GdiRegion square = RoundRectRegion(100, 60, 6, 5, false);
  ASSERT_TRUE(square);
  RECT box{};
  ::GetRgnBox(square.get(), &box);
  // A round-rectangle region leaves out its right and bottom edge; the + 1 makes up for it.
  EXPECT_EQ(box.left, 6);
  EXPECT_EQ(box.top, 6);
  EXPECT_EQ(box.right, 94);
  EXPECT_EQ(box.bottom, 54);
  EXPECT_TRUE(::PtInRegion(square.get(), 6, 6));
  GdiRegion rounded = RoundRectRegion(100, 60, 6, 9, true);
  EXPECT_FALSE(::PtInRegion(rounded.get(), 6, 6)) << "corner cut";
  EXPECT_TRUE(::PtInRegion(rounded.get(), 50, 6));
}

}  // namespace
}  // namespace tandrel
