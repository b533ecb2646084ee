// The button: its looks by state, the access key, the mouse and keyboard
// sequences the host drives, image layouts and threads, with pixels read from
// the button's own image.
#include "dui/controls/button.h"
#include "dui/core/control_word.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "tests/dui/core/probe_control.h"
#include "tests/support/gbk_text.h"
#include "tests/support/pixel_canvas.h"

namespace tandrel::testing {
namespace {

using testsupport::Gbk;

// A button that records the states it paints and where its content goes.
class RecordingButton : public ExButton {
 public:
  std::vector<int> states;
  Rect caption;
  Rect image;
  int backgroundAnswer = 0;
  int contentAnswer = 0;

 protected:
  int OnDrawBackground(PaintContext&, int state) override {
    states.push_back(state);
    return backgroundAnswer;
  }
  int OnDrawContent(PaintContext&, int, const Rect& c, const Rect& i) override {
    caption = c;
    image = i;
    return contentAnswer;
  }
};

class ButtonTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ButtonOptions options;
    options.text = "&Start";
    options.rounded = false;
    ASSERT_EQ(button.Create(window.hwnd(), 20, 20, 80, 24, options), &button);
    button.Bind(EXM_CLICK, [this](ExControl*, UINT, WPARAM, LPARAM) { ++clicks; });
    button.Bind(WM_PAINT, [this](ExControl*, UINT, WPARAM, LPARAM) { ++paints; });
    button.states.clear();
  }
  void TearDown() override { button.Destroy(); }

  std::uint32_t PixelOf(int x, int y) {
    return gdip::PixelAt(static_cast<ExControl&>(button).Image(), x, y).value_or(0);
  }
  // A copy of the button's image, to compare two looks.
  std::vector<std::uint32_t> Pixels() {
    std::vector<std::uint32_t> all;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 80; ++x) all.push_back(PixelOf(x, y));
    }
    return all;
  }
  bool WaitForFadeEnd() {
    return testsupport::HeadlessWindow::PumpUntil([&] { return button.FrameCount() == 0; });
  }

  static constexpr LPARAM kOver = MAKELPARAM(40, 30);
  static constexpr LPARAM kElsewhere = MAKELPARAM(150, 120);

  RecordingButton button;
  int clicks = 0;
  int paints = 0;
};

TEST_F(ButtonTest, CreateAttachesAFocusableFadingButton) {
  EXPECT_EQ(button.Kind(), ControlKind::kButton);
  EXPECT_EQ(button.Focusable(), 1);
  EXPECT_EQ(button.FrameInterval(), ExButton::kFadeInterval);
  EXPECT_EQ(button.FrameCount(), 0);
  EXPECT_EQ(button.State(), kButtonNormal);
  EXPECT_EQ(button.TextColor(), 0xD2000000u);
  EXPECT_EQ(button.Font(), DefaultFont());
  EXPECT_FALSE(button.Rounded());
  INT prefix = 0;
  gp::GdipGetStringFormatHotkeyPrefix(button.Format(), &prefix);
  EXPECT_EQ(prefix, 1);  // Show: "&" hidden, key underlined
  // Without the argument the button follows the window's corners.
  host.BorderStyle(7);
  ExButton round;
  ASSERT_NE(round.Create(window.hwnd(), 0, 0, 30, 20), nullptr);
  EXPECT_TRUE(round.Rounded());
  host.BorderStyle(0);
  ExButton square;
  ASSERT_NE(square.Create(window.hwnd(), 0, 0, 30, 20), nullptr);
  EXPECT_FALSE(square.Rounded());
}

TEST_F(ButtonTest, PressAndReleaseOverTheButtonClicks) {
  Send(WM_MOUSEMOVE, 0, kOver);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, kOver);
  Send(WM_LBUTTONUP, 0, kOver);
  // Hot (fading in), focused on the press, pressed, hot again on release.
  EXPECT_EQ(button.states, (std::vector<int>{kButtonHot, kButtonFocused, kButtonPressed,
                                             kButtonHot}));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(WaitForFadeEnd());
}

TEST_F(ButtonTest, ReleaseElsewherePaintsHotThenFadesBackWithoutAClick) {
  Send(WM_MOUSEMOVE, 0, kOver);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, kOver);
  ASSERT_TRUE(WaitForFadeEnd());
  button.states.clear();
  Send(WM_LBUTTONUP, 0, kElsewhere);
  EXPECT_EQ(button.states, (std::vector<int>{kButtonHot, kButtonNormal}));
  EXPECT_EQ(clicks, 0);
  // The way back to normal is a fade of four frames.
  EXPECT_EQ(button.FrameCount(), ExButton::kFadeFrames);
  EXPECT_TRUE(WaitForFadeEnd());
  EXPECT_EQ(button.State(), kButtonNormal);
}

// Tab gives the button the focus with its mark; Enter clicks at once, Space
// shows the button pressed while it is held and clicks when it comes up.
TEST_F(ButtonTest, KeyboardFocusesMarksAndClicksTheButton) {
  button.Text("");
  button.Paint(kButtonFocused);
  const std::vector<std::uint32_t> unmarked = Pixels();
  Send(WM_KEYDOWN, VK_TAB, 0);
  ASSERT_EQ(host.Focus(), &button);
  EXPECT_EQ(button.State(), kButtonFocused);
  // The dotted mark: inside the border, on the left side and along the top.
  const std::vector<std::uint32_t> marked = Pixels();
  int changed = 0;
  for (int y = 2; y < 20; ++y) changed += marked[y * 80 + 2] != unmarked[y * 80 + 2] ? 1 : 0;
  EXPECT_GE(changed, 4);
  EXPECT_EQ(marked[12 * 80 + 40], unmarked[12 * 80 + 40]);  // the middle stays clear

  Send(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(clicks, 1);
  button.states.clear();
  Send(WM_KEYDOWN, VK_SPACE, 0);
  Send(WM_KEYDOWN, VK_SPACE, static_cast<LPARAM>(KF_REPEAT) << 16);
  EXPECT_EQ(button.State(), kButtonPressed);
  EXPECT_EQ(clicks, 1);
  Send(WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(button.states, (std::vector<int>{kButtonPressed, kButtonFocused}));
}

TEST_F(ButtonTest, DisabledButtonGetsNoHoverPressOrClick) {
  host.FocusControl(&button, true);
  button.Disabled(1);
  Pump();  // the lost focus and the mouse leave are posted
  EXPECT_EQ(host.Focus(), nullptr);
  EXPECT_EQ(button.State(), kButtonNormal);
  ASSERT_TRUE(WaitForFadeEnd());
  button.states.clear();
  Send(WM_MOUSEMOVE, 0, kOver);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, kOver);
  Send(WM_LBUTTONUP, 0, kOver);
  Send(WM_KEYDOWN, VK_RETURN, 0);
  Send(WM_SYSCHAR, 's', 0);
  EXPECT_TRUE(button.states.empty());
  EXPECT_EQ(clicks, 0);
  // Composed at half alpha.
  EXPECT_EQ(DispatchEvent(&button, EXM_QUERYDIMMED, 0, 1), -1);
}

TEST_F(ButtonTest, DisabledFromAnotherThreadTakesEffectOnTheWindowThread) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    button.Disabled(1);
    done = true;
  });
  const bool finished = testsupport::HeadlessWindow::PumpUntil([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(button.Disabled(), 1);
  Pump();
  EXPECT_EQ(button.states.back(), kButtonNormal);
  Send(WM_SYSCHAR, 's', 0);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, AccessKeyComesFromTheAmpersandAndFollowsTheCaption) {
  // Registered when created; matched without regard to case.
  Send(WM_SYSCHAR, 'S', 0);
  Send(WM_SYSCHAR, 's', 0);
  EXPECT_EQ(clicks, 2);
  button.Text("St&op");
  Send(WM_SYSCHAR, 's', 0);
  Send(WM_SYSCHAR, 'o', 0);
  EXPECT_EQ(clicks, 3);
  // No "&": the registration goes.
  button.Text("Plain");
  Send(WM_SYSCHAR, 'o', 0);
  Send(WM_SYSCHAR, 'p', 0);
  EXPECT_EQ(clicks, 3);
  // A GBK caption with an ASCII key.
  button.Text(Gbk(u8"开始采集(&S)"));
  Send(WM_SYSCHAR, 's', 0);
  EXPECT_EQ(clicks, 4);
}

TEST_F(ButtonTest, AccessKeysCompareCharactersAndSkipLiteralAmpersands) {
  struct Case {
    const char8_t* caption;
    wchar_t typed;
    int clicks;
  };
  const Case cases[] = {
      {u8"&&Stop", L'&', 0},           // "&&" shows one "&" and is no access key
      {u8"Save && &Quit", L'q', 1},
      {u8"&采集", L'采', 1},             // a Chinese key typed as the character itself
      {u8"&采集", L'\u00B2', 0},       // "²" is 0xB2, the first GBK byte of 采
      {u8"&Start", L'\u0153', 0},      // œ ends in 0x53 "S"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.caption));
    clicks = 0;
    button.Text(Gbk(c.caption));
    Send(WM_SYSCHAR, c.typed, 0);
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(ButtonTest, SameCaptionAgainNeitherRepaintsNorRegisters) {
  Send(EXM_ADDMNEMONIC, ControlWord<WPARAM>(&button), 0);
  EXPECT_EQ(button.Text("&Start"), "&Start");
  EXPECT_EQ(paints, 0);
  Send(WM_SYSCHAR, 's', 0);
  EXPECT_EQ(clicks, 0);
  button.TextWide(L"&Start!");
  EXPECT_EQ(paints, 1);
  Send(WM_SYSCHAR, 's', 0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, AmpersandIsHiddenAndTheKeyUnderlined) {
  const float withKey = button.caption.width;
  const std::vector<std::uint32_t> underlined = Pixels();
  button.Text("Start");
  EXPECT_NEAR(button.caption.width, withKey, 1.0f);
  EXPECT_NE(Pixels(), underlined);
  button.Text("&Start");
  EXPECT_EQ(Pixels(), underlined);
}

// What the states look like, read from the painted image: the bottom row
// holds only the state's line, and no two states paint the same button.
TEST_F(ButtonTest, EachOfTheFiveStatesPaintsItsOwnLook) {
  struct Row {
    int state;
    Argb line;
  };
  const Row rows[] = {
      {kButtonNormal, 0x19000000},  {kButtonHot, 0x1E000000},   {kButtonPressed, 0x0A000000},
      {kButtonFocused, 0x19000000}, {kButtonInactive, 0x00000000},
  };
  std::vector<std::vector<std::uint32_t>> looks;
  for (const Row& r : rows) {
    button.Paint(r.state);
    const std::uint32_t line = PixelOf(40, 23);
    EXPECT_NEAR(Alpha(line), static_cast<int>(r.line >> 24), 2) << r.state;
    if (Alpha(line) > 0) {
      EXPECT_EQ(line & 0xFFFFFF, r.line & 0xFFFFFF) << r.state;
    }
    EXPECT_EQ(PixelOf(0, 23), 0u) << r.state;
    for (std::size_t i = 0; i < looks.size(); ++i) {
      EXPECT_NE(Pixels(), looks[i]) << "state " << r.state << " looks like state " << rows[i].state;
    }
    looks.push_back(Pixels());
  }
}

TEST_F(ButtonTest, SquareBordersAreRectanglesRoundedOnesAreClipped) {
  button.Paint(kButtonNormal);
  const std::uint32_t squareCorner = PixelOf(0, 0);
  const std::uint32_t squareEdge = PixelOf(0, 12);
  button.Rounded(true);
  const std::uint32_t roundCorner = PixelOf(0, 0);
  const std::uint32_t roundEdge = PixelOf(0, 12);
  // The outer border runs through the corner only when square.
  EXPECT_GE(Alpha(squareCorner), 0x50);
  EXPECT_LT(Alpha(roundCorner), Alpha(squareCorner) / 2);
  // Along the sides both have the border over the face.
  EXPECT_GE(Alpha(squareEdge), 0x50);
  EXPECT_GE(Alpha(roundEdge), 0x50);
  // Even square, the face fill has rounded corners: the corner pixel of the
  // face shows the outer border only, a pixel inside shows the face.
  button.Rounded(false);
  EXPECT_EQ(PixelOf(0, 0), 0x50000000u);
  EXPECT_GT(Alpha(PixelOf(2, 12)), 0xCC);
}

TEST_F(ButtonTest, FocusMarkOnlyUnderKeyFocusAndUnlessTheContentHookAnswers) {
  button.Text("");
  button.Paint(kButtonFocused);
  const std::vector<std::uint32_t> plain = Pixels();
  host.FocusControl(&button, true);  // paints focused, with the mark
  ASSERT_EQ(host.KeyFocus(), &button);
  const std::vector<std::uint32_t> marked = Pixels();
  EXPECT_NE(marked, plain);
  EXPECT_NE(PixelOf(2, 10), plain[10 * 80 + 2]);  // the left side of the mark
  button.contentAnswer = 1;
  button.Paint(kButtonFocused);
  EXPECT_EQ(Pixels(), plain);
  // A background hook that answers leaves face and borders out.
  button.backgroundAnswer = 1;
  button.Paint(kButtonNormal);
  EXPECT_EQ(PixelOf(40, 23), 0u);
  EXPECT_EQ(PixelOf(0, 12), 0u);
}

// Dark caption pixels in a column band of the button's image.
int InkIn(ExControl& control, int fromX, int toX, int fromY, int toY) {
  int ink = 0;
  for (int x = fromX; x < toX; ++x) {
    for (int y = fromY; y < toY; ++y) {
      const std::uint32_t p = gdip::PixelAt(control.Image(), x, y).value_or(0);
      if ((p >> 24) > 0x80 && ((p >> 8) & 0xFF) < 0x90) ++ink;
    }
  }
  return ink;
}

TEST_F(ButtonTest, CaptionIsDrawnWhole) {
  // The last quarter of each caption's measured width holds its last character.
  for (const std::string& caption : {std::string("Normal"), Gbk(u8"开始采集(&S)"), Gbk(u8"停止采集")}) {
    button.Text(caption);
    const Rect c = button.caption;
    const int from = static_cast<int>(c.x + (c.width - 2) * 0.8f);
    const int to = static_cast<int>(c.x + c.width + 2);
    EXPECT_GT(InkIn(button, from, to, static_cast<int>(c.y), static_cast<int>(c.y + c.height)), 3)
        << caption;
  }
}

TEST_F(ButtonTest, ImageLayoutsPlaceImageAndCaptionAndPressShiftsThem) {
  button.Text("Go");
  button.Image(testsupport::BmpBytes(16, 16, 0xFFFF0000));
  button.ImageGap(3);
  for (int kind = 0; kind <= 6; ++kind) {
    button.ImageLayout(kind);
    const Rect caption = button.caption;
    const Rect image = button.image;
    // The measured caption, back from its rectangle (kinds 4 and 5 place
    // without it).
    const float measured = caption.width - (kind == 6 ? 5.0f : 2.0f);
    const ImageTextPlacement expected =
        PlaceImageAndText(kind, Rect{0, 0, 80, 24}, Gdiplus::SizeF(16, 16),
                          Gdiplus::SizeF(measured, caption.height - 2), 0, 0, 3);
    EXPECT_FLOAT_EQ(image.x, expected.image.x) << kind;
    EXPECT_FLOAT_EQ(image.y, expected.image.y) << kind;
    EXPECT_FLOAT_EQ(image.width, 16) << kind;
    EXPECT_FLOAT_EQ(caption.x, expected.text.x) << kind;
    EXPECT_FLOAT_EQ(caption.y, expected.text.y) << kind;
    // The image is drawn there (inside the clip of the face); its corner
    // stays clear of the caption in every layout.
    const int cx = static_cast<int>(image.x + 1);
    const int cy = static_cast<int>(image.y + 1);
    if (cx > 1 && cx < 79 && cy > 1 && cy < 23) {
      EXPECT_EQ(PixelOf(cx, cy), 0xFFFF0000u) << kind;
    }
    button.Paint(kButtonPressed);
    EXPECT_FLOAT_EQ(button.image.x, image.x + 1) << kind;
    EXPECT_FLOAT_EQ(button.image.y, image.y + 1) << kind;
    EXPECT_FLOAT_EQ(button.caption.x, caption.x + 1) << kind;
    EXPECT_FLOAT_EQ(button.caption.y, caption.y + 1) << kind;
    button.Paint(kButtonNormal);
  }
  // Bytes that are no image are skipped.
  button.Image(std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_FLOAT_EQ(button.image.width, 0);
}

TEST_F(ButtonTest, AutoContrastTurnsTheCaptionWhiteOverADarkWindow) {
  // The fixture's green background is dark.
  button.Text("HHHHHH");
  button.FontSize(18);
  button.TextColor(0xFE000000);
  auto darkest = [&] {
    int lowest = 255;
    for (int y = 4; y < 20; ++y) {
      for (int x = 4; x < 76; ++x) lowest = std::min(lowest, Green(PixelOf(x, y)));
    }
    return lowest;
  };
  EXPECT_LT(darkest(), 60);
  button.AutoContrast(true);
  EXPECT_GT(darkest(), 150);
}

TEST_F(ButtonTest, FontPropertiesMakeNewFontsAndSharedOneSurvives) {
  EXPECT_FLOAT_EQ(button.FontSize(16), 16.0f);
  EXPECT_EQ(button.FontStyle(kFontBold), kFontBold);
  EXPECT_FLOAT_EQ(button.FontSize(), 16.0f);
  EXPECT_EQ(button.FontName("No Such Family"), FontFamilyName(DefaultFont()));
  EXPECT_EQ(button.FontStyle(), kFontBold);
  button.Font(FontHandle(DefaultFont()));
  button.Destroy();
  EXPECT_EQ(gdip::FontSize(DefaultFont()).value_or(0), 12.0f);
}

}  // namespace
}  // namespace tandrel::testing
