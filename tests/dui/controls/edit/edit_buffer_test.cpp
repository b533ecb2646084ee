/*
 * Tests the edit box's text buffer: how text is split into CRLF lines, how 1-based byte positions,
 * columns and lines relate over GBK text, the masked display form, and the layout of lines with a
 * fake measurer whose rows are 16 high and characters 7 wide. Inserts and deletes splice only the
 * lines they touch; the random test compares each edited buffer, and its incremental layout, with
 * a buffer set anew from the same text and laid out in full.
 */
#include "dui/controls/edit/edit_buffer_p.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/dui/controls/edit/fake_line_measurer.h"
#include "tests/support/gbk_text.h"

namespace tandrel {
namespace {

using testsupport::Gbk;

using FakeMeasurer = testing::FakeLineMeasurer;

// Collects the byte position of the start of every line, from 1 to LineCount, so whole line tables
// can be compared.
std::vector<int> Starts(const ExEditBuffer& buffer) {
  std::vector<int> starts;
  for (int line = 1; line <= buffer.LineCount(); ++line) starts.push_back(buffer.LineStart(line));
  return starts;
}

struct SplitCase {
  const char* name;
  std::string text;
  bool multiLine;
  std::string stored;
  std::vector<int> starts;
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class BufferSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(BufferSplitTest, KeepsCrLfLinesAndDropsLoneLineFeeds) {
  const SplitCase& c = GetParam();
  ExEditBuffer buffer;
  buffer.SetText(c.text, c.multiLine, kEditModeNormal);
  EXPECT_EQ(buffer.Text(), c.stored);
  EXPECT_EQ(buffer.Length(), static_cast<int>(c.stored.size()));
  EXPECT_EQ(Starts(buffer), c.starts);
}

// Only CRLF ends a line; a lone LF is dropped while a lone CR stays as a character. A trailing
// CRLF opens an empty second line at 4, and in single-line mode everything from the first CRLF on
// is cut, so "\r\nab" stores nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, BufferSplitTest,
    ::testing::Values(SplitCase{"CrLf", "a\r\nb", true, "a\r\nb", {1, 4}},
                      SplitCase{"LoneLf", "a\nb", true, "ab", {1}},
                      SplitCase{"LoneCr", "a\rb", true, "a\rb", {1}},
                      SplitCase{"TwoLf", "a\n\nb", true, "ab", {1}},
                      SplitCase{"LfFirst", "\nab", true, "ab", {1}},
                      SplitCase{"CrLfLf", "a\r\n\nb", true, "a\r\nb", {1, 4}},
                      SplitCase{"TrailingCrLf", "a\r\n", true, "a\r\n", {1, 4}},
                      SplitCase{"Empty", "", true, "", {1}},
                      SplitCase{"SingleLine", "ab\r\ncd\r\nef", false, "ab", {1}},
                      SplitCase{"SingleLineLoneLf", "ab\ncd", false, "abcd", {1}},
                      SplitCase{"SingleLineCrLfFirst", "\r\nab", false, "", {1}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(EditBufferTest, LinesOutOfRangeAreEmpty) {
  ExEditBuffer buffer;
  buffer.SetText("ab\r\ncd", true, kEditModeNormal);
  for (const int line : {0, 3, -1}) {
    EXPECT_FALSE(buffer.IsValidLine(line)) << line;
    EXPECT_EQ(buffer.LineText(line), "") << line;
    EXPECT_EQ(buffer.LineStart(line), 0) << line;
    EXPECT_EQ(buffer.LineRect(line).height, 0) << line;
  }
  EXPECT_EQ(buffer.LineText(2), "cd");
  EXPECT_EQ(buffer.LineText(1, 1), "a");
  // The length argument is clamped to the line, so 9 gives the whole "ab".
  EXPECT_EQ(buffer.LineText(1, 9), "ab");
}

TEST(EditBufferTest, TextRangeTakesEitherOrder) {
  ExEditBuffer buffer;
  buffer.SetText("abcdefg", true, kEditModeNormal);
  // Positions are 1-based and the range is from the smaller to just before the larger: 2 to 5
  // takes bytes 2, 3 and 4 of "abcdefg", that is "bcd". The end is clamped to the text.
  EXPECT_EQ(buffer.TextRange(5, 2), "bcd");
  EXPECT_EQ(buffer.TextRange(2, 5), "bcd");
  EXPECT_EQ(buffer.TextRange(3, 3), "");
  EXPECT_EQ(buffer.TextRange(6, 99), "fg");
  // Equal ends delete nothing.
  buffer.DeleteRange(4, 4, true);
  EXPECT_EQ(buffer.Text(), "abcdefg");
  buffer.DeleteRange(5, 2, true);
  EXPECT_EQ(buffer.Text(), "aefg");
}

TEST(EditBufferTest, DisplayFormMasksCharactersOrTabsSpaces) {
  ExEditBuffer buffer;
  buffer.SetText(Gbk(u8"华为测"), true, kEditModePassword);
  // Each GBK character, two bytes here, is masked by a single '*'.
  EXPECT_EQ(buffer.LineText(1, {}, true), "***");
  EXPECT_EQ(buffer.DisplayLine(1), L"***");
  buffer.SetText(Gbk(u8"a 华"), true, kEditModePassword, Gbk(u8"●"));
  EXPECT_EQ(buffer.DisplayLine(1), L"●●●");
  buffer.SetText(Gbk(u8"a b 华"), true, kEditModeNormal);
  // The display form in normal mode shows the spaces of this text as tabs, while LineText keeps
  // the stored bytes.
  EXPECT_EQ(buffer.DisplayLine(1), L"a\tb\t华");
  EXPECT_EQ(buffer.LineText(1), Gbk(u8"a b 华"));
}

TEST(EditBufferTest, ColumnsCountCharactersNotBytes) {
  ExEditBuffer buffer;
  buffer.SetText("x\r\n" + Gbk(u8"华a为"), true, kEditModeNormal);
  EXPECT_EQ(buffer.LineLength(2), 3);
  EXPECT_EQ(buffer.LineBytes(2), 5);
  // Line 2 starts at byte 4: columns 0..3 are bytes 4, 6, 7, 9.
  EXPECT_EQ(buffer.ColumnToByte(2, -1), 4);
  EXPECT_EQ(buffer.ColumnToByte(2, 0), 4);
  EXPECT_EQ(buffer.ColumnToByte(2, 1), 6);
  EXPECT_EQ(buffer.ColumnToByte(2, 2), 7);
  EXPECT_EQ(buffer.ColumnToByte(2, 3), 9);
  EXPECT_EQ(buffer.ColumnToByte(2, 9), 9);
  EXPECT_EQ(buffer.LineOfPosition(3), 1);
  EXPECT_EQ(buffer.LineOfPosition(4), 2);
  EXPECT_EQ(buffer.LineOfPosition(99), 2);
}

TEST(EditBufferTest, LayoutStacksLinesAndKeepsEmptyTextFlat) {
  FakeMeasurer measurer;
  ExEditBuffer buffer;
  buffer.SetText("", true, kEditModeNormal);
  buffer.LayoutLines(measurer, kEditScrollVertical);
  EXPECT_EQ(buffer.LineHeight(), 16);
  EXPECT_EQ(buffer.CharWidth(), 7);
  // Empty text has one line, but it takes no height and no width.
  EXPECT_EQ(buffer.TotalHeight(), 0);
  EXPECT_EQ(buffer.MaxWidth(), 0);
  EXPECT_EQ(buffer.LineRect(1).height, 0);

  buffer.SetText("abc\r\n\r\nabcdefgh", true, kEditModeNormal);
  buffer.LayoutLines(measurer, kEditScrollHorizontal | kEditScrollVertical);
  // The widest line, "abcdefgh", is 8 characters of 7 pixels.
  EXPECT_EQ(buffer.MaxWidth(), 56);
  EXPECT_EQ(buffer.TotalHeight(), 48);
  const Rect empty = buffer.LineRect(2);
  EXPECT_EQ(empty.y, 16);
  EXPECT_EQ(empty.height, 16);  // an empty line still takes a line
  EXPECT_EQ(buffer.LineRect(3).y, 32);
}

TEST(EditBufferTest, WrappingMakesLongLinesTaller) {
  FakeMeasurer measurer(30);
  ExEditBuffer buffer;
  buffer.SetText("abcdefghij\r\nab", true, kEditModeNormal);
  // Wrapping only with the vertical bar alone; with bit 0 every line is one row.
  buffer.LayoutLines(measurer, kEditScrollVertical);
  EXPECT_EQ(buffer.LineRect(1).height, 48.5f);
  EXPECT_EQ(buffer.LineRect(2).y, 48);
  EXPECT_EQ(buffer.TotalHeight(), 64);
  buffer.LayoutLines(measurer, kEditScrollHorizontal);
  EXPECT_EQ(buffer.LineRect(1).height, 16);
}

// An edit splices only the lines it touches, with the results of rebuilding
// the whole text: random edits of both kinds compared with a buffer that is
// set anew each time, and the incremental layout with a full one.
TEST(EditBufferTest, EditsMatchRebuildingTheWholeText) {
  // Pieces include lone CRs, lone LFs and GBK characters, so edits also split and join lines, form
  // CRLFs across an edit boundary and drop LFs.
  const std::vector<std::string> pieces = {"a",   "bc",   "\r\n", "\r",  "\n",  "\n\n",
                                           "x\r", "\ny",  " ",    Gbk(u8"华"), Gbk(u8"为a\r\n测"),
                                           "\r\n\r\n", "longer line text "};
  // A fixed seed makes every run take the same 600 edits.
  std::mt19937 random(1234);
  FakeMeasurer measurer(40);
  ExEditBuffer edited;
  edited.SetText("first\r\nsecond line\r\nthird", true, kEditModeNormal);
  edited.LayoutLines(measurer, kEditScrollVertical);
  std::string expected = edited.Text();
  for (int step = 0; step < 600; ++step) {
    const int length = edited.Length();
    // Positions run from 1 to one past the end, so inserting at the end is included.
    const int a = static_cast<int>(random() % static_cast<unsigned>(length + 1)) + 1;
    if (random() % 3 == 0 && length > 0) {
      const int b = static_cast<int>(random() % static_cast<unsigned>(length + 1)) + 1;
      edited.DeleteRange(a, b, true);
      // The expected text uses 0-based substrings: deleting between positions a and b removes
      // bytes min - 1 up to max - 1.
      expected = expected.substr(0, std::min(a, b) - 1) + expected.substr(std::max(a, b) - 1);
    } else {
      const std::string& piece = pieces[random() % pieces.size()];
      edited.InsertAt(a, piece, true);
      expected = expected.substr(0, a - 1) + piece + expected.substr(a - 1);
    }
    // Layout after most edits, as the box does; sometimes two edits wait.
    if (step % 5 != 0) edited.UpdateLayout(measurer, kEditScrollVertical);

    ExEditBuffer rebuilt;
    rebuilt.SetText(expected, true, kEditModeNormal);
    // The expected text is normalised through SetText, which drops lone LFs the same way the edit
    // did.
    expected = rebuilt.Text();
    ASSERT_EQ(edited.Text(), expected) << "step " << step;
    ASSERT_EQ(Starts(edited), Starts(rebuilt)) << "step " << step;
    // On every fifth step the layout is left stale, so the next UpdateLayout has to cover two
    // edits; those steps compare text and line starts only.
    if (step % 5 == 0) continue;
    rebuilt.LayoutLines(measurer, kEditScrollVertical);
    ASSERT_EQ(edited.TotalHeight(), rebuilt.TotalHeight()) << "step " << step;
    ASSERT_EQ(edited.MaxWidth(), rebuilt.MaxWidth()) << "step " << step;
    for (int line = 1; line <= rebuilt.LineCount(); ++line) {
      const Rect got = edited.LineRect(line);
      const Rect want = rebuilt.LineRect(line);
      ASSERT_TRUE(got.y == want.y && got.width == want.width && got.height == want.height)
          << "step " << step << " line " << line;
    }
  }
}

TEST(EditBufferTest, SingleLineEditsKeepTheFirstLineOnly) {
  ExEditBuffer buffer;
  buffer.SetText("abc", false, kEditModeNormal);
  // Inserting "X\r\nY" at 2 keeps "X" but drops everything from the CRLF on, including the
  // original "bc".
  buffer.InsertAt(2, "X\r\nY", false);
  EXPECT_EQ(buffer.Text(), "aX");
  // A lone LF is dropped, so "1\n2" goes in as "12".
  buffer.InsertAt(3, "1\n2", false);
  EXPECT_EQ(buffer.Text(), "aX12");
  EXPECT_EQ(buffer.LineCount(), 1);
}

TEST(EditBufferTest, TypingAtTheEndMeasuresOnlyTheLastLine) {
  FakeMeasurer measurer;
  ExEditBuffer buffer;
  std::string text;
  // The text ends with a CRLF, so its last line is empty.
  for (int i = 0; i < 2000; ++i) text += "keyword " + std::to_string(i) + "\r\n";
  buffer.SetText(text, true, kEditModeNormal);
  buffer.LayoutLines(measurer, kEditScrollVertical);
  const int height = buffer.TotalHeight();
  measurer.calls = 0;
  // One past the length is the end of the text; the empty last line becomes "x", still one row, so
  // the total height stays.
  buffer.InsertAt(buffer.Length() + 1, "x", true);
  buffer.UpdateLayout(measurer, kEditScrollVertical);
  EXPECT_EQ(measurer.calls, 1);
  EXPECT_EQ(buffer.TotalHeight(), height);
  measurer.calls = 0;
  buffer.InsertAt(buffer.Length() + 1, "\r\n", true);
  buffer.UpdateLayout(measurer, kEditScrollVertical);
  EXPECT_EQ(measurer.calls, 1);  // the new empty line takes the reference height unmeasured
  EXPECT_EQ(buffer.TotalHeight(), height + 16);
}

}  // namespace
}  // namespace tandrel
