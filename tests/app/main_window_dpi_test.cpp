// The real main window at the screen's DPI (tests/support/at_dpi.sh starts
// the suite at 120, 144 and 192 too): its client area and its buttons'
// images are the logical sizes times the factor, and a click at the scaled
// centre of Start starts a harvest.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/run_control.h"
#include "app/settings.h"
#include "dui/controls/button.h"
#include "dui/controls/edit/edit.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/gdiplus_services.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "tests/app/harvest_test_support.h"
#include "tests/support/headless_window.h"
#include "tests/support/test_dpi.h"

namespace tandrel {
namespace {

using testsupport::HeadlessWindow;

// floor(v * dpi / 96 + 0.5) in whole numbers.
int Device(int logical, int dpi) { return (logical * dpi + 48) / 96; }

class MainWindowAtDpiTest : public testing::ServedHarvestTest {
 protected:
  MainWindowAtDpiTest() : ServedHarvestTest("windowdpi") {}

  void SetUp() override {
    ServedHarvestTest::SetUp();
    ASSERT_TRUE(StartToolkit());
    AppSettings app;
    app.searchAddress = settings_.baseUrl;
    app.pauseMilliseconds = 0;
    app.outputFile = output_.Path();
    window_ = std::make_unique<MainWindow>(app);
    ASSERT_TRUE(window_->Create());
    hwnd_ = window_->Window();
    host_ = ExHost::FromWindow(hwnd_);
    ASSERT_NE(host_, nullptr);
    dpi_ = host_->Scale().Dpi();
    if (const auto wanted = testsupport::RequestedTestDpi()) {
      ASSERT_EQ(dpi_, *wanted) << "the prefix's LogPixels did not reach the window";
    }
  }
  void TearDown() override {
    EXPECT_TRUE(HeadlessWindow::PumpUntil([] { return LiveHarvestWorkers() == 0; }));
    // The window's own closing ends the process: it is taken down without its host.
    window_.reset();
    if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    ServedHarvestTest::TearDown();
  }

  ScriptedResponse Answer(const RecordedRequest& request) override {
    const std::string page = searchdemo::QueryValue(request.Query(), "pn").value_or("");
    std::vector<std::string> titles;
    if (page == "0") titles = {"k-one", "k-two", "k-three"};
    return ScriptedResponse::Text(testing::ResultPage(titles), 200, "application/json");
  }

  template <class T>
  T* ControlAt(int x, int y) const {
    return dynamic_cast<T*>(host_->HitTest(static_cast<float>(x), static_cast<float>(y)));
  }
  void ClickDevice(int x, int y) const {
    const LPARAM at = MAKELPARAM(Device(x, dpi_), Device(y, dpi_));
    SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, at);
  }

  std::unique_ptr<MainWindow> window_;
  HWND hwnd_ = nullptr;
  ExHost* host_ = nullptr;
  int dpi_ = 96;
};

TEST_F(MainWindowAtDpiTest, ClientAreaAndButtonImagesAreTheLogicalSizesTimesTheFactor) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, Device(414, dpi_));
  EXPECT_EQ(client.bottom, Device(kMainWindowHeight, dpi_));
  EXPECT_EQ(host_->Composer().Memory().width(), Device(414, dpi_));
  // Start and Stop keep their logical places and sizes.
  for (const int y : {197, 259}) {
    auto* button = ControlAt<ExButton>(337, y);
    ASSERT_NE(button, nullptr) << "no button at the logical point (337, " << y << ")";
    EXPECT_EQ(button->Bounds().width, 130.0f);
    const gdip::ImageSize size = gdip::SizeOf(button->ExControl::Image());
    EXPECT_EQ(static_cast<int>(size.width), Device(130, dpi_));
    EXPECT_EQ(static_cast<int>(size.height), Device(58, dpi_));
  }
}

TEST_F(MainWindowAtDpiTest, AClickAtTheScaledCentreOfStartStartsAHarvest) {
  auto* box = ControlAt<ExEdit>(337, 100);
  auto* list = ControlAt<ExListView>(140, 150);
  auto* start = ControlAt<ExButton>(337, 197);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(start, nullptr);
  box->Text("k");
  ClickDevice(337, 197);
  ASSERT_TRUE(HeadlessWindow::PumpUntil([&] { return list->RowCount() >= 3; }))
      << "the click at the scaled centre of Start listed " << list->RowCount() << " rows";
  EXPECT_EQ(list->CellText(1, 2), "k-one");
  // Stop, at its own scaled centre, ends whatever is left of the run.
  ClickDevice(337, 259);
}

}  // namespace
}  // namespace tandrel
