// One rule tells a file's encoding from its bytes for Tandrel.ini, a dropped
// keyword file and the output file; where they differ is in the clues each
// takes.
#include "app/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tandrel {
namespace {

TEST(TextEncoding, OneSnifferForSettingsKeywordAndOutputFiles) {
  using E = TextEncoding;
  const struct {
    const char* name;
    std::string bytes;
    E settings;
    E keywords;
    E output;
  } cases[] = {
      {"empty", "", E::kGbk, E::kGbk, E::kGbk},
      {"ASCII", "phone\r\n", E::kGbk, E::kGbk, E::kGbk},
      {"UTF-8 mark", "\xEF\xBB\xBF\xE6\x89\x8B\xE6\x9C\xBA", E::kUtf8, E::kUtf8, E::kUtf8},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", E::kUtf8, E::kUtf8, E::kUtf8},
      {"half a UTF-8 mark", "\xEF\xBB", E::kGbk, E::kGbk, E::kGbk},
      // The output file is only ever GBK or UTF-8: a UTF-16 mark is GBK bytes to it.
      {"UTF-16 mark", std::string("\xFF\xFE\x4B\x62", 4), E::kUtf16, E::kUtf16, E::kGbk},
      {"unmarked UTF-8", "\xE6\x89\x8B\xE6\x9C\xBA", E::kGbk, E::kUtf8, E::kGbk},
      {"unmarked GBK", "\xCA\xD6\xBB\xFA", E::kGbk, E::kGbk, E::kGbk},
      {"UTF-8 cut short", "\xE6\x89\x8B\xE6\x9C", E::kGbk, E::kGbk, E::kGbk},
      {"an encoded surrogate", "\xED\xA0\x80", E::kGbk, E::kGbk, E::kGbk},
      {"an overlong form", "\xC0\xAF", E::kGbk, E::kGbk, E::kGbk},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(SettingsFileEncoding(bytes), c.settings) << c.name;
    EXPECT_EQ(KeywordFileEncoding(bytes), c.keywords) << c.name;
    EXPECT_EQ(OutputFileEncoding(bytes), c.output) << c.name;
    EXPECT_EQ(OutputFileEncoding(std::string_view(c.bytes)), c.output) << c.name;
  }
}

}  // namespace
}  // namespace tandrel
