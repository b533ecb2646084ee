// The demo search service's pages: what the harvester reads from them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/app/harvest_test_support.h"
#include "tools/search-demo/search_demo_pages.h"
#include "web/encodings.h"
#include "web/regex_object.h"

namespace tandrel {
namespace {

using testing::Gbk;
using testing::Utf8;

// The titles the harvester's pattern finds in a body, as UTF-8.
std::vector<std::string> ExtractedTitles(const std::string& body) {
  // Highlight tags come off before matching, since the query's words inside a title are wrapped in
  // <b> and </b>, which would split one title into pieces.
  std::string text = UnescapeText(body);
  for (std::string_view tag : {"<b>", "</b>"}) {
    // find starts again from the beginning after each erase, so every occurrence goes, including
    // one formed where a removal joins text.
    for (std::size_t at; (at = text.find(tag)) != std::string::npos;) text.erase(at, tag.size());
  }
  RegexObject regex;
  std::vector<std::string> titles;
  // A body with no match gives no titles; matches are numbered from 1.
  if (!regex.Search(kTitlePattern, text)) return titles;
  for (int m = 1; m <= regex.MatchCount(); ++m) titles.push_back(Utf8(RemoveSpaces(regex.SubMatchText(m, 1))));
  return titles;
}

TEST(SearchDemo, CorpusIsAFewHundredDistinctTitles) {
  const std::vector<std::string>& corpus = searchdemo::CorpusTitles();
  EXPECT_GE(corpus.size(), 300u);
  EXPECT_LE(corpus.size(), 1000u);
  // Distinct: the set built from the corpus keeps every entry.
  EXPECT_EQ(std::set<std::string>(corpus.begin(), corpus.end()).size(), corpus.size());
}

TEST(SearchDemo, BodyIsOneAsciiLineWithEscapedFragment) {
  const std::string body = searchdemo::SearchPageBody("手机", 0);
  // Every byte must be printable ASCII from 0x20 to 0x7E, so the body has no line break and no raw
  // non-ASCII. The markup inside it is JSON-escaped, as the checks for \" and <\/ below show.
  for (const char c : body) {
    ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) << int(c);
  }
  EXPECT_NE(body.find("class=\\\"search-line2 g-lineclamp\\\">"), std::string::npos);
  EXPECT_NE(body.find("<\\/a>"), std::string::npos);
  EXPECT_NE(body.find("<b>\\u624b\\u673a<\\/b>"), std::string::npos) << "the query's words are highlighted";
  EXPECT_EQ(body.find('%'), std::string::npos) << "the decoder would take it for an escape";
}

TEST(SearchDemo, JsonEscape) {
  EXPECT_EQ(searchdemo::JsonEscape("a\"b/c\\d"), "a\\\"b\\/c\\\\d");
  EXPECT_EQ(searchdemo::JsonEscape("手？"), "\\u624b\\uff1f");
  EXPECT_EQ(searchdemo::JsonEscape("\xf0\x9f\x98\x80"), "\\ud83d\\ude00");
}

TEST(SearchDemo, PagesDecodeToCorpusTitlesBestMatchFirst) {
  const std::set<std::string> corpus(searchdemo::CorpusTitles().begin(), searchdemo::CorpusTitles().end());
  const std::string query = "猫咪一直掉毛";
  int cut = 0;
  std::set<std::string> seen;
  for (int page = 0; page < 5; ++page) {
    const std::vector<std::string> shown = searchdemo::ResultTitles(query, page);
    const std::vector<std::string> titles = ExtractedTitles(searchdemo::SearchPageBody(query, page));
    // The body must hold exactly as many titles as ResultTitles reports for the page, and page 0
    // must be a full page of kResultsPerPage.
    ASSERT_EQ(titles.size(), shown.size());
    if (page == 0) {
      ASSERT_EQ(titles.size(), static_cast<std::size_t>(searchdemo::kResultsPerPage));
    }
    for (std::size_t i = 0; i < titles.size(); ++i) {
      EXPECT_TRUE(seen.insert(shown[i]).second) << "a title on two pages of one query";
      const std::string& title = titles[i];
      // A title ending in "..." was cut short on the page: what precedes the dots must begin the
      // shown title with its spaces removed. An uncut title must equal it and be in the corpus.
      if (title.size() > 3 && title.compare(title.size() - 3, 3, "...") == 0) {
        ++cut;
        EXPECT_EQ(RemoveSpaces(shown[i]).rfind(title.substr(0, title.size() - 3), 0), 0u) << title;
      } else {
        EXPECT_EQ(title, RemoveSpaces(shown[i]));
        EXPECT_TRUE(corpus.count(shown[i]));
      }
    }
  }
  // Across the five pages some titles, but fewer than 25, are cut.
  EXPECT_GT(cut, 0) << "some titles are cut short";
  EXPECT_LT(cut, 25);
  // Best match first: page 0 opens with a title that holds the whole query.
  EXPECT_NE(searchdemo::ResultTitles(query, 0).front().find("猫咪一直掉毛"), std::string::npos);
}

TEST(SearchDemo, PagesDifferAndEnd) {
  EXPECT_NE(searchdemo::SearchPageBody("冰箱漏水", 0), searchdemo::SearchPageBody("冰箱漏水", 1));
  // Page 400 lies past the results, and a query sharing no character with any title finds nothing.
  // An empty query still fills page 0.
  EXPECT_TRUE(searchdemo::ResultTitles("冰箱漏水", 400).empty());
  EXPECT_TRUE(searchdemo::ResultTitles("zzz", 0).empty()) << "nothing shares a character";
  EXPECT_EQ(searchdemo::ResultTitles("", 0).size(), static_cast<std::size_t>(searchdemo::kResultsPerPage));
  // ASCII letters match in any case.
  EXPECT_EQ(searchdemo::ResultTitles("wifi", 0), searchdemo::ResultTitles("WiFi", 0));
}

TEST(SearchDemo, QueryValueDecodesPercentAndPlus) {
  const std::string query = "pn=2&q=%E6%89%8B%E6%9C%BA+a%20b&tpl=ajax%2Fsearch%2Fajax_search_list&empty=";
  // Both + and %20 decode to a space. A key with an empty value gives "", and a key that is not
  // present gives nullopt.
  EXPECT_EQ(searchdemo::QueryValue(query, "q"), "手机 a b");
  EXPECT_EQ(searchdemo::QueryValue(query, "pn"), "2");
  EXPECT_EQ(searchdemo::QueryValue(query, "tpl"), "ajax/search/ajax_search_list");
  EXPECT_EQ(searchdemo::QueryValue(query, "empty"), "");
  EXPECT_EQ(searchdemo::QueryValue(query, "missing"), std::nullopt);
}

}  // namespace
}  // namespace tandrel
