// Which failures are tried again, how often and how long the fetch waits
// first; where a redirect leads, which ones are followed and how a status
// text names them.
#include "web/fetch_policy.h"
#include "web/winhttp_errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using SystemTime = std::chrono::system_clock::time_point;

// 2026-12-14 03:00:00 UTC.
const SystemTime kNow = SystemTime(std::chrono::seconds(1797217200));

RequestOutcome Answer(int status, std::string retryAfter = {}) {
  RequestOutcome outcome;
  outcome.end = RequestEnd::kResponse;
  outcome.status = status;
  outcome.retryAfter = std::move(retryAfter);
  return outcome;
}

TEST(FetchPolicy, TransientFailuresAndTheWaitsTheyAsk) {
  const struct {
    const char* name;
    RequestOutcome outcome;
    std::uint32_t retry;  // 1 for the first retry
    bool transient;
    std::chrono::milliseconds wait;  // asked when transient
  } cases[] = {
      {"503, first retry", Answer(503), 1, true, 1s},
      {"503, second retry", Answer(503), 2, true, 2s},
      {"503, third retry", Answer(503), 3, true, 4s},
      {"503, fifth retry", Answer(503), 5, true, 16s},
      {"503, tenth retry stays capped", Answer(503), 10, true, 60s},
      {"429 with seconds", Answer(429, "7"), 1, true, 7s},
      {"429 with blanks around the seconds", Answer(429, " 3 "), 2, true, 3s},
      {"429 asking for none", Answer(429, "0"), 3, true, 0s},
      {"503 asking past the cap", Answer(503, "600"), 1, true, 60s},
      {"503 with an HTTP date", Answer(503, "Mon, 14 Dec 2026 03:00:42 GMT"), 1, true, 42s},
      {"503 with an obsolete date", Answer(503, "Monday, 14-Dec-26 03:01:00 GMT"), 1, true, 60s},
      {"503 with an asctime date", Answer(503, "Mon Dec 14 03:00:05 2026"), 1, true, 5s},
      {"503 with a date past", Answer(503, "Sun, 13 Dec 2026 03:00:00 GMT"), 1, true, 0s},
      {"503 with a value of nonsense", Answer(503, "soon"), 2, true, 2s},
      {"503 with a negative value", Answer(503, "-5"), 1, true, 1s},
      {"408", Answer(408), 1, true, 1s},
      {"500", Answer(500), 1, true, 1s},
      {"502", Answer(502), 1, true, 1s},
      {"504", Answer(504), 1, true, 1s},
      {"timeout", FailedRequest(RequestEnd::kTimedOut, 12002), 1, true, 1s},
      {"refused", FailedRequest(RequestEnd::kNetworkError, 12029), 2, true, 2s},
      {"reset", FailedRequest(RequestEnd::kNetworkError, 12030), 1, true, 1s},
      {"reset, as the socket says", FailedRequest(RequestEnd::kNetworkError, 10054), 1, true, 1s},
      {"name not resolved", FailedRequest(RequestEnd::kNetworkError, 12007), 1, true, 1s},
      {"closed before a whole answer", FailedRequest(RequestEnd::kNetworkError, 12152), 1, true, 1s},
      {"200", Answer(200), 1, false, {}},
      {"404", Answer(404), 1, false, {}},
      {"403 with Retry-After", Answer(403, "5"), 1, false, {}},
      {"400", Answer(400), 1, false, {}},
      {"501", Answer(501), 1, false, {}},
      {"certificate rejected", FailedRequest(RequestEnd::kNetworkError, 12175), 1, false, {}},
      {"invalid URL", FailedRequest(RequestEnd::kNetworkError, 12005), 1, false, {}},
      {"body over the cap", FailedRequest(RequestEnd::kBodyTooLarge), 1, false, {}},
      {"redirected", FailedRequest(RequestEnd::kRedirected), 1, false, {}},
      {"cancelled", FailedRequest(RequestEnd::kCancelled), 1, false, {}},
      {"no request object", FailedRequest(RequestEnd::kNoRequestObject), 1, false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTransientFailure(c.outcome), c.transient) << c.name;
    if (c.transient) {
      EXPECT_EQ(RetryWait(c.outcome, c.retry, kNow), c.wait) << c.name;
    }
  }
}

TEST(FetchPolicy, RetryAfterValuesThatAreNeitherSecondsNorDates) {
  for (const char* value : {"", "1.5", "in 5 s", "Mon, 32 Dec 2026 03:00:00 GMT", "Mon, 14 Foo 2026 03:00:00 GMT",
                            "Mon, 14 Dec 2026 25:00:00 GMT", "Mon, 14 Dec 2026"}) {
    EXPECT_FALSE(ParseRetryAfter(value, kNow)) << value;
  }
}

TEST(FetchPolicy, GateHoldsUntilTheLatestTimeAsked) {
  SendGate gate;
  const auto now = SendGate::Clock::now();
  EXPECT_LT(gate.HeldUntil(), now);
  gate.HoldUntil(now + 5s);
  gate.HoldUntil(now + 1s);
  EXPECT_EQ(gate.HeldUntil(), now + 5s);
  gate.HoldUntil(now + 9s);
  EXPECT_EQ(gate.HeldUntil(), now + 9s);
}

TEST(FetchPolicy, RedirectTargetsAndHowTheyAreShown) {
  const std::wstring base = L"https://m.example.com:8443/search/get?pn=0&q=a";
  const struct {
    const wchar_t* location;
    const wchar_t* resolved;
    const wchar_t* path;
  } cases[] = {
      {L"http://other.example.com/search/get?pn=0", L"http://other.example.com/search/get?pn=0", L"/search/get"},
      {L"//cdn.example.com/verify?x=1", L"https://cdn.example.com/verify?x=1", L"/verify"},
      {L"/verify?from=search", L"https://m.example.com:8443/verify?from=search", L"/verify"},
      {L"login#top", L"https://m.example.com:8443/search/login#top", L"/search/login"},
  };
  for (const auto& c : cases) {
    const std::wstring resolved = ResolveLocation(base, c.location);
    EXPECT_EQ(resolved, c.resolved);
    EXPECT_EQ(UrlPath(resolved), c.path);
  }
  EXPECT_EQ(UrlPath(L"http://h"), L"/");
  EXPECT_EQ(UrlPath(L"http://h?x"), L"/");
  EXPECT_EQ(UrlHostAndPath("https://user:secret@verify.example.com:8443/check?token=abc#x"),
            "verify.example.com:8443/check");
  EXPECT_EQ(UrlHostAndPath("http://127.0.0.1:8765/verify?from=search"), "127.0.0.1:8765/verify");
  EXPECT_EQ(UrlHostAndPath("http://example.com"), "example.com");
}

TEST(FetchPolicy, RetriesAreBoundedAndOnlyTransientFailuresTryAgain) {
  RequestOutcome refused = FailedRequest(RequestEnd::kNetworkError, kErrorCannotConnect);
  const struct {
    const char* name;
    std::uint32_t asked;
    std::uint32_t kept;
    RequestOutcome outcome;
    std::uint32_t attempt;
    bool again;
  } cases[] = {
      {"none asked: never again", 0, 0, Answer(503), 0, false},
      {"first try of two", kDefaultRetries, 2, Answer(503), 0, true},
      {"last retry of two", kDefaultRetries, 2, Answer(503), 1, true},
      {"retries used up", kDefaultRetries, 2, Answer(503), 2, false},
      {"a refused connection", 1, 1, refused, 0, true},
      {"a page that is not there", 5, 5, Answer(404), 0, false},
      {"an answer", 5, 5, Answer(200), 0, false},
      {"a cancelled request", 5, 5, FailedRequest(RequestEnd::kCancelled), 0, false},
      {"more than the most: the most", 9, kMaxRetries, Answer(429), kMaxRetries - 1, true},
      {"the most used up", 9, kMaxRetries, Answer(429), kMaxRetries, false},
  };
  for (const auto& c : cases) {
    const FetchPolicy policy(c.asked);
    EXPECT_EQ(policy.Retries(), c.kept) << c.name;
    EXPECT_EQ(policy.TryAgain(c.outcome, c.attempt), c.again) << c.name;
  }
  EXPECT_EQ(FetchPolicy().Retries(), 0u);
}

TEST(FetchPolicy, RedirectsFollowedOnlyAlongThePathAndNeverDownToHttp) {
  using Kind = RedirectVerdict::Kind;
  const std::wstring path = L"/search/get";
  const struct {
    const char* name;
    const wchar_t* at;
    const wchar_t* location;
    int hop;
    Kind kind;
    const wchar_t* url;
  } cases[] = {
      {"up to https", L"http://m.example.com/search/get?q=a", L"https://m.example.com/search/get?q=a", 0,
       Kind::kFollow, L"https://m.example.com/search/get?q=a"},
      {"another host, same path", L"https://m.example.com/search/get?q=a", L"https://m2.example.com/search/get?q=a",
       0, Kind::kFollow, L"https://m2.example.com/search/get?q=a"},
      {"relative, same path", L"http://h:8765/search/get?q=a", L"/search/get?q=b", 3, Kind::kFollow,
       L"http://h:8765/search/get?q=b"},
      {"down to http", L"https://m.example.com/search/get?q=a", L"http://m.example.com/search/get?q=a", 0,
       Kind::kRefuse, L"http://m.example.com/search/get?q=a"},
      {"down to http, scheme in capitals", L"HTTPS://m.example.com/search/get", L"HTTP://m.example.com/search/get",
       0, Kind::kRefuse, L"HTTP://m.example.com/search/get"},
      {"off the path", L"http://h/search/get?q=a", L"/verify?from=search", 0, Kind::kRefuse, L"http://h/verify?from=search"},
      {"no location", L"http://h/search/get?q=a", L"", 0, Kind::kRefuse, L"http://h/search/"},
      {"one hop too many", L"http://h/search/get?q=a", L"/search/get?q=a", kMaxRedirects, Kind::kTooMany,
       L"http://h/search/get?q=a"},
      {"the last hop allowed", L"http://h/search/get?q=a", L"/search/get?q=a", kMaxRedirects - 1, Kind::kFollow,
       L"http://h/search/get?q=a"},
  };
  for (const auto& c : cases) {
    const RedirectVerdict verdict = FetchPolicy::JudgeRedirect(c.at, c.location, path, c.hop);
    EXPECT_EQ(verdict.kind, c.kind) << c.name;
    EXPECT_EQ(verdict.url, c.url) << c.name;
  }
  EXPECT_TRUE(FetchPolicy(0, true).JudgesRedirects());
  EXPECT_FALSE(FetchPolicy(2).JudgesRedirects());
}

}  // namespace
}  // namespace tandrel
