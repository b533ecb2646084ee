// Titles out of a decoded page, natively: the same titles the regular-
// expression object finds with the title pattern, and the page mends.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/title_sieve.h"
#include "tests/app/harvest_test_support.h"
#include "tools/search-demo/search_demo_pages.h"
#include "web/encodings.h"
#include "web/regex_object.h"

namespace tandrel {
namespace {

using testing::Gbk;
using testing::ResultPage;

const std::string kLead = "search-line2 g-lineclamp\">";

std::vector<std::string> Native(std::string_view text) {
  std::vector<std::string_view> found;
  ExtractTitles(text, found);
  return {found.begin(), found.end()};
}

// The decoded page as the run extracts from it.
std::string Decoded(std::string_view body) {
  std::string text = UnescapeText(body);
  for (std::string_view tag : {"<b>", "</b>"}) {
    for (std::size_t at; (at = text.find(tag)) != std::string::npos;) text.erase(at, tag.size());
  }
  return text;
}

struct ExtractCase {
  const char* name;
  std::string text;
  std::vector<std::string> titles;
};

std::vector<ExtractCase> GeneratedPages() {
  return {
      {"two entries", "<a class=\"" + kLead + "one</a><a class=\"" + kLead + "two</a>", {"one", "two"}},
      {"class text in upper case", "SEARCH-LINE2 G-LINECLAMP\">Up</a>Search-Line2 g-LineClamp\">mixed</x", {"Up", "mixed"}},
      {"decoys", "search-line2 g-lineclamp'>a</a>search-line2  g-lineclamp\">b</a>search-line2 g-lineclamp\" >c</a>", {}},
      {"nested markup ends the title at its first end tag", kLead + "<span>in</span> out</a>", {"<span>in"}},
      {"empty title", kLead + "</a>", {""}},
      {"line end inside a title: no match there", kLead + "a\r\nb</a>" + kLead + "c</a>", {"c"}},
      {"lone CR or LF also stops it", kLead + "a\rb</a>" + kLead + "x\ny</a>", {}},
      {"a lead inside a title is text", kLead + kLead + "t</a>", {kLead + "t"}},
      {"no end", kLead + "open", {}},
      {"GBK with trail bytes 0x5C and 0x7B", kLead + "\x81\x5C\x81\x7B" + Gbk("中") + "</a>", {"\x81\x5C\x81\x7B" + Gbk("中")}},
      {"trail byte that looks like a letter", "\x81s" + kLead.substr(1) + "no</a>" + kLead + "yes</a>", {"yes"}},
      {"ends right after the lead", kLead, {}},
      {"blank", "", {}},
  };
}

TEST(TitleExtraction, FindsWhatThePatternFinds) {
  for (const ExtractCase& c : GeneratedPages()) {
    EXPECT_EQ(Native(c.text), c.titles) << c.name;
  }
}

// The titles the regular-expression object finds with the run's pattern and
// flags; nothing when it is not there (a system without VBScript).
std::optional<std::vector<std::string>> ByRegexObject(std::string_view text) {
  RegexObject regex;
  if (!regex.Search(kTitlePattern, text)) return std::nullopt;
  std::vector<std::string> titles;
  for (int m = 1; m <= regex.MatchCount(); ++m) titles.push_back(regex.SubMatchText(m, 1));
  return titles;
}

TEST(TitleExtraction, SameTitlesAsTheRegularExpressionObject) {
  std::vector<std::pair<std::string, std::string>> corpus;  // name, decoded text
  for (const ExtractCase& c : GeneratedPages()) corpus.emplace_back(c.name, c.text);
  for (const char* word : {"手机", "猫咪一直掉毛", "冰箱", "x"}) {
    for (int page = 0; page < 5; ++page) {
      corpus.emplace_back(std::string("demo ") + word, Decoded(searchdemo::SearchPageBody(word, page)));
    }
  }
  corpus.emplace_back("loopback page", Decoded(ResultPage({"手机 没电了", "a\\b{c}", "<i>x</i>", "k1..."})));
  if (!ByRegexObject(kLead + "probe</a>")) GTEST_SKIP() << "no regular-expression object on this system";
  for (const auto& [name, text] : corpus) {
    const std::optional<std::vector<std::string>> expected = ByRegexObject(text);
    ASSERT_TRUE(expected) << name;
    EXPECT_EQ(Native(text), *expected) << name;
  }
}

TEST(TitleSieve, PageMendsKeepEveryTitle) {
  const std::string entry = "<a class=\"" + kLead;
  const ExtractCase cases[] = {
      {"LF after the body", ResultPage({"a1", "a2"}) + "\n", {"a1", "a2"}},
      {"CR LF after the body", ResultPage({"a1"}) + "\r\n", {"a1"}},
      {"a literal {$}", ResultPage({"a{$}b"}), {"a{$}b"}},
      {"a stray lead byte never swallows the end tag", entry + "a\x81</a>" + entry + "a2</a>", {"a?", "a2"}},
  };
  for (const ExtractCase& c : cases) {
    TitleSieve sieve;
    sieve.StartLine("a");
    std::vector<std::string> listed;
    sieve.Sift(c.text, listed);
    EXPECT_EQ(listed, c.titles) << c.name;
  }
}

}  // namespace
}  // namespace tandrel
