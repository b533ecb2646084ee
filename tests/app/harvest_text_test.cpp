// The run's text handling on its own: keyword lines, the normalised keyword,
// the request URL, status texts and the seen-word set.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/harvest_run.h"
#include "app/ordered_text_set.h"
#include "app/status_texts.h"
#include "tests/app/harvest_test_support.h"

namespace tandrel {
namespace {

using testing::Gbk;

// One table row for SplitKeywordLines: a name printed when the row fails, the input bytes, and the
// exact pieces expected, in order.
struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

// Only the two-byte pair CR LF separates, and each separator ends the piece before it. So a
// trailing separator adds no empty piece, while a leading or doubled one does: "a\r\n\r\nb" is cut
// after "a" and again after the empty piece, giving "a", "", "b". The byte-pair rows check that a
// GBK lead byte and its trail are kept together even when the trail looks like ASCII.
TEST(KeywordLines, SplitOnCrLfOnly) {
  const SplitCase cases[] = {
      {"empty text gives no line", "", {}},
      {"one line", "abc", {"abc"}},
      {"separator at the end gives no trailing piece", "a\r\nb\r\n", {"a", "b"}},
      {"adjacent separators keep the empty piece", "a\r\n\r\nb", {"a", "", "b"}},
      {"leading separator", "\r\na", {"", "a"}},
      {"only a separator", "\r\n", {""}},
      {"lone CR or LF is text", "a\rb\nc", {"a\rb\nc"}},
      // A CR is no trail byte: the stray lead byte stands alone.
      {"stray lead byte before a separator", "A\x81\r\nB", {"A\x81", "B"}},
      {"trail byte 0x5C or 0x7B is no text of its own", "\x81\x5C\r\n\x81\x7B", {"\x81\x5C", "\x81\x7B"}},
      {"GBK lines", Gbk("手机\r\n电脑"), {Gbk("手机"), Gbk("电脑")}},
      {"lone lead byte at the end", "a\r\n\x81", {"a", "\x81"}},
  };
  for (const SplitCase& c : cases) {
    // The row's name is streamed into the failure message so a failing case can be told apart.
    EXPECT_EQ(SplitKeywordLines(c.text), c.lines) << c.name;
  }
}

// Only the ASCII space 0x20 is dropped and only ASCII letters are lowered. The GBK rows require
// that bytes be taken in lead-trail pairs, so a trail byte is never lowered or dropped, and the
// two-byte full-width space passes through unchanged.
TEST(KeywordLines, NormaliseRemovesBlanksAndLowersAsciiOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"A b c", "abc"},
      {"   ", ""},
      {"", ""},
      {"Ab\tC", "ab\tc"},                              // only 0x20 is a blank
      {Gbk("手 机A"), Gbk("手机a")},
      {Gbk("手\xe3\x80\x80机"), Gbk("手\xe3\x80\x80机")},  // full-width space stays
      {"\x81\x41Z", "\x81\x41z"},                      // 0x41 as a trail byte is no letter
      {"\x81\x20Q", "\x81q"},                          // 0x20 is no trail byte: a blank
      {"+.Q", "+.q"},
  };
  for (const auto& [line, keyword] : cases) {
    // The raw line labels a failure, so the input shows in the message.
    EXPECT_EQ(NormaliseKeyword(line), keyword) << line;
  }
}

TEST(KeywordLines, TitleSpacesRemoved) {
  // Every 0x20 goes, including doubled and trailing ones, while digits and GBK text keep their
  // order: "how do  you do " becomes "howdoyoudo".
  EXPECT_EQ(RemoveSpaces("how do  you do "), "howdoyoudo");
  EXPECT_EQ(RemoveSpaces(Gbk("Windows 10 电脑")), Gbk("Windows10电脑"));
}

TEST(HarvestTexts, LineStatusTextKeepsTheLineAsTyped) {
  // The status embeds the number passed in and the line exactly as typed, with its leading blank
  // and capitals, not its normalised keyword; an empty line still gets its brackets.
  EXPECT_EQ(LineStatusText(12, Gbk(" A b")), Gbk("运行状态：正在采集第【12】个关键词【 A b】，请稍后......"));
  EXPECT_EQ(LineStatusText(1, ""), Gbk("运行状态：正在采集第【1】个关键词【】，请稍后......"));
  EXPECT_EQ(FinishedStatusText(), Gbk("运行状态：任务完成"));
  EXPECT_EQ(StoppedStatusText(), Gbk("运行状态：任务停止"));
  EXPECT_EQ(IdleStatusText(), Gbk("运行状态："));
}

// The texts no run in these tests reaches.
TEST(HarvestTexts, RareStatusTexts) {
  const std::pair<std::string, const char*> cases[] = {
      {KeywordFileRefusalText(KeywordFileRefusal::kNone), ""},
      {KeywordFileRefusalText(KeywordFileRefusal::kUnreadable), "运行状态：无法读取关键词文件"},
      {KeywordFileRefusalText(KeywordFileRefusal::kTooLarge), "运行状态：关键词文件超过16MB，未载入"},
      {KeywordFileRefusalText(KeywordFileRefusal::kBinary), "运行状态：不是文本文件，未载入"},
      {NoWorkerThreadText(8), "运行状态：无法启动采集线程 (8)"},
      {OutputWriteFailedText(L"D:\\标题.txt"), "运行状态：无法写入输出文件 D:\\标题.txt"},
      {FailureText(FailedRequest(RequestEnd::kBodyTooLarge)), "正文超过8MB"},
      {FailureText(FailedRequest(RequestEnd::kNoRequestObject)), "无法创建请求对象"},
  };
  // The expected side is UTF-8 source text converted by Gbk, so every function listed must return
  // GBK bytes; the wide output path is converted into GBK as well.
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, Gbk(expected)) << expected;
}

TEST(HarvestTexts, OutputStatusTextsSayWhyAndHowManyWait) {
  // Builds a report with one fixed path; caughtUp defaults to zero because only the written-out
  // case sets it.
  const auto report = [](OutputFault fault, std::size_t waiting, std::size_t caughtUp = 0) {
    OutputReport r;
    r.path = L"D:\\标题.txt";
    r.fault = fault;
    r.waiting = waiting;
    r.caughtUp = caughtUp;
    return r;
  };
  // Each fault picks its own reason, but all share the count and the path at the end. With no
  // fault, a nonzero caughtUp gives the written text, and zero waiting with zero caughtUp gives an
  // empty text. RunEndedWaitingText puts the run's end before the same reason.
  const std::pair<std::string, const char*> cases[] = {
      {OutputReportText(report(OutputFault::kInUse, 12)), "运行状态：输出文件被占用，12 条标题等待写入 D:\\标题.txt"},
      {OutputReportText(report(OutputFault::kDiskFull, 1)), "运行状态：磁盘已满，1 条标题等待写入 D:\\标题.txt"},
      {OutputReportText(report(OutputFault::kAccessDenied, 2)), "运行状态：输出文件拒绝写入，2 条标题等待写入 D:\\标题.txt"},
      {OutputReportText(report(OutputFault::kPathGone, 3)),
       "运行状态：找不到输出文件所在的位置，3 条标题等待写入 D:\\标题.txt"},
      {OutputReportText(report(OutputFault::kOther, 4)), "运行状态：无法写入输出文件，4 条标题等待写入 D:\\标题.txt"},
      {OutputReportText(report(OutputFault::kNone, 0, 12)), "运行状态：等待的 12 条标题已写入 D:\\标题.txt"},
      {OutputReportText(report(OutputFault::kNone, 0)), ""},
      {RunEndedWaitingText(report(OutputFault::kInUse, 5)),
       "运行状态：采集结束，但输出文件被占用，5 条标题等待写入 D:\\标题.txt"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, Gbk(expected)) << expected;
}

TEST(HarvestTexts, SearchPageUrl) {
  // The path /search/get follows the base, then pn, q and tpl in that order; a space is escaped as
  // %20 rather than +, a plus as %2B, and the slash in tpl as %2F.
  EXPECT_EQ(SearchPageUrl("https://m.example.test", 3, Gbk("手机 a+b"), OutputEncoding::kGbk),
            "https://m.example.test/search/get?pn=3&q=%E6%89%8B%E6%9C%BA%20a%2Bb&tpl=ajax%2Fsearch%2Fajax_search_list");
  // Page 0 and an empty keyword still give every parameter, with q left empty; a base with a port
  // is used as given.
  EXPECT_EQ(SearchPageUrl("http://127.0.0.1:1", 0, "", OutputEncoding::kGbk),
            "http://127.0.0.1:1/search/get?pn=0&q=&tpl=ajax%2Fsearch%2Fajax_search_list");
}

// Add returns true only for a text not yet present. Comparison is on exact bytes, so case matters,
// the empty text is a member of its own, and an embedded NUL is part of the key, not its end.
TEST(OrderedTextSet, AddKeepsInsertionOrderAndReportsNewTexts) {
  OrderedTextSet set;
  EXPECT_TRUE(set.Add("b"));
  EXPECT_TRUE(set.Add("a"));
  EXPECT_TRUE(set.Add("A"));  // byte for byte: case matters
  EXPECT_FALSE(set.Add("b"));
  EXPECT_TRUE(set.Add(""));
  EXPECT_TRUE(set.Add(std::string("a\0b", 3)));
  EXPECT_FALSE(set.Add(std::string("a\0b", 3)));
  // Keys follows first insertion; a refused duplicate leaves the order untouched.
  EXPECT_EQ(set.Keys(), (std::vector<std::string>{"b", "a", "A", "", std::string("a\0b", 3)}));
  EXPECT_EQ(set.Count(), 5u);
  // At indexes from zero in that same order.
  EXPECT_EQ(set.At(2), "A");
}

TEST(OrderedTextSet, RemoveAndClear) {
  OrderedTextSet set;
  for (const char* text : {"x", "y", "z"}) set.Add(text);
  // Remove says whether the text was present, so a second Remove of the same text returns false.
  EXPECT_TRUE(set.Remove("y"));
  EXPECT_FALSE(set.Remove("y"));
  EXPECT_EQ(set.Keys(), (std::vector<std::string>{"x", "z"}));
  EXPECT_TRUE(set.Add("y"));  // removed texts can come back, at the end
  EXPECT_EQ(set.Keys(), (std::vector<std::string>{"x", "z", "y"}));
  // Clear empties the set, so earlier members count as new again.
  set.Clear();
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_TRUE(set.Add("x"));
}

TEST(OrderedTextSet, MembersStayPutWhileTheSetGrows) {
  // The queue reads members in place while titles are added behind it.
  OrderedTextSet set;
  set.Add("first");
  // The address of the first member's characters is kept and compared after 100000 more
  // insertions, so it must not move while the set grows.
  const char* first = set.At(0).data();
  for (int i = 0; i < 100000; ++i) set.Add(std::string("t").append(std::to_string(i)));
  EXPECT_EQ(set.At(0).data(), first);
  EXPECT_EQ(set.At(0), "first");
  // One "first" and 100000 numbered texts, t0 to t99999, put the last at index 100000.
  EXPECT_EQ(set.At(100000), "t99999");
  // Lookup still finds a text from the middle after all that growth.
  EXPECT_FALSE(set.Add("t5000"));
}

}  // namespace
}  // namespace tandrel
