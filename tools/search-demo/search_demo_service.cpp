/*
 * Routes each request: GET /verify gets a fixed HTML page, anything other than GET on the search
 * path gets 404, and a search passes three checks in order under one mutex (the verify-after
 * redirect, the rate limit, then the random 503) before SearchAnswer builds the page. The search
 * count, the window of recent timestamps and the generator are shared by all callers, which is why
 * they sit behind the lock; the page is built after the lock is released.
 */
#include "tools/search-demo/search_demo_service.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tools/search-demo/search_demo_pages.h"

namespace tandrel::searchdemo {

namespace {

constexpr std::chrono::seconds kRateWindow{1};

// "请完成安全验证" in a page that holds no search results.
constexpr std::string_view kVerifyPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>\xe5\xae\x89\xe5\x85\xa8\xe9\xaa\x8c\xe8\xaf\x81"
    "</title></head><body><p>\xe8\xaf\xb7\xe5\xae\x8c\xe6\x88\x90\xe5\xae\x89\xe5\x85\xa8\xe9\xaa\x8c\xe8\xaf\x81"
    "</p></body></html>";


}  // namespace

Service::Service(ServiceOptions options) : options_(options), random_(options.seed) {}

std::optional<ScriptedResponse> Service::Throttle(Clock::time_point now) {
  if (options_.rateLimit == 0) return std::nullopt;
  while (!recent_.empty() && now - recent_.front() >= kRateWindow) recent_.pop_front();
  // Called with mutex_ held; after the pruning above, recent_ holds only searches let through less
  // than a second ago, and a refused search is not added, so being throttled does not push the
  // window back.
  if (recent_.size() < options_.rateLimit) {
    recent_.push_back(now);
    return std::nullopt;
  }
  // Whole seconds until the oldest search leaves the window, at least one.
  const auto wait = std::chrono::ceil<std::chrono::seconds>(recent_.front() + kRateWindow - now);
  // E.g. with a limit of 2, the oldest search at 0.3 s and now at 0.9 s, the window frees at 1.3
  // s, 0.4 s away, which ceil turns into Retry-After: 1; max keeps the header at 1 or more.
  ScriptedResponse response = ScriptedResponse::Text("{\"errno\":429,\"errmsg\":\"too many requests\"}", 429,
                                                     "application/json");
  response.Header("Retry-After: " + std::to_string(std::max<long long>(1, wait.count())));
  return response;
}

ScriptedResponse SearchAnswer(const RecordedRequest& request) {
  const std::string query = request.Query();
  const std::string word = QueryValue(query, "q").value_or("");
  const std::string pn = QueryValue(query, "pn").value_or("0");
  char* end = nullptr;
  // pn defaults to "0"; an empty, non-numeric, negative or over-1000 pn gets 400, so
  // SearchPageBody only ever sees pages 0 to 1000.
  const long page = std::strtol(pn.c_str(), &end, 10);
  if (pn.empty() || *end != '\0' || page < 0 || page > 1000) {
    return ScriptedResponse::Text("{\"errno\":1,\"errmsg\":\"bad pn\"}", 400, "application/json");
  }
  ScriptedResponse response =
      ScriptedResponse::Text(SearchPageBody(word, static_cast<int>(page)), 200, "application/json; charset=utf-8");
  // Like the real service it hands out a session cookie that a client need not return.
  response.SetCookie("DEMOSID=" + std::to_string(query.size() * 7919 % 100000) + "; path=/");
  return response;
}

ScriptedResponse Service::Answer(const RecordedRequest& request, Clock::time_point now) {
  // The verify page is served apart from the counters, so redirected clients can load it however
  // many searches have been made.
  if (request.method == "GET" && request.Path() == kVerifyPath) {
    return ScriptedResponse::Text(std::string(kVerifyPage), 200, "text/html; charset=utf-8");
  }
  if (request.method != "GET" || request.Path() != kSearchPath) {
    return ScriptedResponse::Text("not found", 404, "text/plain");
  }
  {
    std::lock_guard lock(mutex_);
    // Counts every search, including those later throttled or failed, so verify-after K lets
    // exactly the first K searches past the redirect.
    ++searches_;
    if (options_.verifyAfter && searches_ > *options_.verifyAfter) {
      return ScriptedResponse::Redirect(std::string(kVerifyPath) + "?from=search");
    }
    // Only searches that were not redirected reach the rate limit, so redirects use none of it.
    if (auto throttled = Throttle(now)) return std::move(*throttled);
    // Plain generator output, the same sequence with every standard library.
    if (options_.failRate > 0 && static_cast<double>(random_()) < options_.failRate * 4294967296.0) {
      // The test above draws one value per search that reaches it; mt19937 yields values below
      // 2^32, so comparing with failRate × 2^32 fails that share, and a fixed seed fails the same
      // positions in that sequence.
      return ScriptedResponse::Text("{\"errno\":503,\"errmsg\":\"busy\"}", 503, "application/json");
    }
  }
  // Built outside the lock, so one thread rendering a page does not hold up the others.
  return SearchAnswer(request);
}

}  // namespace tandrel::searchdemo
