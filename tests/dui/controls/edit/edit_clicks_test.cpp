/*
 * Checks when EditClicks counts a press as a third click. That needs a recorded double click and a
 * press no more than kEditTripleClickMs ticks after it, with the limit itself included. It counts
 * only once, because each case's repeated press must come back false.
 */
#include "dui/controls/edit/edit_clicks_p.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

struct ClickCase {
  const char* name;
  bool doubleClick;
  DWORD doubleClickAt;
  DWORD pressAt;
  bool third;
};

class EditClicksTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(EditClicksTest, ThirdPressWithinThePeriod) {
  const ClickCase& c = GetParam();
  EditClicks clicks;
  if (c.doubleClick) clicks.DoubleClick(c.doubleClickAt);
  EXPECT_EQ(clicks.ThirdPress(c.pressAt), c.third);
  EXPECT_FALSE(clicks.ThirdPress(c.pressAt));  // a fourth press starts over
}

// In AcrossTheTickWrap the tick count wraps: 0x10 minus 0xFFFFFF00 in unsigned 32-bit arithmetic
// is 0x110, so the gap is 272 ticks.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditClicksTest,
    ::testing::Values(ClickCase{"NoDoubleClick", false, 0, 100, false},
                      ClickCase{"Soon", true, 1000, 1200, true},
                      ClickCase{"AtTheLimit", true, 1000, 1000 + kEditTripleClickMs, true},
                      ClickCase{"TooLate", true, 1000, 1001 + kEditTripleClickMs, false},
                      ClickCase{"AcrossTheTickWrap", true, 0xFFFFFF00u, 0x00000010u, true}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tandrel
