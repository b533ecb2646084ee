// The demo service's switches: failures by a seed, throttling by the clock,
// and the verification page after K searches.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tools/search-demo/search_demo_service.h"

namespace tandrel::searchdemo {
namespace {

using namespace std::chrono_literals;

// A bare GET request: only method, target and version are set.
RecordedRequest Get(std::string target) {
  RecordedRequest request;
  request.method = "GET";
  request.target = std::move(target);
  request.version = "HTTP/1.1";
  return request;
}

const RecordedRequest kSearch = Get("/search/get?pn=0&q=%E6%89%8B%E6%9C%BA&tpl=ajax%2Fsearch%2Fajax_search_list");

// Sends kSearch count times through the one-argument Answer and keeps the statuses in order, so
// two services can be compared answer by answer.
std::vector<int> Statuses(Service& service, int count) {
  std::vector<int> statuses;
  for (int i = 0; i < count; ++i) statuses.push_back(service.Answer(kSearch).status);
  return statuses;
}

TEST(SearchDemoService, FailRateFailsThatShareTheSameWayForTheSameSeed) {
  // a and b share seed 7 and must fail on the same answers; c differs only in its seed, 8, and
  // must not.
  Service a({.failRate = 0.3, .seed = 7}), b({.failRate = 0.3, .seed = 7}), c({.failRate = 0.3, .seed = 8});
  const std::vector<int> first = Statuses(a, 1000);
  EXPECT_EQ(Statuses(b, 1000), first);
  EXPECT_NE(Statuses(c, 1000), first);
  // Every answer is 200 or 503. At a rate of 0.3 over 1000 answers about 300 should fail, and the
  // range 250 to 350 allows for chance.
  const auto failed = std::count(first.begin(), first.end(), 503);
  EXPECT_EQ(std::count(first.begin(), first.end(), 200) + failed, 1000);
  EXPECT_GT(failed, 250);
  EXPECT_LT(failed, 350);
  Service plain;
  for (const int status : Statuses(plain, 200)) EXPECT_EQ(status, 200);
}

TEST(SearchDemoService, RateLimitAnswers429WithTheSecondsToWait) {
  // At most two searches in one second. Trace: t0 and t0+100ms pass, and t0+200ms is the third. At
  // t0+1000ms the t0 search has left, and t0+1050ms finds t0+100ms and t0+1000ms. At t0+1100ms
  // t0+100ms is gone too. The refused t0+200ms must not count, or t0+1000ms would be refused.
  Service service({.rateLimit = 2});
  const auto t0 = Service::Clock::now();
  EXPECT_EQ(service.Answer(kSearch, t0).status, 200);
  EXPECT_EQ(service.Answer(kSearch, t0 + 100ms).status, 200);
  const ScriptedResponse throttled = service.Answer(kSearch, t0 + 200ms);
  EXPECT_EQ(throttled.status, 429);
  EXPECT_EQ(throttled.headerLines, (std::vector<std::string>{"Content-Type: application/json", "Retry-After: 1"}));
  EXPECT_EQ(service.Answer(kSearch, t0 + 1000ms).status, 200) << "the first search has left the second";
  EXPECT_EQ(service.Answer(kSearch, t0 + 1050ms).status, 429);
  EXPECT_EQ(service.Answer(kSearch, t0 + 1100ms).status, 200);
}

TEST(SearchDemoService, VerifyAfterSendsEverySearchAfterTheKthAway) {
  // After two searches every further search is redirected to the verification page. That page
  // answers 200 and carries no search-line2 result markup, and an unknown path gets 404.
  Service service({.verifyAfter = 2});
  EXPECT_EQ(Statuses(service, 2), (std::vector<int>{200, 200}));
  const ScriptedResponse redirect = service.Answer(kSearch);
  EXPECT_EQ(redirect.status, 302);
  EXPECT_NE(std::find(redirect.headerLines.begin(), redirect.headerLines.end(), "Location: /verify?from=search"),
            redirect.headerLines.end());
  EXPECT_EQ(service.Answer(kSearch).status, 302);
  const ScriptedResponse page = service.Answer(Get("/verify?from=search"));
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find("search-line2"), std::string::npos) << "no results on it";
  EXPECT_EQ(service.Answer(Get("/elsewhere")).status, 404);
}

}  // namespace
}  // namespace tandrel::searchdemo
