// The label: text changes and transitions, fonts, format, layout, looks and
// threads, with pixels read from the label's own image.
#include "dui/controls/label.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/dui/core/probe_control.h"
#include "tests/support/gbk_text.h"

namespace tandrel::testing {
namespace {

using testsupport::Gbk;

// A label that records its text layout rectangles.
class RecordingLabel : public ExLabel {
 public:
  // Each rectangle passed to OnTextRect is added here in order; the tests clear the list before
  // each change.
  std::vector<Rect> layouts;

 protected:
  void OnTextRect(const Rect& rect, int flag) override {
    // Every layout in these tests is reported with flag 1; any other value fails the test.
    EXPECT_EQ(flag, 1);
    layouts.push_back(rect);
  }
};

class LabelTest : public HostFixture {
 protected:
  // Counts the label's paints through a bound routine (it runs after the class).
  void CountPaints(ExLabel& label) {
    // Saving the thread id lets the cross-thread test check where the paint ran.
    label.Bind(WM_PAINT, [this](ExControl*, UINT, WPARAM, LPARAM) {
      ++paints;
      paintThread = GetCurrentThreadId();
    });
  }
  static std::uint32_t PixelOf(ExControl& control, int x, int y) {
    return gdip::PixelAt(control.Image(), x, y).value_or(0);
  }

  int paints = 0;
  DWORD paintThread = 0;
};

TEST_F(LabelTest, CreateTakesDefaultsAndSharesTheDefaultFont) {
  ExLabel label;
  // On success, Create returns the label itself.
  ASSERT_EQ(label.Create(window.hwnd(), 10, 10, 120, 20), &label);
  EXPECT_EQ(label.Kind(), ControlKind::kLabel);
  EXPECT_EQ(label.Focusable(), 0);
  EXPECT_EQ(label.Text(), "");
  EXPECT_EQ(label.TextColor(), 0xD2000000u);
  EXPECT_EQ(label.BackMode(), 0);
  EXPECT_EQ(label.VAlign(), 1);
  EXPECT_EQ(label.FormatFlags(), ExLabel::kSingleLineFlags);
  EXPECT_EQ(label.Trimming(), 0);
  EXPECT_EQ(label.Align(), 0);
  // With no font options, the label holds the shared default font itself (the same pointer), not a
  // copy.
  EXPECT_EQ(label.Font(), DefaultFont());
  EXPECT_FLOAT_EQ(label.FontSize(), 12.0f);
  // Neither FreeFont nor the destroyed event deletes the shared font.
  label.FreeFont();
  label.Destroy();
  ASSERT_NE(DefaultFont(), nullptr);
  EXPECT_EQ(gdip::FontSize(DefaultFont()).value_or(0), 12.0f);

  ExLabel own;
  LabelOptions options;
  options.fontSize = 20;
  options.multiLine = true;
  // A font size gives the label a font of its own, in the default font's family.
  ASSERT_NE(own.Create(window.hwnd(), 0, 0, 50, 50, options), nullptr);
  EXPECT_NE(own.Font(), DefaultFont());
  EXPECT_FLOAT_EQ(own.FontSize(), 20.0f);
  EXPECT_EQ(own.FontName(), FontFamilyName(DefaultFont()));
  EXPECT_EQ(own.FormatFlags(), ExLabel::kMultiLineFlags);
}

TEST_F(LabelTest, CreateWithoutAHostFails) {
  testsupport::HeadlessWindow bare(50, 50);
  ExLabel label;
  // Without a host on the window, Create returns null and makes no image.
  EXPECT_EQ(label.Create(bare.hwnd(), 0, 0, 10, 10), nullptr);
  EXPECT_EQ(label.Image(), nullptr);
}

TEST_F(LabelTest, SameTextAgainDoesNotRepaintButATransitionDoes) {
  ExLabel label;
  LabelOptions options;
  options.text = Gbk(u8"运行状态：");
  ASSERT_NE(label.Create(window.hwnd(), 10, 10, 150, 20, options), nullptr);
  CountPaints(label);
  const int width = label.TextWidth();
  const int height = label.TextHeight();
  EXPECT_GT(width, 30);
  EXPECT_GT(height, 8);
  // The same text again returns the text and changes neither the paint count nor the measured
  // size.
  EXPECT_EQ(label.Text(Gbk(u8"运行状态：")), Gbk(u8"运行状态："));
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(label.TextWidth(), width);
  EXPECT_EQ(label.TextHeight(), height);

  // A new text paints once and is measured again.
  label.Text(Gbk(u8"运行状态：任务完成"));
  EXPECT_EQ(paints, 1);
  EXPECT_GT(label.TextWidth(), width);
  EXPECT_EQ(label.TextWide(), L"运行状态：任务完成");

  int frames = -1;
  int interval = -1;
  // Frame count and interval are read when the transition starts, because once it ends both read
  // 0.
  label.Bind(EXM_TRANSITIONSTART, [&](ExControl*, UINT, WPARAM, LPARAM) {
    frames = label.FrameCount();
    interval = label.FrameInterval();
  });
  bool ended = false;
  label.Bind(EXM_TRANSITIONEND, [&](ExControl*, UINT, WPARAM, LPARAM) { ended = true; });
  // Equal text with a transition kind: stored, repainted and faded anew.
  label.Text(Gbk(u8"运行状态：任务完成"), 0);
  EXPECT_EQ(paints, 2);
  EXPECT_TRUE(label.TransitionPending());
  EXPECT_EQ(frames, ExLabel::kDefaultTransitionSteps);
  EXPECT_EQ(interval, ExLabel::kDefaultTransitionInterval);
  // The frames run from the message loop here, so the test pumps until the end event fires.
  ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return ended; }));
  EXPECT_FALSE(label.TransitionPending());
  EXPECT_EQ(label.FrameCount(), 0);
  EXPECT_EQ(label.FrameInterval(), 0);

  // Steps, interval and kind when given.
  ended = false;
  // The arguments after the text are the kind (3), the number of steps (2) and the interval (15),
  // as the checks below read back.
  label.TextWide(L"b", 3, 2, 15);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(interval, 15);
  EXPECT_EQ(label.TransitionKind(), 3);
  ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return ended; }));
}

TEST_F(LabelTest, FormatPropertiesReadBackWhatWasSet) {
  ExLabel label;
  ASSERT_NE(label.Create(window.hwnd(), 0, 0, 80, 20), nullptr);
  CountPaints(label);
  // Each setter returns the value now in effect and paints once, so these three setters account
  // for the 3 paints.
  EXPECT_EQ(label.Trimming(3), 3);
  EXPECT_EQ(label.Trimming(), 3);
  EXPECT_EQ(label.FormatFlags(0x1004), 0x1004);
  EXPECT_EQ(label.FormatFlags(), 0x1004);
  EXPECT_EQ(label.Align(2), 2);
  EXPECT_EQ(label.Align(), 2);
  EXPECT_EQ(paints, 3);
  // MultiLine replaces the format flags with a whole preset, single-line or multi-line; the two
  // toggles add 2 paints, giving 5.
  EXPECT_TRUE(label.MultiLine(true));
  EXPECT_EQ(label.FormatFlags(), ExLabel::kMultiLineFlags);
  EXPECT_FALSE(label.MultiLine(false));
  EXPECT_EQ(label.FormatFlags(), ExLabel::kSingleLineFlags);
  EXPECT_EQ(paints, 5);
  // Reading changes nothing and paints nothing.
  label.Trimming();
  label.MultiLine();
  EXPECT_EQ(paints, 5);

  // A format handed over replaces the old one.
  StringFormatHandle format = gdip::CreateStringFormat(0x4000);
  Gdiplus::GpStringFormat* raw = format.get();
  EXPECT_EQ(label.Format(std::move(format)), raw);
  // The flags come from the new format.
  EXPECT_EQ(label.FormatFlags(), 0x4000);
}

TEST_F(LabelTest, FontChangesKeepTheOtherValuesAndRemeasure) {
  ExLabel label;
  LabelOptions options;
  options.text = "Tandrel";
  ASSERT_NE(label.Create(window.hwnd(), 0, 0, 200, 40, options), nullptr);
  const int small = label.TextHeight();
  // The size setter returns the new size and measures the text again, so the height grows.
  EXPECT_FLOAT_EQ(label.FontSize(24), 24.0f);
  EXPECT_GT(label.TextHeight(), small);
  // Changing the style keeps the size, and a later change of family keeps both.
  EXPECT_EQ(label.FontStyle(kFontBold | kFontItalic), kFontBold | kFontItalic);
  EXPECT_FLOAT_EQ(label.FontSize(), 24.0f);
  // An unknown family falls back to the default family.
  EXPECT_EQ(label.FontName("No Such Family"), FontFamilyName(DefaultFont()));
  EXPECT_FLOAT_EQ(label.FontSize(), 24.0f);
  EXPECT_EQ(label.FontStyle(), kFontBold | kFontItalic);
  // A font handed over is the label's; the shared default font is recognised and never deleted.
  EXPECT_EQ(label.Font(FontHandle(DefaultFont())), DefaultFont());
  // The default font brings back the default size of 12.
  EXPECT_FLOAT_EQ(label.FontSize(), 12.0f);
  label.FreeFont();
  EXPECT_EQ(gdip::FontSize(DefaultFont()).value_or(0), 12.0f);
}

TEST_F(LabelTest, SingleLineLayoutFollowsTheVerticalAlignment) {
  RecordingLabel label;
  LabelOptions options;
  options.text = "Ag";
  ASSERT_NE(label.Create(window.hwnd(), 0, 0, 100, 20, options), nullptr);
  // The expected rectangles below are built from the measured text height.
  const float th = static_cast<float>(label.TextHeight());
  ASSERT_GT(th, 0);
  struct Case {
    int valign;
    float top;
  };
  // In a label 20 high with a padding of 2, and taking th = 15 as an example: top gives 4, centre
  // gives trunc(2 + 0.5) = 2, and bottom gives 20 - 15 - 4 = 1.
  const Case cases[] = {{0, 4}, {1, std::trunc(2 + (20 - 4 - th) / 2)}, {2, 20 - th - 4}};
  for (const Case& c : cases) {
    label.layouts.clear();
    label.VAlign(c.valign);
    ASSERT_EQ(label.layouts.size(), 1u) << c.valign;
    const Rect& r = label.layouts[0];
    // x is 2 and width is 96 = 100 - 2 * 2, whatever the vertical alignment.
    EXPECT_FLOAT_EQ(r.x, 2) << c.valign;
    EXPECT_FLOAT_EQ(r.y, c.top) << c.valign;
    EXPECT_FLOAT_EQ(r.width, 96) << c.valign;
    EXPECT_FLOAT_EQ(r.height, th) << c.valign;
  }
  // A text 16 high (a 14-pixel font) at the bottom of a label 20 high starts at the top.
  label.VAlign(2);
  label.layouts.clear();
  label.FontSize(14);
  ASSERT_EQ(label.TextHeight(), 16);
  ASSERT_EQ(label.layouts.size(), 1u);
  // The bottom formula gives 20 - 16 - 4 = 0 here, so the text starts at the top.
  EXPECT_FLOAT_EQ(label.layouts[0].y, 0);

  // Multi-line text reaches a font height past the bottom.
  label.layouts.clear();
  label.MultiLine(true);
  ASSERT_EQ(label.layouts.size(), 1u);
  EXPECT_FLOAT_EQ(label.layouts[0].y, 2);
  EXPECT_GT(label.layouts[0].height, 20 + 3);
}

TEST_F(LabelTest, AutoContrastDrawsWhiteOverDarkKeepingTheAlpha) {
  // The fixture's background is pure green: dark by its luma (149.7).
  ExLabel label;
  LabelOptions options;
  options.text = "HHHH";
  // Red text at alpha 0x80; only the colour channels are changed by the contrast rule.
  options.textColor = 0x80FF0000;
  options.autoContrast = true;
  options.backMode = -1;
  options.fontSize = 20;
  ASSERT_NE(label.Create(window.hwnd(), 0, 0, 120, 30, options), nullptr);
  // The most opaque pixel stands for the ink colour, since the anti-aliased edges are fainter.
  auto inkColour = [&] {
    int maxAlpha = 0;
    std::uint32_t strongest = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 120; ++x) {
        const std::uint32_t p = PixelOf(label, x, y);
        if (Alpha(p) > maxAlpha) maxAlpha = Alpha(p), strongest = p;
      }
    }
    return strongest;
  };
  // Over the dark green, the ink is white and keeps the text's alpha of 0x80.
  EXPECT_EQ(inkColour(), 0x80FFFFFFu);
  // A light grey background should turn the ink black; the label is repainted so it picks up the
  // new skin.
  host.RebuildSkin(std::nullopt, RGB(240, 240, 240), 2, true);
  label.Repaint();
  EXPECT_EQ(inkColour(), 0x80000000u);
  label.AutoContrast(false);
  // With auto contrast off, the given colour is drawn.
  EXPECT_EQ(inkColour(), 0x80FF0000u);
}

TEST_F(LabelTest, BackgroundBorderAndFocusFrameAreDrawnWithoutText) {
  ExLabel label;
  LabelOptions options;
  options.backMode = 1;  // vertical
  options.backColor1 = 0xFFFF0000;
  options.backColor2 = 0xFF0000FF;
  options.border = kFrameSingle;
  ASSERT_NE(label.Create(window.hwnd(), 0, 0, 40, 40, options), nullptr);
  // The frame comes first and the gradient covers it.
  const std::uint32_t top = PixelOf(label, 20, 1);
  const std::uint32_t bottom = PixelOf(label, 20, 37);
  EXPECT_GT(Red(top), 200);
  EXPECT_LT(Blue(top), 50);
  EXPECT_GT(Blue(bottom), 200);
  EXPECT_LT(Red(bottom), 50);
  // The fill leaves the last row and column: the frame shows there.
  EXPECT_EQ(PixelOf(label, 39, 20), ArgbFromRgb(0x646464));
  EXPECT_EQ(PixelOf(label, 20, 39), ArgbFromRgb(0x646464));

  label.BackMode(-1);
  // Back mode -1 leaves the inside unfilled.
  EXPECT_EQ(PixelOf(label, 20, 20), 0u);
  label.Border(0xFF00FF00);
  // A border given as an ARGB value is drawn in that colour on the edge; 0 removes it.
  EXPECT_EQ(PixelOf(label, 0, 20), 0xFF00FF00u);
  label.Border(0);
  EXPECT_EQ(PixelOf(label, 0, 20), 0u);

  // The dashed focus frame needs a text and the keyboard focus.
  label.Text("x");
  label.Focusable(1);
  host.FocusControl(&label, true);
  // The focus frame's corner pixel carries the same dashed value the group box uses.
  EXPECT_EQ(PixelOf(label, 0, 0), 0x78000000u);
  // Focus is cleared before the label goes out of scope.
  host.FocusControl(nullptr, false);
}

TEST_F(LabelTest, TextFromAnotherThreadIsChangedAndPaintedOnTheWindowThread) {
  ExLabel label;
  ASSERT_NE(label.Create(window.hwnd(), 0, 0, 100, 20), nullptr);
  CountPaints(label);
  std::atomic<bool> done{false};
  std::string seen;
  // The worker sets the text and reads it back while the main thread pumps messages; the change is
  // carried out on the window thread.
  std::thread worker([&] {
    label.Text(Gbk(u8"运行状态：关键词 1"));
    seen = label.Text();
    done = true;
  });
  const bool finished = testsupport::HeadlessWindow::PumpUntil([&] { return done.load(); });
  // The test pumps first and joins afterwards, because the worker's call completes through this
  // thread's message loop.
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(seen, Gbk(u8"运行状态：关键词 1"));
  EXPECT_EQ(paints, 1);
  // The single paint ran on the test's own thread, which owns the window.
  EXPECT_EQ(paintThread, GetCurrentThreadId());
}

TEST_F(LabelTest, DestroyedEventEmptiesTheText) {
  ExLabel label;
  LabelOptions options;
  options.text = "abc";
  options.effectColor = 0xFF00FF00;
  ASSERT_NE(label.Create(window.hwnd(), 0, 0, 50, 20, options), nullptr);
  // The destroyed event clears the text, the effect colour and the format, and releases the
  // handle.
  label.Destroy();
  EXPECT_EQ(label.Text(), "");
  EXPECT_EQ(label.EffectColor(), 0u);
  EXPECT_EQ(label.Format(), nullptr);
  EXPECT_EQ(label.Handle(), nullptr);
}

}  // namespace
}  // namespace tandrel::testing
