// ExStringFormat: properties set and read back, and handing the format over.
#include "dui/core/string_format.h"

#include <gtest/gtest.h>

#include "dui/core/toolkit.h"

namespace tandrel {
namespace {

// StartToolkit runs once for the whole suite, before any format is created.
class StringFormat : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartToolkit()); }
};

// Each setter returns the value it was given, and the matching getter with no argument reads the
// current one: Align(2) answers 2, then Align() answers 2.
TEST_F(StringFormat, PropertiesReturnTheGivenValueAndReadBackTheCurrentOne) {
  ExStringFormat format;
  ASSERT_TRUE(format.Create(0x1000));
  ASSERT_NE(format.Format(), nullptr);
  EXPECT_EQ(format.Flags(), 0x1000);
  EXPECT_EQ(format.Align(), 0) << "near by default";
  EXPECT_EQ(format.Align(2), 2);
  EXPECT_EQ(format.Align(), 2);
  EXPECT_EQ(format.Trimming(3), 3);
  EXPECT_EQ(format.Trimming(), 3);
  EXPECT_EQ(format.HotkeyPrefix(0), 0);
  EXPECT_EQ(format.HotkeyPrefix(), 0);
  EXPECT_EQ(format.Flags(0x6C00), 0x6C00);
  EXPECT_EQ(format.Flags(), 0x6C00);
}

// TakeFormat moves the same GDI+ pointer into the handle and leaves the ExStringFormat empty; the
// trimming set before survives the hand-over.
TEST_F(StringFormat, TheFormatIsTakenOverByTheControl) {
  ExStringFormat format;
  ASSERT_TRUE(format.Create(0x1800, 0));
  format.Trimming(3);
  Gdiplus::GpStringFormat* raw = format.Format();
  StringFormatHandle taken = format.TakeFormat();
  EXPECT_EQ(taken.get(), raw);
  EXPECT_EQ(format.Format(), nullptr);
  Gdiplus::StringTrimming trimming{};
  gp::GdipGetStringFormatTrimming(taken.get(), &trimming);
  EXPECT_EQ(trimming, Gdiplus::StringTrimmingEllipsisCharacter);
}

// After reset a setter still echoes its argument, but the getter answers 0 because no format
// stored it.
TEST_F(StringFormat, RecreatingAndDeletingLeaveNoFormatBehind) {
  ExStringFormat format;
  ASSERT_TRUE(format.Create(0));
  ASSERT_TRUE(format.Create(0x1000));
  EXPECT_EQ(format.Flags(), 0x1000);
  format.reset();
  EXPECT_EQ(format.Format(), nullptr);
  EXPECT_EQ(format.Align(1), 1) << "setting without a format still answers the value";
  EXPECT_EQ(format.Align(), 0);
}

}  // namespace
}  // namespace tandrel
