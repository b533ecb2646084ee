// The run's figures in the window: fed from any thread, shown at the
// timer's pace, kept with the time taken once the run is over.
#include <gtest/gtest.h>

#include <thread>

#include "app/main_window_progress.h"
#include "app/progress_line.h"
#include "dui/controls/label.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "tests/support/headless_window.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using testsupport::HeadlessWindow;

class ProgressFieldTest : public testsupport::HeadlessWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartToolkit());
    AttachOptions options;
    options.style = CaptionStyle::kNone;
    ASSERT_TRUE(host_.AttachWindow(window_.hwnd(), options));
    ASSERT_NE(label_.Create(window_.hwnd(), 0, 0, 380, 20), nullptr);
  }

  std::wstring Shown() { return label_.TextWide(); }

  ExHost host_;
  ExLabel label_;
  ProgressField::Clock::time_point now_{};
  ProgressField field_{label_, [this] { return now_; }};
  const HarvestProgress first_{.line = 1, .lines = 2, .wordsSearched = 3, .wordsWaiting = 9, .pages = 15, .titles = 20};
  const HarvestProgress second_{.line = 2, .lines = 2, .wordsSearched = 1, .wordsWaiting = 4, .pages = 30, .titles = 41,
                                .failed = 2};
};

TEST_F(ProgressFieldTest, FiguresFollowTheTimerAndStayWithTheTimeTaken) {
  field_.RunStarted(window_.hwnd());
  EXPECT_TRUE(field_.Running());
  // Fed from the run's thread: nothing is drawn there.
  std::thread([&] { field_.Feed(first_); }).join();
  EXPECT_EQ(Shown(), L"");
  now_ += 3s;
  ASSERT_TRUE(HeadlessWindow::PumpUntil([&] { return !Shown().empty(); }, 5000)) << "the timer never showed the figures";
  EXPECT_EQ(Shown(), ProgressLine::Text(first_, 3s));

  field_.Feed(second_);
  now_ += 62s;
  field_.RunOver();  // the last figures at once, however young the shown ones are
  EXPECT_FALSE(field_.Running());
  EXPECT_EQ(Shown(), ProgressLine::Text(second_, 65s));
  EXPECT_NE(Shown().find(L"\u7528\u65f6 1:05"), std::wstring::npos);  // 用时 1:05

  // A worker winding down after the end changes nothing shown.
  field_.Feed(first_);
  now_ += 10s;
  const ULONGLONG until = GetTickCount64() + 600;
  HeadlessWindow::PumpUntil([&] { return GetTickCount64() >= until; }, 2000);
  EXPECT_EQ(Shown(), ProgressLine::Text(second_, 65s));
}

TEST_F(ProgressFieldTest, ANewRunClearsTheLastRunsFiguresAndARunWithoutAnyLeavesItEmpty) {
  field_.RunStarted(window_.hwnd());
  field_.Feed(second_);
  field_.RunOver();
  ASSERT_FALSE(Shown().empty());
  field_.RunStarted(window_.hwnd());
  EXPECT_EQ(Shown(), L"");
  field_.RunOver();  // an empty keyword box: the run never reported
  EXPECT_EQ(Shown(), L"");
  field_.RunOver();  // a second stop changes nothing
  EXPECT_EQ(Shown(), L"");
}

}  // namespace
}  // namespace tandrel
