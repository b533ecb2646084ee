/*
 * Drives EditSelection over a real ExEditBuffer and checks where caret and anchor land. Points are
 * {line, column}, with lines counted from 1 and columns counted in characters, so a two-byte GBK
 * character takes one column. PointToByte and PointOfByte instead count bytes, also from 1. The
 * cases cover single moves, shift moves, word, line and whole-text selection, and conversion
 * between points and bytes.
 */
#include "dui/controls/edit/edit_selection_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gbk_text.h"

namespace tandrel {
namespace {

using testsupport::Gbk;

enum class Move { kLeft, kRight, kUp, kDown, kHome, kEnd, kStepBack };

struct MoveCase {
  const char* name;
  Move move;
  bool multiLine;
  EditPoint from;
  EditPoint to;
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

// Lines: "abc", "华为" (two GBK characters), "xy".
class CaretMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CaretMoveTest, StaysOnCharactersAndLines) {
  const MoveCase& c = GetParam();
  ExEditBuffer buffer;
  buffer.SetText("abc\r\n" + Gbk(u8"华为") + "\r\nxy", c.multiLine, kEditModeNormal);
  EditSelection selection;
  selection.caret = selection.anchor = c.from;
  switch (c.move) {
    case Move::kLeft: selection.Left(buffer, c.multiLine, false); break;
    case Move::kRight: selection.Right(buffer, c.multiLine, false); break;
    case Move::kUp: selection.Up(buffer, false); break;
    case Move::kDown: selection.Down(buffer, false); break;
    case Move::kHome: selection.Home(false); break;
    case Move::kEnd: selection.End(buffer, false); break;
    case Move::kStepBack: selection.StepBack(buffer); break;
  }
  EXPECT_EQ(selection.caret, c.to);
  // StepBack is left out of this check; every other move is called without shift and must collapse
  // the selection onto the caret.
  if (c.move != Move::kStepBack) {
    EXPECT_TRUE(selection.Empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaretMoveTest,
    ::testing::Values(
        MoveCase{"RightAtEndOfMiddleLine", Move::kRight, true, {2, 2}, {3, 0}},
        MoveCase{"RightAtEndOfLastLine", Move::kRight, true, {3, 2}, {3, 2}},
        MoveCase{"RightOverGbk", Move::kRight, true, {2, 0}, {2, 1}},
        MoveCase{"LeftAtLineStart", Move::kLeft, true, {2, 0}, {1, 3}},
        MoveCase{"LeftAtFirstLineStart", Move::kLeft, true, {1, 0}, {1, 0}},
        MoveCase{"UpOnFirstLine", Move::kUp, true, {1, 2}, {1, 2}},
        MoveCase{"UpCapsColumn", Move::kUp, true, {1, 3}, {1, 3}},
        MoveCase{"DownCapsColumn", Move::kDown, true, {1, 3}, {2, 2}},
        MoveCase{"DownOnLastLine", Move::kDown, true, {3, 1}, {3, 1}},
        MoveCase{"EndOfGbkLine", Move::kEnd, true, {2, 0}, {2, 2}},
        MoveCase{"Home", Move::kHome, true, {3, 2}, {3, 0}},
        MoveCase{"StepBackAtLineStart", Move::kStepBack, true, {2, 0}, {1, 3}},
        MoveCase{"StepBackAtTextStart", Move::kStepBack, true, {1, 0}, {1, 0}},
        MoveCase{"SingleLineRightStopsAtEnd", Move::kRight, false, {1, 3}, {1, 3}},
        MoveCase{"SingleLineLeftStopsAtStart", Move::kLeft, false, {1, 0}, {1, 0}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// Shift moves change only the caret. From {1,1}, Right goes to {1,2} and then across the line
// break to {2,0}. Up then reaches {1,0}, which is before the anchor, yet Start still reports the
// earlier point.
TEST(EditSelectionTest, ShiftMovesKeepTheAnchor) {
  ExEditBuffer buffer;
  buffer.SetText("ab\r\ncd", true, kEditModeNormal);
  EditSelection selection;
  selection.caret = selection.anchor = EditPoint{1, 1};
  selection.Right(buffer, true, true);
  selection.Right(buffer, true, true);
  EXPECT_EQ(selection.anchor, (EditPoint{1, 1}));
  EXPECT_EQ(selection.caret, (EditPoint{2, 0}));
  selection.Up(buffer, true);
  EXPECT_EQ(selection.Start(), (EditPoint{1, 0}));
  EXPECT_EQ(selection.End(), (EditPoint{1, 1}));
}

struct WordCase {
  const char* name;
  std::string line;
  int column;   // where the double click landed
  int first;    // selected columns
  int last;
  friend void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }
};

class WordSelectionTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordSelectionTest, SelectsTheRunOfAsciiLettersAndDigits) {
  const WordCase& c = GetParam();
  ExEditBuffer buffer;
  buffer.SetText("first line\r\n" + c.line, true, kEditModeNormal);
  EditSelection selection;
  selection.caret = selection.anchor = EditPoint{2, c.column};
  selection.SelectWord(buffer);
  EXPECT_EQ(selection.anchor, (EditPoint{2, c.first}));
  EXPECT_EQ(selection.caret, (EditPoint{2, c.last}));
}

// In InsideRun, "Cd9x" fills columns 3 to 6, so a click at 4 gives anchor 3 and caret 7, one past
// the run. A GBK character ends a run, and a click on one selects only that character. A click at
// the end of "a-" selects nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, WordSelectionTest,
    ::testing::Values(WordCase{"InsideRun", "ab Cd9x-yz", 4, 3, 7},
                      WordCase{"HyphenEndsRun", "ab-cd", 1, 0, 2},
                      WordCase{"GbkEndsRun", Gbk(u8"华abc为"), 2, 1, 4},
                      WordCase{"OnGbkCharacter", Gbk(u8"华为"), 0, 0, 1},
                      WordCase{"AtLineEnd", "a-", 2, 2, 2}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return info.param.name; });

TEST(EditSelectionTest, LineAndAllSelectWholeLines) {
  ExEditBuffer buffer;
  buffer.SetText("ab\r\n" + Gbk(u8"华为测"), true, kEditModeNormal);
  EditSelection selection;
  selection.caret = EditPoint{2, 1};
  selection.SelectLine(buffer);
  EXPECT_EQ(selection.anchor, (EditPoint{2, 0}));
  EXPECT_EQ(selection.caret, (EditPoint{2, 3}));
  selection.SelectAll(buffer);
  EXPECT_EQ(selection.anchor, (EditPoint{1, 0}));
  EXPECT_EQ(selection.caret, (EditPoint{2, 3}));
}

TEST(EditSelectionTest, BytePositionsAndPointsMeetAtCharacters) {
  ExEditBuffer buffer;
  buffer.SetText("ab\r\n" + Gbk(u8"华为"), true, kEditModeNormal);
  // Line 2 starts at byte 5; its characters take two bytes each.
  EXPECT_EQ(PointToByte(buffer, EditPoint{2, 1}), 7);
  EXPECT_EQ(PointOfByte(buffer, 7), (EditPoint{2, 1}));
  EXPECT_EQ(PointOfByte(buffer, 9), (EditPoint{2, 2}));
  EXPECT_EQ(PointOfByte(buffer, 3), (EditPoint{1, 2}));
}

}  // namespace
}  // namespace tandrel
