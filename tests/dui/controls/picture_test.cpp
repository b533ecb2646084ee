/*
 * Tests for the picture control, run against images built in the test. Small helpers write GIF89a
 * and PNG bytes, or make an icon, so each expected colour is known. A fixture places an
 * `ExPicture` on the host window and reads back its rendered pixels. Animation is driven by
 * sending `WM_TIMER` messages whose timer id is the control's handle. These tests cover frame
 * counts and delays, animation stepping and stopping, transitions, each draw mode, unreadable
 * input, disabling, destruction and conversion of icons to bitmaps.
 */
#include "dui/controls/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dui/core/gdiplus_services.h"
#include "tests/dui/core/probe_control.h"
#include "tests/support/pixel_canvas.h"

namespace tandrel {
namespace {

using testing::Alpha;
using testing::HostFixture;

using Bytes = std::vector<std::uint8_t>;

// --- image files made in the test ----------------------------------------------

void Put16(Bytes& out, int value) {
  // Writes the value as two bytes, low byte first, so 4 becomes 0x04 0x00.
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// LZW data of a 2-bit-palette image: a clear code before every two pixels
// keeps the code width at 3 bits, so no table is needed.
Bytes LzwOfPixels(const std::vector<int>& pixels) {
  // With a minimum code size of 2, the four palette indices take codes 0 to 3, so the clear code
  // is 4 and the end code 5.
  constexpr int kClear = 4;
  constexpr int kEnd = 5;
  Bytes packed;
  std::uint32_t buffer = 0;
  int bits = 0;
  // Packs each 3-bit code into the buffer above the bits still pending and flushes whole bytes low
  // bits first. For 16 pixels there are 8 clears, 16 pixel codes and 1 end code: 25 codes and 75
  // bits, which gives 9 full bytes here and 3 bits left over.
  auto emit = [&](int code) {
    buffer |= static_cast<std::uint32_t>(code) << bits;
    bits += 3;
    while (bits >= 8) {
      packed.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
      buffer >>= 8;
      bits -= 8;
    }
  };
  // The clear goes before each even-indexed pixel, so at most two pixel codes follow any clear.
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i % 2 == 0) emit(kClear);
    emit(pixels[i]);
  }
  emit(kEnd);
  // Flushes the partial last byte, such as the 3 leftover bits of a 16-pixel frame, with its
  // unused high bits zero.
  if (bits > 0) packed.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
  // The data starts with the minimum code size byte, 2 for a four-colour palette.
  Bytes out{2};  // minimum code size
  // Splits the packed codes into sub-blocks of at most 255 bytes, each preceded by its length. A
  // 10-byte frame becomes one block: 10, then its bytes.
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
               packed.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  // A zero-length sub-block ends the frame's data.
  out.push_back(0);
  return out;
}

// Palette of the test GIFs: red, green, blue, white.
constexpr Argb kGifRed = 0xFFFF0000;
constexpr Argb kGifGreen = 0xFF00FF00;
constexpr Argb kGifBlue = 0xFF0000FF;
// Width and height in pixels of the GIF's screen and of each frame.
constexpr int kGifSize = 4;

// A looping GIF89a of 4 x 4 frames, each filled with one palette colour
// (0 red, 1 green, 2 blue, 3 white), with per-frame delays in hundredths of a
// second.
Bytes MakeGif(const std::vector<int>& colours, const std::vector<int>& delays) {
  Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
  Put16(gif, kGifSize);
  Put16(gif, kGifSize);
  gif.insert(gif.end(), {0x91, 0, 0});  // global table of 4 entries
  gif.insert(gif.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  // Application extension that makes the animation loop.
  const char loop[] = "NETSCAPE2.0";
  gif.insert(gif.end(), {0x21, 0xFF, 11});
  gif.insert(gif.end(), loop, loop + 11);
  gif.insert(gif.end(), {3, 1, 0, 0, 0});
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // For each frame: an extension carrying its delay, then an image descriptor covering the whole
    // 4 x 4 screen at the origin, then its LZW data. The `delays` vector must be at least as long
    // as `colours`.
    gif.insert(gif.end(), {0x21, 0xF9, 4, 0x04});
    Put16(gif, delays[i]);
    gif.insert(gif.end(), {0, 0});
    gif.push_back(0x2C);
    Put16(gif, 0);
    Put16(gif, 0);
    Put16(gif, kGifSize);
    Put16(gif, kGifSize);
    gif.push_back(0);
    // Every one of the 16 pixels has the frame's single palette index.
    const Bytes data = LzwOfPixels(std::vector<int>(kGifSize * kGifSize, colours[i]));
    gif.insert(gif.end(), data.begin(), data.end());
  }
  // Ends the GIF file.
  gif.push_back(0x3B);
  return gif;
}

// The image as PNG file bytes.
Bytes EncodePng(Gdiplus::GpImage* image) {
  // Identifies the encoder passed to `GdipSaveImageToStream`.
  CLSID png{};
  CLSIDFromString(L"{557CF406-1A04-11D3-9A73-0000F81EF32E}", &png);
  ComPtr<IStream> stream;
  // Saves into a stream backed by growable global memory. Any failure on the way returns an empty
  // vector.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return {};
  if (Gdiplus::DllExports::GdipSaveImageToStream(image, stream.get(), &png, nullptr) != Gdiplus::Ok) {
    return {};
  }
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.get(), &memory))) return {};
  // The stream's reported size gives the length of the encoded data, which the global block's own
  // size need not equal.
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  LockedGlobal locked(memory);
  const auto* data = static_cast<const std::uint8_t*>(locked.data());
  if (data == nullptr) return {};
  // Copies the bytes while the memory is still locked.
  return Bytes(data, data + stat.cbSize.QuadPart);
}

// A PNG of the size whose every pixel is colour(x, y).
Bytes PatternPng(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  ImageHandle image = testsupport::PatternImage(width, height, colour);
  return EncodePng(image.get());
}

// --- fixture --------------------------------------------------------------------

class PictureTest : public HostFixture {
 protected:
  // Places a picture at (10, 10) on the host window, 40 x 40 unless told otherwise. A failed
  // `Create` is recorded, but the object is still returned.
  std::unique_ptr<ExPicture> Make(const Bytes& bytes, const PictureOptions& options = {},
                                  int width = 40, int height = 40) {
    auto picture = std::make_unique<ExPicture>();
    EXPECT_NE(picture->Create(window.hwnd(), 10, 10, width, height, bytes, options), nullptr);
    return picture;
  }
  // Sends the host a timer message whose id is the picture's handle value, as its animation timer
  // would.
  void Tick(ExPicture& picture) {
    Send(WM_TIMER, reinterpret_cast<WPARAM>(picture.Handle()), 0);
  }
  // Reads a pixel of the control's rendered image. `0xDEADBEEF` marks a pixel that could not be
  // read, and no test expects that value.
  static std::uint32_t PixelOf(ExPicture& picture, int x, int y) {
    return gdip::PixelAt(static_cast<ExControl&>(picture).Image(), x, y).value_or(0xDEADBEEF);
  }
};

// --- frames and delays --------------------------------------------------------------

TEST_F(PictureTest, GifFramesAndDelaysAreRead) {
  // Three frames with delays 0, 5 and 5 hundredths of a second.
  const Bytes gif = MakeGif({0, 1, 2}, {0, 5, 5});
  StreamImage image = ImageFromBytesKeepingStream(gif);
  ASSERT_TRUE(image);
  EXPECT_EQ(ImageFrameCount(image.get()), 3);
  EXPECT_EQ(FrameDelays(image.get()), (std::vector<int>{0, 5, 5}));

  PictureOptions fix;
  // With the fix, a zero delay is read as 10 hundredths. Without it, the zero is kept.
  fix.zeroDelayFix = 1;
  EXPECT_EQ(Make(gif, fix)->Delays(), (std::vector<int>{10, 5, 5}));
  EXPECT_EQ(Make(gif)->Delays(), (std::vector<int>{0, 5, 5}));
}

TEST_F(PictureTest, AnimatedGifAdvancesFrameByFrameWithItsDelays) {
  PictureOptions options;
  options.animate = 1;
  options.zeroDelayFix = 1;
  // The control paints once on creation, drawing frame 1 (red).
  auto picture = Make(MakeGif({0, 1, 2}, {0, 5, 5}), options);
  ASSERT_EQ(picture->ImageFrames(), 3);
  // The first paint showed frame 1 and waits frame 2's delay.
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifRed);
  EXPECT_EQ(picture->CurrentImageFrame(), 2);
  // Delays are in hundredths of a second and scheduled in milliseconds: 5 becomes 50 ms.
  EXPECT_EQ(picture->ScheduledDelay(), 50u);
  Tick(*picture);
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifGreen);
  EXPECT_EQ(picture->ScheduledDelay(), 50u);
  Tick(*picture);
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifBlue);
  // After frame 3 is drawn, the next frame number wraps to 1.
  EXPECT_EQ(picture->CurrentImageFrame(), 1);
  EXPECT_EQ(picture->ScheduledDelay(), 100u);  // frame 1's delay of 0 became 10
  Tick(*picture);
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifRed);
}

TEST_F(PictureTest, ZeroDelaysStayWithoutTheFix) {
  PictureOptions options;
  options.animate = 1;
  auto picture = Make(MakeGif({0, 1, 2}, {0, 5, 5}), options);
  // Two ticks draw frames 2 and 3, leaving frame 1 next. Its delay of 0 is scheduled unchanged.
  Tick(*picture);
  Tick(*picture);
  EXPECT_EQ(picture->CurrentImageFrame(), 1);
  EXPECT_EQ(picture->ScheduledDelay(), 0u);
}

TEST_F(PictureTest, RealTimerPlaysTheFramesInOrder) {
  PictureOptions options;
  options.animate = 1;
  // Delays of 2 hundredths give ticks 20 ms apart.
  auto picture = Make(MakeGif({0, 1, 2}, {2, 2, 2}), options);
  // At each tick, the frame the previous tick drew.
  std::vector<std::uint32_t> seen;
  // The hook sees each of the picture's timer messages and records the pixel then on screen.
  host.SetMessageHook([&](HWND, UINT message, WPARAM wparam, LPARAM) -> LRESULT {
    if (message == WM_TIMER && wparam == reinterpret_cast<WPARAM>(picture->Handle())) {
      seen.push_back(PixelOf(*picture, 20, 20));
    }
    return -1;
  });
  // Pumps real messages until four ticks are seen, giving up after 10000.
  EXPECT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return seen.size() >= 4; }, 10000));
  host.SetMessageHook(nullptr);
  // More ticks may arrive before pumping stops, so only the first four are compared. The fourth
  // shows the wrap back to frame 1.
  seen.resize(4);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{kGifRed, kGifGreen, kGifBlue, kGifRed}));
}

TEST_F(PictureTest, StoppingTheAnimationStopsTheTimerAndShowsFrameOne) {
  PictureOptions options;
  options.animate = 1;
  auto picture = Make(MakeGif({0, 1, 2}, {5, 5, 5}), options);
  Tick(*picture);
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifGreen);
  // Stopping returns the new state and redraws frame 1 at once.
  EXPECT_EQ(picture->Animate(0), 0);
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifRed);
  Tick(*picture);  // the next tick stops the timer
  EXPECT_EQ(picture->ScheduledDelay(), 0u);
  // `KillTimer` fails because the tick has already removed the timer with that id.
  EXPECT_FALSE(KillTimer(window.hwnd(), reinterpret_cast<UINT_PTR>(picture->Handle())));
  // Repaints without animation do not advance past frame 1.
  picture->Repaint();
  picture->Repaint();
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifRed);
  // Starting again begins at frame 1.
  picture->Animate(1);
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifRed);
  Tick(*picture);
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifGreen);
}

TEST_F(PictureTest, StillImageCountsPaintsAndStartsNoTimer) {
  // An 8 x 8 PNG filled with blue, giving a single still frame.
  auto picture = Make(PatternPng(8, 8, [](int, int) { return kGifBlue; }));
  EXPECT_EQ(picture->ImageFrames(), 1);
  EXPECT_EQ(picture->CurrentImageFrame(), 2);  // the first paint raised it
  picture->Repaint();
  EXPECT_EQ(picture->CurrentImageFrame(), 2);  // back to 1 before painting, then raised
  EXPECT_EQ(picture->ScheduledDelay(), 0u);
  // A still image gets one delay of 10.
  EXPECT_EQ(picture->Delays(), (std::vector<int>{10}));
}

TEST_F(PictureTest, TransitionHoldsTheAnimationUntilItEnds) {
  PictureOptions options;
  options.animate = 1;
  auto picture = Make(MakeGif({0, 1, 2}, {5, 5, 5}), options);
  const Bytes next = MakeGif({2, 1, 0}, {5, 5, 5});
  // Replacing the image with a 3-frame transition returns the new bytes and shows the new image's
  // first frame (blue) straight away.
  EXPECT_EQ(picture->Image(next, 0, 3, 10), next);
  EXPECT_EQ(picture->FrameCount(), 3);
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifBlue);
  Tick(*picture);  // ignored during the transition
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifBlue);
  // Its three frames, then the base disarms it.
  const UINT_PTR transitionTimer = reinterpret_cast<UINT_PTR>(picture->Handle()) + 1;
  for (int frame = 0; frame < 3; ++frame) {
    ExControl::TransitionTick(window.hwnd(), WM_TIMER, transitionTimer, 0);
  }
  // After the last transition frame the count returns to 0 and animation ticks take effect again.
  EXPECT_EQ(picture->FrameCount(), 0);
  Tick(*picture);
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifGreen);
}

TEST_F(PictureTest, ImageWithoutRepaintKeepsTheAnimationFree) {
  PictureOptions options;
  options.animate = 1;
  auto picture = Make(MakeGif({0, 1, 2}, {5, 5, 5}), options);
  // The last argument 0 asks for no repaint.
  picture->Image(MakeGif({2, 1, 0}, {5, 5, 5}), 0, std::nullopt, std::nullopt, 0);
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifRed);  // not repainted yet
  Tick(*picture);
  // The tick draws the new image from its first frame, so the replacement reset the frame counter
  // without repainting.
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifBlue);
}

// --- drawing ------------------------------------------------------------------------

// A 10 x 10 image: a 2-pixel blue rim around a red centre.
std::uint32_t Rimmed(int x, int y) {
  // Pixels in the two outer rows and columns are blue, and the 6 x 6 centre is red.
  return (x < 2 || y < 2 || x >= 8 || y >= 8) ? kGifBlue : kGifRed;
}

// One draw-mode case: the mode, its nine-grid rectangle, a pixel to sample in the 40 x 40 control,
// and the colour expected there, with 0 for nothing drawn.
struct DrawCase {
  const char* name;
  int drawMode;
  RECT grid;
  POINT point;
  std::uint32_t expected;
};

class PictureDrawTest : public PictureTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(PictureDrawTest, PlacesTheImageByDrawMode) {
  const DrawCase c = GetParam();
  PictureOptions options;
  options.drawMode = c.drawMode;
  options.grid = c.grid;
  auto picture = Make(PatternPng(10, 10, Rimmed), options);
  // Worked positions: natural draws the 10 x 10 image at the top left, so (15, 15) is empty.
  // Stretched scales it by 4, so the rim covers 0 to 8 and (3, 20) is blue. Centred puts it at 15
  // to 25, so (15, 15) is the rim's corner and (5, 5) is empty.
  EXPECT_EQ(PixelOf(*picture, c.point.x, c.point.y), c.expected);
}

// For the nine-grid cases, the 2-pixel borders keep their width while the middle stretches. (1,
// 20) falls in the left edge, (38, 38) in the bottom-right corner, (20, 1) in the stretched top
// edge, and (20, 20) in the stretched centre.
INSTANTIATE_TEST_SUITE_P(
    Modes, PictureDrawTest,
    ::testing::Values(DrawCase{"NaturalCorner", kPictureNatural, {}, {5, 5}, kGifRed},
                      DrawCase{"NaturalOutside", kPictureNatural, {}, {15, 15}, 0},
                      DrawCase{"StretchedCentre", kPictureStretched, {}, {20, 20}, kGifRed},
                      DrawCase{"StretchedRim", kPictureStretched, {}, {3, 20}, kGifBlue},
                      DrawCase{"CentredMiddle", kPictureCentred, {}, {20, 20}, kGifRed},
                      DrawCase{"CentredRim", kPictureCentred, {}, {15, 15}, kGifBlue},
                      DrawCase{"CentredOutside", kPictureCentred, {}, {5, 5}, 0},
                      DrawCase{"EmptyGridIsNatural", kPictureNineGrid, {}, {5, 5}, kGifRed},
                      DrawCase{"EmptyGridOutside", kPictureNineGrid, {}, {15, 15}, 0},
                      DrawCase{"GridKeepsRim", kPictureNineGrid, {2, 2, 8, 8}, {1, 20}, kGifBlue},
                      DrawCase{"GridKeepsFarRim", kPictureNineGrid, {2, 2, 8, 8}, {38, 38}, kGifBlue},
                      DrawCase{"GridStretchesCentre", kPictureNineGrid, {2, 2, 8, 8}, {20, 20}, kGifRed},
                      DrawCase{"GridStretchesEdge", kPictureNineGrid, {2, 2, 8, 8}, {20, 1}, kGifBlue}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST_F(PictureTest, UnreadableBytesDrawOnlyBackgroundAndBorder) {
  PictureOptions options;
  options.background = 0xFF123456;
  options.border = 0xFFFF00FF;
  // Four bytes that no decoder accepts, so no image is loaded.
  auto picture = Make(Bytes{1, 2, 3, 4}, options);
  EXPECT_EQ(picture->Picture(), nullptr);
  EXPECT_EQ(picture->ImageFrames(), 0);
  EXPECT_EQ(PixelOf(*picture, 20, 20), 0xFF123456u);
  // Column 0 lies on the border and the middle on the background.
  EXPECT_EQ(PixelOf(*picture, 0, 20), 0xFFFF00FFu);
  // The setter returns the new colour and redraws with it.
  EXPECT_EQ(picture->BackColor(0xFF00FF00), 0xFF00FF00u);
  EXPECT_EQ(PixelOf(*picture, 20, 20), 0xFF00FF00u);
  // The unreadable bytes are kept and returned as given.
  EXPECT_EQ(picture->Image(), (Bytes{1, 2, 3, 4}));
}

TEST_F(PictureTest, DisabledPictureDrawsNothingNew) {
  auto picture = Make(PatternPng(4, 4, [](int, int) { return kGifRed; }));
  // While disabled, the image can change but the drawing does not.
  picture->Disabled(1);
  picture->Image(PatternPng(4, 4, [](int, int) { return kGifBlue; }));
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifRed);
  picture->Disabled(0);
  // Once enabled again, a repaint shows the new image.
  picture->Repaint();
  EXPECT_EQ(PixelOf(*picture, 20, 20), kGifBlue);
}

TEST_F(PictureTest, DestroyForgetsTheImage) {
  PictureOptions options;
  options.animate = 1;
  auto picture = Make(MakeGif({0, 1, 2}, {5, 5, 5}), options);
  // `Destroy` drops the image, its frames, the delays, the bytes and the animation flag.
  picture->Destroy();
  EXPECT_EQ(picture->Picture(), nullptr);
  EXPECT_EQ(picture->ImageFrames(), 0);
  EXPECT_EQ(picture->Animate(), 0);
  EXPECT_TRUE(picture->Delays().empty());
  EXPECT_TRUE(picture->Image().empty());
}

// --- icons ----------------------------------------------------------------------------

// An icon of 16 x 16 with a 32-bit colour bitmap whose pixels come from
// colour(x, y) (0xAARRGGBB) and a mask whose left half is transparent.
IconHandle MakeIcon(const std::function<std::uint32_t(int, int)>& colour) {
  constexpr int kSize = 16;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = kSize;
  // A negative height makes the bitmap top-down, so row y of the loop is row y of the icon.
  format.bmiHeader.biHeight = -kSize;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  GdiBitmap colourBitmap(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colourBitmap) return {};
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < kSize; ++y) {
    // Pixels are stored exactly as `colour` returns them, alpha included.
    for (int x = 0; x < kSize; ++x) pixels[y * kSize + x] = colour(x, y);
  }
  // Mask rows are word aligned: 16 pixels = 2 bytes; a set bit is transparent.
  std::vector<std::uint8_t> maskBits(static_cast<std::size_t>(2 * kSize));
  // Only the first byte of each 2-byte row is set, so pixels 0 to 7 are transparent in the mask
  // and pixels 8 to 15 are opaque.
  for (int y = 0; y < kSize; ++y) maskBits[static_cast<std::size_t>(2 * y)] = 0xFF;
  GdiBitmap mask(CreateBitmap(kSize, kSize, 1, 1, maskBits.data()));
  // `TRUE` makes an icon rather than a cursor. The hotspot is left at 0, 0.
  ICONINFO info{TRUE, 0, 0, mask.get(), colourBitmap.get()};
  return IconHandle(CreateIconIndirect(&info));
}

TEST(IconToBitmapTest, KeepsTheAlphaChannel) {
  testsupport::HeadlessWindow window;  // GDI+
  // The left half is red at half alpha and the right half opaque blue.
  IconHandle icon = MakeIcon([](int x, int) { return x < 8 ? 0x80FF0000u : 0xFF0000FFu; });
  ASSERT_TRUE(icon);
  BitmapHandle bitmap = IconToBitmap(icon.get());
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(gdip::SizeOf(bitmap.get()).width, 16u);
  EXPECT_EQ(gdip::SizeOf(bitmap.get()).height, 16u);
  const std::uint32_t left = gdip::PixelAt(bitmap.get(), 3, 3).value_or(0);
  // The half alpha may be off by a little after conversion, so a tolerance of 2 is allowed.
  EXPECT_NEAR(Alpha(left), 0x80, 2);
  EXPECT_EQ(left & 0x00FFFFFF, 0xFF0000u);
  EXPECT_EQ(gdip::PixelAt(bitmap.get(), 12, 3).value_or(0), 0xFF0000FFu);
}

TEST(IconToBitmapTest, WithoutAlphaTheMaskGivesTransparency) {
  testsupport::HeadlessWindow window;
  // All alpha bytes are 0, so the colour bitmap carries no alpha.
  IconHandle icon = MakeIcon([](int, int) { return 0x0000FF00u; });
  ASSERT_TRUE(icon);
  BitmapHandle bitmap = IconToBitmap(icon.get());
  ASSERT_TRUE(bitmap);
  // The default `0xFFFFFFFF` makes an unreadable pixel fail the check. The left half takes its
  // transparency from the mask, and the right half comes out opaque green.
  EXPECT_EQ(Alpha(gdip::PixelAt(bitmap.get(), 3, 3).value_or(0xFFFFFFFF)), 0);
  EXPECT_EQ(gdip::PixelAt(bitmap.get(), 12, 3).value_or(0), 0xFF00FF00u);
}

TEST(IconToBitmapTest, NoIconNoBitmap) {
  testsupport::HeadlessWindow window;
  EXPECT_FALSE(IconToBitmap(nullptr));
}

TEST_F(PictureTest, CreateFromIconShowsTheIconStretched) {
  IconHandle icon = MakeIcon([](int, int) { return 0x000000FFu; });
  auto picture = std::make_unique<ExPicture>();
  // The 16 x 16 icon is stretched to 32 x 32, so each icon pixel covers 2 x 2 control pixels.
  ASSERT_NE(picture->CreateFromIcon(window.hwnd(), 5, 5, 32, 32, icon.get()), nullptr);
  EXPECT_EQ(picture->Kind(), ControlKind::kPicture);
  EXPECT_EQ(picture->ImageFrames(), 1);
  EXPECT_EQ(picture->Delays(), (std::vector<int>{10}));
  EXPECT_EQ(picture->Animate(), 0);
  // An icon leaves no file bytes, so `Image` returns nothing.
  EXPECT_TRUE(picture->Image().empty());
  EXPECT_EQ(Alpha(PixelOf(*picture, 4, 16)), 0);  // transparent half, doubled
  // Control x 28 maps to icon x 14, in the mask's opaque half, so the alpha-less blue becomes
  // opaque blue.
  EXPECT_EQ(PixelOf(*picture, 28, 16), kGifBlue);
}

}  // namespace
}  // namespace tandrel
