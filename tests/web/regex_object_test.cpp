#include "web/regex_object.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(RegexObjectTest, Smoke) {
  RegexObject re;
  ASSERT_TRUE(re.Search("a(b)", "xAbyab"));
  EXPECT_EQ(re.MatchCount(), 2);
  int pos = 0;
  EXPECT_EQ(re.MatchText(2, &pos), "ab");
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(re.SubMatchText(1, 1), "b");
  EXPECT_FALSE(re.Search("+", "x"));
  EXPECT_EQ(re.MatchCount(), 0);
}

}  // namespace
}  // namespace tandrel
