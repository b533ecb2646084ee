/*
 * Tests the window's caption buttons, icon and title against the caption artwork. A parameter
 * table checks which cell of the artwork each button identifier and state selects; the remaining
 * tests attach a headless window to a host with a given caption style and check how the buttons
 * are laid out, clicked, drawn and enabled. Looks are compared pixel by pixel with the artwork
 * cell, and window commands the buttons post are caught by a message hook, so nothing really
 * closes or minimises. SetUp installs the caption elements and TearDown clears the caption factory
 * again.
 */
#include "dui/controls/caption/caption_button.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dui/controls/caption/caption_elements.h"
#include "dui/controls/label.h"
#include "dui/controls/picture.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "tests/support/headless_window.h"

namespace tandrel {
namespace {

// --- the cells ------------------------------------------------------------------

struct CellCase {
  // Caption button identifier; the host tests below use 4 as close, 8 as maximise, 16 as minimise
  // and 256 as menu.
  int identifier;
  int state;
  // True picks the restore look of the maximise button, whose cells lie further along the artwork.
  bool maximised;
  float x;
  // Expected width of the cell; 0 marks a combination that yields an empty rectangle.
  float width;
};

class CaptionCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CaptionCellTest, PicksTheCellOfIdentifierAndLook) {
  const CellCase c = GetParam();
  const Rect cell = CaptionButtonCell(c.identifier, c.state, c.maximised);
  EXPECT_EQ(cell.x, c.x);
  EXPECT_EQ(cell.width, c.width);
  // Every real cell is 19 high from y 2; an empty rectangle is only checked for zero height.
  if (c.width > 0) {
    EXPECT_EQ(cell.y, 2);
    EXPECT_EQ(cell.height, 19);
  } else {
    EXPECT_EQ(cell.height, 0);
  }
}

// Close cells are 39 wide at a stride of 40 (x 0, 40, 80); the others are 28 wide at a stride of
// 29 (8: 120, 149). State 3 of 256 lands at 642 = 671 - 29 and state -1 of 16 at 294 = 352 - 2 *
// 29, the x of state 0. Identifiers 2 and 512, and state 4, give empty rectangles.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptionCellTest,
    ::testing::Values(CellCase{4, 0, false, 0, 39}, CellCase{4, 1, false, 40, 39},
                      CellCase{4, 2, false, 80, 39}, CellCase{8, 0, false, 120, 28},
                      CellCase{8, 1, false, 149, 28}, CellCase{8, 2, true, 265, 28},
                      CellCase{8, 0, true, 207, 28}, CellCase{16, 2, false, 352, 28},
                      CellCase{32, 1, false, 410, 28}, CellCase{64, 2, false, 526, 28},
                      CellCase{128, 0, false, 555, 28}, CellCase{256, 1, false, 671, 28},
                      CellCase{256, 3, false, 642, 28}, CellCase{16, -1, false, 294, 28},
                      CellCase{4, 4, false, 0, 0}, CellCase{2, 0, false, 0, 0},
                      CellCase{512, 0, false, 0, 0}),
    [](const ::testing::TestParamInfo<CellCase>& info) {
      const CellCase& c = info.param;
      // Test names cannot hold "-", so a negative state is spelt as "Minus" and its size.
      const std::string look = c.state < 0 ? "Minus" + std::to_string(-c.state) : std::to_string(c.state);
      return "Button" + std::to_string(c.identifier) + "Look" + look + (c.maximised ? "Maximised" : "");
    });

// --- buttons on a host ---------------------------------------------------------------

constexpr CaptionStyle kCloseMinimiseMenu = CaptionStyle::kClose | CaptionStyle::kMinimize | CaptionStyle::kMenu;

// One call of the host's click callback: which control was clicked and its kind.
struct Click {
  ExControl* control;
  ControlKind kind;
};

class CaptionHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartToolkit());
    InstallCaptionElements();
  }
  // Clears the factory installed in SetUp, so later tests start without caption elements.
  void TearDown() override { SetCaptionFactory(CaptionFactory{}); }

  void Attach(CaptionStyle style) {
    AttachOptions options;
    options.background = 0x303030;
    options.style = style;
    // The style and border style decide which caption controls the host creates and where; the
    // exact bounds the tests expect rest on these options.
    options.borderStyle = 1;
    options.dragAnywhere = 0;
    options.resizable = 0;
    ASSERT_TRUE(host.AttachWindow(window.hwnd(), options));
    host.SetClickCallback([this](HWND, ExControl* control, WPARAM, LPARAM, ControlKind kind) {
      clicks.push_back({control, kind});
    });
    // Window commands posted by the buttons are recorded, not carried out.
    host.SetMessageHook([this](HWND, UINT message, WPARAM wparam, LPARAM) -> LRESULT {
      // WM_CLOSE is recorded as 0 and swallowed, so the window survives the close button.
      if (message == WM_CLOSE) {
        commands.push_back(0);
        return 0;
      }
      if (message == WM_SYSCOMMAND) {
        // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked
        // off before the command is compared with SC_MINIMIZE and the like.
        commands.push_back(static_cast<int>(wparam & 0xFFF0));
        return 0;
      }
      // Every other message gets -1 and is not recorded.
      return -1;
    });
  }

  // Looks the button up by identifier rather than by position; returns null when the style made no
  // such button.
  ExCaptionButton* Button(int identifier) {
    for (ExControl* control : host.CaptionButtons()) {
      auto* button = dynamic_cast<ExCaptionButton*>(control);
      if (button != nullptr && button->Identifier() == identifier) return button;
    }
    return nullptr;
  }

  void ClickOn(ExControl& control) {
    const Rect b = control.Bounds();
    // The centre of the control's bounds, in the window's client coordinates.
    const LPARAM point = MAKELPARAM(static_cast<int>(b.x + b.width / 2), static_cast<int>(b.y + b.height / 2));
    // A move first makes the button hot, then a press and a release over the same point make a
    // full click.
    SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, point);
    SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(window.hwnd(), WM_LBUTTONUP, 0, point);
  }

  // Mean difference per channel between the button's image and a cell of the
  // artwork drawn at its own size.
  static double DistanceToCell(ExCaptionButton& button, const Rect& cell) {
    // The artwork holds every cell side by side; the cell rectangle picks the one to compare.
    auto* artwork = reinterpret_cast<Gdiplus::GpBitmap*>(CaptionButtonImage());
    Gdiplus::GpBitmap* image = static_cast<ExControl&>(button).Image();
    const int width = static_cast<int>(cell.width);
    const int height = static_cast<int>(cell.height);
    double total = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t want =
            gdip::PixelAt(artwork, static_cast<int>(cell.x) + x, static_cast<int>(cell.y) + y).value_or(0);
        // A pixel missing from the button's image reads as opaque white, so a button that is too
        // small counts as different.
        const std::uint32_t got = gdip::PixelAt(image, x, y).value_or(0xFFFFFFFF);
        for (int shift = 0; shift < 32; shift += 8) {
          const int a = static_cast<int>((want >> shift) & 0xFF);
          const int b = static_cast<int>((got >> shift) & 0xFF);
          // Fully transparent pixels carry no colour.
          if (shift < 24 && ((want >> 24) == 0 || (got >> 24) == 0)) continue;
          total += std::abs(a - b);
        }
      }
    }
    // Mean over all four channels of every pixel: 0 means the image is the cell, and an offset of
    // 4 in one channel of every pixel gives 1.
    return total / (width * height * 4.0);
  }

  bool Shows(ExCaptionButton& button, int state, bool maximised = false) {
    // Below 1.0 on that mean the button counts as showing the cell; hot and normal differ by more,
    // as EveryButtonShowsItsNormalCell checks.
    return DistanceToCell(button, CaptionButtonCell(button.Identifier(), state, maximised)) < 1.0;
  }

  testsupport::HeadlessWindow window{414, 326};
  ExHost host;
  std::vector<Click> clicks;
  std::vector<int> commands;
};

TEST_F(CaptionHostTest, CloseMinimiseAndMenuLaidOutFromTheRight) {
  Attach(kCloseMinimiseMenu);
  // The host adds the shadow bit to the asked style.
  EXPECT_EQ(host.Style(), kCloseMinimiseMenu | CaptionStyle::kShadow);
  ASSERT_EQ(host.CaptionButtons().size(), 3u);
  struct {
    int identifier;
    Rect bounds;
  } const expected[] = {{4, {369, 7, 39, 19}}, {16, {341, 7, 28, 19}}, {256, {313, 7, 28, 19}}};
  for (std::size_t i = 0; i < 3; ++i) {
    auto* button = dynamic_cast<ExCaptionButton*>(host.CaptionButtons()[i]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Identifier(), expected[i].identifier);
    EXPECT_EQ(button->Kind(), ControlKind::kCaptionButton);
    // Caption buttons never take the keyboard focus.
    EXPECT_EQ(button->Focusable(), 0);
    const Rect b = button->Bounds();
    EXPECT_EQ(b.x, expected[i].bounds.x) << "button " << expected[i].identifier;
    EXPECT_EQ(b.y, expected[i].bounds.y);
    EXPECT_EQ(b.width, expected[i].bounds.width);
    EXPECT_EQ(b.height, expected[i].bounds.height);
  }
  // Neither the icon nor the title bit is set, so neither control is made.
  EXPECT_EQ(host.Icon(), nullptr);
  EXPECT_EQ(host.Title(), nullptr);
}

TEST_F(CaptionHostTest, ClicksReachTheHostCallbackWithKindOneAndTheIdentifier) {
  Attach(kCloseMinimiseMenu);
  for (int id : {4, 16, 256}) {
    ExCaptionButton* button = Button(id);
    ASSERT_NE(button, nullptr);
    ClickOn(*button);
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.back().control, button);
    EXPECT_EQ(clicks.back().kind, ControlKind::kCaptionButton);
    EXPECT_EQ(dynamic_cast<ExCaptionButton*>(clicks.back().control)->Identifier(), id);
    // After each release the host no longer holds a press.
    EXPECT_FALSE(host.Pressing());
  }
  EXPECT_EQ(clicks.size(), 3u);
  // The close and minimise commands are posted, not sent, so they arrive only while the queue is
  // pumped.
  ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return commands.size() >= 2; }))
      << "the close and minimise commands did not both arrive";
  testsupport::HeadlessWindow::Pump();  // a third command, had one been posted, arrives now
  // Close and minimise act themselves; the menu button leaves it to the callback.
  EXPECT_EQ(commands, (std::vector<int>{0, SC_MINIMIZE}));
}

TEST_F(CaptionHostTest, EveryButtonShowsItsNormalCell) {
  Attach(CaptionStyle::kClose | CaptionStyle::kMaximize | CaptionStyle::kMinimize | CaptionStyle::kButton32 |
         CaptionStyle::kButton64 | CaptionStyle::kButton128 | CaptionStyle::kMenu);
  ASSERT_EQ(host.CaptionButtons().size(), 7u);
  for (ExControl* control : host.CaptionButtons()) {
    auto& button = dynamic_cast<ExCaptionButton&>(*control);
    EXPECT_TRUE(Shows(button, kCaptionNormal)) << "button " << button.Identifier();
    EXPECT_FALSE(Shows(button, kCaptionHot)) << "button " << button.Identifier();
  }
}

TEST_F(CaptionHostTest, HoverPressAndLeaveChangeTheLook) {
  Attach(kCloseMinimiseMenu);
  ExCaptionButton& close = *Button(4);
  const Rect b = close.Bounds();
  // Five pixels in from the button's top left corner is still over the button.
  const LPARAM over = MAKELPARAM(static_cast<int>(b.x) + 5, static_cast<int>(b.y) + 5);
  SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, over);
  EXPECT_EQ(close.State(), kCaptionHot);
  EXPECT_EQ(close.FrameCount(), 3);  // entering fades over 3 frames
  EXPECT_TRUE(Shows(close, kCaptionHot));
  SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, over);
  EXPECT_EQ(close.FrameCount(), 0);  // a press is drawn at once
  EXPECT_TRUE(Shows(close, kCaptionPressed));
  // The release is over none of the buttons, so no click follows and the button leaves its hot
  // look.
  SendMessageW(window.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(100, 100));  // released elsewhere
  EXPECT_EQ(close.State(), kCaptionNormal);
  EXPECT_EQ(close.FrameCount(), 4);  // leaving fades over 4 frames
  EXPECT_TRUE(Shows(close, kCaptionNormal));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(CaptionHostTest, DisabledButtonPostsNothing) {
  Attach(kCloseMinimiseMenu);
  ExCaptionButton& close = *Button(4);
  close.Disabled(1);
  // A click is dispatched straight to the disabled button; the pump then gives any posted command
  // the chance to arrive.
  DispatchEvent(&close, EXM_CLICK, 0, 0);
  testsupport::HeadlessWindow::Pump();
  EXPECT_TRUE(commands.empty());
  close.Disabled(0);
  DispatchEvent(&close, EXM_CLICK, 0, 0);
  EXPECT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return !commands.empty(); }));
}

TEST_F(CaptionHostTest, MinimiseOfAMinimisedWindowPostsNothing) {
  Attach(kCloseMinimiseMenu);
  // SW_SHOWMINNOACTIVE minimises without activating the window.
  ShowWindow(window.hwnd(), SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(IsIconic(window.hwnd()));
  // Identifier 16 is the minimise button.
  DispatchEvent(Button(16), EXM_CLICK, 0, 0);
  testsupport::HeadlessWindow::Pump();
  EXPECT_TRUE(commands.empty());
}

TEST_F(CaptionHostTest, MaximiseButtonTurnsIntoRestoreAfterTheMove) {
  Attach(CaptionStyle::kClose | CaptionStyle::kMaximize | CaptionStyle::kMinimize);
  ExCaptionButton& maximise = *Button(8);
  EXPECT_TRUE(Shows(maximise, kCaptionNormal, false));
  // Clicking maximise only posts SC_MAXIMIZE, which the hook swallows; the window is maximised by
  // the ShowWindow below.
  DispatchEvent(&maximise, EXM_CLICK, 0, 0);
  ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return !commands.empty(); }));
  EXPECT_EQ(commands.back(), SC_MAXIMIZE);

  ShowWindow(window.hwnd(), SW_SHOWMAXIMIZED);
  ASSERT_TRUE(IsZoomed(window.hwnd()));
  // The host notices the new size and state asynchronously, so the restore look is waited for
  // while pumping.
  ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return Shows(maximise, kCaptionNormal, true); }))
      << "the maximise button never showed the restore cell";
  // The host moved the buttons to the new width; the maximise button shows restore.
  EXPECT_EQ(maximise.Bounds().x, host.LogicalWidth() - 17 - 2 * 28);
  DispatchEvent(&maximise, EXM_CLICK, 0, 0);
  ASSERT_TRUE(testsupport::HeadlessWindow::PumpUntil([&] { return commands.size() >= 2; }));
  // The same button, now showing restore, posts SC_RESTORE.
  EXPECT_EQ(commands.back(), SC_RESTORE);
}

TEST_F(CaptionHostTest, IconBitMakesAnIconPictureThatTakesNoPress) {
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION, shared
  // The small icon is set before Attach so the icon picture has an image to take.
  SendMessageW(window.hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  Attach(CaptionStyle::kIcon | CaptionStyle::kClose);
  auto* picture = dynamic_cast<ExPicture*>(host.Icon());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Kind(), ControlKind::kPicture);
  EXPECT_EQ(picture->Focusable(), 0);
  const Rect b = picture->Bounds();
  EXPECT_EQ(b.x, 11);
  EXPECT_EQ(b.y, 11);
  EXPECT_EQ(b.width, 16);
  EXPECT_EQ(b.height, 16);
  EXPECT_NE(picture->Picture(), nullptr);
  // A press on the icon is not taken: the icon is no button.
  SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
  // Point 15,15 lies inside the icon's 16 by 16 bounds at 11,11.
  EXPECT_FALSE(host.Pressing());
}

TEST_F(CaptionHostTest, TitleBitMakesATitleLabelBetweenIconAndButtons) {
  SetWindowTextW(window.hwnd(), L"Tandrel");
  Attach(CaptionStyle::kIcon | CaptionStyle::kTitle | CaptionStyle::kClose | CaptionStyle::kMinimize);
  auto* title = dynamic_cast<ExLabel*>(host.Title());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->TextWide(), L"Tandrel");
  EXPECT_EQ(title->Kind(), ControlKind::kLabel);
  EXPECT_EQ(title->Focusable(), 0);
  // White with automatic contrast, one line cut with an ellipsis, soft halo.
  EXPECT_EQ(title->TextColor(), ArgbFromRgb(0xFFFFFF, 250));
  EXPECT_TRUE(title->AutoContrast());
  EXPECT_FALSE(title->MultiLine());
  EXPECT_EQ(title->Trimming(), Gdiplus::StringTrimmingEllipsisCharacter);
  EXPECT_EQ(title->Effect(), kEffectSoftHalo);
  const Rect b = title->Bounds();
  EXPECT_EQ(b.x, 28);
  EXPECT_EQ(b.y, 10);
  // The title starts after the icon at 28 and ends at 414 - 73 = 341, the left edge of the
  // minimise button.
  EXPECT_EQ(b.width, 414 - 5 - 12 - 2 * 28 - 28);
  EXPECT_EQ(b.height, 20);
  // The window text follows into the title, drawn light over the dark skin.
  SetWindowTextW(window.hwnd(), L"\x65b0\x6807\x9898");
  EXPECT_EQ(title->TextWide(), L"\x65b0\x6807\x9898");
  int light = 0;
  for (int x = 0; x < static_cast<int>(b.width); ++x) {
    for (int y = 0; y < 20; ++y) {
      const Argb pixel = gdip::PixelAt(title->Image(), x, y).value_or(0);
      // Counts pixels with alpha above 100 and red above 200: light text over the dark 0x303030
      // background.
      light += (pixel >> 24) > 100 && ((pixel >> 16) & 0xFF) > 200 ? 1 : 0;
    }
  }
  EXPECT_GT(light, 10);
}

TEST_F(CaptionHostTest, TitleWithoutIconStartsAtTheLeftMargin) {
  Attach(CaptionStyle::kTitle | CaptionStyle::kClose);
  ASSERT_NE(host.Title(), nullptr);
  EXPECT_EQ(host.Title()->Bounds().x, 11);
  // Without the icon the title starts at 11 and runs to 369, the left edge of the close button.
  EXPECT_EQ(host.Title()->Bounds().width, 414 - 5 - 12 - 28 - 11);
}

}  // namespace
}  // namespace tandrel
