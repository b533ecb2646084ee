// GBK, UTF-16 and UTF-8: code page 936 specifics, no best-fit, losses that
// callers can detect, and undecodable input.
#include "base/text_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrel {
namespace {

// Texts that survive GBK -> UTF-16 -> GBK unchanged.
struct RoundTrip {
  const char* note;
  std::string gbk;
  std::wstring wide;
};

TEST(TextConversion, GbkAndUtf16RoundTrip) {
  const RoundTrip cases[] = {
      {"two-byte characters", "\xCB\xCE\xCC\xE5", L"\u5B8B\u4F53"},  // 宋体
      {"fullwidth colon", "\xD4\xCB\xD0\xD0\xD7\xB4\xCC\xAC\xA3\xBA", L"\u8FD0\u884C\u72B6\u6001\uFF1A"},
      {"0x80 is the euro sign in code page 936", "\x80", L"\u20AC"},
      {"a trail byte that is a backslash", "\x95\x5C", L"\u661E"},
      {"ASCII", "abc 123", L"abc 123"},
      {"embedded zero", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
      {"empty", "", L""},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(GbkToWide(c.gbk), c.wide);
    EXPECT_EQ(WideToGbk(c.wide), c.gbk);
    EXPECT_EQ(WideToGbkExact(c.wide), c.gbk);
    EXPECT_TRUE(GbkCanHold(c.wide));
  }
}

// Characters GBK cannot hold: "?" for the lossy call, nothing for the exact one.
struct Loss {
  const char* note;
  std::wstring wide;
  std::string lossy;
};

TEST(TextConversion, CharactersGbkCannotHoldAreSubstitutedAndReported) {
  const Loss cases[] = {
      {"Thai", L"\u0E01", "?"},
      {"no best-fit A for A-grave", L"\u00C0", "?"},
      {"lone high surrogate", std::wstring(1, wchar_t(0xD800)), "?"},
      {"lone low surrogate after text", L"a" + std::wstring(1, wchar_t(0xDC00)), "a?"},
      {"a character outside the basic plane, amid GBK text", L"\u4E2D\U0001F600a", "\xD6\xD0??a"},
  };
  for (const Loss& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(WideToGbk(c.wide), c.lossy);
    EXPECT_FALSE(WideToGbkExact(c.wide).has_value());
    EXPECT_FALSE(GbkCanHold(c.wide));
    std::string appended = "x";
    EXPECT_FALSE(AppendWideToGbk(c.wide, appended));
    EXPECT_EQ(appended, "x" + c.lossy);
  }
  // A real question mark is no loss.
  EXPECT_EQ(WideToGbkExact(L"?"), "?");
  std::string kept;
  EXPECT_TRUE(AppendWideToGbk(L"?\u4E2Da\u00E9", kept));
  EXPECT_EQ(GbkToWide(kept), L"?\u4E2Da\u00E9");
}

TEST(TextConversion, Utf8BothWaysAndThroughGbk) {
  EXPECT_EQ(Utf8ToWide("\xE4\xB8\xAD" "a" "\xF0\x9F\x98\x80"), L"\u4E2D" L"a" L"\U0001F600");
  EXPECT_EQ(WideToUtf8(L"\u4E2D" L"a" L"\U0001F600"), "\xE4\xB8\xAD" "a" "\xF0\x9F\x98\x80");
  EXPECT_EQ(GbkToUtf8("\xD6\xD0\xCE\xC4 ok"), "\xE4\xB8\xAD\xE6\x96\x87 ok");
  EXPECT_EQ(Utf8ToGbk("\xE4\xB8\xAD\xE6\x96\x87 ok"), "\xD6\xD0\xCE\xC4 ok");
  EXPECT_EQ(Utf8ToGbk("\xE0\xB8\x81"), "?");  // Thai
  EXPECT_EQ(Utf8ToWide(""), L"");
  EXPECT_EQ(WideToUtf8(L""), "");
}

TEST(TextConversion, UndecodableInputIsReplacedNotDropped) {
  // Invalid UTF-8 and a lone surrogate on the way to UTF-8 become U+FFFD.
  EXPECT_EQ(Utf8ToWide("a\xFF" "b"), L"a\uFFFD" L"b");
  EXPECT_EQ(WideToUtf8(L"a" + std::wstring(1, wchar_t(0xD800)) + L"b"), "a\xEF\xBF\xBD" "b");
  // A GBK lead byte at the end, or before a byte that cannot trail, still
  // yields a character in its place, and the text around it survives.
  for (const std::string& gbk : {std::string("a\xD6"), std::string("a\xD6\x7F" "b")}) {
    const std::wstring wide = GbkToWide(gbk);
    ASSERT_GE(wide.size(), 2u) << gbk;
    EXPECT_EQ(wide.front(), L'a');
    EXPECT_NE(wide[1], L'\0');
    if (gbk.size() > 2) {
      EXPECT_EQ(wide.back(), L'b');
    }
  }
}

}  // namespace
}  // namespace tandrel
