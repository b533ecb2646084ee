// Starting and stopping runs on worker threads: nothing of a stopped run may
// show after the stop, and no stop waits for a worker.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/run_control.h"
#include "dui/core/window_services.h"
#include "tests/app/harvest_test_support.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::Gbk;
using testing::RecordingControls;
using testing::ResultPage;
using testing::ScratchFile;
using testing::Utf8;

std::atomic<int> g_timerCalls{0};
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD) { ++g_timerCalls; }

TEST(PumpingWait, DispatchesThisThreadsMessagesWhileWaiting) {
  g_timerCalls = 0;
  // A thread timer's callback runs only when its WM_TIMER is dispatched.
  {
    const WindowTimer timer(nullptr, 0, 1, &CountTimer);
    ASSERT_TRUE(timer);
    EXPECT_TRUE(PumpingWait(200));
  }
  EXPECT_GE(g_timerCalls.load(), 1);
}

TEST(PumpingWait, ZeroDispatchesWhatIsQueuedAndKeepsAQuitForLater) {
  g_timerCalls = 0;
  {
    const WindowTimer timer(nullptr, 0, 1, &CountTimer);
    ASSERT_TRUE(timer);
    std::this_thread::sleep_for(50ms);  // the timer's message is queued by now
    EXPECT_TRUE(PumpingWait(0));
  }
  EXPECT_GE(g_timerCalls.load(), 1);
  PostQuitMessage(7);
  EXPECT_TRUE(PumpingWait(0));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was swallowed";
  EXPECT_EQ(msg.wParam, 7u);
}

TEST(PumpingWait, ZeroReturnsAndCancelCutsTheWaitShort) {
  EXPECT_TRUE(PumpingWait(0));
  CancellationToken cancelled;
  cancelled.Cancel();
  EXPECT_FALSE(PumpingWait(1, WaitUnit::kHours, &cancelled));

  CancellationToken token;
  std::thread stopper([&] {
    std::this_thread::sleep_for(50ms);
    token.Cancel();
  });
  EXPECT_FALSE(PumpingWait(10, WaitUnit::kMinutes, &token));  // the test's own timeout is far shorter
  stopper.join();
}

class RunControlTest : public testing::ServedHarvestTest {
 protected:
  RunControlTest() : ServedHarvestTest("runcontrol") {}
  void TearDown() override {
    RecordingControls idle;
    StopHarvest(idle);
    EXPECT_TRUE(WaitForHarvestWorkers(30s)) << LiveHarvestWorkers() << " stopped workers did not end";
    ServedHarvestTest::TearDown();
  }

  // Every word finds ten new titles on its first page, so a crawl runs until stopped,
  // unless finite_ is set: then only "k" finds anything.
  ScriptedResponse Answer(const RecordedRequest& request) override {
    const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("");
    const std::string page = searchdemo::QueryValue(request.Query(), "pn").value_or("");
    std::vector<std::string> titles;
    if (page == "0" && (!finite_ || word == "k")) {
      for (int i = 0; i < 10; ++i) titles.push_back(word + "-" + std::to_string(i));
    }
    ScriptedResponse response = ScriptedResponse::Text(ResultPage(titles), 200, "application/json");
    response.delay = std::chrono::milliseconds(delayMs_.load());
    return response;
  }

  std::shared_ptr<RecordingControls> Controls(const char* keywords = "k") {
    return std::make_shared<RecordingControls>(keywords);
  }

  std::atomic<bool> finite_{false};
  std::atomic<int> delayMs_{0};
};

TEST_F(RunControlTest, StopWhileIdleOnlySetsStatusAndStart) {
  RecordingControls controls;
  StopHarvest(controls);
  EXPECT_EQ(controls.LogLines(), (std::vector<std::string>{"status 运行状态：任务停止", "start enabled"}));
}

TEST_F(RunControlTest, RunEndsByItselfThenStopChangesTheStatus) {
  finite_ = true;
  auto controls = Controls();
  ASSERT_TRUE(StartHarvest(controls, settings_));
  ASSERT_TRUE(WaitForHarvestWorkers(60s));
  EXPECT_EQ(controls->LogLines().front(), "start disabled");
  EXPECT_EQ(controls->StatusUtf8(), "运行状态：任务完成");
  EXPECT_FALSE(controls->StartDisabled());
  EXPECT_EQ(controls->TitlesUtf8().size(), 10u);
  StopHarvest(*controls);
  EXPECT_EQ(controls->StatusUtf8(), "运行状态：任务停止");
  EXPECT_FALSE(controls->StartDisabled());
}

TEST_F(RunControlTest, StopAbortsTheRequestInFlight) {
  delayMs_ = 60000;  // far beyond the request's own timeout
  auto controls = Controls();
  ASSERT_TRUE(StartHarvest(controls, settings_));
  ASSERT_TRUE(server_.WaitForRequests(1, 30s));
  StopHarvest(*controls);
  controls->MarkStopped();
  EXPECT_EQ(controls->StatusUtf8(), "运行状态：任务停止");
  EXPECT_FALSE(controls->StartDisabled());
  EXPECT_TRUE(WaitForHarvestWorkers(10s)) << "the worker waited for its request instead of abandoning it";
  EXPECT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(controls->LateOperations(), 0);
  EXPECT_TRUE(output_.Bytes().empty());
}

TEST_F(RunControlTest, StartRightAfterStopShowsNothingOfTheOldRun) {
  // What an undisturbed run does, for comparison.
  finite_ = true;
  delayMs_ = 5;
  auto reference = Controls();
  ASSERT_TRUE(StartHarvest(reference, settings_));
  ASSERT_TRUE(WaitForHarvestWorkers(60s));
  const std::vector<std::string> referenceLog = reference->LogLines();
  const std::vector<std::string> referenceTitles = reference->TitlesUtf8();
  ASSERT_EQ(referenceTitles.size(), 10u);

  ScratchFile output("restart");
  settings_.outputPath = output.Path();
  auto controls = Controls();  // one window for both runs
  ASSERT_TRUE(StartHarvest(controls, settings_));
  ASSERT_TRUE(Eventually([&] { return controls->TitlesUtf8().size() >= 3; }));
  StopHarvest(*controls);
  const std::vector<std::string> oldTitles = controls->TitlesUtf8();
  const std::size_t stopAt = controls->LogLines().size();
  ASSERT_TRUE(StartHarvest(controls, settings_));
  ASSERT_TRUE(WaitForHarvestWorkers(60s));

  const std::vector<std::string> log = controls->LogLines();
  std::vector<std::string> expected = {"status 运行状态：任务停止", "start enabled"};
  expected.insert(expected.end(), referenceLog.begin(), referenceLog.end());
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(stopAt) - 2, log.end()), expected);
  EXPECT_EQ(controls->TitlesUtf8(), referenceTitles);

  // The file holds the old run's lines up to the stop (the last listed row may
  // have lost its line to the stop), then the new run's.
  std::string newLines;
  for (const std::string& title : referenceTitles) newLines += Gbk(title) + "\r\n";
  std::string oldLines;
  std::string oldButLast;
  for (std::size_t i = 0; i < oldTitles.size(); ++i) {
    if (i + 1 == oldTitles.size()) oldButLast = oldLines;
    oldLines += Gbk(oldTitles[i]) + "\r\n";
  }
  const std::string bytes = output.Bytes();
  EXPECT_TRUE(bytes == oldLines + newLines || bytes == oldButLast + newLines) << Utf8(bytes);
}

TEST_F(RunControlTest, HundredQuickStartStopCyclesLeaveNothingLate) {
  delayMs_ = 20;
  constexpr int kCycles = 100;
  std::vector<std::shared_ptr<RecordingControls>> windows;
  std::vector<std::unique_ptr<ScratchFile>> files;
  std::vector<std::size_t> rowsAtStop;
  // Waiting for requests only shapes where the stops fall; on a very busy
  // machine the whole test still ends in time.
  const auto waitingEnds = std::chrono::steady_clock::now() + 30s;
  for (int i = 0; i < kCycles; ++i) {
    files.push_back(std::make_unique<ScratchFile>("cycle"));
    settings_.outputPath = files.back()->Path();
    windows.push_back(Controls());
    const std::size_t before = server_.RequestCount();
    ASSERT_TRUE(StartHarvest(windows.back(), settings_));
    // Stop before the first request, in the middle of one, or after a few.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(waitingEnds - std::chrono::steady_clock::now());
    server_.WaitForRequests(before + static_cast<std::size_t>(i % 4), std::clamp(left, 0ms, 2000ms));
    StopHarvest(*windows.back());
    windows.back()->MarkStopped();
    rowsAtStop.push_back(windows.back()->TitlesUtf8().size());
  }
  ASSERT_TRUE(WaitForHarvestWorkers(30s)) << LiveHarvestWorkers() << " stopped workers did not end";

  for (int i = 0; i < kCycles; ++i) {
    RecordingControls& window = *windows[static_cast<std::size_t>(i)];
    EXPECT_EQ(window.LateOperations(), 0) << "cycle " << i;
    EXPECT_EQ(window.StatusUtf8(), "运行状态：任务停止") << "cycle " << i;
    EXPECT_FALSE(window.StartDisabled()) << "cycle " << i;
    // Each file holds lines of its own cycle's rows only, none written after the stop.
    std::string expected;
    std::string expectedButLast;
    const std::vector<std::string> titles = window.TitlesUtf8();
    ASSERT_EQ(titles.size(), rowsAtStop[static_cast<std::size_t>(i)]);
    for (std::size_t r = 0; r < titles.size(); ++r) {
      if (r + 1 == titles.size()) expectedButLast = expected;
      expected += Gbk(titles[r]) + "\r\n";
    }
    const std::string bytes = files[static_cast<std::size_t>(i)]->Bytes();
    EXPECT_TRUE(bytes == expected || bytes == expectedButLast) << "cycle " << i << ": " << Utf8(bytes);
  }
}

}  // namespace
}  // namespace tandrel
