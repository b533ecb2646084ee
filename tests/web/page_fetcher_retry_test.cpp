// PageFetcher's retries and redirect judgement against the loopback server:
// what is tried again and after which wait, that nothing else goes out while
// a request waits, and that a cancel ends the wait.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/httpserver/http_server.h"
#include "web/page_fetcher.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;

// Drives PageFetcher's retry path against a loopback HttpServer: each test scripts answers with
// Enqueue or SetHandler, fetches, then checks what the server recorded and the RetryNotice entries
// the reporter collected. The fixture's Options turns retries on and swaps the pace for one that
// returns zero, so a notice still carries the wait the fetcher chose while the test never sleeps
// for it. A SendGate shared through the options lets one fetcher's wait hold back others, and a
// CancellationToken in the options ends a wait. One PageFetcher serves every case of a test, so
// nothing of one request may carry into the next.
std::string Text(const ByteArray& body) { return std::string(body.begin(), body.end()); }

// An IMF-fixdate `ahead` from now.
std::string HttpDateAhead(std::chrono::seconds ahead) {
  // to_time_t drops the fraction of a second, so the date can name a moment up to a second earlier
  // than now plus ahead; gmtime gives UTC to match the GMT in the format.
  const std::time_t when = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + ahead);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&when));
  return text;
}

class PageFetcherRetry : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }

  // Retries on, every wait over at once, each notice kept.
  FetchOptions Options(std::uint32_t retries) {
    FetchOptions options;
    options.retry.retries = retries;
    // The pace maps the wait the fetcher asked for onto the wait it actually sleeps; returning
    // zero skips the sleep without changing the wait reported in the notice.
    options.retry.pace = [](std::chrono::milliseconds) { return 0ms; };
    return options;
  }
  RetryReport Recorder() {
    // Captures this, so the reporter is only valid while the fixture lives; each test clears or
    // checks notices_ itself.
    return [this](const RetryNotice& notice) { notices_.push_back(notice); };
  }

  HttpServer server_;
  PageFetcher fetcher_;
  std::vector<RetryNotice> notices_;
};

TEST_F(PageFetcherRetry, AnswersTriedAgainAndTheWaitsAsked) {
  const auto withHeader = [](int status, std::string header) {
    ScriptedResponse response = ScriptedResponse::Text("failed", status);
    if (!header.empty()) response.Header(std::move(header));
    return response;
  };
  // Each case scripts a failing first answer followed by "second"; a retried case must end on
  // "second" after one notice. For example, the 429 asking for 600 s expects a notice of 60 s, and
  // a 404 carrying Retry-After is still not tried again.
  const struct {
    const char* name;
    ScriptedResponse first;
    bool retried;
    std::chrono::milliseconds wait;  // asked, when retried
  } cases[] = {
      {"503", withHeader(503, ""), true, 1s},
      {"503 asking for 7 s", withHeader(503, "Retry-After: 7"), true, 7s},
      {"429 asking for 600 s", withHeader(429, "Retry-After: 600"), true, 60s},
      {"429 asking till a date", withHeader(429, "Retry-After: " + HttpDateAhead(30s)), true, 30s},
      {"408", withHeader(408, ""), true, 1s},
      {"500", withHeader(500, ""), true, 1s},
      {"502", withHeader(502, ""), true, 1s},
      {"504", withHeader(504, ""), true, 1s},
      {"reset connection", ScriptedResponse::Drop(), true, 1s},
      {"404", withHeader(404, "Retry-After: 1"), false, {}},
      {"403", withHeader(403, ""), false, {}},
      {"501", withHeader(501, ""), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Requests and notices are cleared per case so the counts below belong to this case alone.
    server_.ClearRequests();
    notices_.clear();
    server_.Enqueue(c.first);
    server_.Enqueue(ScriptedResponse::Text("second"));
    const RequestOutcome outcome = fetcher_.Get(server_.Url("/page?n=1"), Options(1), Recorder());
    EXPECT_EQ(server_.RequestCount(), c.retried ? 2u : 1u) << "ended with " << outcome.errorCode;
    ASSERT_EQ(notices_.size(), c.retried ? 1u : 0u);
    if (c.retried) {
      EXPECT_EQ(Text(outcome.body), "second");
      EXPECT_EQ(notices_[0].retry, 1u);
      // A date is read to the second, and a second may pass meanwhile.
      EXPECT_LE(notices_[0].wait, c.wait);
      // With HttpDateAhead(30s) the date may be truncated by up to a second and read up to a
      // second later, so a wait of 28 s to 30 s passes.
      EXPECT_GE(notices_[0].wait, c.wait - 2s);
    } else {
      // Without a retry the queued "second" is still waiting; the drain fetch below consumes it,
      // or the next case would receive it as its first answer.
      EXPECT_EQ(outcome.status, c.first.status);
      (void)fetcher_.Get(server_.Url("/drain"));  // takes the unused second answer
    }
  }
}

TEST_F(PageFetcherRetry, BacksOffUntilTheTriesAreSpentAndTellsEachTry) {
  // One first try plus three retries makes four requests, so four busy answers are queued.
  for (int i = 0; i < 4; ++i) server_.Enqueue(ScriptedResponse::Text("busy", 503));
  const RequestOutcome spent = fetcher_.Get(server_.Url("/a"), Options(3), Recorder());
  EXPECT_EQ(spent.status, 503) << "the last try's answer";
  EXPECT_EQ(server_.RequestCount(), 4u);
  ASSERT_EQ(notices_.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(notices_[i].retry, i + 1);
    EXPECT_EQ(notices_[i].failure.status, 503);
    // The wait doubles with each retry: 1000 << i gives 1000, 2000 and 4000 ms for retries 1, 2
    // and 3.
    EXPECT_EQ(notices_[i].wait, std::chrono::milliseconds(1000 << i));
  }
  // Without retries a failure is the answer at once.
  server_.Enqueue(ScriptedResponse::Text("busy", 503));
  // With zero retries the single 503 is returned at once: the server count rises from 4 to 5 and
  // no notice is added.
  EXPECT_EQ(fetcher_.Get(server_.Url("/b"), Options(0), Recorder()).status, 503);
  EXPECT_EQ(server_.RequestCount(), 5u);
  EXPECT_EQ(notices_.size(), 3u);
}

TEST_F(PageFetcherRetry, RequestsStartedBehindARetryWaitForIt) {
  server_.Enqueue(ScriptedResponse::Text("busy", 503));
  server_.SetHandler([](const RecordedRequest& request) { return ScriptedResponse::Text("for " + request.target); });
  const FetchOptions options = Options(2);
  // Two requests are started on one fetcher; the queued 503 goes to /one, and the handler answers
  // everything after it.
  fetcher_.Start(server_.Url("/one"), options);
  fetcher_.Start(server_.Url("/two"), options);
  ASSERT_TRUE(server_.WaitForRequests(1, 10s));
  // Finish hands back outcomes in the order they were started, and /one is finished only after its
  // retry succeeds.
  EXPECT_EQ(Text(fetcher_.Finish(Recorder()).body), "for /one");
  EXPECT_EQ(Text(fetcher_.Finish(Recorder()).body), "for /two");
  std::vector<std::string> order;
  for (const RecordedRequest& request : server_.Requests()) order.push_back(request.target);
  // /two reaches the server only after the retry of /one, showing that a started request does not
  // overtake a waiting retry.
  EXPECT_EQ(order, (std::vector<std::string>{"/one", "/one", "/two"}));
  EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(PageFetcherRetry, AWaitHoldsBackEveryFetcherOfTheGate) {
  auto gate = std::make_shared<SendGate>();
  FetchOptions options = Options(1);
  options.retry.gate = gate;
  // A real 400 ms wait here, so the gate stays held long enough for the second fetcher to arrive
  // during it.
  options.retry.pace = [](std::chrono::milliseconds) { return 400ms; };
  std::mutex mutex;
  std::vector<std::string> order;
  SendGate::Clock::time_point otherArrived;
  // The handler may run on server threads while the test reads order, so the mutex guards both
  // order and otherArrived; only the first request gets 503.
  server_.SetHandler([&](const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    order.push_back(request.target);
    if (request.target == "/other") otherArrived = SendGate::Clock::now();
    return order.size() == 1 ? ScriptedResponse::Text("busy", 503) : ScriptedResponse::Text("ok");
  });
  std::thread other;
  SendGate::Clock::time_point holdEnd;
  const RequestOutcome outcome = fetcher_.Get(server_.Url("/busy"), options, [&](const RetryNotice&) {
    // Read inside the notice, when the gate already holds until the end of this wait; the second
    // fetcher's request must not arrive before that point.
    holdEnd = gate->HeldUntil();
    // A second fetcher of the same gate, asked during the wait, sends only after it.
    other = std::thread([&] {
      PageFetcher second;
      EXPECT_EQ(Text(second.Get(server_.Url("/other"), options).body), "ok");
    });
  });
  // The thread captures locals by reference and must be joined before they go out of scope; a
  // joinable std::thread also terminates the program if it is destroyed.
  other.join();
  EXPECT_EQ(Text(outcome.body), "ok");
  std::lock_guard lock(mutex);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], "/busy");
  // Only the first entry is fixed; the retry of /busy and /other may reach the server in either
  // order once the hold ends.
  EXPECT_GE(otherArrived, holdEnd);
}

TEST_F(PageFetcherRetry, TimeHeldByTheGateIsNotCountedAgainstTheTimeout) {
  std::mutex mutex;
  std::vector<SendGate::Clock::time_point> arrivals;
  server_.SetHandler([&](const RecordedRequest&) {
    std::lock_guard lock(mutex);
    arrivals.push_back(SendGate::Clock::now());
    return ScriptedResponse::Text("ok");
  });
  auto gate = std::make_shared<SendGate>();
  FetchOptions options;
  // The hold set below is 3 s, longer than this 2 s timeout, so a case passes only if time spent
  // held is left out of the timeout.
  options.timeoutSeconds = 2;
  options.retry.gate = gate;
  const struct {
    const char* name;
    bool started;  // Start and Finish rather than Get
    std::uint32_t retries;
  } cases[] = {{"Get, no retries of its own", false, 0}, {"Start and Finish, retries", true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same gate and options serve both cases; only the retry count differs, which covers both
    // Get and Start/Finish.
    options.retry.retries = c.retries;
    {
      std::lock_guard lock(mutex);
      arrivals.clear();
    }
    // Another page of the crawl waits 3 s for its retry: this one is held that long.
    gate->HoldUntil(SendGate::Clock::now() + 3s);
    RequestOutcome outcome;
    if (c.started) {
      fetcher_.Start(server_.Url("/held"), options);
      outcome = fetcher_.Finish();
    } else {
      outcome = fetcher_.Get(server_.Url("/held"), options);
    }
    EXPECT_EQ(outcome.end, RequestEnd::kResponse) << "error " << outcome.errorCode;
    EXPECT_EQ(Text(outcome.body), "ok");
    std::lock_guard lock(mutex);
    ASSERT_EQ(arrivals.size(), 1u);
    // The single request must arrive no earlier than the end of the hold.
    EXPECT_GE(arrivals.back(), gate->HeldUntil()) << "sent while held";
  }
}

TEST_F(PageFetcherRetry, CancelEndsTheWaitAtOnce) {
  server_.SetHandler([](const RecordedRequest&) {
    return ScriptedResponse::Text("busy", 503).Header("Retry-After: 60");
  });
  CancellationToken cancel;
  FetchOptions options = Options(2);
  // An empty pace makes the fetcher sleep the full 60 s it asked for, so only the cancel below can
  // end the wait within the test.
  options.retry.pace = {};  // the whole minute
  options.cancel = &cancel;
  std::thread stopper;
  const RequestOutcome outcome = fetcher_.Get(server_.Url("/a"), options, [&](const RetryNotice& notice) {
    EXPECT_EQ(notice.wait, 60s);
    // Started from the notice, which comes just before the fetcher starts waiting; the cancel 100
    // ms later must cut the wait short.
    stopper = std::thread([&] {
      std::this_thread::sleep_for(100ms);
      cancel.Cancel();
    });
  });
  stopper.join();
  EXPECT_EQ(outcome.end, RequestEnd::kCancelled);
  // Only the first try went out, so the cancel stopped the retry before it was sent.
  EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(PageFetcherRetry, RedirectsAreFollowedOnlyAlongThePath) {
  HttpServer other;
  ASSERT_TRUE(other.Start());
  other.SetHandler([](const RecordedRequest& request) { return ScriptedResponse::Text("other " + request.target); });
  FetchOptions options = Options(2);
  // With redirectsKeepPath a redirect is followed only when it keeps the same path, whatever host
  // or query it names.
  options.redirectsKeepPath = true;

  // To the same path on another host: followed, with the query it names.
  server_.Enqueue(ScriptedResponse::Redirect(other.Url("/search/get?pn=1&q=b")));
  // The redirect changes both host and query but keeps /search/get, so the answer comes from other
  // with the new query.
  EXPECT_EQ(Text(fetcher_.Get(server_.Url("/search/get?pn=1&q=a"), options, Recorder()).body),
            "other /search/get?pn=1&q=b");

  // Anywhere else: a failure that names where, never tried again.
  server_.Enqueue(ScriptedResponse::Redirect("/verify?token=1"));
  const RequestOutcome redirected = fetcher_.Get(server_.Url("/search/get?pn=2&q=a"), options, Recorder());
  EXPECT_EQ(redirected.end, RequestEnd::kRedirected);
  EXPECT_EQ(redirected.status, 302);
  // The relative Location is reported resolved against the page's own URL.
  EXPECT_EQ(redirected.location, server_.Url("/verify?token=1"));
  // server_ saw the first redirecting request and this one; the followed request went to other and
  // is not counted here.
  EXPECT_EQ(server_.RequestCount(), 2u);
  EXPECT_TRUE(notices_.empty());

  // Round and round on the path: given up after a bound.
  server_.SetHandler([&](const RecordedRequest&) { return ScriptedResponse::Redirect(server_.Url("/search/get")); });
  // Every answer redirects back to the same path, so following stops after some bound and reports
  // kErrorRedirectFailed.
  const RequestOutcome loop = fetcher_.Get(server_.Url("/search/get"), options, Recorder());
  EXPECT_EQ(loop.end, RequestEnd::kNetworkError);
  EXPECT_EQ(loop.errorCode, kErrorRedirectFailed);
}

}  // namespace
}  // namespace tandrel
