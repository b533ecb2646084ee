// PageFetcher over https on the wire: a page asked for securely is never
// fetched in the clear, whatever a redirect says.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tls_front.h"
#include "tools/httpserver/http_server.h"
#include "web/page_fetcher.h"

namespace tandrel {
namespace {

std::string Text(const ByteArray& body) { return std::string(body.begin(), body.end()); }

// How a redirect from the secure page ends: refused by the fetcher, followed,
// or ended by WinHTTP's own rule (each system reports that in its own way).
enum class Hop { kRefused, kFollowed, kNotInTheClear };

TEST(PageFetcherTls, AnHttpsPageIsNeverRedirectedDownToHttp) {
  HttpServer secure;  // behind the TLS front
  HttpServer plain;
  ASSERT_TRUE(secure.Start());
  ASSERT_TRUE(plain.Start());
  testsupport::TlsFront front;
  ASSERT_EQ(front.Start(secure.Port()), "");
  secure.SetHandler([](const RecordedRequest& request) { return ScriptedResponse::Text("secure " + request.target); });
  plain.SetHandler([](const RecordedRequest& request) { return ScriptedResponse::Text("plain " + request.target); });

  const std::string http = plain.Url("/search/get?pn=1&q=a");
  // Every Location keeps the path, so only the scheme can stop a hop.
  const struct {
    const char* name;
    int status;
    std::string location;
    bool keepPath;  // the fetcher judges each hop; otherwise WinHTTP follows by itself
    Hop hop;
  } cases[] = {
      {"301 to http", 301, http, true, Hop::kRefused},
      {"302 to http", 302, http, true, Hop::kRefused},
      {"307 to http", 307, http, true, Hop::kRefused},
      {"302 to http, WinHTTP following", 302, http, false, Hop::kNotInTheClear},
      // The TLS front works: a secure hop is taken.
      {"302 to https", 302, front.Url("/search/get?pn=2&q=a"), true, Hop::kFollowed},
      {"307 to a relative Location", 307, "/search/get?pn=3&q=a", true, Hop::kFollowed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    secure.ClearRequests();
    secure.Enqueue(ScriptedResponse::Redirect(c.location, c.status));
    FetchOptions options;
    options.redirectsKeepPath = c.keepPath;
    options.timeoutSeconds = 20;
    PageFetcher fetcher;
    const RequestOutcome outcome = fetcher.Get(front.Url("/search/get?pn=0&q=a"), options);
    switch (c.hop) {
      case Hop::kFollowed:
        EXPECT_EQ(outcome.end, RequestEnd::kResponse) << "error " << outcome.errorCode;
        EXPECT_EQ(outcome.status, 200);
        EXPECT_EQ(Text(outcome.body), "secure " + c.location.substr(c.location.find("/search/")));
        EXPECT_EQ(secure.RequestCount(), 2u);
        break;
      case Hop::kRefused:
        EXPECT_EQ(outcome.end, RequestEnd::kRedirected) << "error " << outcome.errorCode;
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.location, c.location);
        EXPECT_TRUE(outcome.body.empty());
        EXPECT_EQ(secure.RequestCount(), 1u);
        break;
      case Hop::kNotInTheClear:
        EXPECT_EQ(secure.RequestCount(), 1u);
        break;
    }
    EXPECT_EQ(plain.RequestCount(), 0u) << "a secure request went on in the clear";
  }
}

}  // namespace
}  // namespace tandrel
