/*
 * Tests the text helpers against tables of inputs: URL encoding, decoding of percent escapes,
 * decoding of script-literal escapes with its fallback, agreement between the one-pass and general
 * wide readers, and splitting GBK text into characters. Texts are written in UTF-8 and turned into
 * GBK by Gbk, since the functions take and return GBK bytes. SCOPED_TRACE adds each case's note to
 * any failure.
 */
#include "web/encodings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/text_conversion.h"
#include "tests/support/gbk_text.h"

namespace tandrel {
namespace {

using testsupport::Gbk;
using namespace std::string_literals;

// One input and the text it must give; `note` names the case in failures.
struct TextCase {
  const char* note;
  std::string input;
  std::string expected;
};

TEST(UrlEncodeTest, EncodesUtf8AndKeepsOnlyUnreservedCharacters) {
  // With both options on, the GBK text is first converted to UTF-8, so 中 gives three escapes. Only
  // letters, digits, hyphen and full stop stay as they are, and escapes use upper-case hex with a
  // leading zero.
  const std::vector<TextCase> cases = {
      {"one Chinese character: three UTF-8 bytes", Gbk(u8"中"), "%E4%B8%AD"},
      {"blank", "a b", "a%20b"},
      {"hyphen and full stop stay", "-.", "-."},
      {"letters and digits stay", "AZaz09", "AZaz09"},
      {"underscore, tilde, slash", "_~/", "%5F%7E%2F"},
      {"control byte gets a leading zero", "\x01", "%01"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(UrlEncode(c.input, true, true), c.expected);
  }
}

TEST(UrlEncodeTest, OptionsOffEscapeEveryByteOfTheGbkText) {
  // With the second argument off, even letters and digits are escaped. With the third off, the GBK
  // bytes themselves are escaped, so 中 gives two escapes instead of three.
  EXPECT_EQ(UrlEncode("aZ9-.", false, true), "%61%5A%39%2D%2E");
  EXPECT_EQ(UrlEncode(Gbk(u8"中a"), true, false), "%D6%D0a");
  EXPECT_EQ(UrlEncode(Gbk(u8"中"), false, false), "%D6%D0");
  EXPECT_EQ(UrlEncode("", false, false), "");
}

TEST(UnescapeFallbackTest, DecodesPercentEscapesAndLeavesTheRest) {
  // %u needs a lower-case u followed by four hex digits, and %XX needs two hex digits; anything
  // shorter or malformed is copied unchanged. Decoded code points go through GBK, and any it
  // lacks, including each half of a surrogate pair, become "?". Unlike in UnescapeText, a stray
  // lead byte here is kept as it is.
  const std::vector<TextCase> cases = {
      {"%u, %XX, plain and malformed", "%u4e2d%41x%zz", Gbk(u8"中Ax%zz")},
      {"upper-case hex", "%u4E2D", Gbk(u8"中")},
      {"capital U is no escape", "%U4e2d", "%U4e2d"},
      {"%u with too few digits", "%u12", "%u12"},
      {"percent at the end", "100%", "100%"},
      {"one digit at the end", "%4", "%4"},
      {"latin-1 code point converted to GBK", "%e9", Gbk(u8"é")},
      {"unrepresentable code unit", "%u0E01", "?"},
      {"each surrogate on its own", "%uD83D%uDE00", "??"},
      {"GBK text around escapes", Gbk(u8"中%20文"), Gbk(u8"中 文")},
      {"backslash escapes are not touched", "\\x41\\n", "\\x41\\n"},
      {"a two-byte character is taken whole", "\x81\x41%41", "\x81\x41" "A"},
      {"a stray lead byte leaves the escape after it", "\x81%41", "\x81" "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(UnescapeFallback(c.input), c.expected);
  }
}

TEST(UnescapeTextTest, DecodesLiteralEscapesThenUnescape) {
  const std::vector<TextCase> cases = {
      {"\\u escape", "\\u4e2d", Gbk(u8"中")},
      {"\\u with upper-case hex", "\\u4E2D\\u6587", Gbk(u8"中文")},
      {"JSON-style escaped quotes", R"({\"a\":\"b\"})", R"({"a":"b"})"},
      {"escaped slash and backslash", R"(<\/b>\\)", R"(</b>\)"},
      {"percent escapes", "%u4e2d%41%zz100%", Gbk(u8"中A%zz100%")},
      {"\\x escapes", "\\x41\\x4a", "AJ"},
      {"control escapes", "\\n\\t\\r\\b\\f\\v", "\n\t\r\b\f\v"},
      {"\\0 is NUL", "\\0", "\0"s},
      {"\\0 before 8 is NUL then 8", "\\08", "\0" "8"s},
      {"legacy octal, three digits", "\\101\\1014", "AA4"},
      {"legacy octal from 4 takes two digits", "\\400", " 0"},
      {"legacy octal from 3 takes three digits", "\\3410", Gbk(u8"á") + "0"},
      {"\\8 and \\9 stand for themselves", "\\8\\9", "89"},
      {"any other escaped character stands for itself", "\\q\\a\\%41", "qaA"},
      {"escaped lone LF continues the line", "a\\\nb", "ab"},
      {"escaped lone CR continues the line", "a\\\rb", "ab"},
      {"\\u without hex digits stays as %u", "\\uZZ", "%uZZ"},
      {"escaped backslash before \\u", "\\\\u4e2d", Gbk(u8"中")},
      {"percent before \\u stays", "%\\u4e2d41", Gbk(u8"%中41")},
      {"\\u line separator does not end the literal", "\\u2028\\n", WideToGbk(L"\u2028") + "\n"},
      {"\\u00e9 goes through GBK", "\\u00e9", Gbk(u8"é")},
      {"character GBK lacks", "\\u0E01", "?"},
      {"Chinese text passes", Gbk(u8"中文标题"), Gbk(u8"中文标题")},
      {"lone lead byte at the very end is no character", Gbk(u8"中") + "\x81", Gbk(u8"中") + "?"},
      {"a stray lead byte never takes the byte after it", "a\x81</a>\x81\x7F", "a?</a>?\x7F"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(UnescapeText(c.input), c.expected);
  }
}

TEST(UnescapeTextTest, LineBreaksAndQuotes) {
  // A CR LF pair is copied through, but a CR at the very start is dropped. The curly quote U+2019
  // comes out as a straight quote.
  const std::vector<TextCase> cases = {
      {"CR LF pairs are kept", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"CR LF pairs are kept beside escapes", "\\x41\r\n%42", "A\r\nB"},
      {"a leading CR is dropped", "\r\\x41", "A"},
      {"escaped CR LF stays", "a\\\r\nb", "a\r\nb"},
      {"a literal {$} survives", "a{$}b\r\n{$}", "a{$}b\r\n{$}"},
      {"single quote survives", "it's", "it's"},
      {"curly quote comes out straight", Gbk(u8"it’s"), "it's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(UnescapeText(c.input), c.expected);
  }
}

// Texts that are no valid literal: the fallback's result is taken, so literal
// escapes stay as they were while percent escapes are still decoded.
TEST(UnescapeTextTest, InvalidLiteralFallsBack) {
  // Each expected result is what UnescapeFallback gives. A lone line end, a final backslash, or an
  // \x without two hex digits makes the literal invalid, so \xZZ%41 keeps \xZZ but still turns %41
  // into A.
  const std::vector<TextCase> cases = {
      {"lone LF", "\\x41\n%42", "\\x41\nB"},
      {"lone CR after the first byte", "\\x41\r%42", "\\x41\rB"},
      {"trailing lone backslash", "%41\\", "A\\"},
      {"\\x with one hex digit", "\\x4", "\\x4"},
      {"\\x with bad hex digits", "\\xZZ%41", "\\xZZA"},
      {"script result empty", "\\\n", "\\\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(UnescapeText(c.input), c.expected);
  }
}

// A text built to leave the literal is data: it is decoded or falls back, and
// nothing in it is ever evaluated.
TEST(UnescapeTextTest, TextThatTriesToLeaveTheLiteralIsOnlyData) {
  const std::vector<TextCase> cases = {
      {"quotes around a statement", "';alert(1);'", "';alert(1);'"},
      {"escaped quote", "\\';x=1;//", "';x=1;//"},
      {"backslash before the closing quote", "a\\", "a\\"},
      {"quote by \\x", "\\x27;throw 1;\\x27", "';throw 1;'"},
      {"quote by \\u", "\\u0027);(\\u0027", "');('"},
      {"quote by octal", "\\47+eval(1)+\\47", "'+eval(1)+'"},
      {"quote by percent", "%27;return 1;%27", "';return 1;'"},
      {"function that never ends", "'+(function(){while(1);})()+'", "'+(function(){while(1);})()+'"},
      {"line break then statement", "\n';evil();'", "\n';evil();'"},
      {"closing the function", "';}x();function y(){var x='", "';}x();function y(){var x='"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(UnescapeText(c.input), c.expected);
  }
}

// Replacements happen at character boundaries only: a trail byte equal to "\"
// (5C) or "{" (7B), or a trail A1 before a lead AF, is part of its character.
TEST(UnescapeTextTest, TrailBytesAreNeverTakenForMarkers) {
  const std::vector<std::string> texts = {
      "\x81\x5Cu4e2d",        // trail 5C followed by "u4e2d"
      "\x81\x7B$}",           // trail 7B followed by "$}"
      "\xB0\xA1\xAF\x40",     // trail A1 then the character AF 40
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(UnescapeText(text), text);
  }
}

// Pages of ASCII bytes are read in one pass; every other text the general
// way. Generated texts of escapes, quotes, line ends and percent signs, in
// every order, must read alike both ways (the same validity, the same units).
TEST(UnescapeTextTest, OnePassReadingOfAsciiTextsMatchesTheGeneralWay) {
  const std::vector<std::string> pieces = {
      "a", "u", "0", "7", "41", "<div class=search-item><a href=x>", "'", "%", "%u4e2d", "%41", "%2", "%u", "<b>", "\r\n", "\r", "\n",
      "\\u4e2d", "\\u2019", "\\u0027", "\\u0025", "\\u00", "\\u2028", "\\uD83D", "\\u00e9", "\\uZZ", "\\u",
      "\\\\", "\\\\u4e2d", "\\", "\\x41", "\\x2", "\\x25", "\\x27", "\\101", "\\47", "\\45", "\\3", "\\8",
      "\\'", "\\\"", "\\/", "\\n", "\\r", "\\q", "\\%", "\\\r\n", "\\\r", "\\\n", "\\\\\\u2019",
  };
  // A fixed seed makes every run generate the same texts, so any failure repeats.
  std::mt19937 random(20240611);
  int valid = 0;
  int invalid = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Each text has zero to eight pieces, so the empty text can occur.
    const std::size_t count = random() % 9;
    for (std::size_t k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
    std::wstring quick;
    std::wstring general;
    const bool quickRead = UnescapeToWide(text, quick);
    // ASSERT stops at the first mismatch and prints the text that caused it.
    ASSERT_EQ(quickRead, UnescapeToWideGeneral(text, general)) << text;
    if (quickRead) {
      ASSERT_EQ(quick, general) << text;
      ++valid;
    } else {
      ++invalid;
    }
  }
  // These lower bounds check that the generated texts exercise both the valid and the invalid
  // paths.
  EXPECT_GT(valid, 5000);
  EXPECT_GT(invalid, 2000);
}

TEST(SplitGbkCharsTest, SplitsIntoOneAndTwoByteCharacters) {
  struct Case {
    const char* note;
    std::string text;
    std::vector<std::string> pieces;
  };
  // The cases show lead bytes running from 81 to FE, and trail bytes from 40 to FE except 7F. A
  // lead byte with no trail after it stands alone, and the next byte starts a new character.
  const std::vector<Case> cases = {
      {"three letters and one Chinese character", "abc" + Gbk(u8"中"), {"a", "b", "c", Gbk(u8"中")}},
      {"empty", "", {}},
      {"lone lead byte at the end", Gbk(u8"中") + "\x81", {Gbk(u8"中"), "\x81"}},
      {"trail byte below 0x80", "\x81\x40z", {"\x81\x40", "z"}},
      {"lead byte before a byte that is no trail", "\x81\r\n\x81\x7F\xFE\x3F", {"\x81", "\r", "\n", "\x81", "\x7F", "\xFE", "\x3F"}},
      {"0x80 and 0xFF lead nothing", "\x80\x40\xFF\x40", {"\x80", "\x40", "\xFF", "\x40"}},
      {"highest pair", "\xFE\xFE", {"\xFE\xFE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    // Pre-filled so the test shows that the pieces replace whatever the vector held. The return
    // value is the number of pieces.
    std::vector<std::string> out = {"left", "over"};
    EXPECT_EQ(SplitGbkChars(c.text, out), c.pieces.size());
    EXPECT_EQ(out, c.pieces);
  }
}

}  // namespace
}  // namespace tandrel
