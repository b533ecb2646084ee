// Paint passes, dark tests, halos, measuring and placing, read back from
// images and from the host's composed image.
#include "dui/controls/paint_routines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "tests/dui/core/probe_control.h"
#include "tests/support/pixel_canvas.h"
#include "tests/support/host_probe.h"

namespace tandrel::testing {
namespace {

using testsupport::HostProbe;

using testsupport::PixelCanvas;

// A control that fills itself with one colour in a pass of its own kind.
class Painter : public ExControl {
 public:
  // Chooses between a clearing pass (kClear) and a pass drawn over the existing image (kOverlay).
  bool clear = true;
  std::optional<Rect> area;  // a partial pass: only clear this, paint nothing
  // The first pass, run while the fixture attaches, paints this blue; later tests read it back as
  // the old look.
  Argb fill = 0xFF0000FF;
  // Counts of the paint hooks; a finished pass must leave them equal.
  int before = 0;
  int after = 0;
  // Every event code in arrival order; the fixture empties it after attaching, so Count sees only
  // the test's own events.
  std::vector<UINT> codes;

  // Every event is recorded before anything else, and only WM_PAINT triggers drawing.
  LRESULT HandleEvent(const ControlEvent& event) override {
    const UINT code = event.code;
    codes.push_back(code);
    if (code == WM_PAINT) Paint();
    return -1;
  }
  void BeforePaint(PaintContext&) override { ++before; }
  void AfterPaint(PaintContext&) override { ++after; }

  // How many times code arrived since codes was last cleared.
  [[nodiscard]] int Count(UINT code) const {
    int n = 0;
    for (UINT c : codes) n += c == code ? 1 : 0;
    return n;
  }

 private:
  // The fill is 100 x 100, larger than the 30 x 20 control, so it covers the control's whole
  // image; a partial pass only clears and paints nothing.
  void Paint() {
    PaintScope paint(*this, clear ? PaintMode::kClear : PaintMode::kOverlay, area);
    if (paint && !area) FillSolid(paint.graphics(), Rect{0, 0, 100, 100}, fill);
  }
};

// Attaches a Painter to the host window and records every repaint request the host lets through to
// the window.
class PaintPass : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The hook records the rectangle and returns no result of its own.
    window.SetHook([this](HWND, UINT message, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
      // The host lets a sent (mode 0) repaint request through to the window.
      if (message == EXM_REDRAWRECT && wparam == 0) {
        presented.push_back(*reinterpret_cast<const Rect*>(lparam));
      }
      return std::nullopt;
    });
    // The control covers window pixels x 20 to 49 and y 10 to 29, so window point (30, 20) is
    // control point (10, 10).
    painter.Attach(window.hwnd(), {.bounds = Rect{20, 10, 30, 20}, .kind = ControlKind::kButton});
    // The pump lets the first pass run; the records are then emptied so each test starts from
    // nothing.
    Pump();
    presented.clear();
    painter.codes.clear();
  }

  // ComposedAt reads the host's composed image in window coordinates; OwnAt reads the control's
  // own image in control coordinates, giving 0 when PixelAt has no value.
  std::uint32_t ComposedAt(int x, int y) { return HostProbe(host).ComposedPixel(x, y); }
  std::uint32_t OwnAt(int x, int y) { return gdip::PixelAt(painter.Image(), x, y).value_or(0); }

  Painter painter;
  std::vector<Rect> presented;
};

// A cleared pass with no frames set presents exactly the control's bounds (20, 10, 30, 20) and
// replaces blue with red in the composed image.
TEST_F(PaintPass, ClearedPassWithoutTransitionPresentsTheControlsArea) {
  EXPECT_EQ(ComposedAt(30, 20), 0xFF0000FFu);
  painter.fill = 0xFFFF0000;
  painter.Repaint();
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_FLOAT_EQ(presented[0].x, 20);
  EXPECT_FLOAT_EQ(presented[0].y, 10);
  EXPECT_FLOAT_EQ(presented[0].width, 30);
  EXPECT_FLOAT_EQ(presented[0].height, 20);
  EXPECT_EQ(ComposedAt(30, 20), 0xFFFF0000u);
  EXPECT_EQ(painter.Count(EXM_TRANSITIONSTART), 0);
  EXPECT_EQ(painter.before, painter.after);
}

// An overlay pass with frames set still draws into the control's image, yet hands nothing to the
// host and takes no snapshot.
TEST_F(PaintPass, PassWithoutClearNeitherPresentsNorStartsATransition) {
  painter.FrameCount(3, 20);
  painter.clear = false;
  painter.fill = 0xFFFF0000;
  painter.Repaint();
  Pump();
  EXPECT_TRUE(presented.empty());
  EXPECT_EQ(painter.Count(EXM_TRANSITIONSTART), 0);
  EXPECT_EQ(painter.Snapshot(), nullptr);
  EXPECT_EQ(OwnAt(5, 5), 0xFFFF0000u);      // drawn into its own image
  EXPECT_EQ(ComposedAt(30, 20), 0xFF0000FFu);  // but not handed over
}

// With frames set, a cleared pass keeps a snapshot of the old blue image, draws red into its own
// image and presents nothing until the transition ends; at the end the snapshot is dropped and the
// composed image turns red.
TEST_F(PaintPass, ClearedPassWithFramesSnapshotsTheOldLookAndPlaysTheTransition) {
  painter.FrameCount(3, 20);
  painter.fill = 0xFFFF0000;
  painter.Repaint();
  EXPECT_TRUE(presented.empty());
  EXPECT_EQ(painter.Count(EXM_TRANSITIONSTART), 1);
  ASSERT_NE(painter.Snapshot(), nullptr);
  EXPECT_EQ(gdip::PixelAt(painter.Snapshot(), 5, 5).value_or(0), 0xFF0000FFu);
  EXPECT_EQ(OwnAt(5, 5), 0xFFFF0000u);
  ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil(
      [&] { return painter.Count(EXM_TRANSITIONEND) == 1; }));
  EXPECT_EQ(painter.Snapshot(), nullptr);
  EXPECT_EQ(ComposedAt(30, 20), 0xFFFF0000u);
}

// ArmTransition's third argument is read back as TransitionKind; the armed frames last for one
// transition only.
TEST_F(PaintPass, ArmedTransitionPlaysOnceThenTheNextPassPresentsAtOnce) {
  painter.ArmTransition(3, 20, 2);
  EXPECT_EQ(painter.TransitionKind(), 2);
  int framesAtEnd = -1;
  painter.Bind(EXM_TRANSITIONEND,
               [&](ExControl*, UINT, WPARAM, LPARAM) { framesAtEnd = painter.FrameCount(); });
  painter.Repaint();
  EXPECT_EQ(painter.Count(EXM_TRANSITIONSTART), 1);
  ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil(
      [&] { return painter.Count(EXM_TRANSITIONEND) == 1; }));
  // The end handler already sees a frame count of 0, so the disarming happens before
  // EXM_TRANSITIONEND reaches bound handlers.
  EXPECT_EQ(framesAtEnd, 0);  // disarmed before anyone hears the end
  EXPECT_EQ(painter.FrameInterval(), 0);  // the interval it had before
  presented.clear();
  painter.Repaint();
  // The second repaint presents straight away and starts no new transition, so the start count
  // stays at 1.
  EXPECT_EQ(presented.size(), 1u);
  EXPECT_EQ(painter.Count(EXM_TRANSITIONSTART), 1);
  // Nothing to arm without an interval.
  painter.ArmTransition(3);
  EXPECT_EQ(painter.FrameCount(), 0);
}

// Neither the pass made while refresh is suspended nor the one made while hidden is presented;
// becoming visible again lets the next pass present once.
TEST_F(PaintPass, SuspendedRefreshOrHiddenControlIsNotPresented) {
  painter.SuspendRefresh();
  painter.Repaint();
  painter.ResumeRefresh();
  painter.Visible(0);
  Pump();
  painter.Repaint();
  EXPECT_TRUE(presented.empty());
  painter.Visible(1);
  painter.Repaint();
  EXPECT_EQ(presented.size(), 1u);
}

// The kept area (2, 2, 4, 4) spans pixels 2 to 5, so (5, 5) is cleared to 0 while (6, 6) and (1,
// 1) keep the blue of the fixture's first pass.
TEST_F(PaintPass, KeptRectangleIsTheOnlyAreaCleared) {
  painter.area = Rect{2, 2, 4, 4};
  painter.Repaint();
  EXPECT_EQ(OwnAt(3, 3), 0u);
  EXPECT_EQ(OwnAt(5, 5), 0u);
  EXPECT_EQ(OwnAt(6, 6), 0xFF0000FFu);
  EXPECT_EQ(OwnAt(1, 1), 0xFF0000FFu);
}

// The context names the window, the host, the control's graphics and image, and the host's memory
// DC, with the control's 30 x 20 size; a control attached to nothing cannot begin a pass.
TEST_F(PaintPass, ContextCarriesTheControlAndTheHost) {
  PaintContext context;
  ASSERT_TRUE(BeginControlPaint(painter, context, std::nullopt, PaintMode::kOverlay));
  EXPECT_EQ(context.window, window.hwnd());
  EXPECT_EQ(context.host, &host);
  EXPECT_EQ(context.graphics, painter.Graphics());
  EXPECT_EQ(context.image, painter.Image());
  EXPECT_EQ(context.hostMemoryDc, host.MemoryDc());
  EXPECT_FLOAT_EQ(context.rectangle.width, 30);
  EXPECT_FLOAT_EQ(context.rectangle.height, 20);
  EndControlPaint(painter, context);

  Painter detached;
  EXPECT_FALSE(BeginControlPaint(detached, context));
  PaintScope none(detached);
  EXPECT_FALSE(none);
}

// ---- dark or light ----

TEST(DarkColour, GreyTurnsLightAt192AndChannelsAreWeighted) {
  // Brightness is 0.299 R + 0.587 G + 0.114 B, compared with 192; a grey of 191 is dark.
  EXPECT_TRUE(IsDarkColor(0xFFBFBFBF));   // 191
  EXPECT_FALSE(IsDarkColor(0xFFC0C0C0));  // 192
  EXPECT_FALSE(IsDarkColor(0xFEFFFF00));  // red + green: 225.9
  EXPECT_TRUE(IsDarkColor(0xFE00FFFF));   // green + blue: 178.8
  // Black is dark even with alpha 0.
  EXPECT_TRUE(IsDarkColor(0x00000000));
  EXPECT_FALSE(IsDarkColor(0x00FFFFFF));  // alpha plays no part
}

// The encoded PNG of a bitmap.
std::vector<std::uint8_t> PngBytes(Gdiplus::GpImage* image) {
  // Asks GDI+ for its encoder list, finds the PNG encoder, saves the image into a memory stream
  // and copies the bytes out; returns empty when there is no PNG encoder or the stream or the save
  // fails.
  UINT count = 0, size = 0;
  gp::GdipGetImageEncodersSize(&count, &size);
  // The encoder records and the strings they point to share this buffer, so it must outlive the
  // search loop.
  std::vector<std::uint8_t> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  gp::GdipGetImageEncoders(count, size, codecs);
  const CLSID* png = nullptr;
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring_view(codecs[i].MimeType) == L"image/png") png = &codecs[i].Clsid;
  }
  ComPtr<IStream> stream;
  if (png == nullptr || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
      gp::GdipSaveImageToStream(image, stream.get(), png, nullptr) != Gdiplus::Ok) {
    return {};
  }
  HGLOBAL block = nullptr;
  GetHGlobalFromStream(stream.get(), &block);
  STATSTG stat{};
  // The stream's own size, not the memory block's, bounds the copy, since the block can be larger
  // than what was written.
  stream->Stat(&stat, STATFLAG_NONAME);
  LockedGlobal locked(block);
  const auto* data = static_cast<const std::uint8_t*>(locked.data());
  return std::vector<std::uint8_t>(data, data + stat.cbSize.QuadPart);
}

class SkinnedHost : public ::testing::Test {
 protected:
  // The toolkit is started once for the whole suite, before any host attaches.
  static void SetUpTestSuite() { ASSERT_TRUE(StartToolkit()); }

  // Attaches the shared host to the shared window with the given skin bytes and background colour
  // and with no caption.
  void Attach(std::optional<std::vector<std::uint8_t>> skin, COLORREF background) {
    AttachOptions options;
    options.skin = std::move(skin);
    options.background = background;
    options.style = CaptionStyle::kNone;
    options.borderStyle = 1;
    options.dragAnywhere = 0;
    options.resizable = 0;
    ASSERT_TRUE(host.AttachWindow(window.hwnd(), options));
  }

  testsupport::HeadlessWindow window{200, 150};
  ExHost host;
};

TEST_F(SkinnedHost, MoreThanFourDarkSamplesMakeADarkBackground) {
  // Samples of (0, 0, 100, 100) lie at x, y = 20, 50, 80. Dark where listed.
  struct Case {
    const char* name;
    bool (*dark)(int x, int y);
    bool expected;
  };
  // At x, y = 20, 50, 80, the first rule darkens (20,20), (20,50), (50,20), (50,50): four. The
  // second also darkens every sample at y = 20, adding (80,20): five.
  const Case cases[] = {
      {"four of nine", [](int x, int y) { return x < 60 && y < 60; }, false},
      {"five of nine", [](int x, int y) { return (x < 60 && y < 60) || y < 30; }, true},
  };
  for (const Case& c : cases) {
    // Each case builds its own skin, window and host and detaches at the end, so the cases share
    // no state.
    ImageHandle skin = testsupport::PatternImage(
        120, 120, [&](int x, int y) { return c.dark(x, y) ? 0xFF202020u : 0xFFF0F0F0u; });
    testsupport::HeadlessWindow own(200, 150);
    ExHost skinned;
    AttachOptions options;
    options.skin = PngBytes(skin.get());
    options.style = CaptionStyle::kNone;
    options.borderStyle = 1;
    options.resizable = 0;
    ASSERT_TRUE(skinned.AttachWindow(own.hwnd(), options)) << c.name;
    ASSERT_NE(skinned.SkinImage(), nullptr) << c.name;
    EXPECT_EQ(BackgroundIsDark(own.hwnd(), Rect{0, 0, 100, 100}), c.expected) << c.name;
    skinned.Detach(own.hwnd());
  }
}

// Grey 40 is dark and grey 250 is light; a window that no host is attached to is not dark.
TEST_F(SkinnedHost, WithoutASkinTheBackgroundColourDecides) {
  Attach(std::nullopt, RGB(40, 40, 40));
  EXPECT_TRUE(BackgroundIsDark(window.hwnd(), Rect{0, 0, 50, 50}));
  host.RebuildSkin(std::nullopt, RGB(250, 250, 250), 2, true);
  EXPECT_FALSE(BackgroundIsDark(window.hwnd(), Rect{0, 0, 50, 50}));
  testsupport::HeadlessWindow bare(50, 50);
  EXPECT_FALSE(BackgroundIsDark(bare.hwnd(), Rect{0, 0, 50, 50}));
}

// ---- text with a halo ----

class TextEffects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartToolkit()); }
};

// An effectColour of 0 lets the halo colour be chosen from the text colour.
struct HaloCase {
  const char* name;
  int effect;
  Argb text;
  Argb effectColour;
  int red, green, blue;  // of the halo
};

std::ostream& operator<<(std::ostream& out, const HaloCase& c) { return out << c.name; }

class HaloColour : public TextEffects, public ::testing::WithParamInterface<HaloCase> {};

// A pixel counts as halo where the plain drawing has no ink and the halo drawing has alpha of at
// least 24; each channel of such a pixel must lie within 24 of the expected colour.
TEST_P(HaloColour, HaloPixelsBesideTheGlyphsHaveTheChosenColour) {
  const HaloCase& c = GetParam();
  const Rect rect{10, 10, 100, 20};
  PixelCanvas plain(130, 40);
  PixelCanvas halo(130, 40);
  DrawTextWithEffect(plain.graphics(), rect, L"HWHW", DefaultFont(), c.text, nullptr, 0, 0);
  DrawTextWithEffect(halo.graphics(), rect, L"HWHW", DefaultFont(), c.text, nullptr, c.effect,
                     c.effectColour);
  int haloPixels = 0;
  int maxAlpha = 0;
  for (int y = 0; y < halo.height(); ++y) {
    for (int x = 0; x < halo.width(); ++x) {
      const std::uint32_t p = halo.At(x, y);
      if (plain.AlphaAt(x, y) != 0 || Alpha(p) < 24) continue;
      ++haloPixels;
      maxAlpha = std::max(maxAlpha, Alpha(p));
      ASSERT_NEAR(Red(p), c.red, 24) << x << "," << y;
      ASSERT_NEAR(Green(p), c.green, 24) << x << "," << y;
      ASSERT_NEAR(Blue(p), c.blue, 24) << x << "," << y;
    }
  }
  EXPECT_GT(haloPixels, 20);
  // Five overlapping drawings at the halo's alpha stay well below opaque.
  if (c.effectColour == 0) {
    EXPECT_LT(maxAlpha, 230);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Effects, HaloColour,
    ::testing::Values(HaloCase{"SoftOnDarkText", 3, 0xFE000000, 0, 255, 255, 255},
                      HaloCase{"SoftOnLightText", 3, 0xFEFFFFFF, 0, 0, 0, 0},
                      HaloCase{"SharpOnDarkText", 4, 0xFE202020, 0, 255, 255, 255},
                      HaloCase{"SharpOnLightText", 4, 0xFEE0E0E0, 0, 0, 0, 0},
                      HaloCase{"GivenColour", 3, 0xFE000000, 0xFFFF0000, 255, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextEffects, AutomaticHaloIsWhiteBehindDarkTextAndBlackBehindLight) {
  // Text alpha plays no part: dark text at 0xD2 still gets white at alpha 0x55, while light text
  // gets black at 0x4B.
  EXPECT_EQ(AutomaticHaloColor(0xFE000000), 0x55FFFFFFu);
  EXPECT_EQ(AutomaticHaloColor(0xD2000000), 0x55FFFFFFu);
  EXPECT_EQ(AutomaticHaloColor(0xFEFFFFFF), 0x4B000000u);
}

// Effect 7 draws no halo: every inked pixel stays dark, with red below 40.
TEST_F(TextEffects, NoEffectDrawsOnlyTheGlyphs) {
  PixelCanvas canvas(130, 40);
  DrawTextWithEffect(canvas.graphics(), Rect{10.7f, 10.9f, 100, 20}, L"HW", DefaultFont(),
                     0xFE000000, nullptr, 7, 0);
  const RECT ink = canvas.InkBounds();
  ASSERT_LT(ink.left, ink.right);
  // The rectangle was truncated to (10, 10): the glyphs start there.
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.left, 13);
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.AlphaAt(x, y) != 0) {
        ASSERT_LT(Red(canvas.At(x, y)), 40);
      }
    }
  }
}

// ---- measuring ----

TEST_F(TextEffects, MeasureTextRangeKeepsTheRangeOnTheFormat) {
  // The full range measures within 12 pixels of GDI+'s own measurement of the whole string, and
  // the call leaves exactly one measurable range on the format; a null font gives no result.
  PixelCanvas canvas(10, 10);
  StringFormatHandle format = gdip::CreateStringFormat(0x1000);
  const std::wstring text = L"Measure me";
  const std::optional<Rect> range =
      MeasureTextRange(canvas.graphics(), text, DefaultFont(), format.get(), 0,
                       static_cast<int>(text.size()), Rect{0, 0, 300, 40});
  ASSERT_TRUE(range);
  const std::optional<Gdiplus::RectF> whole = gdip::MeasureString(
      canvas.graphics(), text, DefaultFont(), Gdiplus::RectF(0, 0, 300, 40), format.get());
  ASSERT_TRUE(whole);
  EXPECT_NEAR(range->width, whole->Width, 12);
  EXPECT_GT(range->height, 8);
  INT count = 0;
  gp::GdipGetStringFormatMeasurableCharacterRangeCount(format.get(), &count);
  EXPECT_EQ(count, 1);
  // Half the text measures narrower.
  const std::optional<Rect> half = MeasureTextRange(canvas.graphics(), text, DefaultFont(),
                                                    format.get(), 0, 5, Rect{0, 0, 300, 40});
  ASSERT_TRUE(half);
  EXPECT_LT(half->width, range->width);
  EXPECT_FALSE(MeasureTextRange(canvas.graphics(), text, nullptr, format.get(), 0, 3,
                                Rect{0, 0, 300, 40}));
}

// ---- placing ----

struct PlaceCase {
  int kind;
  Rect text;
  Rect image;
};

// Image x for kind 0 is 10 + 3 + 25 = 38, text x 38 + 16 + 4 = 58; image y is 5 + 1 + (40 - 12) /
// 2 = 20 and text y 5 + 1 + (40 - 16) / 2 = 18. Text boxes are the text size plus 2 each way.
TEST(PlaceImageAndTextRule, EveryKindPlacesAsDocumented) {
  // Box (10, 5, 100, 40), image 16 x 12, text 30 x 14, offsets (3, 1), gap 4.
  const Rect box{10, 5, 100, 40};
  const PlaceCase cases[] = {
      // (100 - 50) / 2 = 25: image at 38, text after it at 58; text height 16.
      {0, {58, 18, 32, 16}, {38, 20, 16, 12}},
      {1, {38, 18, 32, 16}, {72, 20, 16, 12}},
      // Column: image y = 5 + 1 + (40 - 12 - 4 - 14) / 2 = 11; text x has no box x.
      {2, {38, 27, 32, 16}, {55, 11, 16, 12}},
      {3, {38, 18, 32, 16}, {55, 20, 16, 12}},
      {4, {33, 18, 77, 16}, {13, 20, 16, 12}},
      {5, {13, 18, 77, 16}, {94, 20, 16, 12}},
      {6, {48, 22, 35, 16}, {55, 6, 16, 12}},
  };
  // The image always keeps its 16 x 12 size; only the text box stretches, to 77 wide in kinds 4
  // and 5.
  for (const PlaceCase& c : cases) {
    const ImageTextPlacement p = PlaceImageAndText(c.kind, box, Gdiplus::SizeF(16, 12),
                                                   Gdiplus::SizeF(30, 14), 3, 1, 4);
    EXPECT_FLOAT_EQ(p.text.x, c.text.x) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(p.text.y, c.text.y) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(p.text.width, c.text.width) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(p.text.height, c.text.height) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(p.image.x, c.image.x) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(p.image.y, c.image.y) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(p.image.width, 16) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(p.image.height, 12) << "kind " << c.kind;
  }
}

TEST(PlaceImageAndTextRule, HalfPixelsAreTruncatedAndNoImageCentresTheText) {
  // (101 - 31) / 2 = 35; (25 - 17) / 2 = 4.
  const ImageTextPlacement p = PlaceImageAndText(nullptr, 0, Rect{0, 0, 101, 25},
                                                 Gdiplus::SizeF(31, 15), 0, 0, 0);
  EXPECT_FLOAT_EQ(p.text.x, 35);
  EXPECT_FLOAT_EQ(p.text.y, 4);
  EXPECT_FLOAT_EQ(p.image.width, 0);
  // (101 - 31.5) / 2 = 34.75 -> 34
  const ImageTextPlacement q = PlaceImageAndText(0, Rect{0, 0, 101, 25}, Gdiplus::SizeF(0, 0),
                                                 Gdiplus::SizeF(31.5f, 15), 0, 0, 0);
  EXPECT_FLOAT_EQ(q.text.x, 34);
  // As above, 2 is added to the width: 31.5 + 2 = 33.5, truncated to 33.
  EXPECT_FLOAT_EQ(q.text.width, 33);
}

// ---- fills, frames, timers ----

TEST_F(TextEffects, FillSolidLeavesTheLastRowAndColumn) {
  // A fill 5 wide from x 2 covers columns 2 to 5 only, so (6, 6) stays empty, and (1, 2) shows
  // nothing spills to the left.
  PixelCanvas canvas(10, 10);
  ASSERT_TRUE(FillSolid(canvas.graphics(), Rect{2, 2, 5, 5}, 0xFF00FF00));
  EXPECT_EQ(canvas.At(2, 2), 0xFF00FF00u);
  EXPECT_EQ(canvas.At(5, 5), 0xFF00FF00u);
  EXPECT_EQ(canvas.At(6, 6), 0u);
  EXPECT_EQ(canvas.At(1, 2), 0u);
}

// A null image is refused as well as a frame past the still image's last.
TEST_F(TextEffects, SelectImageFrameOnAStillImage) {
  ImageHandle still = testsupport::SolidImage(4, 4, 0xFF123456);
  EXPECT_FALSE(SelectImageFrame(nullptr, 0));
  // A still bitmap has one frame at most; a frame past it is refused.
  EXPECT_FALSE(SelectImageFrame(still.get(), 3));
}

// Each tick arrives as WM_TIMER with the id in wparam and 0 in lparam; leaving the block ends the
// WindowTimer, so KillTimer then finds no timer.
TEST(StartTimerRoutine, DeliversWmTimerWithTheIdUntilTheOwnerGoes) {
  testsupport::HeadlessWindow window(50, 50);
  int ticks = 0;
  window.SetHook([&](HWND, UINT message, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
    if (message == WM_TIMER && wparam == 4242 && lparam == 0) ++ticks;
    return std::nullopt;
  });
  {
    WindowTimer timer = StartTimer(window.hwnd(), 4242, 10);
    EXPECT_TRUE(timer);
    ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return ticks >= 2; }));
  }
  EXPECT_FALSE(KillTimer(window.hwnd(), 4242));  // already gone
}

// KeyFocus gives null both for a host with no keyboard focus and for a null host, and names the
// control once it is focused with true.
TEST_F(PaintPass, KeyFocusNamesTheControlFocusedByKeyboard) {
  EXPECT_EQ(KeyFocus(&host), nullptr);
  EXPECT_EQ(KeyFocus(nullptr), nullptr);
  host.FocusControl(&painter, true);
  EXPECT_EQ(KeyFocus(&host), &painter);
}

}  // namespace
}  // namespace tandrel::testing
