// WebRequest against the loopback server (what reaches the wire and what comes
// back), the order of the request object's member calls, and the text helpers.
#include "web/web_request.h"

#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/com_ptr.h"
#include "base/text_between.h"
#include "base/text_conversion.h"
#include "tests/web/own_header_lines.h"
#include "tools/httpserver/http_server.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The default User-Agent line added when the caller gives none; tests compare whole wire lines
// against it.
const std::string kUserAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// The default Content-Type line; the cases below expect it on every request, GET included.
const std::string kContentType = "Content-Type: application/x-www-form-urlencoded";

using testing::OwnHeaderLines;

// Gives each test its own loopback server, started before the test body runs.
class WebRequestWire : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  HttpServer server_;
};

TEST_F(WebRequestWire, MethodNumberPicksTheVerb) {
  const struct {
    int method;
    const char* verb;
    const char* body;
  } cases[] = {{0, "GET", "page"}, {1, "POST", "page"}, {2, "HEAD", ""}, {7, "GET", "page"}, {-1, "GET", "page"}};
  for (const auto& c : cases) {
    // Cleared so that Requests() holds only this round's request.
    server_.ClearRequests();
    server_.Enqueue(ScriptedResponse::Text("page"));
    int status = -1;
    WebRequestOptions o;
    o.method = c.method;
    o.status = &status;
    const ByteArray body = WebRequest(server_.Url("/m"), o);
    EXPECT_EQ(std::string(body.begin(), body.end()), c.body) << c.method;
    EXPECT_EQ(status, 200);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, c.verb) << c.method;
    EXPECT_EQ(requests[0].target, "/m");
  }
}

TEST_F(WebRequestWire, HeaderLinesGoOutInOrderAfterTheCookie) {
  const std::string url = server_.Url("/h?q=1");
  // The caller's lines come first, in their own order, after the Cookie line; a default line is
  // added only when its name is missing. Blank lines inside extraHeaders are dropped, and spaces
  // around the name and value are trimmed.
  const struct {
    std::string cookies, extra;
    std::vector<std::string> lines;
  } cases[] = {
      {"", "",
       {"Accept: */*", "Referer: " + url, "Accept-Language: zh-cn", kUserAgent, kContentType}},
      {"a=1; b=2", "X-One: 1\r\nUser-Agent: Mine",
       {"Cookie: a=1; b=2", "X-One: 1", "User-Agent: Mine", "Accept: */*", "Referer: " + url,
        "Accept-Language: zh-cn", kContentType}},
      {"", "Accept: text/html\r\n\r\nReferer: http://elsewhere/",
       {"Accept: text/html", "Referer: http://elsewhere/", "Accept-Language: zh-cn", kUserAgent, kContentType}},
      {"", "  X-Spaced  :  v  ", {"X-Spaced: v", "Accept: */*", "Referer: " + url, "Accept-Language: zh-cn", kUserAgent, kContentType}},
  };
  for (const auto& c : cases) {
    server_.ClearRequests();
    server_.Enqueue(ScriptedResponse::Text("ok"));
    std::string cookies = c.cookies;
    WebRequestOptions o;
    o.cookies = &cookies;
    o.extraHeaders = c.extra;
    (void)WebRequest(url, o);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(OwnHeaderLines(requests[0]), c.lines) << c.extra;
  }
}

TEST_F(WebRequestWire, LowerCaseNameDoesNotCountAndTheDefaultLineFollows) {
  server_.Enqueue(ScriptedResponse::Text("ok"));
  WebRequestOptions o;
  // The lower-case name does not equal the default's name, so the default User-Agent line is still
  // added.
  o.extraHeaders = "user-agent: mine";
  (void)WebRequest(server_.Url("/"), o);
  ASSERT_EQ(server_.RequestCount(), 1u);
  // The request object keeps one line per name: the default, sent last, wins.
  const auto lines = OwnHeaderLines(server_.Requests()[0]);
  EXPECT_NE(std::find(lines.begin(), lines.end(), kUserAgent), lines.end());
  // HeaderName returns the name as written, so this counts the lines that went out with the
  // lower-case name.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return HeaderName(l) == "user-agent"; }), 0);
}

TEST_F(WebRequestWire, RedirectsAreFollowedUnlessTurnedOff) {
  for (const bool noRedirects : {false, true}) {
    server_.ClearRequests();
    // The 302 carries a body so the round without redirects can show that the redirect response
    // itself is returned.
    ScriptedResponse moved = ScriptedResponse::Redirect(server_.Url("/next"));
    moved.body = "moved";
    server_.Enqueue(moved);
    // The second answer is queued only when the redirect is to be followed.
    if (!noRedirects) server_.Enqueue(ScriptedResponse::Text("final"));
    int status = 0;
    WebRequestOptions o;
    o.noRedirects = noRedirects;
    o.status = &status;
    const ByteArray body = WebRequest(server_.Url("/start"), o);
    const auto requests = server_.Requests();
    if (noRedirects) {
      EXPECT_EQ(status, 302);
      EXPECT_EQ(std::string(body.begin(), body.end()), "moved");
      EXPECT_EQ(requests.size(), 1u);
    } else {
      EXPECT_EQ(status, 200);
      EXPECT_EQ(std::string(body.begin(), body.end()), "final");
      ASSERT_EQ(requests.size(), 2u);
      EXPECT_EQ(requests[1].target, "/next");
    }
  }
}

TEST_F(WebRequestWire, StatusCodesAndBodiesComeBack) {
  // Non-200 codes still return both the status and the body the server sent.
  for (const int code : {201, 404, 500, 503}) {
    server_.Enqueue(ScriptedResponse::Text("code " + std::to_string(code), code));
    int status = 0;
    WebRequestOptions o;
    o.status = &status;
    const ByteArray body = WebRequest(server_.Url("/s"), o);
    EXPECT_EQ(status, code);
    EXPECT_EQ(std::string(body.begin(), body.end()), "code " + std::to_string(code));
  }
}

TEST_F(WebRequestWire, OneSecondTimeoutAgainstAServerThatWaits) {
  ScriptedResponse slow = ScriptedResponse::Text("too late");
  slow.delay = 90s;  // within the test's own time limit, so a wait that misses its end still fails clearly
  server_.Enqueue(slow);
  int status = -1;
  // Seeded with "stale" so the test shows that a timed-out request clears the headers output.
  std::string headers = "stale";
  WebRequestOptions o;
  // One second becomes 1000 ms for each timeout, as the TimeoutSeconds cases below show.
  o.timeoutSeconds = 1;
  o.status = &status;
  o.responseHeaders = &headers;
  const auto start = Clock::now();
  const ByteArray body = WebRequest(server_.Url("/slow"), o);
  const auto took = Clock::now() - start;
  EXPECT_TRUE(body.empty());
  // A timed-out request reports status 0.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(headers, "");
  // At least 0.9 s shows the request waited for its limit instead of failing at once.
  EXPECT_GE(took, 900ms);
  // Far beyond the one-second limit, far below the server's answer: room for a busy machine.
  EXPECT_LT(took, 60s) << "the timeout did not end the wait";
}

TEST_F(WebRequestWire, RefusedOrDroppedConnectionGivesEmptyBodyAndStatusZero) {
  // Started and then stopped, so its port is known but refuses connections.
  HttpServer closed;
  ASSERT_TRUE(closed.Start());
  const std::string refusedUrl = closed.Url("/gone");
  closed.Stop();

  // Drop closes the connection without any answer; it is used by the second URL in the loop.
  server_.Enqueue(ScriptedResponse::Drop());
  for (const auto& url : {refusedUrl, server_.Url("/drop")}) {
    int status = -1;
    std::string headers = "stale";
    WebRequestOptions o;
    o.status = &status;
    o.responseHeaders = &headers;
    // A long timeout, so finishing in under 40 s shows that the failure itself ended the request.
    o.timeoutSeconds = 50;
    const auto start = Clock::now();
    const ByteArray body = WebRequest(url, o);
    EXPECT_TRUE(body.empty()) << url;
    EXPECT_EQ(status, 0) << url;
    EXPECT_EQ(headers, "") << url;
    EXPECT_LT(Clock::now() - start, 40s) << url << ": the failure did not end the wait, the timeout did";
  }
}

TEST_F(WebRequestWire, ReceivedCookiesAreJoinedAndMergedIntoTheOldOnes) {
  // Three cookies in one answer: one with attributes, one in a lower-case header, one expired.
  server_.Enqueue(ScriptedResponse::Text("ok")
                      .SetCookie("a=1; path=/")
                      .Header("set-cookie: b=2")
                      .SetCookie("gone=deleted; expires=Thu, 01 Jan 1970 00:00:00 GMT"));
  std::string cookies = "b=9; c=3; gone=1";
  std::string received = "stale";
  std::string headers;
  WebRequestOptions o;
  o.cookies = &cookies;
  o.receivedCookies = &received;
  o.responseHeaders = &headers;
  (void)WebRequest(server_.Url("/c"), o);
  ASSERT_EQ(server_.RequestCount(), 1u);
  // The request carries the old cookies unchanged; the merge happens only after the answer is in.
  EXPECT_EQ(server_.Requests()[0].Header("Cookie").value_or(""), "b=9; c=3; gone=1");
  EXPECT_EQ(received, "a=1;b=2;gone=deleted");  // stripped of blanks by the merge
  // Received cookies come first and replace old ones of the same name (b=9 becomes b=2); the
  // cookie set to "deleted" takes gone out of the jar.
  EXPECT_EQ(cookies, "a=1; b=2; c=3");
  EXPECT_NE(headers.find("\r\nSet-Cookie: b=2\r\n"), std::string::npos);  // any letter case is rewritten
  EXPECT_EQ(headers.find("set-cookie"), std::string::npos);
}

TEST_F(WebRequestWire, LargeBinaryBodyArrivesIntact) {
  // An odd length just over 3 MiB, filled with bytes that vary with the index and include zeros.
  std::string payload(3 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 131) ^ (i >> 11));
  server_.Enqueue(ScriptedResponse::Text(payload, 200, "application/octet-stream"));
  const ByteArray body = WebRequest(server_.Url("/big"));
  ASSERT_EQ(body.size(), payload.size());
  // Compared as unsigned bytes, since char may be signed.
  EXPECT_TRUE(std::equal(body.begin(), body.end(), payload.begin(),
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
}

TEST_F(WebRequestWire, BodyArrivingWellAfterTheHeaderIsWaitedFor) {
  // The status is readable as soon as the header is in; the body is not.
  ScriptedResponse late = ScriptedResponse::Text(std::string(200000, 'b'));
  // The body follows 400 ms after the header.
  late.bodyDelay = 400ms;
  server_.Enqueue(late);
  int status = 0;
  WebRequestOptions o;
  o.status = &status;
  const ByteArray body = WebRequest(server_.Url("/late-body"), o);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body.size(), 200000u);
}

TEST_F(WebRequestWire, PostBytesWinOverPostText) {
  server_.Enqueue(ScriptedResponse::Text("1"));
  server_.Enqueue(ScriptedResponse::Text("2"));
  WebRequestOptions o;
  o.method = 1;
  o.postText = "q=text&n=1";
  (void)WebRequest(server_.Url("/p"), o);
  // Set while postText is still set: the second request must send the bytes, not the text.
  o.postBytes = {0x00, 0xC4, 0xE3, 0xFF, 0x0A};
  (void)WebRequest(server_.Url("/p"), o);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, "q=text&n=1");
  // Zero and high bytes arrive unchanged, and the content type stays the form default.
  EXPECT_EQ(requests[1].body, std::string("\x00\xC4\xE3\xFF\x0A", 5));
  EXPECT_EQ(requests[1].Header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
}

TEST_F(WebRequestWire, IgnoringCertificateErrorsIsOptionalAndItsRefusalIsHarmless) {
  // Where the request object refuses the option, the request still goes on.
  server_.Enqueue(ScriptedResponse::Text("fine"));
  WebRequestOptions o;
  o.ignoreCertificateErrors = true;
  const ByteArray body = WebRequest(server_.Url("/"), o);
  EXPECT_EQ(std::string(body.begin(), body.end()), "fine");
}

TEST_F(WebRequestWire, SharedRequestObjectIsUsedAndKeptAlive) {
  // COM must be initialised on this thread before the shared object can be created.
  const ComInit com;
  CLSID clsid;
  // The request object is created here so the test holds its own reference and can check the count
  // at the end.
  ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(L"WinHttp.WinHttpRequest.5.1", &clsid));
  ComPtr<IDispatch> shared;
  ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, shared.put_void()));
  // One request cut short by its timeout sits between plain ones.
  const struct {
    const char* text;
    bool late;
  } rounds[] = {{"first", false}, {"second", false}, {"", true}, {"fourth", false}, {"fifth", false}};
  for (const auto& round : rounds) {
    ScriptedResponse response = ScriptedResponse::Text(round.text);
    // A 5 s delay against a 1 s limit: this round times out and leaves an unanswered request on
    // the shared object.
    if (round.late) response.delay = 5s;
    server_.Enqueue(response);
    int status = -1;
    WebRequestOptions o;
    o.sharedRequest = shared.get();
    o.status = &status;
    o.timeoutSeconds = round.late ? 1 : 60;  // only the late round may run into its limit
    const ByteArray body = WebRequest(server_.Url("/shared"), o);
    // Later rounds must still get their own text, so the third round's late answer must never be
    // read as the fourth's.
    EXPECT_EQ(std::string(body.begin(), body.end()), round.text);
    EXPECT_EQ(status, round.late ? 0 : 200) << round.text;
  }
  shared->AddRef();
  // Release returns the count left after it; 1 is the test's own reference, so WebRequest released
  // every reference it took.
  EXPECT_EQ(shared->Release(), 1u);  // every reference taken was given back
}

TEST_F(WebRequestWire, CancellingEndsAnInFlightRequestQuickly) {
  ScriptedResponse slow = ScriptedResponse::Text("never");
  slow.delay = 90s;  // within the test's own time limit, so a wait that misses its end still fails clearly
  server_.Enqueue(slow);
  // Shared with the canceller thread, which cancels it while SendWebRequest is waiting.
  CancellationToken token;
  Clock::time_point cancelledAt{};
  bool arrived = false;
  std::thread canceller([&] {
    // Once the request is on the wire, the sender is past its last look before sending.
    arrived = server_.WaitForRequests(1, 60s);
    cancelledAt = Clock::now();
    token.Cancel();
  });
  int status = -1;
  WebRequestOptions o;
  o.cancel = &token;
  o.status = &status;
  o.timeoutSeconds = -1;  // only the token can end it
  const RequestOutcome outcome = SendWebRequest(server_.Url("/wait"), o);
  const auto returnedAt = Clock::now();
  canceller.join();
  ASSERT_TRUE(arrived) << "the request never reached the server";
  // A cancelled request ends as kCancelled with no body and status 0.
  EXPECT_EQ(outcome.end, RequestEnd::kCancelled);
  EXPECT_TRUE(outcome.body.empty());
  EXPECT_EQ(status, 0);
  // Typically a few milliseconds; the room is for a busy machine.
  EXPECT_LT(returnedAt - cancelledAt, 20s) << "the cancellation did not end the wait";
}

// A cancelled request must leave nothing behind that the next one could take
// for its own answer; each round gives the late answer a chance to land.
TEST_F(WebRequestWire, RequestRightAfterACancelledOneGetsItsOwnAnswer) {
  // Each answer names the target it was sent for, so a body shows which request it belongs to.
  server_.SetHandler([](const RecordedRequest& request) {
    ScriptedResponse response = ScriptedResponse::Text("for " + request.target);
    response.delay = 5ms;  // the cancelled request's answer comes while the next one is under way
    return response;
  });
  for (int round = 0; round < 50; ++round) {
    CancellationToken token;
    // Counted first, so the wait below is for this round's request.
    const std::size_t before = server_.RequestCount();
    std::thread stopped([&] {
      WebRequestOptions o;
      o.cancel = &token;
      (void)WebRequest(server_.Url("/old" + std::to_string(round)), o);
    });
    EXPECT_TRUE(server_.WaitForRequests(before + 1, 60s)) << "the request to cancel never arrived";
    // Cancelled only after the server has the request, so each cancellation hits a request already
    // on the wire.
    token.Cancel();
    stopped.join();
    const std::string target = "/new" + std::to_string(round);
    int status = 0;
    WebRequestOptions o;
    o.status = &status;
    const ByteArray body = WebRequest(server_.Url(target), o);
    // Stops at the first round that receives another request's answer.
    ASSERT_EQ(std::string(body.begin(), body.end()), "for " + target) << "round " << round << ", status " << status;
  }
}

TEST_F(WebRequestWire, AlreadyCancelledTokenSendsNothing) {
  CancellationToken token;
  // Cancelled before the call, so the request must not be sent at all.
  token.Cancel();
  WebRequestOptions o;
  o.cancel = &token;
  EXPECT_TRUE(WebRequest(server_.Url("/x"), o).empty());
  // Nothing reached the server.
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(WebRequestWire, UncancelledTokenChangesNothing) {
  server_.Enqueue(ScriptedResponse::Text("body"));
  CancellationToken token;
  WebRequestOptions o;
  o.cancel = &token;
  const ByteArray body = WebRequest(server_.Url("/x"), o);
  EXPECT_EQ(std::string(body.begin(), body.end()), "body");
}

TEST_F(WebRequestWire, OutcomeTellsHowTheRequestEnded) {
  HttpServer closed;
  ASSERT_TRUE(closed.Start());
  const std::string refusedUrl = closed.Url("/gone");
  closed.Stop();
  ScriptedResponse slow = ScriptedResponse::Text("too late");
  // A 30 s delay against the 2 s timeout set below; staying under 8 s shows the timeout ended the
  // wait.
  slow.delay = 30s;
  // With a 4096-byte cap, 5000 bytes ends as kBodyTooLarge with no body and status 0, while
  // exactly 4096 bytes is still a normal response.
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
      {"ok", server_.Url("/ok"), ScriptedResponse::Text("page"), kMaxBodyBytes, RequestEnd::kResponse, 200, 0, "page"},
      {"http error", server_.Url("/e"), ScriptedResponse::Text("gone", 404), kMaxBodyBytes, RequestEnd::kResponse, 404, 0,
       "gone"},
      {"refused", refusedUrl, std::nullopt, kMaxBodyBytes, RequestEnd::kNetworkError, 0, 12029, ""},
      {"timeout", server_.Url("/slow"), slow, kMaxBodyBytes, RequestEnd::kTimedOut, 0, 12002, ""},
      {"over a small cap", server_.Url("/cap"), ScriptedResponse::Text(std::string(5000, 'y')), 4096,
       RequestEnd::kBodyTooLarge, 0, 0, ""},
      {"at the cap", server_.Url("/cap"), ScriptedResponse::Text(std::string(4096, 'y')), 4096, RequestEnd::kResponse,
       200, 0, std::string(4096, 'y')},
  };
  for (const auto& c : cases) {
    // The refused case queues nothing, since its server is stopped and never answers.
    if (c.response) server_.Enqueue(*c.response);
    WebRequestOptions o;
    o.timeoutSeconds = 2;
    o.maxBodyBytes = c.maxBodyBytes;
    const auto start = Clock::now();
    const RequestOutcome outcome = SendWebRequest(c.url, o);
    EXPECT_LT(Clock::now() - start, 8s) << c.name;
    EXPECT_EQ(outcome.end, c.end) << c.name;
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.errorCode, c.errorCode) << c.name;
    EXPECT_EQ(std::string(outcome.body.begin(), outcome.body.end()), c.body) << c.name;
    // Ok() is true only for a response with status 200, so the 404 response is not Ok.
    EXPECT_EQ(outcome.Ok(), c.end == RequestEnd::kResponse && c.status == 200) << c.name;
  }
}

TEST_F(WebRequestWire, BodyAnnouncedLongerThanTheCapIsNotWaitedFor) {
  // The header announces more than the cap; the body would follow much later.
  ScriptedResponse huge = ScriptedResponse::Text(std::string(kMaxBodyBytes + 1, 'x'));
  huge.bodyDelay = 30s;
  server_.Enqueue(huge);
  const auto start = Clock::now();
  const RequestOutcome outcome = SendWebRequest(server_.Url("/huge"));
  // Ending in under 10 s while the body is held back 30 s shows that the announced length alone
  // ended the request.
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_EQ(outcome.end, RequestEnd::kBodyTooLarge);
  EXPECT_TRUE(outcome.body.empty());
}

TEST_F(WebRequestWire, DroppedConnectionIsANetworkErrorWithItsCode) {
  server_.Enqueue(ScriptedResponse::Drop());
  const RequestOutcome outcome = SendWebRequest(server_.Url("/drop"));
  EXPECT_EQ(outcome.end, RequestEnd::kNetworkError);
  EXPECT_NE(outcome.errorCode, 0u);  // a reset connection, in WinHTTP's or the socket's terms
}

// --- the member calls, seen by a request object that records them ----------

class RecordingRequest final : public IDispatch {
 public:
  std::vector<std::string> calls;  // "Name(arg, arg)" or "Name[index]=value"
  // When set, GetIDsOfNames rejects every name, so no member can be called.
  bool failEverything = false;
  // The text GetAllResponseHeaders returns; its one cookie is what the merge picks up.
  std::wstring headerText = L"HTTP/1.1 200 OK\r\nSet-Cookie: s=1; path=/\r\n\r\n";

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Counts references but never deletes, since the object lives on the stack; refs() lets tests
  // check that every AddRef was matched.
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs_); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Each new name gets the next DISPID, starting at 1, in the order it is first asked for; a known
  // name gets its old id again. Only one name per call is accepted.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (failEverything || count != 1) return DISP_E_UNKNOWNNAME;
    const std::wstring name = names[0];
    auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) it = names_.insert(names_.end(), name);
    ids[0] = static_cast<DISPID>(it - names_.begin()) + 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    // The DISPID minus 1 indexes names_, which GetIDsOfNames filled.
    const std::string name = WideToGbk(names_.at(static_cast<std::size_t>(id - 1)));
    std::vector<std::string> args;
    // DISPPARAMS holds the arguments in reverse order, so reading from the last back gives them in
    // call order.
    for (UINT i = params->cArgs; i-- > 0;) args.push_back(Render(params->rgvarg[i]));
    std::string entry = name;
    // A property put is recorded as Name[index]=value: after the reversal the first argument is
    // the index and the second the new value.
    if (kind & DISPATCH_PROPERTYPUT) {
      entry += "[" + args.at(0) + "]=" + args.at(1);
    } else if (!args.empty() || !(kind & DISPATCH_PROPERTYGET)) {
      entry += "(";
      for (std::size_t i = 0; i < args.size(); ++i) entry += (i ? ", " : "") + args[i];
      entry += ")";
    }
    calls.push_back(entry);
    // Calls that want no result stop here; the rest get a canned answer by name, so the code under
    // test sees a completed 200 response with the body "abc".
    if (!result) return S_OK;
    VariantInit(result);
    if (name == "WaitForResponse") {
      result->vt = VT_BOOL;
      result->boolVal = VARIANT_TRUE;
    } else if (name == "Status") {
      result->vt = VT_I4;
      result->lVal = 200;
    } else if (name == "GetAllResponseHeaders") {
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(headerText.c_str());
    } else if (name == "ResponseBody") {
      SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 3);
      void* data;
      SafeArrayAccessData(array, &data);
      std::memcpy(data, "abc", 3);
      SafeArrayUnaccessData(array);
      result->vt = VT_ARRAY | VT_UI1;
      result->parray = array;
    }
    return S_OK;
  }

  [[nodiscard]] long refs() const { return refs_; }

 private:
  // Renders an argument for the call log: numbers as digits, booleans as true or false, strings in
  // single quotes, byte arrays by their length, anything else by its vt number.
  static std::string Render(const VARIANT& v) {
    switch (v.vt) {
      case VT_I4: return std::to_string(v.lVal);
      case VT_BOOL: return v.boolVal ? "true" : "false";
      case VT_BSTR: return "'" + WideToGbk(v.bstrVal ? v.bstrVal : L"") + "'";
      case VT_ARRAY | VT_UI1: return "bytes:" + std::to_string(v.parray->rgsabound[0].cElements);
      default: return "vt" + std::to_string(v.vt);
    }
  }
  // Starts at 1 for the owner's own reference.
  long refs_ = 1;
  std::vector<std::wstring> names_;
};

TEST(WebRequestCalls, MembersAreCalledInOrderWithTheirArguments) {
  RecordingRequest fake;
  std::string cookies = "k=v";
  WebRequestOptions o;
  o.cookies = &cookies;
  o.extraHeaders = "X-A: 1";
  o.noRedirects = true;
  o.proxy = "proxy:8080";
  o.proxyUser = "user";
  o.proxyPassword = "secret";
  o.timeoutSeconds = 1;
  o.ignoreCertificateErrors = true;
  o.postText = "body";
  o.sharedRequest = &fake;
  // The URL is never contacted: the recording object answers every call.
  const ByteArray body = WebRequest("http://h/p", o);
  EXPECT_EQ(std::string(body.begin(), body.end()), "abc");
  // Timeouts, proxy and credentials come before Open, the two Option puts after it, then the
  // headers, Send and the waits. One second becomes 1000 ms for each of the four timeouts, and
  // postText is sent even though the method stays GET.
  const std::vector<std::string> expected{
      "SetTimeouts(1000, 1000, 1000, 1000)",
      "SetProxy(2, 'proxy:8080')",
      "SetCredentials('user', 'secret', 1)",
      "Open('GET', 'http://h/p', true)",
      "Option[6]=false",
      "Option[4]=13056",
      "SetRequestHeader('Cookie', 'k=v')",
      "SetRequestHeader('X-A', '1')",
      "SetRequestHeader('Accept', '*/*')",
      "SetRequestHeader('Referer', 'http://h/p')",
      "SetRequestHeader('Accept-Language', 'zh-cn')",
      "SetRequestHeader('User-Agent', 'Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)')",
      "SetRequestHeader('Content-Type', 'application/x-www-form-urlencoded')",
      "Send('body')",
      "WaitForResponse(1)",  // a shared object is waited for in slices
      "WaitForResponse(0)",  // the completion must hold
      "ResponseBody",
      "GetAllResponseHeaders()",
      "Status",
  };
  EXPECT_EQ(fake.calls, expected);
  // The received s=1 comes before the old k=v in the merged jar.
  EXPECT_EQ(cookies, "s=1; k=v");
  // Every reference WebRequest took was released.
  EXPECT_EQ(fake.refs(), 1);
}

TEST(WebRequestCalls, OptionalStepsAreLeftOutWhenNotAsked) {
  // An unset timeout, 0, or any negative value other than -1 gives 15 s; -1 leaves SetTimeouts
  // out, so Open becomes the first call.
  const struct {
    std::optional<int> timeout;
    const char* firstCall;
  } cases[] = {{std::nullopt, "SetTimeouts(15000, 15000, 15000, 15000)"},
               {0, "SetTimeouts(15000, 15000, 15000, 15000)"},
               {-5, "SetTimeouts(15000, 15000, 15000, 15000)"},
               {-1, "Open('POST', 'http://h/', true)"},
               {30, "SetTimeouts(30000, 30000, 30000, 30000)"}};
  for (const auto& c : cases) {
    RecordingRequest fake;
    WebRequestOptions o;
    o.method = 1;
    o.timeoutSeconds = c.timeout;
    // Credentials without a proxy are never sent.
    o.proxyUser = "ignored without a proxy";
    o.postBytes = {1, 2};
    o.sharedRequest = &fake;
    (void)WebRequest("http://h/", o);
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_EQ(fake.calls.front(), c.firstCall);
    for (const auto& call : fake.calls) {
      EXPECT_EQ(call.find("SetProxy"), std::string::npos);
      EXPECT_EQ(call.find("SetCredentials"), std::string::npos);
      EXPECT_EQ(call.find("Option"), std::string::npos);
      EXPECT_EQ(call.find("'Cookie'"), std::string::npos);
    }
    // postBytes go out as a byte array; two bytes show as bytes:2.
    EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), "Send(bytes:2)"), fake.calls.end());
  }
}

TEST(WebRequestCalls, FailingMembersLeaveEmptyResultsAndTheRequestGoesOn) {
  RecordingRequest fake;
  fake.failEverything = true;
  // Blanks around names and values; the merge still cleans them up although the request failed.
  std::string cookies = " a = 1 ; b=2";
  std::string received = "stale", headers = "stale";
  int status = -1;
  WebRequestOptions o;
  o.cookies = &cookies;
  o.receivedCookies = &received;
  o.responseHeaders = &headers;
  o.status = &status;
  o.sharedRequest = &fake;
  // Every member call fails at GetIDsOfNames, yet each output is still written: an empty body,
  // status 0 and empty texts.
  EXPECT_TRUE(WebRequest("http://h/", o).empty());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(headers, "");
  EXPECT_EQ(received, "");
  EXPECT_EQ(cookies, "a=1; b=2");  // the merge still runs
  EXPECT_EQ(fake.refs(), 1);
}

// --- text helpers -----------------------------------------------------------

TEST(WebRequestText, DefaultHeaderLinesAreAppendedForMissingNames) {
  const std::string url = "http://h/x";
  // The default lines that follow Accept when none of them is given.
  const std::string tail = "\r\nReferer: http://h/x\r\nAccept-Language: zh-cn\r\n" + kUserAgent + "\r\n" + kContentType;
  const struct {
    std::string extra, result;
  } cases[] = {
      {"", "Accept: */*" + tail},
      {"X: 1", "X: 1\r\nAccept: */*" + tail},
      {"User-Agent: Mine", "User-Agent: Mine\r\nAccept: */*\r\nReferer: http://h/x\r\nAccept-Language: zh-cn\r\n" + kContentType},
      {"user-agent: mine", "user-agent: mine\r\nAccept: */*" + tail},  // the name test is case-sensitive
      {"Accept: a\r\nReferer: r\r\nAccept-Language: en\r\n" + kUserAgent + "\r\nContent-Type: text/plain",
       "Accept: a\r\nReferer: r\r\nAccept-Language: en\r\n" + kUserAgent + "\r\nContent-Type: text/plain"},
  };
  // A full set of caller lines, even with other values, gets no defaults, and the given
  // Content-Type is kept as it is.
  for (const auto& c : cases) EXPECT_EQ(WithDefaultHeaders(c.extra, url), c.result) << c.extra;
}

TEST(WebRequestText, TimeoutSeconds) {
  const struct {
    std::optional<int> seconds;
    std::optional<int> ms;
  } cases[] = {{1, 1000}, {0, 15000}, {std::nullopt, 15000}, {-5, 15000}, {-1, std::nullopt}, {90, 90000},
               {INT_MAX, INT_MAX}};
  for (const auto& c : cases) EXPECT_EQ(RequestTimeoutMilliseconds(c.seconds), c.ms) << c.seconds.value_or(-999);
}

TEST(WebRequestText, HeaderNameAndValue) {
  // Name and value are trimmed, and only the first colon splits, so the value may hold colons; a
  // line with no colon gives an empty name and value.
  const struct {
    std::string line, name, value;
  } cases[] = {{"Accept: */*", "Accept", "*/*"},
               {"  X-Y  :  a: b  ", "X-Y", "a: b"},
               {"no colon", "", ""},
               {":v", "", "v"},
               {"N:", "N", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(HeaderName(c.line), c.name) << c.line;
    EXPECT_EQ(HeaderValue(c.line), c.value) << c.line;
  }
}

TEST(WebRequestText, TextBetween) {
  // The first start marker is found, then the first end marker after it; a missing marker gives
  // empty text, and the match is case-sensitive.
  const struct {
    std::string text, start, end, result;
  } cases[] = {{"a[b]c[d]", "[", "]", "b"},
               {"xSet-Cookie: v=1; p", "Set-Cookie:", ";", " v=1"},
               {"a[]b", "[", "]", ""},
               {"no start]", "[", "]", ""},
               {"[no end", "[", "]", ""},
               {"]x[y]", "[", "]", "y"},  // the end marker is searched after the start
               {"ABC", "b", "c", ""}};    // case-sensitive
  for (const auto& c : cases) EXPECT_EQ(TextBetween(c.text, c.start, c.end), c.result) << c.text;
}

TEST(WebRequestText, CookieName) {
  const struct {
    std::string item, name;
  } cases[] = {{"a=1", "a"}, {" a =1=2", "a"}, {"  flag  ", "flag"}, {"=v", ""}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(CookieName(c.item), c.name) << c.item;
}

TEST(WebRequestText, CookiesFromHeaders) {
  const struct {
    // Each Set-Cookie value is cut at its first ';' and trimmed, and the values are joined with ";
    // ".
    std::string headers, cookies;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2; HttpOnly\r\n\r\n", "a=1; b=2"},
      {"Set-Cookie: whole=value\r\n", "whole=value"},  // no ";": the whole value part
      {"Set-Cookie:   x=1  \r\nX: y\r\n", "x=1"},
      {"X: y\r\n\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CookiesFromHeaders(c.headers), c.cookies) << c.headers;
}

TEST(WebRequestText, MergeCookies) {
  // Received cookies come first, then old ones whose names were not received; duplicates collapse
  // to one, empty items and blanks go, and a received "deleted" takes that name out of the jar.
  // received itself is rewritten joined by ';' with no spaces.
  const struct {
    std::string old, received, merged, receivedAfter;
  } cases[] = {
      {"", "", "", ""},
      {"a=1; b=2", "", "a=1; b=2", ""},
      {"", "a=1; b=2", "a=1; b=2", "a=1;b=2"},
      {"b=9; c=3", "a=1; b=2", "a=1; b=2; c=3", "a=1;b=2"},  // received first, same name replaced
      {"a=1; s=old", "s=deleted", "a=1", "s=deleted"},
      {"a=1; a=1; c=3", "", "a=1; c=3", ""},
      {"x = 1 ;y=2;", " z=3 ", "z=3; x=1; y=2", "z=3"},
      {"A=1", "a=2", "a=2; A=1", "a=2"},  // names compare exactly
  };
  for (const auto& c : cases) {
    std::string cookies = c.old, received = c.received;
    MergeCookies(cookies, received);
    EXPECT_EQ(cookies, c.merged) << c.old << " + " << c.received;
    EXPECT_EQ(received, c.receivedAfter);
  }
}

}  // namespace
}  // namespace tandrel
