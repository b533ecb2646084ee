// The pairing rule every GBK walk uses, and the conversion keeping to it.
#include "base/gbk_chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_conversion.h"

namespace tandrel {
namespace {

struct Walk {
  std::string bytes;
  std::vector<std::size_t> lengths;  // character lengths walking from the start
};

TEST(GbkChars, LeadPairsOnlyWithATrail) {
  const Walk cases[] = {
      {"\x81\x40", {2}},      {"\xFE\xFE", {2}},       {"\xB0\xA1z", {2, 1}},    {"\x81\x7F", {1, 1}},
      {"\x80\x40", {1, 1}},   {"\xFF\x40", {1, 1}},    {"\x81\x39", {1, 1}},     {"\xFE\xFF", {1, 1}},
      {"a\xB0", {1, 1}},      {"\x81", {1}},           {"\x81\x0D\x0A", {1, 1, 1}},
  };
  for (const Walk& c : cases) {
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < c.bytes.size(); i += lengths.back()) lengths.push_back(GbkCharLength(c.bytes, i));
    EXPECT_EQ(lengths, c.lengths) << ::testing::PrintToString(c.bytes);
  }
}

// A lead byte with no trail after it is one character of its own: the
// conversion keeps the line end or ASCII byte that follows it.
TEST(GbkChars, ConversionKeepsTheByteAfterAStrayLead) {
  for (const std::string tail : {"\r\n", "\x7F", "9"}) {
    const std::wstring wide = GbkToWide("\xD6" + tail);
    ASSERT_EQ(wide.size(), 1 + tail.size()) << ::testing::PrintToString(tail);
    EXPECT_EQ(wide.substr(1), std::wstring(tail.begin(), tail.end()));
  }
}

}  // namespace
}  // namespace tandrel
