// Toolkit start-up in a test process: every shared resource it prepares.
#include "dui/core/toolkit.h"

#include <gtest/gtest.h>

#include "dui/core/drawing.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/handles.h"
#include "tests/support/pixel_canvas.h"

namespace tandrel {
namespace {

class Toolkit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartToolkit()); }
};

// A second StartToolkit must still answer true and hand back the same font and caption image
// pointers, so start-up makes its shared resources only once.
TEST_F(Toolkit, StartsOnceAndReportsTheSameLater) {
  Gdiplus::GpFont* font = DefaultFont();
  Gdiplus::GpImage* image = CaptionButtonImage();
  EXPECT_TRUE(StartToolkit());
  EXPECT_TRUE(ToolkitStarted());
  EXPECT_EQ(DefaultFont(), font) << "a second start makes nothing anew";
  EXPECT_EQ(CaptionButtonImage(), image);
  EXPECT_GE(ToolkitWindowsMajorVersion(), 5u);
}

TEST_F(Toolkit, DefaultFontIsTwelvePixelsRegular) {
  Gdiplus::GpFont* font = DefaultFont();
  ASSERT_NE(font, nullptr);
  EXPECT_FLOAT_EQ(gdip::FontSize(font).value_or(0), 12.0f);
  EXPECT_EQ(gdip::FontStyle(font).value_or(-1), 0);
  // Starts at UnitWorld so a call that leaves it untouched cannot pass as UnitPixel.
  Gdiplus::Unit unit = Gdiplus::UnitWorld;
  gp::GdipGetFontUnit(font, &unit);
  EXPECT_EQ(unit, Gdiplus::UnitPixel);
  EXPECT_FALSE(FontFamilyName(font).empty());
}

TEST_F(Toolkit, DefaultCursorIsTheArrow) {
  // LoadCursorW with a null instance returns the shared system arrow, so the two handles compare
  // equal.
  EXPECT_EQ(DefaultCursor(), ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
}

TEST_F(Toolkit, WindowClassIsRegisteredWithTheIconResource) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  ASSERT_TRUE(::GetClassInfoExW(ToolkitInstance(), kToolkitClassName, &wc));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
  EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  EXPECT_EQ(wc.hCursor, DefaultCursor());
  EXPECT_NE(wc.hIcon, nullptr) << "resource 129 is built into the program";
  EXPECT_EQ(wc.lpszMenuName, nullptr);
  EXPECT_NE(::LoadIconW(ToolkitInstance(), MAKEINTRESOURCEW(kWindowIconResource)), nullptr);

  // Making a window from the class shows the class is usable; it stays hidden because WS_VISIBLE
  // is not given.
  const OwnedWindow window(::CreateWindowExW(0, kToolkitClassName, L"probe", WS_POPUP, 0, 0, 50, 40, nullptr,
                                            nullptr, ToolkitInstance(), nullptr));
  ASSERT_TRUE(window);
  EXPECT_FALSE(::IsWindowVisible(window.get()));
}

TEST_F(Toolkit, CaptionButtonImageHoldsEveryCell) {
  Gdiplus::GpImage* image = CaptionButtonImage();
  ASSERT_NE(image, nullptr);
  ASSERT_GE(ImageWidth(image), 728u);
  ASSERT_GE(ImageHeight(image), 21u);
  // Cells (x, 2, width, 19): normal, hot and pressed for each button.
  struct Button {
    int width;
    int x[3];
  };
  // Eight buttons of three cells each, one pixel apart: the first is 39 wide at 0, 40 and 80, the
  // rest 28 wide stepping by 29 from 120, so the last cell ends at 700 + 28 = 728, the width
  // asserted above.
  const Button buttons[] = {{39, {0, 40, 80}},    {28, {120, 149, 178}}, {28, {207, 236, 265}},
                            {28, {294, 323, 352}}, {28, {381, 410, 439}}, {28, {468, 497, 526}},
                            {28, {555, 584, 613}}, {28, {642, 671, 700}}};
  testsupport::PixelCanvas canvas(static_cast<int>(ImageWidth(image)), static_cast<int>(ImageHeight(image)));
  ASSERT_TRUE(DrawImageAt(canvas.graphics(), image, MakeRect(0, 0, 1, 1), false));
  for (const Button& b : buttons) {
    for (int state = 0; state < 3; ++state) {
      const int x = b.x[state];
      // Every cell shows its glyph in the middle.
      int ink = 0;
      // Scans rows 2 to 20 across the nine columns centred in the cell; for a 28 wide cell at 120
      // that is x 130 to 138, and more than 3 of those pixels must have alpha above 128.
      for (int y = 2; y < 21; ++y)
        for (int dx = b.width / 2 - 4; dx <= b.width / 2 + 4; ++dx) ink += canvas.AlphaAt(x + dx, y) > 128;
      EXPECT_GT(ink, 3) << "cell at " << x;
      // Hot and pressed cells have a backdrop; the normal one is clear around the glyph.
      if (state == 0) {
        // The normal cell must be fully clear near its corner, while hot and pressed cells need
        // some alpha a pixel further in.
        EXPECT_EQ(canvas.AlphaAt(x + 2, 4), 0) << "cell at " << x;
      } else {
        EXPECT_GT(canvas.AlphaAt(x + 3, 4), 20) << "cell at " << x;
      }
    }
  }
  // Rows outside the cells stay clear.
  for (int x = 0; x < 728; x += 7) {
    EXPECT_EQ(canvas.AlphaAt(x, 0), 0) << x;
    EXPECT_EQ(canvas.AlphaAt(x, 1), 0) << x;
  }
}

}  // namespace
}  // namespace tandrel
