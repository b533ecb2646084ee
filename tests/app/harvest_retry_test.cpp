// A harvest against a site that fails now and then, throttles, and sends a
// distrusted client to a verification page: retried pages give what they
// would have given at once, nothing goes out while a page waits, a stop ends
// a wait, and redirects off the search path fail the search or the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "tests/app/harvest_test_support.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"
#include "tools/search-demo/search_demo_service.h"
#include "web/fetch_policy.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Gbk;
using testing::RecordingControls;

// Everything a run leaves that a user or the site could see.
struct Trace {
  std::vector<std::string> log;       // every control operation in order
  std::string fileBytes;
  std::vector<std::string> requests;  // targets in the order they arrived
  HarvestSummary summary;
};

// Records how the run ended, too.
class SummaryControls : public RecordingControls {
 public:
  using RecordingControls::RecordingControls;
  void RunEnded(const HarvestSummary& summary) override { summary_ = summary; }
  HarvestSummary summary_;
};

bool IsRetryStatus(const std::string& line) { return line.find("秒后重试") != std::string::npos; }

std::vector<std::string> Without(std::vector<std::string> lines, bool (*drop)(const std::string&)) {
  lines.erase(std::remove_if(lines.begin(), lines.end(), drop), lines.end());
  return lines;
}

class HarvestRetryTest : public testing::ServedHarvestTest {
 protected:
  HarvestRetryTest() : ServedHarvestTest("retry") {}
  void SetUp() override {
    ServedHarvestTest::SetUp();
    settings_.retries = kDefaultRetries;
    // A second of back-off lasts a millisecond.
    settings_.retryPace = [](std::chrono::milliseconds asked) { return asked / 1000; };
    settings_.wordCap = 3;
  }

  // The demo service's pages, after whatever failures are scripted for the target.
  ScriptedResponse Answer(const RecordedRequest& request) override {
    {
      std::lock_guard lock(mutex_);
      arrivals_.emplace_back(request.target, Clock::now());
      std::deque<ScriptedResponse>& script = scripted_[request.target];
      if (!script.empty()) {
        ScriptedResponse response = std::move(script.front());
        script.pop_front();
        return response;
      }
    }
    return DemoPage(request);
  }

  static ScriptedResponse DemoPage(const RecordedRequest& request) {
    const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("");
    const int page = std::stoi(searchdemo::QueryValue(request.Query(), "pn").value_or("0"));
    return ScriptedResponse::Text(searchdemo::SearchPageBody(word, page), 200, "application/json");
  }
  static ScriptedResponse DemoPage(const std::string& target) {
    RecordedRequest request;
    request.target = target;
    return DemoPage(request);
  }

  void Script(const std::string& target, std::vector<ScriptedResponse> responses) {
    std::lock_guard lock(mutex_);
    scripted_[target].assign(responses.begin(), responses.end());
  }

  Trace Crawl(const std::string& keywordsUtf8, std::uint32_t parallel) {
    server_.ClearRequests();
    output_.Write("");
    settings_.parallel = parallel;
    SummaryControls controls(Gbk(keywordsUtf8));
    RunCancellation cancellation;
    RunHarvest(controls, settings_, cancellation);
    Trace trace{controls.LogLines(), output_.Bytes(), {}, controls.summary_};
    for (const RecordedRequest& request : server_.Requests()) trace.requests.push_back(request.target);
    return trace;
  }

  // A crawl with the page's answers scripted: what it left, and when each request arrived.
  Trace CrawlTimed(const std::string& page, std::vector<ScriptedResponse> answers, std::uint32_t parallel) {
    Script(page, std::move(answers));
    {
      std::lock_guard lock(mutex_);
      arrivals_.clear();
    }
    return Crawl("冰箱", parallel);
  }
  // When the page arrived, each time; under the lock.
  std::vector<Clock::time_point> ArrivalsOf(const std::string& page) const {
    std::vector<Clock::time_point> times;
    for (const auto& [target, at] : arrivals_) {
      if (target == page) times.push_back(at);
    }
    return times;
  }

  std::mutex mutex_;
  std::map<std::string, std::deque<ScriptedResponse>> scripted_;
  std::vector<std::pair<std::string, Clock::time_point>> arrivals_;
};

TEST_F(HarvestRetryTest, PageFailingTwiceWith503GivesWhatItWouldHaveGivenAtOnce) {
  const Trace plain = Crawl("冰箱", 1);
  ASSERT_GT(plain.requests.size(), 10u);
  ASSERT_FALSE(plain.fileBytes.empty());
  const std::string failing = plain.requests[1];  // the keyword's second page
  Script(failing, {ScriptedResponse::Text("busy", 503), ScriptedResponse::Text("busy", 503)});
  const Trace retried = Crawl("冰箱", 1);

  EXPECT_EQ(retried.fileBytes, plain.fileBytes);
  EXPECT_EQ(Without(retried.log, IsRetryStatus), plain.log);
  std::vector<std::string> retryLines;
  for (const std::string& line : retried.log) {
    if (IsRetryStatus(line)) retryLines.push_back(line);
  }
  EXPECT_EQ(retryLines, (std::vector<std::string>{"status 运行状态：搜索失败（网站出错 HTTP 503），1 秒后重试，搜索词【冰箱】",
                                                  "status 运行状态：搜索失败（网站出错 HTTP 503），2 秒后重试，搜索词【冰箱】"}));
  std::vector<std::string> expected = plain.requests;
  expected.insert(expected.begin() + 1, 2, failing);  // each retry right after its failure
  EXPECT_EQ(retried.requests, expected);
  EXPECT_EQ(retried.summary.failedRequests, 0u);

  // Fetching ahead changes nothing of it either.
  Script(failing, {ScriptedResponse::Text("busy", 503), ScriptedResponse::Text("busy", 503)});
  const Trace ahead = Crawl("冰箱", 4);
  EXPECT_EQ(ahead.log, retried.log);
  EXPECT_EQ(ahead.fileBytes, retried.fileBytes);
  std::vector<std::string> sortedAhead = ahead.requests, sortedRetried = retried.requests;
  std::sort(sortedAhead.begin(), sortedAhead.end());
  std::sort(sortedRetried.begin(), sortedRetried.end());
  EXPECT_EQ(sortedAhead, sortedRetried);
}

TEST_F(HarvestRetryTest, FinalStatusCountsOnlySearchesFailedAfterAllTries) {
  const Trace plain = Crawl("冰箱", 1);
  ASSERT_GT(plain.requests.size(), 8u);
  std::vector<ScriptedResponse> always(3, ScriptedResponse::Text("busy", 503));
  Script(plain.requests[2], always);
  Script(plain.requests[6], {ScriptedResponse::Text("oops", 500).Header("Retry-After: 0")});
  Script(plain.requests[7], {ScriptedResponse::Drop()});
  const Trace trace = Crawl("冰箱", 1);
  EXPECT_EQ(trace.summary.requests, plain.summary.requests);
  EXPECT_EQ(trace.summary.failedRequests, 1u);
  EXPECT_EQ(std::count(trace.log.begin(), trace.log.end(), "status 运行状态：搜索失败（网站出错 HTTP 503），搜索词【冰箱】"), 1);
  // Retry-After: 0 asks for no wait at all.
  EXPECT_EQ(std::count_if(trace.log.begin(), trace.log.end(),
                          [](const std::string& line) {
                            return line.starts_with("status 运行状态：搜索失败（网站出错 HTTP 500），0 秒后重试，搜索词【");
                          }),
            1);
  EXPECT_EQ(trace.log.back(), "status 运行状态：任务完成，其中 1 次搜索失败（网站出错 HTTP 503）");
}

TEST_F(HarvestRetryTest, NothingElseIsSentWhileAPageWaitsForItsRetry) {
  settings_.pauseMilliseconds = 0;
  settings_.wordCap = 6;
  settings_.retryPace = [](std::chrono::milliseconds) { return 600ms; };
  const Trace plain = Crawl("冰箱", 1);
  ASSERT_GT(plain.requests.size(), 12u);
  const std::string failing = plain.requests[7];
  const Trace trace = CrawlTimed(failing, {ScriptedResponse::Text("busy", 503)}, 8);
  EXPECT_EQ(trace.fileBytes, plain.fileBytes);
  std::lock_guard lock(mutex_);
  const std::vector<Clock::time_point> failingArrivals = ArrivalsOf(failing);
  ASSERT_EQ(failingArrivals.size(), 2u);
  // Requests sent before the failure was known may still arrive after it (a
  // busy machine delays them), never more than were out; none arrive late in
  // the wait, when a crawl that kept sending would send most.
  int meanwhile = 0;
  for (const auto& [target, at] : arrivals_) {
    if (at <= failingArrivals[0] || at >= failingArrivals[1]) continue;
    ++meanwhile;
    EXPECT_LT(at, failingArrivals[0] + 250ms)
        << target << " went out during the wait, "
        << std::chrono::duration_cast<std::chrono::milliseconds>(at - failingArrivals[0]).count() << " ms after the failure";
  }
  EXPECT_LT(meanwhile, 8);
}

TEST_F(HarvestRetryTest, NothingElseIsSentUntilTheRetryIsAnswered) {
  settings_.wordCap = 6;
  settings_.retryPace = [](std::chrono::milliseconds) { return 300ms; };
  const Trace plain = Crawl("冰箱", 1);
  ASSERT_GT(plain.requests.size(), 12u);
  const std::string failing = plain.requests[7];
  // The retry itself takes a while to be answered: the gate stays shut meanwhile.
  constexpr auto kAnswerTakes = 900ms;
  ScriptedResponse slowRetry = DemoPage(failing);
  slowRetry.delay = kAnswerTakes;
  const Trace trace = CrawlTimed(failing, {ScriptedResponse::Text("busy", 503), slowRetry}, 8);
  EXPECT_EQ(trace.fileBytes, plain.fileBytes);
  std::lock_guard lock(mutex_);
  const std::vector<Clock::time_point> failingArrivals = ArrivalsOf(failing);
  ASSERT_EQ(failingArrivals.size(), 2u);
  const Clock::time_point answered = failingArrivals[1] + kAnswerTakes;
  int after = 0;
  for (const auto& [target, at] : arrivals_) {
    if (target == failing) continue;
    // What was out before the failure was known may still arrive just after it.
    const bool sentBefore = at < failingArrivals[0] + 250ms;
    if (at > failingArrivals[0] && !sentBefore) {
      EXPECT_GE(at, answered - 50ms)
          << target << " went out "
          << std::chrono::duration_cast<std::chrono::milliseconds>(answered - at).count()
          << " ms before the retry was answered";
    }
    if (at >= answered - 50ms) ++after;
  }
  EXPECT_GT(after, 0) << "the crawl went on after the retry";
}

TEST_F(HarvestRetryTest, StopEndsABackOffWaitAtOnce) {
  settings_.retryPace = {};  // the minute asked for
  for (const std::uint32_t parallel : {1u, 4u}) {
    SCOPED_TRACE(parallel);
    server_.ClearRequests();
    const std::string first = "/search/get?pn=0&q=%E5%86%B0%E7%AE%B1&tpl=ajax%2Fsearch%2Fajax_search_list";
    Script(first, {ScriptedResponse::Text("slow down", 429).Header("Retry-After: 60")});
    settings_.parallel = parallel;
    auto controls = std::make_shared<RecordingControls>(Gbk("冰箱"));
    ASSERT_TRUE(StartHarvest(controls, settings_));
    ASSERT_TRUE(testing::Eventually([&] { return IsRetryStatus(controls->StatusUtf8()); }));
    EXPECT_EQ(controls->StatusUtf8(), "运行状态：搜索失败（请求过于频繁 HTTP 429），60 秒后重试，搜索词【冰箱】");
    StopHarvest(*controls);
    controls->MarkStopped();
    EXPECT_TRUE(WaitForHarvestWorkers(10s)) << "the wait outlived the stop";
    EXPECT_EQ(controls->LateOperations(), 0);
    // Only what was out before the site asked to wait: one by one that is the page itself.
    if (parallel == 1) {
      EXPECT_EQ(server_.RequestCount(), 1u);
    } else {
      EXPECT_LE(server_.RequestCount(), parallel);
    }
    EXPECT_EQ(controls->StatusUtf8(), "运行状态：任务停止");
  }
}

TEST_F(HarvestRetryTest, RedirectsAlongTheSearchPathAreFollowedAndOthersFailTheSearch) {
  HttpServer mirror;  // another host of the same service
  mirror.SetHandler([](const RecordedRequest& request) {
    const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("");
    const int page = std::stoi(searchdemo::QueryValue(request.Query(), "pn").value_or("0"));
    return ScriptedResponse::Text(searchdemo::SearchPageBody(word, page), 200, "application/json");
  });
  ASSERT_TRUE(mirror.Start());
  const Trace plain = Crawl("冰箱", 1);
  Script(plain.requests[1], {ScriptedResponse::Redirect(mirror.Url(plain.requests[1]), 301)});
  const Trace followed = Crawl("冰箱", 1);
  EXPECT_EQ(followed.log, plain.log);
  EXPECT_EQ(followed.fileBytes, plain.fileBytes);
  EXPECT_EQ(mirror.RequestCount(), 1u);

  Script(plain.requests[3], {ScriptedResponse::Redirect("/verify?token=secret")});
  const Trace trace = Crawl("冰箱", 1);
  const std::string where = server_.BaseUrl().substr(7) + "/verify";
  EXPECT_NE(std::find(trace.log.begin(), trace.log.end(), "status 运行状态：搜索被重定向 (" + where + ")，搜索词【冰箱】"),
            trace.log.end());
  EXPECT_EQ(trace.log.back(), "status 运行状态：任务完成，其中 1 次搜索失败（重定向 " + where + "）");
  EXPECT_EQ(std::count(trace.requests.begin(), trace.requests.end(), plain.requests[3]), 1) << "never retried";
  EXPECT_EQ(trace.summary.failedRequests, 1u);
}

TEST_F(HarvestRetryTest, ThreeRedirectsInARowEndTheRunAsRefused) {
  for (const std::uint32_t parallel : {1u, 4u}) {
    SCOPED_TRACE(parallel);
    // The demo service sends every search after the fourth to its verification page.
    auto service = std::make_shared<searchdemo::Service>(searchdemo::ServiceOptions{.verifyAfter = 4});
    server_.SetHandler([service](const RecordedRequest& request) { return service->Answer(request); });
    const Trace trace = Crawl("冰箱\r\n手机", parallel);
    const std::string where = server_.BaseUrl().substr(7) + "/verify";
    EXPECT_EQ(trace.log.back(), "status 运行状态：任务中止，网站要求验证 (" + where + ")");
    EXPECT_EQ(std::count(trace.log.begin(), trace.log.end(), "start enabled"), 1);
    EXPECT_EQ(trace.summary.refusedAt, where);
    if (parallel == 1) {
      EXPECT_EQ(trace.summary.requests, 7u);  // four answered, then three sent away
      EXPECT_EQ(trace.summary.failedRequests, 3u);
    } else {
      // Pages sent at once may reach the service in another order than sent.
      EXPECT_GE(trace.summary.failedRequests, 3u);
    }
    for (const std::string& line : trace.log) EXPECT_EQ(line.find("第【2】"), std::string::npos) << "ran on";
  }
}

TEST_F(HarvestRetryTest, ASearchAnsweredBetweenRedirectsStartsTheCountAgain) {
  const Trace plain = Crawl("冰箱", 1);
  ASSERT_GT(plain.requests.size(), 8u);
  const std::string where = server_.BaseUrl().substr(7) + "/verify";
  for (const std::uint32_t parallel : {1u, 4u}) {
    SCOPED_TRACE(parallel);
    // Two sent away, one answered, two sent away: never three in a row.
    for (int i : {1, 2, 4, 5}) Script(plain.requests[i], {ScriptedResponse::Redirect("/verify?token=1")});
    const Trace trace = Crawl("冰箱", parallel);
    EXPECT_EQ(trace.log.back(), "status 运行状态：任务完成，其中 4 次搜索失败（重定向 " + where + "）");
    EXPECT_TRUE(trace.summary.refusedAt.empty());
    EXPECT_EQ(trace.summary.failedRequests, 4u);
    EXPECT_EQ(trace.summary.requests, plain.summary.requests);
  }
}

TEST_F(HarvestRetryTest, ServiceFailingAThirdOfItsAnswersListsTheSameTitles) {
  settings_.wordCap = 8;
  settings_.retries = kMaxRetries;  // a page then fails all its tries once in some 1400
  auto plainService = std::make_shared<searchdemo::Service>();
  server_.SetHandler([plainService](const RecordedRequest& request) { return plainService->Answer(request); });
  const Trace plain = Crawl("手机", 1);
  auto failing = std::make_shared<searchdemo::Service>(searchdemo::ServiceOptions{.failRate = 0.3, .seed = 20261214});
  server_.SetHandler([failing](const RecordedRequest& request) { return failing->Answer(request); });
  const Trace trace = Crawl("手机", 1);
  EXPECT_FALSE(plain.fileBytes.empty());
  EXPECT_EQ(trace.fileBytes, plain.fileBytes);
  EXPECT_EQ(Without(trace.log, IsRetryStatus), plain.log);
  EXPECT_GT(trace.requests.size(), plain.requests.size() + 5) << "the service failed hardly any";
  EXPECT_EQ(trace.summary.failedRequests, 0u);
}

}  // namespace
}  // namespace tandrel
