// Fetching ahead changes only when requests go out: the rows, file bytes,
// status texts and requests are those of the run that fetches one at a time,
// and a stop leaves nothing running and nothing landing late.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "app/page_prefetch.h"
#include "app/run_control.h"
#include "tests/app/harvest_test_support.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using testing::Gbk;
using testing::RecordingControls;

// Everything a run leaves that a user or the site could see.
struct Trace {
  std::vector<std::string> controlLog;  // every control operation in order: rows, statuses, the button
  std::string fileBytes;
  std::vector<std::string> requests;    // target and header lines of each request, sorted
  int mostInFlight = 0;
  bool wordsOverlapped = false;         // a word's request came while another word's was out
};

class ParallelHarvestTest : public testing::ServedHarvestTest {
 protected:
  ParallelHarvestTest() : ServedHarvestTest("parallel") {}

  // The demo service's pages after a random delay, so that answers overtake
  // one another; some pages fail, the same ones in every run.
  ScriptedResponse Answer(const RecordedRequest& request) override {
    const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("");
    const int page = std::stoi(searchdemo::QueryValue(request.Query(), "pn").value_or("0"));
    std::chrono::milliseconds delay;
    {
      std::lock_guard lock(mutex_);
      delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 30)(random_));
      for (const auto& [other, count] : outstanding_) wordsOverlapped_ = wordsOverlapped_ || other != word;
      ++outstanding_[word];
      mostInFlight_ = std::max(mostInFlight_, ++inFlight_);
    }
    // Waited here rather than by the server, so that what is out can be counted.
    std::this_thread::sleep_for(delay);
    {
      std::lock_guard lock(mutex_);
      --inFlight_;
      if (--outstanding_[word] == 0) outstanding_.erase(word);
    }
    const std::size_t hash = std::hash<std::string>{}(request.target);
    ScriptedResponse response = hash % 13 == 0 ? ScriptedResponse::Text("busy", 503)
                                : hash % 13 == 1
                                    ? ScriptedResponse::Text("gone", 404)
                                    : ScriptedResponse::Text(searchdemo::SearchPageBody(word, page), 200,
                                                             "application/json");
    // A cookie a request could only carry if requests shared state.
    response.SetCookie("SID=" + std::to_string(hash % 1000) + "; path=/");
    return response;
  }

  Trace Crawl(const std::string& keywordsUtf8, std::uint32_t parallel) {
    server_.ClearRequests();
    output_.Write("");
    {
      std::lock_guard lock(mutex_);
      mostInFlight_ = 0;
      wordsOverlapped_ = false;
    }
    settings_.parallel = parallel;
    RecordingControls controls(Gbk(keywordsUtf8));
    RunCancellation cancellation;
    RunHarvest(controls, settings_, cancellation);
    Trace trace{controls.LogLines(), output_.Bytes(), {}, 0, false};
    {
      std::lock_guard lock(mutex_);
      trace.mostInFlight = mostInFlight_;
      trace.wordsOverlapped = wordsOverlapped_;
    }
    for (const RecordedRequest& request : server_.Requests()) {
      std::string line = request.target;
      for (const std::string& header : request.headerLines) line += "\n" + header;
      trace.requests.push_back(line);
    }
    std::sort(trace.requests.begin(), trace.requests.end());
    return trace;
  }

  std::mutex mutex_;
  std::mt19937 random_{20261213};
  std::map<std::string, int> outstanding_;  // requests being answered, by word
  int inFlight_ = 0;
  int mostInFlight_ = 0;
  bool wordsOverlapped_ = false;
};

TEST_F(ParallelHarvestTest, EightInFlightGiveExactlyWhatOneAtATimeGives) {
  struct Case {
    const char* keywords;
    std::uint32_t pause;  // milliseconds after each word
    std::uint32_t wordCap;
  };
  const Case cases[] = {
      {"冰箱", 0, 12},               // across words, stopped by the cap with pages of later words known
      {"手机\r\n怎么 办\r\nzzq", 0, 6},  // several lines, one of them finding nothing
      {"电脑", 3, 4},                // pauses between words
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords);
    settings_.pauseMilliseconds = c.pause;
    settings_.wordCap = c.wordCap;
    const Trace one = Crawl(c.keywords, 1);
    const Trace eight = Crawl(c.keywords, 8);
    EXPECT_GT(one.requests.size(), 10u);  // the crawl got going
    EXPECT_FALSE(one.fileBytes.empty());
    EXPECT_EQ(eight.controlLog, one.controlLog);
    EXPECT_EQ(eight.fileBytes, one.fileBytes);
    EXPECT_EQ(eight.requests, one.requests);
    EXPECT_EQ(one.mostInFlight, 1);
    EXPECT_GE(eight.mostInFlight, 2);
    EXPECT_LE(eight.mostInFlight, 8);
    // Within a word only while a pause follows each word: nothing goes out during the pause.
    EXPECT_EQ(eight.wordsOverlapped, c.pause == 0);
  }
}

TEST_F(ParallelHarvestTest, StopWithEightInFlightAbortsThemAllAndNothingLandsLate) {
  // The keyword's first page answers at once, so that its titles become words
  // to fetch ahead; every later request would take a minute.
  server_.SetHandler([](const RecordedRequest& request) {
    const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("");
    const int page = std::stoi(searchdemo::QueryValue(request.Query(), "pn").value_or("0"));
    ScriptedResponse response = ScriptedResponse::Text(searchdemo::SearchPageBody(word, page), 200, "application/json");
    if (word != "冰箱" || page != 0) response.delay = 60s;
    return response;
  });
  settings_.parallel = 8;
  auto controls = std::make_shared<RecordingControls>(Gbk("冰箱"));
  ASSERT_TRUE(StartHarvest(controls, settings_));
  ASSERT_TRUE(server_.WaitForRequests(9, 20s));  // the first page, then eight out at once
  ASSERT_TRUE(testing::Eventually([&] { return LivePrefetchThreads() == 8; }));
  const std::string fileBefore = output_.Bytes();

  StopHarvest(*controls);
  controls->MarkStopped();
  // Each request out would take a minute: the workers end only when all are aborted.
  EXPECT_TRUE(WaitForHarvestWorkers(10s));
  EXPECT_EQ(LivePrefetchThreads(), 0u);  // each thread's request objects went with it
  EXPECT_EQ(server_.RequestCount(), 9u);  // never more than eight out
  EXPECT_EQ(controls->LateOperations(), 0);
  EXPECT_EQ(output_.Bytes(), fileBefore);
}

}  // namespace
}  // namespace tandrel
