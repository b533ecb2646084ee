// PageFetcher through a named proxy on loopback: plain pages in absolute form,
// secure ones through a CONNECT tunnel, and how a proxy that is missing or
// refuses ends a request.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tools/httpserver/http_server.h"
#include "web/fetch_policy.h"
#include "web/page_fetcher.h"

namespace tandrel {
namespace {

std::string Text(const ByteArray& body) { return std::string(body.begin(), body.end()); }

class PageFetcherProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.SetHandler([](const RecordedRequest& request) { return ScriptedResponse::Text("page " + request.target); });
    proxy_.SetHandler(ForwardRequest);
    ASSERT_TRUE(site_.Start());
    ASSERT_TRUE(proxy_.Start());
  }
  [[nodiscard]] ProxySetting Named() const { return {ProxyKind::kNamed, "127.0.0.1:" + std::to_string(proxy_.Port())}; }
  // The site by another name than the proxy's: Wine's WinHTTP takes a site on
  // the proxy's host for the proxy itself, whatever the ports, and goes direct.
  [[nodiscard]] std::string SiteAuthority() const { return "localhost:" + std::to_string(site_.Port()); }
  [[nodiscard]] std::string SiteUrl(std::string_view target) const {
    return "http://" + SiteAuthority() + std::string(target);
  }

  static FetchOptions Briefly() {
    FetchOptions options;
    options.timeoutSeconds = 2;
    return options;
  }

  HttpServer site_;
  HttpServer proxy_;
};

TEST_F(PageFetcherProxy, PlainPagesGoThroughTheProxyInAbsoluteForm) {
  PageFetcher fetcher(Named());
  for (const char* target : {"/search/get?pn=0&q=%E6%89%8B", "/b"}) {
    const RequestOutcome outcome = fetcher.Get(SiteUrl(target));
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(Text(outcome.body), std::string("page ") + target);
    EXPECT_TRUE(outcome.viaProxy);
  }
  ASSERT_EQ(proxy_.RequestCount(), 2u);
  EXPECT_EQ(proxy_.Requests()[0].target, SiteUrl("/search/get?pn=0&q=%E6%89%8B"));
  EXPECT_EQ(proxy_.Requests()[0].Header("Host"), SiteAuthority());
  EXPECT_EQ(site_.RequestCount(), 2u);

  // Direct, the proxy hears nothing.
  PageFetcher direct(ProxySetting{ProxyKind::kDirect, ""});
  const RequestOutcome outcome = direct.Get(SiteUrl("/c"));
  EXPECT_EQ(Text(outcome.body), "page /c");
  EXPECT_FALSE(outcome.viaProxy);
  EXPECT_EQ(proxy_.RequestCount(), 2u);
}

TEST_F(PageFetcherProxy, SecurePagesAskTheProxyForATunnel) {
  PageFetcher fetcher(Named());
  const std::string authority = SiteAuthority();
  // The site speaks no TLS, so the handshake through the tunnel fails (or,
  // under Wine, waits for its timeout): the tunnel itself is what is looked at.
  const RequestOutcome outcome = fetcher.Get("https://" + authority + "/secure", Briefly());
  EXPECT_FALSE(outcome.Ok());
  ASSERT_GE(proxy_.RequestCount(), 1u);
  EXPECT_EQ(proxy_.Requests()[0].method, "CONNECT");
  EXPECT_EQ(proxy_.Requests()[0].target, authority);
  EXPECT_EQ(site_.RequestCount(), 0u) << "nothing in the clear";
}

TEST_F(PageFetcherProxy, AProxyThatRefusesOrIsMissingEndsTheRequestTransiently) {
  const std::string authority = SiteAuthority();
  proxy_.SetHandler([](const RecordedRequest&) { return ScriptedResponse::Text("no", 403); });
  PageFetcher refused(Named());
  // Windows ends a refused tunnel as an invalid answer; Wine waits for the timeout.
  const RequestOutcome tunnel = refused.Get("https://" + authority + "/secure", Briefly());
  EXPECT_FALSE(tunnel.Ok());
  EXPECT_TRUE(IsTransientFailure(tunnel)) << tunnel.errorCode;

  const ProxySetting gone = Named();
  proxy_.Stop();
  PageFetcher missing(gone);
  for (const std::string& url : {SiteUrl("/plain"), "https://" + authority + "/secure"}) {
    const RequestOutcome outcome = missing.Get(url);
    EXPECT_EQ(outcome.end, RequestEnd::kNetworkError) << url;
    EXPECT_EQ(outcome.errorCode, 12029u) << url;
    EXPECT_TRUE(outcome.viaProxy);
    EXPECT_TRUE(IsTransientFailure(outcome));
  }
  EXPECT_EQ(site_.RequestCount(), 0u);
}

}  // namespace
}  // namespace tandrel
