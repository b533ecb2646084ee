// The check box: every way a button is clicked flips its tick, the tick is
// drawn in the box and what screen readers read follows it.
#include "dui/controls/check_box.h"

#include <gtest/gtest.h>

#include "tests/dui/core/probe_control.h"

namespace tandrel::testing {
namespace {

class CheckBoxTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ButtonOptions options;
    options.text = "&New only";
    ASSERT_EQ(box.Create(window.hwnd(), 20, 20, 120, 22, options), &box);
  }
  void TearDown() override { box.Destroy(); }

  // How many pixels of the box's square are dark: the tick.
  int DarkPixelsInTheSquare() {
    int dark = 0;
    for (int y = 6; y < 17; ++y) {  // inside the square's frame, in the box's own image
      for (int x = 4; x < 14; ++x) {
        const std::uint32_t p = gdip::PixelAt(static_cast<ExControl&>(box).Image(), x, y).value_or(0);
        if (Alpha(p) > 128 && Red(p) < 100 && Green(p) < 100 && Blue(p) < 100) ++dark;
      }
    }
    return dark;
  }

  ExCheckBox box;
};

TEST_F(CheckBoxTest, MouseSpaceEnterAndTheAccessKeyEachFlipTheTick) {
  EXPECT_FALSE(box.Checked());
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(60, 30));
  Send(WM_LBUTTONUP, 0, Point(60, 30));
  EXPECT_TRUE(box.Checked());
  Send(WM_KEYDOWN, VK_TAB, 0);
  ASSERT_EQ(host.Focus(), &box);
  Send(WM_KEYDOWN, VK_SPACE, 0);
  Send(WM_KEYUP, VK_SPACE, 0);
  EXPECT_FALSE(box.Checked());
  Send(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(box.Checked());
  Send(WM_SYSCHAR, 'n', 0);
  EXPECT_FALSE(box.Checked());
  // Set from the program: no click, the same tick.
  box.Checked(true);
  EXPECT_TRUE(box.Checked());
}

TEST_F(CheckBoxTest, TheTickIsDrawnOnlyWhenTicked) {
  box.Checked(false);
  const int unticked = DarkPixelsInTheSquare();
  box.Checked(true);
  EXPECT_GE(DarkPixelsInTheSquare(), unticked + 8);
  box.Checked(false);
  EXPECT_EQ(DarkPixelsInTheSquare(), unticked);
}

TEST_F(CheckBoxTest, ScreenReadersReadACheckButtonWithItsState) {
  EXPECT_EQ(box.AccRole(), ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_EQ(box.AccName(), L"New only");
  EXPECT_EQ(box.AccState() & STATE_SYSTEM_CHECKED, 0u);
  box.Checked(true);
  EXPECT_NE(box.AccState() & STATE_SYSTEM_CHECKED, 0u);
  EXPECT_NE(box.AccState() & STATE_SYSTEM_FOCUSABLE, 0u);
}

}  // namespace
}  // namespace tandrel::testing
