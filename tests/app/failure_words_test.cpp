// Failures in words: each code a user may meet, the words shown for it and the
// code kept after them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/failure_words.h"
#include "app/status_texts.h"
#include "tests/app/harvest_test_support.h"

namespace tandrel {
namespace {

using testing::Gbk;

// Builds an outcome in which the server answered with the given HTTP status, so FailureWords
// judges it by that status rather than by a Windows error code.
RequestOutcome Answer(int status) {
  RequestOutcome outcome;
  outcome.end = RequestEnd::kResponse;
  outcome.status = status;
  return outcome;
}

// Wraps a Windows error code as an outcome. viaProxy marks a request that went through a proxy,
// which changes the words for connection failures such as 12029 and 12007, but not for timeouts or
// certificate errors.
RequestOutcome Error(unsigned long code, bool viaProxy = false) {
  RequestOutcome outcome = WindowsErrorOutcome(code);
  outcome.viaProxy = viaProxy;
  return outcome;
}

TEST(FailureWords, EveryCodeItsWordsAndTheCodeAfterThem) {
  RequestOutcome redirected = FailedRequest(RequestEnd::kRedirected);
  redirected.location = "https://m.example.test/verify?id=1";
  const struct {
    RequestOutcome outcome;
    const wchar_t* words;
  } cases[] = {
      {Error(12029), L"无法连接服务器 12029"},
      {Error(12002), L"连接超时 12002"},
      {FailedRequest(RequestEnd::kTimedOut, 12002), L"连接超时 12002"},
      {Error(12007), L"找不到服务器 12007"},
      {Error(12157), L"安全连接失败（证书） 12157"},
      {Error(12175), L"安全连接失败（证书） 12175"},
      {Error(12045), L"安全连接失败（证书） 12045"},
      {Error(12152), L"服务器回应无效 12152"},
      {Error(12030), L"连接中断 12030"},
      {Error(10054), L"连接中断 10054"},
      {Answer(403), L"网站拒绝访问 HTTP 403"},
      {Answer(404), L"页面不存在 HTTP 404"},
      {Answer(429), L"请求过于频繁 HTTP 429"},
      {Answer(500), L"网站出错 HTTP 500"},
      {Answer(503), L"网站出错 HTTP 503"},
      {Answer(599), L"网站出错 HTTP 599"},
      {Answer(400), L"网站回应异常 HTTP 400"},
      {Answer(600), L"网站回应异常 HTTP 600"},
      {Error(12345), L"Windows 错误 12345"},
      {Error(5), L"Windows 错误 5"},
      // Through a proxy a failed connection is the proxy's; other codes keep their words.
      {Error(12029, true), L"无法连接代理服务器 12029"},
      {Error(12007, true), L"找不到代理服务器 12007"},
      {Error(12002, true), L"连接超时 12002"},
      {Error(12175, true), L"安全连接失败（证书） 12175"},
      {Answer(407), L"代理服务器要求验证 HTTP 407"},
      {FailedRequest(RequestEnd::kBodyTooLarge), L"正文超过8MB"},
      {FailedRequest(RequestEnd::kNoRequestObject), L"无法创建请求对象"},
      {FailedRequest(RequestEnd::kNoRequestObject, 8), L"无法创建请求对象 8"},
      {redirected, L"重定向 m.example.test/verify"},
      {FailedRequest(RequestEnd::kCancelled), L""},
  };
  // Streaming the expected words after the check names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(FailureWords(c.outcome), c.words) << std::wstring(c.words);
}

TEST(FailureWords, StatusTextsCarryTheWordsInBrackets) {
  using namespace std::chrono_literals;
  // FailureText gives the narrow form of the words that the status texts embed. The expected
  // strings are built with Gbk, so the texts are compared as GBK bytes.
  const std::string refused = FailureText(Error(12029));
  const std::string word = Gbk("手机");
  // A retry delay of 1000 ms is shown as 1 second.
  EXPECT_EQ(SearchRetryText(refused, 1000ms, word), Gbk("运行状态：搜索失败（无法连接服务器 12029），1 秒后重试，搜索词【手机】"));
  EXPECT_EQ(SearchFailedText(FailureText(Answer(404)), word), Gbk("运行状态：搜索失败（页面不存在 HTTP 404），搜索词【手机】"));
  EXPECT_EQ(EverySearchFailedText(refused), Gbk("运行状态：任务失败，所有搜索均失败（无法连接服务器 12029）"));
  EXPECT_EQ(SomeSearchesFailedText(2, FailureText(Error(12157))),
            Gbk("运行状态：任务完成，其中 2 次搜索失败（安全连接失败（证书） 12157）"));
}

}  // namespace
}  // namespace tandrel
