// The harvest run through the real engine against a loopback search service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/harvest_run.h"
#include "tests/app/harvest_test_support.h"
#include "tools/httpserver/http_server.h"
#include "tools/search-demo/search_demo_pages.h"

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using testing::Gbk;
using testing::RecordingControls;
using testing::ResultPage;
using testing::ScratchFile;
using testing::Utf8;

// Builds the target the harvest sends for one page of one word, with the word already
// percent-encoded as it goes out; for example, Target(2, "ab") gives
// "/search/get?pn=2&q=ab&tpl=ajax%2Fsearch%2Fajax_search_list".
std::string Target(int page, std::string_view encodedWord) {
  return "/search/get?pn=" + std::to_string(page) + "&q=" + std::string(encodedWord) +
         "&tpl=ajax%2Fsearch%2Fajax_search_list";
}

// Pages 0 to 4 of one word in order, the five pages the tests expect for every search word.
std::vector<std::string> FiveTargets(std::string_view encodedWord) {
  std::vector<std::string> targets;
  for (int page = 0; page < 5; ++page) targets.push_back(Target(page, encodedWord));
  return targets;
}

// Keeps only the status lines of the log, with the 7-character "status " prefix cut off; rfind at
// position 0 tests for the prefix.
std::vector<std::string> Statuses(RecordingControls& controls) {
  std::vector<std::string> statuses;
  for (const std::string& line : controls.LogLines()) {
    if (line.rfind("status ", 0) == 0) statuses.push_back(line.substr(7));
  }
  return statuses;
}

// The service answers each search from pages_, keyed by the decoded UTF-8 word, and notes when
// each request arrived so that pauses can be timed.
class HarvestRunTest : public testing::ServedHarvestTest {
 protected:
  HarvestRunTest() : ServedHarvestTest("harvest") {}

  // The pages the service returns for a search word (UTF-8); other words get empty pages.
  void Serve(const std::string& word, std::vector<std::vector<std::string>> pages) {
    std::lock_guard lock(mutex_);
    pages_[word] = std::move(pages);
  }

  // A missing q becomes "?", so it never matches a word served as "". An unknown word or a page
  // past the served list gets an empty result page. pages_ and arrivals_ are shared with Serve and
  // the test body, hence the lock.
  ScriptedResponse Answer(const RecordedRequest& request) override {
    const std::string word = searchdemo::QueryValue(request.Query(), "q").value_or("?");
    const int page = std::stoi(searchdemo::QueryValue(request.Query(), "pn").value_or("0"));
    std::vector<std::string> titles;
    {
      std::lock_guard lock(mutex_);
      arrivals_.push_back(Clock::now());
      const auto it = pages_.find(word);
      if (it != pages_.end() && page < static_cast<int>(it->second.size())) titles = it->second[page];
    }
    ScriptedResponse response = ScriptedResponse::Text(ResultPage(titles), 200, "application/json");
    // Every response sets a cookie (its value is the target's length), so that a Cookie header on
    // any later request would show the harvest kept one.
    response.SetCookie("SID=" + std::to_string(request.target.size()) + "; path=/");
    return response;
  }

  // Runs the harvest on this thread; returns the listed titles in UTF-8.
  std::vector<std::string> Harvest(RecordingControls& controls) {
    // A cancellation that is never triggered, so the run goes to its end before this returns.
    RunCancellation cancellation;
    RunHarvest(controls, settings_, cancellation);
    return controls.TitlesUtf8();
  }
  std::vector<std::string> Harvest(const std::string& keywordTextUtf8) {
    // The controls hold the keyword text in GBK, as the harvest reads it, so the UTF-8 text is
    // converted first.
    RecordingControls controls(Gbk(keywordTextUtf8));
    return Harvest(controls);
  }

  // Targets in the order the server recorded them, which is what the breadth-first checks compare
  // against.
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const RecordedRequest& request : server_.Requests()) targets.push_back(request.target);
    return targets;
  }

  using Clock = std::chrono::steady_clock;
  std::mutex mutex_;
  std::map<std::string, std::vector<std::vector<std::string>>> pages_;
  std::vector<Clock::time_point> arrivals_;  // when each request reached the service
};

// Trace: "ab" lists "ab1 x" as "ab1x" and "ab2"; its page 2 repeats "ab1x", which is dropped.
// "ab1x" adds "ab3" and "手机ab", and "ab2" adds "ab4". Words are then searched in the order their
// titles were first listed, the UTF-8 word percent-encoded.
TEST_F(HarvestRunTest, SearchesEveryRecordedWordFivePagesBreadthFirst) {
  Serve("ab", {{"ab1 x", "ab2"}, {}, {"ab1x"}});
  Serve("ab1x", {{"ab3", "手机ab"}});
  Serve("ab2", {{}, {}, {}, {}, {"ab3", "ab4"}});
  const std::vector<std::string> listed = Harvest("ab");
  EXPECT_EQ(listed, (std::vector<std::string>{"ab1x", "ab2", "ab3", "手机ab", "ab4"}));

  std::vector<std::string> expected;
  for (const char* word : {"ab", "ab1x", "ab2", "ab3", "%E6%89%8B%E6%9C%BAab", "ab4"}) {
    for (std::string& target : FiveTargets(word)) expected.push_back(std::move(target));
  }
  EXPECT_EQ(Targets(), expected);
}

// One word lists "k1", which is then searched too: 2 words × 5 pages = 10 requests.
TEST_F(HarvestRunTest, RequestHeaderLinesAndNoCookiesKept) {
  Serve("k", {{"k1"}});
  Harvest("k");
  const std::vector<RecordedRequest> requests = server_.Requests();
  ASSERT_EQ(requests.size(), 10u);
  for (const RecordedRequest& request : requests) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.Header("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/59.0.3071.115 "
              "Safari/537.36");
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_EQ(request.Header("Referer"), server_.Url(request.target));
    EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Header("Cookie"), std::nullopt) << "every response set a cookie";
  }
}

// " A b C" is sent as "abc", with spaces removed and letters lower-cased. "ab" lacks the c, and
// "ABC abc" is listed without its space. The status line still shows the keyword as typed, after
// the "text?" and "clear" entries.
TEST_F(HarvestRunTest, KeywordIsNormalisedAndMatchedInAnyCase) {
  Serve("abc", {{"xCyBzA", "ab", "ABC abc"}});
  RecordingControls controls(" A b C");
  EXPECT_EQ(Harvest(controls), (std::vector<std::string>{"xCyBzA", "ABCabc"}));
  EXPECT_EQ(Targets().front(), Target(0, "abc"));
  EXPECT_EQ(controls.LogLines()[2], "status 运行状态：正在采集第【1】个关键词【 A b C】，请稍后......");
}

// One keyword, the titles its first page returns, and the titles expected in the list.
struct FilterCase {
  const char* keyword;
  std::vector<std::string> titles;
  std::vector<std::string> listed;
};

class CharacterFilterTest : public HarvestRunTest, public ::testing::WithParamInterface<FilterCase> {};

// Served under the normalised keyword so that the query the harvest sends finds these titles.
TEST_P(CharacterFilterTest, TitleNeedsEveryKeywordCharacterInAnyLetterCase) {
  const FilterCase& c = GetParam();
  Serve(NormaliseKeyword(c.keyword), {c.titles});
  EXPECT_EQ(Harvest(c.keyword), c.listed);
}

// "机手" is listed for "手机", so character order does not matter. "a" is listed for "aa", so one
// occurrence covers a repeated keyword character. "35mm耳机" fails "3.5mm" for lack of the dot.
INSTANTIATE_TEST_SUITE_P(
    Keywords, CharacterFilterTest,
    ::testing::Values(FilterCase{"手机", {"手机坏了", "机手", "手表", ""}, {"手机坏了", "机手"}},
                      FilterCase{"ab", {"ABx", "b", "xbYa"}, {"ABx", "xbYa"}},
                      FilterCase{"aa", {"a", "b"}, {"a"}},  // repeated characters stay repeated
                      // Every keyword character is itself, never a pattern.
                      FilterCase{".", {"x", "a.b", ""}, {"a.b"}},
                      FilterCase{"C++", {"C++入门", "c", "c+"}, {"C++入门", "c+"}},
                      FilterCase{"3.5mm", {"35mm耳机", "3.5MM耳机"}, {"3.5MM耳机"}},
                      FilterCase{"([\\*?^$|", {"a([\\*?^$|", "x"}, {"a([\\*?^$|"}},
                      // Letters of any width in either case, by the system's lower-case mapping.
                      FilterCase{"ｗｉｆｉ", {"ＷＩＦＩ密码", "wifi"}, {"ＷＩＦＩ密码"}},
                      FilterCase{"wifi", {"WiFi密码", "ＷＩＦＩ"}, {"WiFi密码"}}));

// Both lines normalise to "a", and each is crawled afresh: "a1" is dropped only within a line. The
// title "a", the keyword itself, is not listed. Row numbers run on across lines instead of
// restarting.
TEST_F(HarvestRunTest, DeduplicatesWithinALineButNotAcrossLines) {
  Serve("a", {{"a1", "a1", "a"}, {"a1"}});
  Serve("a1", {{"a2", "a1"}});
  RecordingControls controls("a\r\nA");
  EXPECT_EQ(Harvest(controls), (std::vector<std::string>{"a1", "a2", "a1", "a2"}));
  EXPECT_EQ(controls.RowNumbers(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

// "k1..." is searched as a word but never listed, and never written to the file, which holds only
// listed titles, each ending in CRLF.
TEST_F(HarvestRunTest, TitleWithEllipsisIsSearchedButNotListed) {
  Serve("k", {{"k1...", "k2"}});
  Serve("k1...", {{"k3", "k1..."}});
  EXPECT_EQ(Harvest("k"), (std::vector<std::string>{"k2", "k3"}));
  std::vector<std::string> expected;
  for (const char* word : {"k", "k1...", "k2", "k3"}) {
    for (std::string& target : FiveTargets(word)) expected.push_back(std::move(target));
  }
  EXPECT_EQ(Targets(), expected);
  EXPECT_EQ(output_.Bytes(), "k2\r\nk3\r\n");
}

// The blank line "  " normalises to the empty word, which every title matches, so both titles are
// listed ("q 1" as "q1"). The status line keeps the two spaces as typed.
TEST_F(HarvestRunTest, BlankLineCrawlsWithTheEmptyKeyword) {
  Serve("", {{"任何标题", "q 1"}});
  RecordingControls controls("x\r\n  \r\ny");
  EXPECT_EQ(Harvest(controls), (std::vector<std::string>{"任何标题", "q1"}));
  std::vector<std::string> expected = FiveTargets("x");
  for (const char* word : {"", "%E4%BB%BB%E4%BD%95%E6%A0%87%E9%A2%98", "q1", "y"}) {
    for (std::string& target : FiveTargets(word)) expected.push_back(std::move(target));
  }
  EXPECT_EQ(Targets(), expected);

  const std::vector<std::string> statuses = Statuses(controls);
  EXPECT_EQ(statuses, (std::vector<std::string>{"运行状态：正在采集第【1】个关键词【x】，请稍后......",
                                                "运行状态：正在采集第【2】个关键词【  】，请稍后......",
                                                "运行状态：正在采集第【3】个关键词【y】，请稍后......",
                                                "运行状态：任务完成"}));
}

// The old row is cleared first. Each word shows its row once per page answered and once after the
// word ends, and the run re-enables Start before its final status.
TEST_F(HarvestRunTest, ControlOperationsInOrder) {
  Serve("k", {{"k 1"}});
  RecordingControls controls("k");
  controls.SetRows({"old"});
  Harvest(controls);
  std::vector<std::string> expected = {"text?", "clear", "status 运行状态：正在采集第【1】个关键词【k】，请稍后......",
                                       "insert 1", "cell 1,1 1", "cell 1,2 k1", "visible 1"};
  for (int i = 0; i < 4; ++i) expected.push_back("visible 1");  // after each further page of "k"
  expected.push_back("visible 1");                               // after the word
  for (int i = 0; i < 5; ++i) expected.push_back("visible 1");  // the pages of "k1"
  expected.push_back("visible 1");
  expected.insert(expected.end(), {"visible 1", "start enabled", "status 运行状态：任务完成"});
  EXPECT_EQ(controls.LogLines(), expected);
}

// The first log entry is SetStatusText's own "status earlier", hence the skip. Nothing is cleared
// or sent, and the status stays as it was.
TEST_F(HarvestRunTest, EmptyKeywordTextOnlyEnablesStart) {
  RecordingControls controls("");
  controls.SetRows({"kept"});
  controls.SetStatusText("earlier");
  Harvest(controls);
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_EQ(controls.TitlesUtf8(), std::vector<std::string>{"kept"});
  EXPECT_EQ(controls.StatusUtf8(), "earlier");
  const std::vector<std::string> log = controls.LogLines();
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
            (std::vector<std::string>{"text?", "start enabled"}));
}

// The file is appended to, never truncated: "old\r\n" survives both runs, and titles go in as GBK
// lines ending in CRLF.
TEST_F(HarvestRunTest, OutputFileGetsGbkLinesAppendedAcrossRuns) {
  output_.Write("old\r\n");
  Serve("手机", {{"手机 没电了", "手机a"}});
  Harvest("手机");
  const std::string once = "old\r\n" + Gbk("手机没电了") + "\r\n" + Gbk("手机a") + "\r\n";
  EXPECT_EQ(output_.Bytes(), once);
  Harvest("手机");
  EXPECT_EQ(output_.Bytes(), once + Gbk("手机没电了") + "\r\n" + Gbk("手机a") + "\r\n");
}

// An empty output path makes every write fail. Each of the two titles reports one "write failed "
// with the empty path, yet both are still listed.
TEST_F(HarvestRunTest, UnwritableOutputStillListsAndReports) {
  settings_.outputPath.clear();
  Serve("k", {{"k1", "k2"}});
  RecordingControls controls("k");
  EXPECT_EQ(Harvest(controls), (std::vector<std::string>{"k1", "k2"}));
  const std::vector<std::string> log = controls.LogLines();
  EXPECT_EQ(std::count(log.begin(), log.end(), "write failed "), 2);
}

// The three queued answers go to pages 0 to 2 of "k" in turn: a reset connection, a 404 and a 503.
// Page 3 lists "k4", whose five pages make 10 requests. Error bodies shaped like result pages list
// nothing.
TEST_F(HarvestRunTest, FailedSearchesAreShownAndTheirBodiesNeverSifted) {
  Serve("k", {{}, {}, {}, {"k4"}});
  server_.Enqueue(ScriptedResponse::Drop());
  // An error page in the shape of a result page lists nothing.
  server_.Enqueue(ScriptedResponse::Text(ResultPage({"k-error"}), 404));
  server_.Enqueue(ScriptedResponse::Text(ResultPage({"k-busy"}), 503));
  RecordingControls controls("k");
  EXPECT_EQ(Harvest(controls), (std::vector<std::string>{"k4"}));
  EXPECT_EQ(server_.RequestCount(), 10u);  // the word's other pages and the next word go on
  const std::vector<std::string> statuses = Statuses(controls);
  ASSERT_EQ(statuses.size(), 5u);
  EXPECT_EQ(statuses[0], "运行状态：正在采集第【1】个关键词【k】，请稍后......");
  // The reset connection, as the system reports it.
  EXPECT_THAT(statuses[1], ::testing::AnyOf("运行状态：搜索失败（连接中断 12030），搜索词【k】",
                                            "运行状态：搜索失败（连接中断 10054），搜索词【k】",
                                            "运行状态：搜索失败（服务器回应无效 12152），搜索词【k】"));
  EXPECT_EQ(statuses[2], "运行状态：搜索失败（页面不存在 HTTP 404），搜索词【k】");
  EXPECT_EQ(statuses[3], "运行状态：搜索失败（网站出错 HTTP 503），搜索词【k】");
  // Some searches worked; the failures are not lost with their status lines.
  EXPECT_EQ(statuses[4], "运行状态：任务完成，其中 3 次搜索失败（网站出错 HTTP 503）");
}

// Starting and stopping a server leaves a port that refuses connections, so every search fails.
// Each line gives its start status plus five failures (6 + 6), and the final status makes 13.
TEST_F(HarvestRunTest, RunWhoseEverySearchFailedSaysSo) {
  HttpServer closed;
  ASSERT_TRUE(closed.Start());
  settings_.baseUrl = closed.BaseUrl();
  closed.Stop();
  RecordingControls controls("a\r\nb");
  EXPECT_TRUE(Harvest(controls).empty());
  const std::vector<std::string> statuses = Statuses(controls);
  ASSERT_EQ(statuses.size(), 13u);
  EXPECT_EQ(statuses[1], "运行状态：搜索失败（无法连接服务器 12029），搜索词【a】");
  EXPECT_EQ(statuses[7], "运行状态：搜索失败（无法连接服务器 12029），搜索词【b】");
  EXPECT_EQ(statuses.back(), "运行状态：任务失败，所有搜索均失败（无法连接服务器 12029）");
  EXPECT_FALSE(controls.StartDisabled());
}

// With a cap of 3, line "a" searches a, ax and axx, listing up to axxx, and axxx itself is never
// searched; the same holds for "b". That is 6 words × 5 pages = 30 requests.
TEST_F(HarvestRunTest, CapCountsSearchWordsOfEachLine) {
  // Every word finds one new title: the crawl would never end by itself.
  settings_.wordCap = 3;
  for (const char* word : {"a", "ax", "axx", "axxx", "b", "bx", "bxx", "bxxx"}) {
    Serve(word, {{std::string(word) + "x"}});
  }
  RecordingControls controls("a\r\nb");
  EXPECT_EQ(Harvest(controls), (std::vector<std::string>{"ax", "axx", "axxx", "bx", "bxx", "bxxx"}));
  EXPECT_EQ(server_.RequestCount(), 30u);
}

// Arrivals 0 to 4 are the pages of "k" and 5 to 9 those of "k1", so the gap between 4 and 5 is the
// pause between the words. The run returns only after a pause following its last word as well.
TEST_F(HarvestRunTest, PausesAfterEverySearchWord) {
  // Lower bounds only: a busy machine can stretch the run, never shorten a pause.
  settings_.pauseMilliseconds = 400;
  Serve("k", {{"k1"}});
  const std::vector<std::string> listed = Harvest("k");
  const Clock::time_point finished = Clock::now();
  EXPECT_EQ(listed, (std::vector<std::string>{"k1"}));
  std::lock_guard lock(mutex_);
  ASSERT_EQ(arrivals_.size(), 10u);
  EXPECT_GE(arrivals_[5] - arrivals_[4], 400ms) << "no pause between the words \"k\" and \"k1\"";
  EXPECT_GE(finished - arrivals_[9], 400ms) << "no pause after the last word";
}

}  // namespace
}  // namespace tandrel
