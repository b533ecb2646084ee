// Titles out of a decoded page, natively: the same titles the regular-
// expression object finds with the title pattern, and the page mends.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/harvest_run.h"
#include "app/title_sieve.h"
#include "base/text_conversion.h"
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

// Each page sifted on a keyword line of its own lists the case's titles.
void ExpectEachPageLists(std::string_view keyword, std::span<const ExtractCase> cases) {
  for (const ExtractCase& c : cases) {
    TitleSieve sieve;
    sieve.StartLine(keyword);
    std::vector<std::string_view> listed;
    sieve.Sift(c.text, listed);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.end()), c.titles) << c.name;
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
  ExpectEachPageLists("a", cases);
}

// Pages of ASCII bytes whose only escapes are \" \/ and \u of characters
// beyond ASCII have their titles found in the raw bytes; every other escape,
// a "%", an apostrophe or a raw GBK byte sends the page through the whole
// decoding. Both ways list the same titles.
TEST(TitleSieve, TrickyPagesListTheTitlesOfTheirDecodedText) {
  const std::string lead = "<a class=\\\"search-line2 g-lineclamp\\\">";
  const std::string end = "<\\/a>";
  const ExtractCase cases[] = {
      {"characters as \\u escapes", lead + "\\u4e2d\\u6587" + end, {Gbk("中文")}},
      {"an unescaped quote in the lead", "search-line2 g-lineclamp\">ab</a>", {"ab"}},
      {"the class text in upper case", "SEARCH-LINE2 G-LINECLAMP\\\">U" + end, {"U"}},
      {"an escaped slash in the title", lead + "a\\/b" + end, {"a/b"}},
      {"the curly quote comes out as an apostrophe", lead + "it\\u2019s" + end, {"it's"}},
      {"an entity stays as it is", lead + "a&amp;b" + end, {"a&amp;b"}},
      {"\\u of an ASCII character makes markup", lead + "x\\u003c\\/y" + end, {"x"}},
      {"a quote as \\u0022 ends a lead", "search-line2 g-lineclamp\\u0022>q" + end, {"q"}},
      {"a character before '>' is no quote", "search-line2 g-lineclamp\\u4e2b>x" + end, {}},
      {"a percent escape", lead + "%41b" + end, {"Ab"}},
      {"a hex escape", lead + "\\x41b" + end, {"Ab"}},
      {"an escaped line break: no match there", lead + "a\\nb" + end + lead + "c" + end, {"c"}},
      {"bold tags are taken out", lead + "<b>a<\\/b>b" + end, {"ab"}},
      {"an escaped backslash", lead + "a\\\\b" + end, {"a\\b"}},
      {"an apostrophe: no valid literal", "search-line2 g-lineclamp\">it's</a>", {"it's"}},
      {"a GBK pair whose trail byte is a backslash", lead + "\x95\x5C" "x" + end, {"\x95\x5C" "x"}},
      {"a lead byte split from its trail", lead + "a\x81" + end + lead + "b" + end, {"a?", "b"}},
      {"\\u without its digits is read as %u", lead + "a\\u12" + end, {"a%u12"}},
      {"a title running to the page's end", lead + "open", {}},
  };
  ExpectEachPageLists("", cases);
}

// The sift as its parts define it on the page's GBK text, one title at a
// time: the decoded text, the bold tags taken out (each tag as found in the
// text before), the titles, their blanks removed, the filter and the record.
class TitleByTitleSift {
 public:
  explicit TitleByTitleSift(std::string_view keyword) : keyword_(Lowered(keyword)) { seen_.insert(std::string(keyword)); }

  std::vector<std::string> Sift(std::string_view body) {
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    const std::string text = WithoutAll(WithoutAll(UnescapeText(body), "<b>"), "</b>");
    std::vector<std::string_view> found;
    ExtractTitles(text, found);
    std::vector<std::string> listed;
    for (const std::string_view each : found) {
      const std::string title = RemoveSpaces(each);
      const std::wstring chars = Lowered(title);
      if (!std::all_of(keyword_.begin(), keyword_.end(), [&](wchar_t c) { return chars.find(c) != std::wstring::npos; })) continue;
      if (!seen_.insert(title).second) continue;
      if (title.find("...") == std::string::npos && title.find("</") == std::string::npos) listed.push_back(title);
    }
    return listed;
  }

 private:
  static std::string WithoutAll(std::string_view text, std::string_view tag) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t found; (found = text.find(tag, at)) != std::string_view::npos; at = found + tag.size()) {
      out.append(text.substr(at, found - at));
    }
    return out.append(text.substr(at));
  }
  static std::wstring Lowered(std::string_view gbk) {
    std::wstring chars = GbkToWide(MendStrayLeadBytes(gbk));
    if (!chars.empty()) {
      LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, chars.data(), static_cast<int>(chars.size()), chars.data(),
                   static_cast<int>(chars.size()));
    }
    return chars;
  }

  std::wstring keyword_;
  std::set<std::string> seen_;
};

// Generated pages, sifted three to a keyword line: the sieve lists exactly
// what the title-by-title definition lists, and what it listed stays readable. Pages of ASCII bytes and pages
// with raw GBK take different decoding ways; an unescaped line break makes a
// page fall back to the GBK way.
TEST(TitleSieve, ListsWhatTheTitleByTitleDefinitionLists) {
  const std::string lead = "search-line2 g-lineclamp\\\">";
  const std::vector<std::string> heads = {
      "<a class=\\\"" + lead, "<a class=\\\"SEARCH-LINE2 G-LINECLAMP\\\">", "search-line2 g-linecl<b>amp\\\">",
      "<div class=\\\"search-item\\\">", "search-line2 g-lineclamp\\\" >", "search-line2 g-lineclamp\">",
  };
  const std::vector<std::string> pieces = {
      "a", "A", "Wi", "Fi", "C++", " ", "...", "\\u6000", "\\u4e2d", "\\uff37\\uff29", "\\u00e9", "\\u00c9",
      "\\u0e01", "\\ud83d\\ude00", "\\u2019", "'", "%u4e2d", "%3Cb%3E", "<b>", "<\\/b>", "<<b>b>", "<\\/<b>b>",
      "<span>", "<\\/span>", "\\r\\n", "\\\\", "?", "\\u0022>", "\\u003c\\/", "\\u4e2b>", "\\x3e", "\\u2028",
      "&amp;", "b>", "\\/",
      // Escapes at the edges of what a plain page may hold.
      "\\u007f", "\\u0080", "\\u4E2D", "\\u2029", "\\u202A", "\\u12G4", "\\u00", "\\\"",
  };
  // Raw GBK, stray lead bytes and single high bytes: rarer, so that many pages stay ASCII.
  const std::vector<std::string> rawPieces = {Gbk("中"), Gbk("Ａ"), "\x81\x5C", "\x81\x7B", "\xA1\xAF", "\x81", "\x80", "\xFF"};
  const std::vector<std::string> tails = {"<\\/a>", "<\\/A>", "<\\/", ""};
  std::mt19937 random(7);
  auto pick = [&](const std::vector<std::string>& from) -> const std::string& { return from[random() % from.size()]; };
  int listed = 0;
  for (const std::string& keyword : {std::string(), std::string("a"), std::string("wifi"), Gbk("ｗｉ中"),
                                     std::string("c++"), std::string("?"), Gbk("é"), std::string("'")}) {
    for (int line = 0; line < 200; ++line) {
      TitleSieve sieve;
      sieve.StartLine(keyword);
      TitleByTitleSift definition(keyword);
      // The line's titles so far: the views of earlier pages must outlive later pages.
      std::vector<std::string_view> sifted;
      std::vector<std::string> expected;
      for (int page = 0; page < 3; ++page) {
        std::string body = "{\"html\":\"";
        for (std::size_t entry = random() % 6; entry > 0; --entry) {
          body += pick(heads);
          for (std::size_t k = random() % 6; k > 0; --k) body += pick(random() % 8 == 0 ? rawPieces : pieces);
          body += pick(tails);
          if (random() % 16 == 0) body += "\n";  // no valid literal any more
        }
        body += "\"}";
        sieve.Sift(body, sifted);
        const std::vector<std::string> pageTitles = definition.Sift(body);
        expected.insert(expected.end(), pageTitles.begin(), pageTitles.end());
        ASSERT_EQ(std::vector<std::string>(sifted.begin(), sifted.end()), expected) << body;
        listed += static_cast<int>(pageTitles.size());
      }
    }
  }
  EXPECT_GT(listed, 500);
}

}  // namespace
}  // namespace tandrel
