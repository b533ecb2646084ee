/*
 * Tests for RegexObject, which runs a pattern over GBK-encoded text and keeps the result of its
 * last Search. Counts, match and group texts, byte positions and replacements are then all read
 * from that stored result. Each Search starts from the default flags (case-insensitive, global,
 * multi-line) unless a Flags value overrides them, and a rejected pattern clears every result.
 * Copies share the result that existed when they were made but search on their own. The last tests
 * check that the thread's COM initialisation is undone once every instance is gone, and that a
 * thread already in the multi-threaded apartment is accepted.
 */
#include "web/regex_object.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/gbk_text.h"

namespace tandrel {
namespace {

using testsupport::Gbk;

// The lazy group stops at the first "</" after each title, so each list entry gives exactly one
// match with the title as group 1.
constexpr char kTitlePattern[] = "search-line2 g-lineclamp\">(.*?)</";

// Two list entries, the first with a Chinese title; Gbk turns the UTF-8 literal into the GBK bytes
// the object searches.
std::string TwoEntries() {
  return Gbk(u8"<li><div class=\"search-line2 g-lineclamp\">第一个问题标题</div></li>\n"
             u8"<li><div class=\"search-line2 g-lineclamp\">second title</div></li>");
}

TEST(RegexObjectTest, TitlePatternFindsEveryEntry) {
  RegexObject re;
  ASSERT_TRUE(re.Search(kTitlePattern, TwoEntries()));
  // The pattern has one capture group, so the sub-match count is 1 even though there are two
  // matches.
  EXPECT_EQ(re.MatchCount(), 2);
  EXPECT_EQ(re.SubMatchCount(), 1);
  // Match and group indexes both start at 1: (1, 1) is group 1 of the first match.
  EXPECT_EQ(re.SubMatchText(1, 1), Gbk(u8"第一个问题标题"));
  EXPECT_EQ(re.SubMatchText(2, 1), "second title");
  // MatchText gives the whole match, including the literal text on both sides of the group.
  EXPECT_EQ(re.MatchText(2), "search-line2 g-lineclamp\">second title</");
}

TEST(RegexObjectTest, DefaultsIgnoreCaseAndAreGlobalAndMultiLine) {
  struct Case {
    const char* note;
    std::string pattern;
    std::string subject;
    RegexObject::Flags flags;
    int count;
  };
  // An empty Flags value {} keeps every default, and each designated initializer overrides one
  // flag: "a" in "XAX" counts 1 by default but 0 with caseSensitive. "." over one two-byte
  // character and an "a" counts 2, so a GBK character is one match, not two bytes.
  const std::vector<Case> cases = {
      {"lower-case letter in upper-case text", "a", "XAX", {}, 1},
      {"upper-case letter in lower-case text", "Q", "qq", {}, 2},
      {"Chinese character", Gbk(u8"中"), Gbk(u8"中文中"), {}, 2},
      {"case sensitive", "a", "XAX", {.caseSensitive = true}, 0},
      {"multi-line: ^ after a line break", "^b", "a\nb", {}, 1},
      {"single-line", "^b", "a\nb", {.multiLine = false}, 0},
      {"not global: first match only", "a", "aaa", {.global = false}, 1},
      {"full stop matches any character", ".", Gbk(u8"中a"), {}, 2},
      {"no match is still a collection", "z", "abc", {}, 0},
  };
  RegexObject re;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    // Search returns true even when nothing matches; only a rejected pattern makes it false.
    EXPECT_TRUE(re.Search(c.pattern, c.subject, c.flags));
    EXPECT_EQ(re.MatchCount(), c.count);
  }
}

TEST(RegexObjectTest, EverySearchStartsFromTheDefaults) {
  RegexObject re;
  ASSERT_TRUE(re.Search("a", "A", {.caseSensitive = true, .multiLine = false, .global = false}));
  EXPECT_EQ(re.MatchCount(), 0);
  // The flags of the search before do not stick: without flags this search is again
  // case-insensitive, multi-line and global, so "^a" matches at the start of all three lines.
  ASSERT_TRUE(re.Search("^a", "A\na\nA"));
  EXPECT_EQ(re.MatchCount(), 3);
}

TEST(RegexObjectTest, RejectedPatternLeavesEveryResultEmpty) {
  // Each pattern is invalid on its own; the valid search before it shows that old results are
  // cleared, not left standing.
  for (const char* pattern : {"+", "*", "(", "\\"}) {
    SCOPED_TRACE(pattern);
    RegexObject re;
    ASSERT_TRUE(re.Search("a", "a"));
    // Seeded with 7 so the check below shows the call wrote -2 itself.
    int position = 7;
    EXPECT_FALSE(re.Search(pattern, "a+b*(c\\"));
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_EQ(re.SubMatchCount(), 0);
    EXPECT_EQ(re.MatchText(1, &position), "");
    EXPECT_EQ(position, -2);
    EXPECT_EQ(re.SubMatchText(1, 1), "");
  }
}

TEST(RegexObjectTest, IndexesOutOfRangeGiveEmptyTexts) {
  RegexObject re;
  // (x)? never takes part, so in each of the two matches group 2 exists but is empty.
  ASSERT_TRUE(re.Search("(a)(x)?", "ab ab"));
  ASSERT_EQ(re.MatchCount(), 2);
  int position = 0;
  // Valid match indexes run from 1 to MatchCount; 3, 0 and -1 all fall outside, give empty text,
  // and a missing match reports position -2.
  EXPECT_EQ(re.MatchText(3, &position), "");
  EXPECT_EQ(position, -2);
  EXPECT_EQ(re.MatchText(0), "");
  EXPECT_EQ(re.MatchText(-1), "");
  // Group 3 is beyond the pattern's two groups, and group 0 is not accepted by SubMatchText.
  EXPECT_EQ(re.SubMatchText(1, 3), "");
  EXPECT_EQ(re.SubMatchText(1, 0), "");
  EXPECT_EQ(re.SubMatchText(3, 1), "");
  EXPECT_EQ(re.SubMatchText(1, 2), "");  // a group that took no part
  EXPECT_EQ(re.SubMatchText(2, 1), "a");
}

TEST(RegexObjectTest, NothingBeforeTheFirstSearch) {
  // A const object never searched: every query still works and gives zero or empty text.
  const RegexObject re;
  int position = 0;
  EXPECT_EQ(re.MatchCount(), 0);
  EXPECT_EQ(re.SubMatchCount(), 0);
  EXPECT_EQ(re.MatchText(1, &position), "");
  EXPECT_EQ(position, -2);
  EXPECT_EQ(re.GetPattern(), "");
  EXPECT_EQ(re.ReplaceMatches("x"), "");
}

TEST(RegexObjectTest, QuoteWordStandsForADoubleQuote) {
  // With quoteWord set, the #-marked word in the pattern is turned into a double quote before
  // matching, as GetPattern shows.
  const std::string pattern = Gbk(u8"id=#引号(.*?)#引号");
  const std::string subject = "<a id=\"one\">";
  RegexObject re;
  ASSERT_TRUE(re.Search(pattern, subject, {.quoteWord = true}));
  EXPECT_EQ(re.GetPattern(), "id=\"(.*?)\"");
  EXPECT_EQ(re.SubMatchText(1, 1), "one");

  // Without quoteWord the pattern is kept as written, so the word is matched literally and this
  // subject has no match.
  ASSERT_TRUE(re.Search(pattern, subject));
  EXPECT_EQ(re.GetPattern(), pattern);
  EXPECT_EQ(re.MatchCount(), 0);
}

TEST(RegexObjectTest, ReplaceMatchesUsesTheStoredSubject) {
  RegexObject re;
  // The default is case-insensitive, so "AB" matches too, and $1 keeps the subject's own case.
  ASSERT_TRUE(re.Search("a(b)", Gbk(u8"ab中AB")));
  EXPECT_EQ(re.ReplaceMatches("[$1]"), Gbk(u8"[b]中[B]"));
  // Not global: only the first match is replaced and the rest of the stored subject is kept as it
  // was.
  ASSERT_TRUE(re.Search("a(b)", "abxab", {.global = false}));
  EXPECT_EQ(re.ReplaceMatches(Gbk(u8"文")), Gbk(u8"文xab"));
}

// Positions are byte offsets into the GBK subject, even where two-byte
// characters come before the match or a trail byte equals the text.
TEST(RegexObjectTest, PositionsAreGbkByteOffsets) {
  // subMatch 0 reads the whole match through MatchText; any other value reads that group through
  // SubMatchText.
  struct Case {
    const char* note;
    std::string pattern;
    std::string subject;
    int match;
    int subMatch;  // 0: the whole match
    std::string text;
    int position;
  };
  // Each two-byte GBK character counts 2: after two of them "ab" starts at 4, and the second "ab",
  // after a space, at 7. With "\x81\x41" the trail byte must not match "a" case-insensitively;
  // only the standalone A at offset 2 does. A group that took no part gives empty text and the
  // match's own start, 2.
  const std::vector<Case> cases = {
      {"ASCII", "ab", "xxab", 1, 0, "ab", 2},
      {"at the start", "ab", "ab", 1, 0, "ab", 0},
      {"after two-byte characters", "ab", Gbk(u8"中中ab ab"), 2, 0, "ab", 7},
      {"first of two", "ab", Gbk(u8"中中ab ab"), 1, 0, "ab", 4},
      {"trail byte 0x41 is no A", "a", "\x81\x41" "A", 1, 0, "A", 2},
      {"Chinese match", Gbk(u8"文"), Gbk(u8"中文"), 1, 0, Gbk(u8"文"), 2},
      {"group inside the match", Gbk(u8"中(a)"), Gbk(u8"a中中a"), 1, 1, "a", 5},
      {"group that took no part", "b(x)?", Gbk(u8"中b"), 1, 1, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    RegexObject re;
    ASSERT_TRUE(re.Search(c.pattern, c.subject));
    // Seeded with -1 so a position that is never written fails the check.
    int position = -1;
    const std::string text = c.subMatch == 0 ? re.MatchText(c.match, &position)
                                             : re.SubMatchText(c.match, c.subMatch, &position);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(position, c.position);
  }
}

TEST(RegexObjectTest, CopiesShareResultsButSearchOnTheirOwn) {
  // Held by a unique_ptr so it can be destroyed while the assigned copy is still being checked.
  auto original = std::make_unique<RegexObject>();
  ASSERT_TRUE(original->Search("(a)", "aaa"));
  // The copy sees the original's results at once, and ReplaceMatches works on the shared stored
  // subject.
  RegexObject copy(*original);
  EXPECT_EQ(copy.MatchCount(), 3);
  EXPECT_EQ(copy.ReplaceMatches("b"), "bbb");

  // A search in the copy leaves the original's results as they were.
  ASSERT_TRUE(copy.Search("x", "xy"));
  EXPECT_EQ(original->MatchCount(), 3);
  EXPECT_EQ(original->SubMatchText(1, 1), "a");

  RegexObject assigned;
  assigned = *original;
  // The assigned object keeps its results and pattern after the original is destroyed.
  original.reset();
  EXPECT_EQ(assigned.MatchCount(), 3);
  EXPECT_EQ(assigned.GetPattern(), "(a)");
  EXPECT_EQ(copy.MatchText(1), "x");
}

// After every instance is gone the thread's apartment is released, so the
// thread can join another apartment.
TEST(RegexObjectTest, ComInitialisationIsBalanced) {
  // Starts as E_FAIL so a worker that never reaches the call fails the check.
  HRESULT after = E_FAIL;
  std::thread worker([&] {
    {
      // Construction, copying, assignment and searching all run on this worker thread; whatever
      // COM initialisation they do must be undone when the scope ends.
      RegexObject first;
      EXPECT_TRUE(first.Search("a", "a"));
      RegexObject second(first);
      RegexObject third;
      third = second;
      EXPECT_TRUE(third.Search("b", "b"));
    }
    // S_OK, and not S_FALSE or RPC_E_CHANGED_MODE, shows that no initialisation is left on the
    // thread.
    after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(after)) CoUninitialize();
  });
  worker.join();
  EXPECT_EQ(after, S_OK);
}

TEST(RegexObjectTest, WorksOnAThreadAlreadyInTheMultiThreadedApartment) {
  int count = -1;
  std::thread worker([&] {
    // The thread joins the multi-threaded apartment first, so the object must work on top of that
    // existing initialisation.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
      RegexObject re;
      if (re.Search("a", "banana")) count = re.MatchCount();
    }
    // Balances the test's own CoInitializeEx; the object must not have undone it early.
    CoUninitialize();
  });
  worker.join();
  EXPECT_EQ(count, 3);
}

TEST(RegexObjectTest, ManySearchesOnOneThreadStayCorrect) {
  RegexObject tester;
  const std::string title = Gbk(u8"如何学习中文编程");
  int found = 0;
  // 200 rounds of three searches on one object; two of the three characters occur in the title, so
  // 400 searches find a match.
  for (int round = 0; round < 200; ++round) {
    for (const std::u8string_view ch : {u8"中", u8"文", u8"猫"}) {
      ASSERT_TRUE(tester.Search(Gbk(ch), title));
      if (tester.MatchCount() >= 1) ++found;
    }
  }
  EXPECT_EQ(found, 400);
}

}  // namespace
}  // namespace tandrel
