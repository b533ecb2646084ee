// A run stopped at any point and continued from its saved state ends as the
// run that was never stopped: the same file bytes, the same rows, and no
// page answered before the stop asked again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/run_journal.h"
#include "app/run_state.h"
#include "tests/app/harvest_test_support.h"
#include "tools/search-demo/search_demo_pages.h"
#include "tools/search-demo/search_demo_service.h"

namespace tandrel {
namespace {

using testing::Gbk;
using testing::RecordingControls;
using testing::ScratchFile;

// What a run leaves: the file, the rows, the pages it asked.
struct Ending {
  std::string fileBytes;
  std::vector<std::string> titles;
  std::vector<std::string> rowNumbers;
  std::string status;
  std::vector<std::string> requests;  // targets, in the order they came
};

class HarvestResumeTest : public testing::ServedHarvestTest {
 protected:
  HarvestResumeTest() : ServedHarvestTest("resume") {}

  void SetUp() override {
    ServedHarvestTest::SetUp();
    settings_.newOnly = true;
    settings_.outputEncoding = OutputEncoding::kUtf8;
    settings_.wordCap = 7;
    settings_.stateFile = stateFile_.Path();
  }

  // The demo service; the request numbered stopAt_ stops the run as it comes.
  ScriptedResponse Answer(const RecordedRequest& request) override {
    if (++seen_ == stopAt_.load()) cancellation_->Cancel();
    return searchdemo::SearchAnswer(request);
  }

  // The output file as a user left it: a title the crawl will find is there already.
  void WriteStartingFile() {
    output_.Write(std::string(kUtf8ByteOrderMark) + searchdemo::ResultTitles("冰箱", 0).at(2) + "\r\nold line\r\n");
  }

  // One run; with stopAt the request of that number (counted from this
  // run's first) stops it.
  Ending Run(std::uint32_t parallel, std::shared_ptr<const RunState> from, std::optional<int> stopAt = std::nullopt) {
    RecordingControls controls(keywords_);
    HarvestSettings settings = settings_;
    settings.parallel = parallel;
    ContinueFrom(settings, std::move(from));
    RunCancellation cancellation;
    cancellation_ = &cancellation;
    seen_ = 0;
    stopAt_ = stopAt.value_or(-1);
    server_.ClearRequests();
    RunHarvest(controls, settings, cancellation);
    Ending ending{output_.Bytes(), controls.TitlesUtf8(), controls.RowNumbers(), controls.StatusUtf8(), {}};
    for (const RecordedRequest& request : server_.Requests()) ending.requests.push_back(request.target);
    return ending;
  }

  std::shared_ptr<const RunState> Saved() {
    SavedRun saved = LoadSavedRun(stateFile_.Path());
    EXPECT_FALSE(saved.fault.has_value());
    if (!saved.state) return nullptr;
    return std::make_shared<const RunState>(std::move(*saved.state));
  }

  // The run never stopped, one page at a time: its requests are the crawl's order.
  Ending Reference() {
    WriteStartingFile();
    Ending reference = Run(1, nullptr);
    EXPECT_EQ(reference.status, "运行状态：任务完成");
    EXPECT_GT(reference.titles.size(), 5u);
    EXPECT_EQ(GetFileAttributesW(stateFile_.Path().c_str()), INVALID_FILE_ATTRIBUTES) << "a finished run keeps its state";
    return reference;
  }

  ScratchFile stateFile_{"resume-state"};
  std::string keywords_ = Gbk("冰箱\r\n手机");
  RunCancellation* cancellation_ = nullptr;
  std::atomic<int> seen_{0};
  std::atomic<int> stopAt_{-1};
};

TEST_F(HarvestResumeTest, StoppedRunsGoneOnWithEndAsTheRunThatNeverStopped) {
  const Ending reference = Reference();
  ASSERT_EQ(reference.requests.size(), 2u * 7 * kPagesPerWord);

  WriteStartingFile();
  // Stops in the first word, in the middle of the first line, about the
  // second line's start and in it; fetching 8 ahead, so pages are out at each.
  std::shared_ptr<const RunState> saved;
  for (const int stopAt : {3, 19, 30, 9}) {
    SCOPED_TRACE(stopAt);
    const Ending stopped = Run(8, saved, stopAt);
    if (saved) testing::ExpectPagesAfter(saved->counters.requests, reference.requests, stopped.requests, false);
    saved = Saved();
    ASSERT_TRUE(saved);
  }

  const Ending finished = Run(8, saved);
  testing::ExpectPagesAfter(saved->counters.requests, reference.requests, finished.requests, true);
  EXPECT_EQ(finished.fileBytes, reference.fileBytes);
  EXPECT_EQ(finished.titles, reference.titles);
  EXPECT_EQ(finished.rowNumbers, reference.rowNumbers);
  EXPECT_EQ(finished.status, reference.status);
  EXPECT_EQ(GetFileAttributesW(stateFile_.Path().c_str()), INVALID_FILE_ATTRIBUTES);
}

// A run killed while it wrote its titles: the journal knows them listed but
// not written, and the file holds one of them whole and the start of the next.
TEST_F(HarvestResumeTest, TitlesAKilledRunWasWritingReachTheFileOnceAndWhole) {
  const Ending reference = Reference();
  WriteStartingFile();
  Run(1, nullptr, 30);
  std::shared_ptr<const RunState> saved = Saved();
  ASSERT_TRUE(saved);
  ASSERT_GE(saved->written, 3u);

  RunState killed = *saved;
  const std::string& last = killed.listed[killed.written - 1].title;
  const std::string& before = killed.listed[killed.written - 2].title;
  killed.written -= 2;
  killed.fileSize -= last.size() + before.size() + 4;
  const std::string file = output_.Bytes();
  ASSERT_EQ(file.size(), saved->fileSize);
  output_.Write(file.substr(0, killed.fileSize) + before + "\r\n" + last.substr(0, 2));
  {
    RunJournal journal;
    ASSERT_TRUE(journal.Begin(stateFile_.Path(), killed));
  }

  const Ending finished = Run(8, Saved());
  EXPECT_EQ(finished.fileBytes, reference.fileBytes);
  EXPECT_EQ(finished.titles, reference.titles);
  testing::ExpectPagesAfter(killed.counters.requests, reference.requests, finished.requests, true);
}

TEST_F(HarvestResumeTest, AStateOfOtherKeywordsOrAnotherAddressIsNotGoneOn) {
  WriteStartingFile();
  Run(1, nullptr, 12);
  std::shared_ptr<const RunState> saved = Saved();
  ASSERT_TRUE(saved);
  for (const bool otherAddress : {false, true}) {
    auto other = std::make_shared<RunState>(*saved);
    (otherAddress ? other->baseUrl : other->keywordText) += "x";
    WriteStartingFile();
    const Ending anew = Run(1, other, 2);
    ASSERT_FALSE(anew.requests.empty());
    EXPECT_EQ(anew.requests[0], SearchPageUrl("", 0, "冰箱", OutputEncoding::kUtf8)) << "not started anew";
  }
}

}  // namespace
}  // namespace tandrel
