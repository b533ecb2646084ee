/*
 * Checks that copies of Variant and Bstr own separate text buffers, and that Variant converts
 * between text and integers.
 */
#include "web/com_ptr.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(VariantTest, CopiesOwnTheirTextAndConvert) {
  Variant text = Variant::FromText(L"42");
  Variant copy = text;
  ASSERT_EQ(copy.Type(), VT_BSTR);
  // Different BSTR pointers show that the copy duplicated the string rather than sharing it.
  EXPECT_NE(copy.get()->bstrVal, text.get()->bstrVal);
  // Reassigning the original must leave the copy's text intact.
  text = Variant::FromInt(7);
  EXPECT_EQ(copy.TextView(), L"42");
  long value = 0;
  ASSERT_TRUE(copy.ToInt(value));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(text.ToText().View(), L"7");
  EXPECT_EQ(text.TextView(), L"");  // only a BSTR has a view
  EXPECT_FALSE(Variant::FromText(L"x").ToInt(value));
  EXPECT_EQ(Variant().ToText().View(), L"");
}

TEST(BstrTest, KeepsEmbeddedZerosAndCopiesDeeply) {
  // The length-taking constructor keeps the embedded zero at which a C string would end.
  const Bstr text(std::wstring_view(L"a\0b", 3));
  const Bstr copy = text;
  EXPECT_EQ(copy.Length(), 3u);
  EXPECT_EQ(copy.View(), std::wstring_view(L"a\0b", 3));
  EXPECT_NE(copy.get(), text.get());
  EXPECT_EQ(Bstr().View(), L"");
}

}  // namespace
}  // namespace tandrel
