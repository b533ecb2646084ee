// The run through a forward proxy on loopback: the same harvest as without
// it, every request in absolute form through the proxy, and a proxy that is
// not there named as such in the status line and tried again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "tests/app/harvest_test_support.h"

namespace tandrel {
namespace {

using testing::Gbk;
using testing::RecordingControls;

class ProxyHarvestTest : public testing::ServedHarvestTest {
 protected:
  ProxyHarvestTest() : ServedHarvestTest("proxy") {}

  void SetUp() override {
    ServedHarvestTest::SetUp();
    proxy_.SetHandler(ForwardRequest);
    ASSERT_TRUE(proxy_.Start());
    // The site by another name than the proxy's: Wine's WinHTTP takes a site
    // on the proxy's host for the proxy itself, whatever the ports, and goes direct.
    settings_.baseUrl = "http://localhost:" + std::to_string(server_.Port());
    settings_.wordCap = 8;
  }

  ScriptedResponse Answer(const RecordedRequest& request) override {
    const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("");
    const int page = std::stoi(searchdemo::QueryValue(request.Query(), "pn").value_or("0"));
    // Some pages fail, the same ones in every run, so failures travel through the proxy too.
    if (std::hash<std::string>{}(request.target) % 11 == 0) return ScriptedResponse::Text("gone", 404);
    return ScriptedResponse::Text(searchdemo::SearchPageBody(word, page), 200, "application/json");
  }

  struct Crawl {
    std::vector<std::string> log;
    std::string file;
    std::vector<std::string> targets;  // as the site received them, sorted
  };
  Crawl Run(const ProxySetting& proxy) {
    server_.ClearRequests();
    output_.Write("");
    settings_.proxy = proxy;
    RecordingControls controls(Gbk("手机\r\n冰箱"));
    RunCancellation cancellation;
    RunHarvest(controls, settings_, cancellation);
    Crawl crawl{controls.LogLines(), output_.Bytes(), {}};
    for (const RecordedRequest& request : server_.Requests()) crawl.targets.push_back(request.target);
    std::sort(crawl.targets.begin(), crawl.targets.end());
    return crawl;
  }

  HttpServer proxy_;
};

TEST_F(ProxyHarvestTest, ThroughTheProxyTheHarvestIsTheDirectOne) {
  const ProxySetting named{ProxyKind::kNamed, "127.0.0.1:" + std::to_string(proxy_.Port())};
  for (const std::uint32_t parallel : {1u, 4u}) {
    SCOPED_TRACE(parallel);
    settings_.parallel = parallel;
    const Crawl direct = Run(ProxySetting{ProxyKind::kDirect, ""});
    EXPECT_EQ(proxy_.RequestCount(), 0u);
    ASSERT_GT(direct.targets.size(), 10u);
    EXPECT_NE(direct.log.back().find("次搜索失败（页面不存在 HTTP 404）"), std::string::npos) << direct.log.back();

    const Crawl proxied = Run(named);
    EXPECT_EQ(proxied.log, direct.log);
    EXPECT_EQ(proxied.file, direct.file);
    EXPECT_EQ(proxied.targets, direct.targets);
    // Every request reached the proxy, in absolute form, and was passed on.
    std::vector<std::string> atProxy;
    for (const RecordedRequest& request : proxy_.Requests()) {
      EXPECT_EQ(request.method, "GET");
      const std::string& base = settings_.baseUrl;
      ASSERT_EQ(request.target.rfind(base, 0), 0u) << request.target;
      atProxy.push_back(request.target.substr(base.size()));
    }
    std::sort(atProxy.begin(), atProxy.end());
    EXPECT_EQ(atProxy, direct.targets);
    proxy_.ClearRequests();
  }
}

TEST_F(ProxyHarvestTest, ADeadProxyIsAFailedSearchInItsOwnWordsAndTriedAgain) {
  const std::uint16_t deadPort = proxy_.Port();
  proxy_.Stop();
  settings_.wordCap = 1;
  settings_.retries = 1;
  settings_.retryPace = [](std::chrono::milliseconds) { return std::chrono::milliseconds(0); };
  const Crawl crawl = Run(ProxySetting{ProxyKind::kNamed, "127.0.0.1:" + std::to_string(deadPort)});
  EXPECT_TRUE(crawl.targets.empty());
  EXPECT_NE(std::find(crawl.log.begin(), crawl.log.end(),
                      "status 运行状态：搜索失败（无法连接代理服务器 12029），1 秒后重试，搜索词【手机】"),
            crawl.log.end());
  EXPECT_EQ(crawl.log.back(), "status 运行状态：任务失败，所有搜索均失败（无法连接代理服务器 12029）");
}

}  // namespace
}  // namespace tandrel
