#include "web/encodings.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(UrlEncodeTest, Smoke) { EXPECT_EQ(UrlEncode("a b", true, true), "a%20b"); }

}  // namespace
}  // namespace tandrel
