// The host at the screen's DPI: controls keep their logical layout, their
// images get the device pixels, the mouse arrives in logical units, and a
// DPI change redraws everything at the new scale. Runs at every DPI the
// suite is started at (tests/support/at_dpi.sh).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "dui/controls/button.h"
#include "dui/controls/group_box.h"
#include "dui/controls/label.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/controls/menu/menu_item_p.h"
#include "dui/core/accessible_object.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "tests/support/accessible_client.h"
#include "tests/support/headless_window.h"
#include "tests/support/pixel_canvas.h"
#include "tests/support/test_dpi.h"

namespace tandrel {
namespace {

using testsupport::HeadlessWindow;

// floor(v * dpi / 96 + 0.5) in whole numbers.
int Device(int logical, int dpi) { return (logical * dpi + 48) / 96; }

class HostAtDpiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartToolkit());
    AttachOptions options;
    options.style = CaptionStyle::kNone;
    ASSERT_TRUE(host_.AttachWindow(window_.hwnd(), options));
    dpi_ = host_.Scale().Dpi();
    if (const auto wanted = testsupport::RequestedTestDpi()) {
      ASSERT_EQ(dpi_, *wanted) << "the prefix's LogPixels did not reach the window";
    }
  }

  LPARAM DevicePoint(int x, int y) const { return MAKELPARAM(Device(x, dpi_), Device(y, dpi_)); }

  HeadlessWindow window_{900, 700};
  ExHost host_;
  int dpi_ = 96;
};

TEST_F(HostAtDpiTest, ControlImagesHaveTheDevicePixelsOfTheirLogicalSize) {
  struct Case {
    int width;
    int height;
  };
  // The main window's button, an odd size and the smallest.
  for (const Case c : {Case{130, 58}, Case{255, 257}, Case{45, 19}, Case{1, 1}}) {
    ExButton button;
    ASSERT_NE(button.Create(window_.hwnd(), 10, 10, c.width, c.height), nullptr);
    const gdip::ImageSize size = gdip::SizeOf(button.ExControl::Image());
    EXPECT_EQ(static_cast<int>(size.width), Device(c.width, dpi_)) << c.width << "x" << c.height;
    EXPECT_EQ(static_cast<int>(size.height), Device(c.height, dpi_)) << c.width << "x" << c.height;
    // The layout stays logical.
    EXPECT_EQ(button.Bounds().width, static_cast<float>(c.width));
  }
}

TEST_F(HostAtDpiTest, AClickAtTheDeviceCentreOfAButtonClicksIt) {
  ExButton button;
  ASSERT_NE(button.Create(window_.hwnd(), 272, 168, 130, 58), nullptr);
  int clicks = 0;
  button.Bind(EXM_CLICK, [&clicks](ExControl*, UINT, WPARAM, LPARAM) { ++clicks; });
  HWND window = window_.hwnd();
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, DevicePoint(337, 197));
  SendMessageW(window, WM_LBUTTONUP, 0, DevicePoint(337, 197));
  EXPECT_EQ(clicks, 1);
  // Left of the button's device edge: at 96 DPI and above that point lies
  // inside the logical button only if the host did no conversion.
  const LPARAM outside = MAKELPARAM(Device(272, dpi_) - 2, Device(197, dpi_));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, outside);
  SendMessageW(window, WM_LBUTTONUP, 0, outside);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(host_.HitTest(337, 197), button.Handle());
}

// The mouse words in device pixels come to the control whose device pixels
// they are: its first and last ones are in it, the ones just outside are not.
TEST_F(HostAtDpiTest, AClickOnTheEdgePixelsOfAButtonLandsInItAndNoFurther) {
  struct Box {
    int x, y, width, height;
  };
  // Odd and even edges, one at the window's corner.
  for (const Box b : {Box{0, 0, 21, 13}, Box{10, 30, 41, 41}, Box{61, 30, 40, 40}, Box{111, 81, 33, 27}}) {
    ExButton button;
    ASSERT_NE(button.Create(window_.hwnd(), b.x, b.y, b.width, b.height), nullptr);
    int clicks = 0;
    button.Bind(EXM_CLICK, [&clicks](ExControl*, UINT, WPARAM, LPARAM) { ++clicks; });
    const int left = Device(b.x, dpi_), top = Device(b.y, dpi_);
    const int right = Device(b.x + b.width, dpi_), bottom = Device(b.y + b.height, dpi_);  // past the last
    const struct {
      int x, y;
      bool inside;
    } points[] = {
        {left, top, true},           {right - 1, bottom - 1, true}, {right - 1, top, true},
        {left - 1, top, false},      {left, top - 1, false},        {right, bottom - 1, false},
        {right - 1, bottom, false},
    };
    for (const auto& p : points) {
      const int before = clicks;
      const LPARAM at = MAKELPARAM(static_cast<short>(p.x), static_cast<short>(p.y));
      SendMessageW(window_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageW(window_.hwnd(), WM_LBUTTONUP, 0, at);
      EXPECT_EQ(clicks - before, p.inside ? 1 : 0)
          << "device " << p.x << "," << p.y << " for the button at " << b.x << "," << b.y << " " << b.width << "x"
          << b.height << ", " << dpi_ << " DPI";
    }
  }
}

// A screen reader's default action presses the control itself, at any scale.
// The decoy lies where the control's logical centre would land if it were
// taken for device pixels and scaled down, as the mouse words are.
TEST_F(HostAtDpiTest, AnAccessiblePressClicksItsButtonAndNotWhatLiesAtTheUnscaledPoint) {
  ExButton button;
  ASSERT_NE(button.Create(window_.hwnd(), 272, 168, 130, 58), nullptr);
  ExButton decoy;
  const int decoyX = 337 * 96 / dpi_ - 10, decoyY = 197 * 96 / dpi_ - 10;
  if (dpi_ != 96) {
    ASSERT_NE(decoy.Create(window_.hwnd(), decoyX, decoyY, 20, 20), nullptr);
  }
  int clicks = 0, decoyClicks = 0;
  button.Bind(EXM_CLICK, [&clicks](ExControl*, UINT, WPARAM, LPARAM) { ++clicks; });
  decoy.Bind(EXM_CLICK, [&decoyClicks](ExControl*, UINT, WPARAM, LPARAM) { ++decoyClicks; });
  const ComPtr<IAccessible> object = AccessibleObjectOf(button);
  ASSERT_EQ(object->accDoDefaultAction(testsupport::Id(CHILDID_SELF)), S_OK);
  EXPECT_TRUE(HeadlessWindow::PumpUntil([&] { return clicks + decoyClicks > 0; }, 5000));
  HeadlessWindow::Pump();
  EXPECT_EQ(clicks, 1) << dpi_ << " DPI";
  EXPECT_EQ(decoyClicks, 0) << dpi_ << " DPI";
  EXPECT_EQ(host_.Focus(), &button) << "pressed as a click, it takes the focus";
}

// A row's default action selects that row as a click on it does, one in
// view and one that must be scrolled to first.
TEST_F(HostAtDpiTest, AnAccessiblePressOnAListRowSelectsThatRow) {
  ExListView list;
  ASSERT_NE(list.Create(window_.hwnd(), 12, 30, 255, 200), nullptr);
  NewColumn column;
  column.width = 200;
  list.InsertColumn(column);
  for (int i = 0; i < 40; ++i) list.SetCellText(list.InsertRow(), "row");
  HeadlessWindow::Pump();
  const ComPtr<IAccessible> object = AccessibleObjectOf(list);
  for (const int row : {3, 35, 1}) {
    SCOPED_TRACE(row);
    ASSERT_EQ(object->accDoDefaultAction(testsupport::Id(row)), S_OK);
    EXPECT_TRUE(HeadlessWindow::PumpUntil([&] { return list.IsSelected(row); }, 5000)) << dpi_ << " DPI";
    HeadlessWindow::Pump();
    for (const int other : {row - 1, row + 1}) EXPECT_FALSE(list.IsSelected(other)) << other;
    EXPECT_EQ(list.CurrentRow(), row);
  }
}

// Device rows where a column of the image turns from its commonest pixel
// (the rows' background) to another: the tops of the row lines.
std::vector<int> LineStarts(Gdiplus::GpBitmap* image, int x, int fromY, int toY) {
  std::map<Argb, int> counts;
  for (int y = fromY; y < toY; ++y) ++counts[gdip::PixelAt(image, x, y).value_or(0)];
  Argb plain = 0;
  int most = 0;
  for (const auto& [pixel, count] : counts) {
    if (count > most) plain = pixel, most = count;
  }
  std::vector<int> starts;
  bool inLine = true;  // a run cut off at the top does not count
  for (int y = fromY; y < toY; ++y) {
    const bool line = gdip::PixelAt(image, x, y).value_or(plain) != plain;
    if (line && !inLine) starts.push_back(y);
    inLine = line;
  }
  return starts;
}

TEST_F(HostAtDpiTest, ListRowsAreDrawnAtTheirDeviceHeight) {
  ExListView list;
  ListViewOptions options;
  options.gridLines = 3;
  ASSERT_NE(list.Create(window_.hwnd(), 12, 30, 255, 257, options), nullptr);
  NewColumn narrow;
  narrow.width = 45;
  list.InsertColumn(narrow);
  NewColumn wide;
  wide.width = 196;
  list.InsertColumn(wide);
  for (int i = 0; i < 8; ++i) list.SetCellText(list.InsertRow(), "x");
  // The rows are laid out and drawn when the list's posted size change arrives.
  HeadlessWindow::Pump();
  list.Repaint();
  const float logicalRow = list.RowRect(2).y - list.RowRect(1).y;
  ASSERT_GT(logicalRow, 10.0f);
  // In the second column, where no text is: only the row lines cross it.
  const int x = Device(200, dpi_);
  const std::vector<int> starts =
      LineStarts(list.ExControl::Image(), x, Device(40, dpi_), Device(240, dpi_));
  ASSERT_GE(starts.size(), 4u);
  const double deviceRow = logicalRow * dpi_ / 96.0;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_NEAR(starts[i] - starts[i - 1], deviceRow, 1.0) << "between lines " << i - 1 << " and " << i;
  }
}

TEST_F(HostAtDpiTest, MenuIconsComeFromTheirCopyForTheScale) {
  constexpr Argb kPlain = 0xFFFF0000;
  constexpr Argb kAt150 = 0xFF0000FF;
  constexpr Argb kAt200 = 0xFF00FF00;
  MenuItem item;
  item.text = L"Icon";
  item.image = testsupport::BmpBytes(20, 20, kPlain);
  item.scaledImages = {{ArtworkScale::k150, testsupport::BmpBytes(30, 30, kAt150)},
                       {ArtworkScale::k200, testsupport::BmpBytes(40, 40, kAt200)}};
  ExMenuItem control;
  ASSERT_NE(control.Create(window_.hwnd(), 10, 10, 150, 24, item), nullptr);
  control.Paint(false);
  const ArtworkScale artwork = host_.Scale().Artwork();
  const Argb expected = artwork == ArtworkScale::k100 ? kPlain : artwork == ArtworkScale::k150 ? kAt150 : kAt200;
  // The middle of the icon column, which starts 2 logical pixels in and is 20 wide.
  EXPECT_EQ(gdip::PixelAt(control.ExControl::Image(), Device(12, dpi_), Device(11, dpi_)).value_or(0), expected);
}

// A line measured as 0 high is drawn from the middle of its label and cut off.
TEST_F(HostAtDpiTest, OneLineTextIsMeasuredWholeAtEveryFontSize) {
  for (const int size : {12, 14, 16, 20}) {
    LabelOptions text;
    text.text = "Tandrel \xB1\xEA\xCC\xE2";  // "标题"
    text.fontSize = size;
    ExLabel label;
    ASSERT_NE(label.Create(window_.hwnd(), 10, 10, 200, 40, text), nullptr);
    EXPECT_GE(label.TextHeight(), size) << size << " pixels";
    GroupBoxOptions titled;
    titled.title = "Tandrel";
    titled.fontSize = size;
    ExGroupBox box;
    ASSERT_NE(box.Create(window_.hwnd(), 10, 60, 200, 80, titled), nullptr);
    EXPECT_GE(box.TitleHeight(), size) << size << " pixels";
  }
}

TEST_F(HostAtDpiTest, ADpiChangeTakesTheSuggestedRectangleAndRedrawsAtTheNewScale) {
  ExButton button;
  ASSERT_NE(button.Create(window_.hwnd(), 272, 168, 130, 58), nullptr);
  const int next = dpi_ == 192 ? 120 : 192;
  RECT suggested{40, 30, 40 + Device(414, next), 30 + Device(326, next)};
  SendMessageW(window_.hwnd(), WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(host_.Scale().Dpi(), next);
  RECT now{};
  GetWindowRect(window_.hwnd(), &now);
  EXPECT_EQ(now.right - now.left, Device(414, next));
  EXPECT_EQ(now.bottom - now.top, Device(326, next));
  EXPECT_EQ(host_.Composer().Memory().width(), Device(414, next));
  const gdip::ImageSize size = gdip::SizeOf(button.ExControl::Image());
  EXPECT_EQ(static_cast<int>(size.width), Device(130, next));
  EXPECT_EQ(static_cast<int>(size.height), Device(58, next));
  // The mouse follows the new scale.
  int clicks = 0;
  button.Bind(EXM_CLICK, [&clicks](ExControl*, UINT, WPARAM, LPARAM) { ++clicks; });
  const LPARAM centre = MAKELPARAM(Device(337, next), Device(197, next));
  SendMessageW(window_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, centre);
  SendMessageW(window_.hwnd(), WM_LBUTTONUP, 0, centre);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tandrel
