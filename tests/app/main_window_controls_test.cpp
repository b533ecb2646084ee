#include "app/main_window_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/output_queue.h"
#include "app/run_control.h"
#include "app/status_texts.h"
#include "dui/controls/button.h"
#include "dui/controls/label.h"
#include "dui/controls/list_view/list_view.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "base/kernel_handle.h"
#include "base/text_conversion.h"
#include "tests/app/harvest_test_support.h"
#include "tests/support/headless_window.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using testsupport::HeadlessWindow;

// A real results list, status label and Start button on a window whose
// thread is the test's: the run reaches them only while the test pumps.
class MainWindowControlsTest : public testing::ServedHarvestTest {
 protected:
  MainWindowControlsTest() : ServedHarvestTest("windowcontrols") {}

  void SetUp() override {
    ServedHarvestTest::SetUp();
    ASSERT_TRUE(StartToolkit());
    AttachOptions options;
    options.style = CaptionStyle::kNone;
    ASSERT_TRUE(host_.AttachWindow(window_.hwnd(), options));
    ASSERT_NE(list_.Create(window_.hwnd(), 10, 10, 255, 257), nullptr);
    list_.InsertColumn();
    list_.InsertColumn();
    ASSERT_NE(status_.Create(window_.hwnd(), 10, 290, 390, 20), nullptr);
    ASSERT_NE(start_.Create(window_.hwnd(), 270, 10, 130, 58), nullptr);
    controls_ = std::make_shared<MainWindowControls>(
        window_.hwnd(), [] { return std::string("k"); }, list_, status_, start_);
  }
  void TearDown() override {
    StopHarvest(*controls_);
    EXPECT_TRUE(HeadlessWindow::PumpUntil([] { return LiveHarvestWorkers() == 0; }));
    ServedHarvestTest::TearDown();
  }

  // Every short word's first page lists ten titles (110 in all), or every word's when endless_.
  ScriptedResponse Answer(const RecordedRequest& request) override {
    return testing::TenTitlesPerShortWord(request, endless_, endless_ ? 5ms : 0ms);
  }

  // The list's titles as the output file's lines; the ID column counts the rows.
  [[nodiscard]] std::vector<std::string> ListedLines() {
    std::vector<std::string> lines;
    for (int row = 1; row <= list_.RowCount(); ++row) {
      EXPECT_EQ(list_.CellText(row, 1), std::to_string(row));
      lines.push_back(list_.CellText(row, 2) + "\r\n");
    }
    return lines;
  }
  [[nodiscard]] std::vector<std::string> FileLines() {
    std::vector<std::string> lines;
    const std::string bytes = output_.Bytes();
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find('\n', at) + 1;
      lines.push_back(bytes.substr(at, end - at));
      at = end;
    }
    return lines;
  }

  bool endless_ = false;
  HeadlessWindow window_;
  ExHost host_;
  ExListView list_;
  ExLabel status_;
  ExButton start_;
  std::shared_ptr<MainWindowControls> controls_;
};

TEST_F(MainWindowControlsTest, ABusyWindowStillListsEveryRowInTheFilesOrder) {
  ASSERT_TRUE(StartHarvest(controls_, settings_));
  // The window looks only now and then: the run goes on meanwhile, and the
  // rows it posted are taken together.
  ASSERT_TRUE(HeadlessWindow::PumpUntil([&] {
    Sleep(30);
    return start_.Disabled() == 0;
  }));
  EXPECT_EQ(status_.Text(), FinishedStatusText());
  EXPECT_EQ(list_.RowCount(), 110);
  EXPECT_EQ(ListedLines(), FileLines());
  EXPECT_EQ(list_.CellText(1, 2), "k-0");
  EXPECT_EQ(list_.CellText(110, 2), "k-9-9");
}

TEST_F(MainWindowControlsTest, StopLeavesNoRowOrLineLate) {
  endless_ = true;
  ASSERT_TRUE(StartHarvest(controls_, settings_));
  ASSERT_TRUE(HeadlessWindow::PumpUntil([&] { return list_.RowCount() >= 30; }));
  StopHarvest(*controls_);
  const int rows = list_.RowCount();
  const std::vector<std::string> listed = ListedLines();
  const std::vector<std::string> file = FileLines();
  // The worker goes on for a moment; nothing it does shows.
  ASSERT_TRUE(HeadlessWindow::PumpUntil([] { return LiveHarvestWorkers() == 0; }));
  HeadlessWindow::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(list_.RowCount(), rows);
  EXPECT_EQ(FileLines(), file);
  EXPECT_EQ(status_.Text(), StoppedStatusText());
  EXPECT_EQ(start_.Disabled(), 0);
  // Each row's line is written right after its row is posted: a stop between
  // the two leaves one of them, nothing more.
  const std::size_t common = std::min(listed.size(), file.size());
  EXPECT_LE(std::max(listed.size(), file.size()) - common, 1u);
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(common), listed.begin()));
}

TEST_F(MainWindowControlsTest, StatusLineSaysWhyTitlesWaitAndWhenTheyAreWritten) {
  auto output = std::make_shared<OutputQueue>(output_.Path(), FileOutputWriter(), 100ms);
  controls_->ShowReportsOf(*output);
  settings_.output = output;
  output_.Write("");
  // Held without sharing, as a spreadsheet holds a file it shows.
  KernelHandle held(
      CreateFileW(output_.Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  ASSERT_TRUE(StartHarvest(controls_, settings_));
  ASSERT_TRUE(HeadlessWindow::PumpUntil([&] { return start_.Disabled() == 0; }));
  // The run is over, its titles wait: the status line says why and how many, never that all is done.
  const std::string path = WideToGbk(output_.Path());
  const std::string why = testing::Gbk("输出文件被占用，110 条标题等待写入 ") + path;
  EXPECT_NE(status_.Text().find(why), std::string::npos) << testing::Utf8(status_.Text());
  EXPECT_EQ(list_.RowCount(), 110);
  EXPECT_EQ(output_.Bytes(), "");

  held.reset();
  const std::string written = testing::Gbk("运行状态：等待的 110 条标题已写入 ") + path;
  EXPECT_TRUE(HeadlessWindow::PumpUntil([&] { return status_.Text() == written; }))
      << testing::Utf8(status_.Text());
  EXPECT_EQ(ListedLines(), FileLines());
}

}  // namespace
}  // namespace tandrel
