#include "web/escape_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/gbk_text.h"

namespace tandrel {
namespace {

using namespace std::string_literals;
using testsupport::Gbk;

// What a text reads as; nothing when it is no valid literal or reads as nothing.
struct ReadCase {
  const char* note;
  std::string text;
  std::optional<std::wstring> read;
};

std::optional<std::wstring> Read(std::string_view text, bool general) {
  std::wstring out;
  const bool read = general ? ReadEscapedTextGeneral(text, out) : ReadEscapedText(text, out);
  if (!read) return std::nullopt;
  return out;
}

// Every escape reads the same in the one-pass reading of ASCII texts and in
// the general one, which a GBK character in front of it forces.
TEST(EscapeDecoder, EachEscapeReadsAsTheLiteralThenUnescapeRead) {
  const std::vector<ReadCase> cases = {
      {"control escapes", "\\n\\r\\t\\b\\f\\v", L"\n\r\t\b\f\v"},
      {"markup quotes and slashes", "\\\"\\/\\\\\\'", L"\"/\\'"},
      {"any other character is itself, \\8 and \\9 too", "\\q\\8\\9\\%", L"q89%"},
      {"\\x takes two hex digits", "\\x41\\x4a0", L"AJ0"},
      {"\\u beyond ASCII", "\\u4e2d\\u6587", L"\u4e2d\u6587"},
      {"\\u of ASCII, through unescape()", "\\u0041", L"A"},
      {"octal: three digits up to 0377, two from \\4", "\\101\\3770\\400", L"A\u00ff0 0"},
      {"\\0 before 8 is NUL then 8", "\\08", L"\0" L"8"s},
      {"escaped line ends continue the line; an escaped CR LF stays", "a\\\nb\\\rc\\\r\nd", L"abc\r\nd"},
      {"a CR LF pair is kept", "a\r\nb", L"a\r\nb"},
      {"percent escapes after the literal", "%u4e2d%41%zz", L"\u4e2d" L"A%zz"},
      {"an escape that makes a percent escape", "\\x25u4e2d", L"\u4e2d"},
      {"the curly quote stands in for the apostrophe", "it's \\u2019", L"it's '"},
      // Malformed and cut short.
      {"\\u without four hex digits stays as %u", "\\u12", L"%u12"},
      {"\\u cut short at the end", "a\\u4e2", L"a%u4e2"},
      {"percent escapes cut short stay", "%u4e%4", L"%u4e%4"},
      {"octal cut short at the end", "\\1", L"\x01"},
      {"\\x with one hex digit", "\\x4", std::nullopt},
      {"\\x with no hex digits", "\\xZZ", std::nullopt},
      {"\\x cut short at the end", "a\\x", std::nullopt},
      {"a trailing lone backslash", "a\\", std::nullopt},
      {"a lone LF", "a\nb", std::nullopt},
      {"a lone CR after the start", "a\rb", std::nullopt},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(Read(c.text, false), c.read);
    EXPECT_EQ(Read(c.text, true), c.read);
    const std::optional<std::wstring> general = Read(Gbk(u8"中") + c.text, false);
    EXPECT_EQ(general, c.read ? std::optional(L"\u4e2d" + *c.read) : std::nullopt);
  }
  EXPECT_EQ(Read("", false), std::nullopt) << "nothing to read";
  EXPECT_EQ(Read("\\\n", false), std::nullopt) << "reads as nothing";
}

// A fragment at every place in and around the first sixteen-byte blocks of
// a text, near its end or far from it, tells whether the text is plain; a
// plain text reads as its units, and its '>' are found.
TEST(EscapeDecoder, PlainTextsAreAsciiWithOnlyQuoteSlashAndUnicodeEscapes) {
  struct PlainCase {
    const char* note;
    std::string fragment;
    bool plain;
  };
  const std::vector<PlainCase> cases = {
      {"nothing escaped", "ab", true},
      {"\\\" and \\/", "\\\"\\/", true},
      {"\\u beyond ASCII", "\\u4e2d\\u0080\\u202A\\uD83D", true},
      {"\\u of ASCII", "\\u007f", false},
      {"\\u of a line separator", "\\u2028", false},
      {"\\u of a paragraph separator", "\\u2029", false},
      {"\\u without four hex digits", "\\u4e2z", false},
      {"an escaped backslash", "\\\\", false},
      {"another escape", "\\n", false},
      {"a percent sign", "%", false},
      {"an apostrophe", "'", false},
      {"a line end", "\r", false},
      {"a GBK character", Gbk(u8"中"), false},
  };
  for (const PlainCase& c : cases) {
    for (std::size_t before = 0; before <= 24; ++before) {
      for (const std::size_t after : {0, 24}) {
        SCOPED_TRACE(std::string(c.note) + " after " + std::to_string(before) + " bytes, " + std::to_string(after) +
                     " more after it");
        const std::string text = std::string(before, 'z') + c.fragment + ">" + std::string(after, 'z');
        std::vector<std::size_t> stops;
        ASSERT_EQ(FindInPlainText(text, '>', stops), c.plain);
        if (!c.plain) continue;
        EXPECT_EQ(stops, std::vector<std::size_t>{before + c.fragment.size()});
        std::wstring units;
        AppendPlainText(text, units);
        EXPECT_EQ(Read(text, false), units);
      }
    }
  }
}

TEST(EscapeDecoder, TextsEndingInACutEscapeAreNotPlain) {
  std::vector<std::size_t> stops;
  for (const std::string& end : {"\\"s, "\\u"s, "\\u4e2"s}) {
    for (std::size_t before = 0; before <= 24; ++before) {
      EXPECT_FALSE(FindInPlainText(std::string(before, 'z') + end, '>', stops)) << end << " after " << before;
    }
  }
}

TEST(EscapeDecoder, PlainUnitsAreReadFromEitherSide) {
  const std::string text = "x\\/\\u4e2d\\u2019";
  struct Unit {
    wchar_t unit;
    std::size_t at;
    std::size_t length;
  };
  const std::vector<Unit> units = {{L'x', 0, 1}, {L'/', 1, 2}, {L'\u4e2d', 3, 6}, {L'\u2019', 9, 6}};
  for (const Unit& u : units) {
    const PlainUnit at = PlainUnitAt(text, u.at);
    EXPECT_EQ(at.unit, u.unit);
    EXPECT_EQ(at.length, u.length);
    const PlainUnit before = PlainUnitBefore(text, u.at + u.length);
    EXPECT_EQ(before.unit, u.unit);
    EXPECT_EQ(before.at, u.at);
    EXPECT_EQ(before.length, u.length);
  }
  EXPECT_EQ(PlainUnitAt(text, text.size()).length, 0u) << "nothing after the end";
  EXPECT_EQ(PlainUnitBefore(text, 0).length, 0u) << "nothing before the start";
  std::wstring read;
  AppendPlainText(text, read);
  EXPECT_EQ(read, L"x/\u4e2d'") << "the curly quote reads as the apostrophe";
}

}  // namespace
}  // namespace tandrel
