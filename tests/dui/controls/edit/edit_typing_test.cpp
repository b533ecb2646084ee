/*
 * Checks two typing helpers. EditTakesChar decides from the mode, a typed UTF-16 unit and the
 * current text whether the unit is stored. ImeEcho remembers an input-method result so that the
 * same characters arriving again can be swallowed.
 */
#include "dui/controls/edit/edit_typing_p.h"

#include <gtest/gtest.h>

#include "dui/controls/edit/edit_buffer_p.h"

namespace tandrel {
namespace {

struct CharCase {
  const char* name;
  int mode;
  wchar_t unit;
  // Current content of the box; the Decimal cases show a point refused once the text already holds
  // one.
  const char* text;
  bool taken;
};

class EditTakesCharTest : public ::testing::TestWithParam<CharCase> {};

TEST_P(EditTakesCharTest, ModeDecides) {
  const CharCase& c = GetParam();
  EXPECT_EQ(EditTakesChar(c.mode, c.unit, c.text), c.taken);
}

// A high surrogate is taken, so a pair can still form, but a lone low one is refused; Escape and
// 0x7F are refused as control characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTakesCharTest,
    ::testing::Values(
        CharCase{"NormalLetter", kEditModeNormal, L'a', "", true},
        CharCase{"NormalHanzi", kEditModeNormal, L'\x4E2D', "", true},
        CharCase{"ControlCharacter", kEditModeNormal, L'\x1B', "", false},
        CharCase{"Delete", kEditModeNormal, L'\x7F', "", false},
        CharCase{"LoneLowSurrogate", kEditModeNormal, L'\xDC00', "", false},
        CharCase{"HighSurrogate", kEditModeNormal, L'\xD800', "", true},
        CharCase{"IntegerDigit", kEditModeInteger, L'7', "", true},
        CharCase{"IntegerMinus", kEditModeInteger, L'-', "", true},
        CharCase{"IntegerPoint", kEditModeInteger, L'.', "", false},
        CharCase{"DecimalFirstPoint", kEditModeDecimal, L'.', "12", true},
        CharCase{"DecimalSecondPoint", kEditModeDecimal, L'.', "1.2", false},
        CharCase{"DecimalMinus", kEditModeDecimal, L'-', "", true},
        CharCase{"DecimalLetter", kEditModeDecimal, L'e', "", false},
        CharCase{"PasswordAnything", kEditModePassword, L'e', "", true}),
    [](const ::testing::TestParamInfo<CharCase>& info) { return info.param.name; });

// Expect queues the result's units, and Swallow returns true for each in order. Once all have
// come, or a different character has ended the echo, further units are no longer swallowed.
TEST(ImeEchoTest, SwallowsTheResultInOrderAndEndsAtAnotherCharacter) {
  ImeEcho echo;
  EXPECT_FALSE(echo.Swallow(L'a'));  // nothing expected
  echo.Expect(L"\x4E2D\x6587");
  EXPECT_TRUE(echo.Swallow(L'\x4E2D'));
  EXPECT_TRUE(echo.Swallow(L'\x6587'));
  EXPECT_FALSE(echo.Swallow(L'\x6587'));  // all of it came already

  echo.Expect(L"\x4E2D\x6587");
  EXPECT_FALSE(echo.Swallow(L'x'));
  EXPECT_FALSE(echo.Swallow(L'\x6587'));  // the echo ended at the other character
}

}  // namespace
}  // namespace tandrel
