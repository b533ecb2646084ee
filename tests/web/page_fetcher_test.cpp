// PageFetcher against the loopback server: what reaches the wire, how each
// request ends, cancellation, and that nothing of one request reaches the next.
#include "web/page_fetcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/web/own_header_lines.h"
#include "tools/httpserver/http_server.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs PageFetcher against a loopback HttpServer and compares the RequestOutcome (end, status,
// errorCode, body) with what the server recorded. Tests either queue ScriptedResponses, which are
// served in order, or install a handler, then call Get, or Start several requests and Finish them
// in the order they were started. CancellationTokens in the FetchOptions end requests while they
// are sent, waiting or queued behind others. LiveFetchWorkers counts running workers, so the last
// test can check that cancelled requests leave no worker behind once they end.
std::string Text(const ByteArray& body) { return std::string(body.begin(), body.end()); }

// The caller's header lines in any order: the two senders order them differently.
std::vector<std::string> OwnLines(const RecordedRequest& request) {
  // OwnHeaderLines drops Host, Connection, Content-Length and Cache-Control; sorting what remains
  // makes the comparison ignore order.
  std::vector<std::string> out = testing::OwnHeaderLines(request);
  std::sort(out.begin(), out.end());
  return out;
}

class PageFetcherWire : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  HttpServer server_;
  PageFetcher fetcher_;
};

TEST_F(PageFetcherWire, OutcomeTellsHowTheRequestEnded) {
  HttpServer closed;
  // Starting and then stopping a server leaves a loopback port that was just in use and now
  // refuses connections.
  ASSERT_TRUE(closed.Start());
  const std::string refusedUrl = closed.Url("/gone");
  closed.Stop();
  ScriptedResponse slow = ScriptedResponse::Text("too late");
  // The 30 s delay is far past the 2 s timeout set below, so this case must end as timed out.
  slow.delay = 30s;
  ScriptedResponse lateBody = ScriptedResponse::Text(std::string(200000, 'b'));
  // The header arrives first and the body 400 ms later, still well within the timeout, so reading
  // must wait for the rest of the body.
  lateBody.bodyDelay = 400ms;
  std::string binary(3 * 1024 * 1024 + 7, '\0');
  // The first byte is zero and others follow, so a body cut at a zero byte or handled as text
  // would fail the comparison; the length is 7 bytes past 3 MiB.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 131) ^ (i >> 11));
  // The two cap cases bracket the limit: 4096 bytes under a 4096 cap is a normal response, while
  // 5000 bytes ends as kBodyTooLarge with status 0 and no body.
  const struct {
    const char* name;
    std::string url;
    std::optional<ScriptedResponse> response;
    std::size_t maxBodyBytes;
    RequestEnd end;
    int status;
    unsigned long errorCode;
    std::string body;
  } cases[] = {
      {"ok", server_.Url("/ok?q=%B1%F9"), ScriptedResponse::Text("page"), kMaxBodyBytes, RequestEnd::kResponse, 200, 0,
       "page"},
      {"http error", server_.Url("/e"), ScriptedResponse::Text("gone", 404), kMaxBodyBytes, RequestEnd::kResponse, 404,
       0, "gone"},
      {"refused", refusedUrl, std::nullopt, kMaxBodyBytes, RequestEnd::kNetworkError, 0, 12029, ""},
      {"timeout", server_.Url("/slow"), slow, kMaxBodyBytes, RequestEnd::kTimedOut, 0, 12002, ""},
      {"over a small cap", server_.Url("/cap"), ScriptedResponse::Text(std::string(5000, 'y')), 4096,
       RequestEnd::kBodyTooLarge, 0, 0, ""},
      {"at the cap", server_.Url("/cap"), ScriptedResponse::Text(std::string(4096, 'y')), 4096, RequestEnd::kResponse,
       200, 0, std::string(4096, 'y')},
      {"body well after the header", server_.Url("/late"), lateBody, kMaxBodyBytes, RequestEnd::kResponse, 200, 0,
       std::string(200000, 'b')},
      {"large binary body", server_.Url("/big"), ScriptedResponse::Text(binary, 200, "application/octet-stream"),
       kMaxBodyBytes, RequestEnd::kResponse, 200, 0, binary},
      {"no such scheme", "ftp://127.0.0.1/x", std::nullopt, kMaxBodyBytes, RequestEnd::kNetworkError, 0, 12006, ""},
  };
  for (const auto& c : cases) {
    // Cases that never reach the server queue no answer, so later cases still receive their own.
    if (c.response) server_.Enqueue(*c.response);
    FetchOptions o;
    o.timeoutSeconds = 2;
    o.maxBodyBytes = c.maxBodyBytes;
    const auto start = Clock::now();
    const RequestOutcome outcome = fetcher_.Get(c.url, o);
    // No case may take longer than 8 s; the slow case is held back 30 s, so only the 2 s timeout
    // keeps it inside the bound.
    EXPECT_LT(Clock::now() - start, 8s) << c.name;
    EXPECT_EQ(outcome.end, c.end) << c.name;
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.errorCode, c.errorCode) << c.name;
    // Compared with == rather than EXPECT_EQ so that a mismatch on a body of several megabytes
    // reports only its size.
    EXPECT_TRUE(Text(outcome.body) == c.body) << c.name << ": " << outcome.body.size() << " bytes";
  }
}

TEST_F(PageFetcherWire, FailuresWithoutAnAnswer) {
  // One byte over kMaxBodyBytes with the body held back 30 s: the fetcher must refuse on the
  // announced length, and the 10 s bound below shows it did not wait for the bytes.
  ScriptedResponse huge = ScriptedResponse::Text(std::string(kMaxBodyBytes + 1, 'x'));
  huge.bodyDelay = 30s;  // announced over the cap: not waited for
  const struct {
    const char* name;
    ScriptedResponse response;
    RequestEnd end;
  } cases[] = {
      {"dropped connection", ScriptedResponse::Drop(), RequestEnd::kNetworkError},
      {"announced over the cap", huge, RequestEnd::kBodyTooLarge},
  };
  for (const auto& c : cases) {
    server_.Enqueue(c.response);
    const auto start = Clock::now();
    const RequestOutcome outcome = fetcher_.Get(server_.Url("/x"));
    EXPECT_LT(Clock::now() - start, 10s) << c.name;
    EXPECT_EQ(outcome.end, c.end) << c.name;
    // Only network errors are checked for a code, and only that it is nonzero, since a dropped
    // connection can end in more than one way.
    if (c.end == RequestEnd::kNetworkError) {
      EXPECT_NE(outcome.errorCode, 0u) << c.name;
    }
    EXPECT_TRUE(outcome.body.empty()) << c.name;
  }
}

// The harvest switched to this fetcher from SendWebRequest: the site must see the same request.
TEST_F(PageFetcherWire, SendsTheHeaderLinesOfSendWebRequest) {
  const std::string url = server_.Url("/s?word=%B1%F9&pn=1");
  // The third extra carries two header lines joined by CRLF, and both must arrive the same way
  // from either sender.
  for (const std::string extra : {"", "User-Agent: Mozilla/5.0 (Linux; Android 10) Mobile", "X-One: 1\r\nAccept: text/html"}) {
    server_.ClearRequests();
    server_.Enqueue(ScriptedResponse::Text("ok"));
    server_.Enqueue(ScriptedResponse::Text("ok"));
    WebRequestOptions wo;
    wo.extraHeaders = extra;
    (void)WebRequest(url, wo);
    FetchOptions fo;
    fo.extraHeaders = extra;
    EXPECT_EQ(fetcher_.Get(url, fo).status, 200);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, requests[0].target);
    EXPECT_EQ(OwnLines(requests[1]), OwnLines(requests[0])) << extra;
  }
}

TEST_F(PageFetcherWire, CookiesAndRedirects) {
  // A cookie set by one answer is never sent back; a redirect is followed.
  server_.Enqueue(ScriptedResponse::Text("first").SetCookie("session=abc; path=/"));
  // Sent for /two, which the fetcher follows to /next, the third request recorded below.
  server_.Enqueue(ScriptedResponse::Redirect(server_.Url("/next")).SetCookie("moved=1"));
  server_.Enqueue(ScriptedResponse::Text("final"));
  EXPECT_EQ(Text(fetcher_.Get(server_.Url("/one")).body), "first");
  const RequestOutcome outcome = fetcher_.Get(server_.Url("/two"));
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(Text(outcome.body), "final");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].target, "/next");
  // Header returns something testable as false when no Cookie line was sent, so neither the first
  // answer's cookie nor the redirect's reaches a later request.
  for (const auto& request : requests) EXPECT_FALSE(request.Header("Cookie")) << request.target;
}

TEST_F(PageFetcherWire, StartedRequestsGoOutOneAfterAnotherWhileTheCallerWorks) {
  std::atomic<int> inFlight{0};
  std::atomic<int> mostInFlight{0};
  server_.SetHandler([&](const RecordedRequest& request) {
    const int now = ++inFlight;
    // Raises mostInFlight to now unless it is already at least as high; on failure
    // compare_exchange_weak reloads most and the loop checks again.
    for (int most = mostInFlight; now > most && !mostInFlight.compare_exchange_weak(most, now);) {
    }
    std::this_thread::sleep_for(20ms);
    --inFlight;
    return ScriptedResponse::Text("for " + request.target);
  });
  fetcher_.Start(server_.Url("/one"));
  fetcher_.Start(server_.Url("/two"));
  fetcher_.Start(server_.Url("/three"));
  // Started counts requests begun and not yet finished.
  EXPECT_EQ(fetcher_.Started(), 3u);
  // All three go out before anyone waits for them, one after another.
  ASSERT_TRUE(server_.WaitForRequests(3, 60s));
  EXPECT_EQ(Text(fetcher_.Finish().body), "for /one");
  EXPECT_EQ(Text(fetcher_.Finish().body), "for /two");
  EXPECT_EQ(Text(fetcher_.Finish().body), "for /three");
  EXPECT_EQ(fetcher_.Started(), 0u);
  EXPECT_EQ(mostInFlight, 1);
  // A Finish with nothing started still returns an outcome, ending as kNoRequestObject.
  EXPECT_EQ(fetcher_.Finish().end, RequestEnd::kNoRequestObject) << "nothing was started";
}

TEST_F(PageFetcherWire, RequestsStartedBehindALeftOneAreDroppedUnsent) {
  ScriptedResponse slow = ScriptedResponse::Text("never");
  slow.delay = 90s;
  server_.Enqueue(slow);
  CancellationToken token;
  FetchOptions o;
  o.cancel = &token;
  fetcher_.Start(server_.Url("/slow"), o);
  // Queued behind /slow, which will be cancelled while the server holds its answer for 90 s.
  fetcher_.Start(server_.Url("/behind"), o);
  ASSERT_TRUE(server_.WaitForRequests(1, 60s));
  token.Cancel();
  // One Finish ends the cancelled request and drops the one behind it, leaving nothing started.
  EXPECT_EQ(fetcher_.Finish().end, RequestEnd::kCancelled);
  EXPECT_EQ(fetcher_.Started(), 0u);
  server_.Enqueue(ScriptedResponse::Text("fresh"));
  EXPECT_EQ(Text(fetcher_.Get(server_.Url("/next")).body), "fresh") << "the fetcher did not recover";
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The server saw only /slow and /next, so /behind never went out.
  EXPECT_EQ(requests[1].target, "/next") << "a request started behind the left one was sent";
}

TEST_F(PageFetcherWire, CancellingEndsAnInFlightRequestQuickly) {
  ScriptedResponse slow = ScriptedResponse::Text("never");
  slow.delay = 90s;  // within the test's own time limit, so a wait that misses its end still fails clearly
  server_.Enqueue(slow);
  CancellationToken token;
  Clock::time_point cancelledAt{};
  bool arrived = false;
  std::thread canceller([&] {
    // The cancel comes only once the request has reached the server, so it ends a request that is
    // really in flight; cancelledAt marks the moment for the check below.
    arrived = server_.WaitForRequests(1, 60s);
    cancelledAt = Clock::now();
    token.Cancel();
  });
  FetchOptions o;
  o.cancel = &token;
  // Without a timeout the 90 s delay could end the request only after the limit checked below.
  o.timeoutSeconds = -1;  // only the token can end it
  const RequestOutcome outcome = fetcher_.Get(server_.Url("/wait"), o);
  const auto returnedAt = Clock::now();
  canceller.join();
  ASSERT_TRUE(arrived) << "the request never reached the server";
  EXPECT_EQ(outcome.end, RequestEnd::kCancelled);
  EXPECT_TRUE(outcome.body.empty());
  // Typically a few milliseconds; the room is for a busy machine.
  EXPECT_LT(returnedAt - cancelledAt, 20s) << "the cancellation did not end the wait";

  CancellationToken raised;
  raised.Cancel();
  // Reuses o with a token that is already raised, so Get must end without sending anything.
  o.cancel = &raised;
  EXPECT_EQ(fetcher_.Get(server_.Url("/never"), o).end, RequestEnd::kCancelled);
  EXPECT_EQ(server_.RequestCount(), 1u) << "a request went out on a raised token";
}

// A cancelled request must leave nothing behind that the next one on the same
// fetcher could take for its own answer, and its memory must be let go.
TEST_F(PageFetcherWire, RequestRightAfterACancelledOneGetsItsOwnAnswer) {
  // Every request is answered after 5 ms, so the answer to a cancelled request can arrive while
  // the next request on the same fetcher is in flight.
  server_.SetHandler([](const RecordedRequest& request) {
    ScriptedResponse response = ScriptedResponse::Text("for " + request.target);
    response.delay = 5ms;  // the cancelled request's answer comes while the next one is under way
    return response;
  });
  // Workers already running are taken as the baseline so the counts below cover only this test.
  const std::size_t liveBefore = LiveFetchWorkers();
  auto fetcher = std::make_unique<PageFetcher>();
  for (int round = 0; round < 50; ++round) {
    CancellationToken token;
    const std::size_t before = server_.RequestCount();
    std::thread canceller([&] {
      // Cancels only once the server has this round's request; if the wait fails the token stays
      // down and the assertion below stops the test.
      if (server_.WaitForRequests(before + 1, 60s)) token.Cancel();
    });
    FetchOptions o;
    o.cancel = &token;
    const RequestOutcome cancelled = fetcher->Get(server_.Url("/old" + std::to_string(round)), o);
    canceller.join();
    ASSERT_TRUE(token.IsCancelled()) << "the request to cancel never arrived";
    // On a busy machine the answer may beat the cancel; then it must be this request's own.
    if (cancelled.end != RequestEnd::kCancelled) {
      ASSERT_EQ(Text(cancelled.body), "for /old" + std::to_string(round)) << "round " << round;
    }
    const std::string target = "/new" + std::to_string(round);
    const RequestOutcome next = fetcher->Get(server_.Url(target));
    // The next request must get the answer to its own target, never the late answer to the
    // cancelled one.
    ASSERT_EQ(Text(next.body), "for " + target) << "round " << round << ", status " << next.status;
  }
  // Each left worker ends with its request; the fetcher's own ends with the fetcher.
  auto settled = [](std::size_t count) {
    // Polls for up to 30 s, since left workers end on their own as their requests finish.
    const auto limit = Clock::now() + 30s;
    while (LiveFetchWorkers() > count && Clock::now() < limit) std::this_thread::sleep_for(10ms);
    return LiveFetchWorkers() == count;
  };
  // One worker more than the baseline is expected: the fetcher's own, which it keeps while it
  // lives.
  EXPECT_TRUE(settled(liveBefore + 1)) << LiveFetchWorkers() << " workers left behind";
  fetcher.reset();
  // Destroying the fetcher must also end its own worker, bringing the count back to the baseline.
  EXPECT_TRUE(settled(liveBefore)) << "the fetcher's worker outlived it";
}

}  // namespace
}  // namespace tandrel
