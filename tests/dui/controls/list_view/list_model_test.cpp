/*
 * Tests ListModel on its own, with no window. Rows and columns are numbered from 1, and an insert
 * or search that fails returns 0. Column and Row build the NewColumn and NewRow values the model
 * takes, leaving unset optionals for the model to fill. TwoColumns builds the common two-column
 * model with one row per given text. The tests follow cells through column inserts and deletes,
 * and the selection, current row and hot row as rows come and go; they also cover text and tag
 * search and cell texts that must survive heavy replacement.
 */
#include "dui/controls/list_view/list_model_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel {
namespace {

// Alignment and position stay empty unless given, so the model chooses them; a position of 0
// appends, as the first test shows.
NewColumn Column(std::string title, int width, std::optional<int> alignment = {},
                 std::optional<int> position = {}) {
  NewColumn c;
  c.title = std::move(title);
  c.width = width;
  c.alignment = alignment;
  c.position = position;
  return c;
}

// Colour and tag stay unset here, so InsertRow falls back to the colour it is passed.
NewRow Row(std::string text, std::optional<int> position = {}) {
  NewRow r;
  r.text = std::move(text);
  r.position = position;
  return r;
}

// A model with columns "ID" and "title" and the given first cells.
ListModel TwoColumns(const std::vector<std::string>& first) {
  ListModel model;
  model.InsertColumn(Column("ID", 45));
  model.InsertColumn(Column("title", 196, 1));
  for (const std::string& text : first) model.InsertRow(Row(text), kDefaultRowTextColor);
  return model;
}

// Column 1 asks for alignment 1 but comes out 0, while column 2 keeps its 1; an untouched
// NewColumn lands as column 3 with width 50.
TEST(ListModelTest, FirstColumnIsAlwaysNearAligned) {
  ListModel model;
  EXPECT_EQ(model.InsertColumn(Column("a", 10, 1)), 1);
  EXPECT_EQ(model.InsertColumn(Column("b", 10, 1, 0)), 2);  // position 0 appends
  EXPECT_EQ(model.Column(1)->alignment, 0);
  EXPECT_EQ(model.Column(2)->alignment, 1);
  EXPECT_EQ(model.Column(1)->image, -1);
  NewColumn plain;
  EXPECT_EQ(model.InsertColumn(plain), 3);
  EXPECT_EQ(model.Column(3)->width, 50);
}

TEST(ListModelTest, ColumnsInsertedAndDeletedCarryTheCellsAlong) {
  ListModel model = TwoColumns({"1", "2"});
  model.SetCellText(1, 2, "one");
  // Inserting at position 2 pushes the old column 2 to the right: row 1's "one" moves to column 3,
  // and the new column 2 starts empty with image -1.
  EXPECT_EQ(model.InsertColumn(Column("mid", 30, 2, 2)), 2);
  EXPECT_EQ(model.Column(2)->title, "mid");
  EXPECT_EQ(model.Cell(1, 1)->text, "1");
  EXPECT_EQ(model.Cell(1, 2)->text, "");
  EXPECT_EQ(model.Cell(1, 3)->text, "one");
  EXPECT_EQ(model.Cell(1, 2)->image, -1);
  // Beyond the end plus one: nothing is inserted.
  EXPECT_EQ(model.InsertColumn(Column("far", 30, 0, 9)), 0);
  // With three columns, position 9 is past 4 (the count plus one), so that insert returned 0 and
  // the count stays 3.
  EXPECT_EQ(model.ColumnCount(), 3);
  // Deleting column 2 pulls "one" back into column 2; with only two columns left, column 3 no
  // longer exists and the second delete fails.
  EXPECT_TRUE(model.DeleteColumn(2));
  EXPECT_FALSE(model.DeleteColumn(3));
  EXPECT_EQ(model.Cell(1, 2)->text, "one");
  EXPECT_TRUE(model.Cell(2, 2));
  EXPECT_FALSE(model.Cell(2, 3));
  // The 30-wide middle column is gone, which leaves 45 + 196 = 241.
  EXPECT_EQ(model.ColumnWidthSum(), 45 + 196);
}

TEST(ListModelTest, RowsNeedColumnsAndGetOneCellPerColumn) {
  ListModel empty;
  // With no column a row has nowhere to keep cells, so InsertRow returns 0 and adds nothing.
  EXPECT_EQ(empty.InsertRow(Row("x"), kDefaultRowTextColor), 0);
  EXPECT_EQ(empty.RowCount(), 0);

  ListModel model = TwoColumns({"a"});
  NewRow second;
  second.tag = 77;
  second.color = 0xFF112233;
  // A bare NewRow still gets one empty cell per column and keeps its tag 77 and its colour; row 1,
  // built without a colour, took kDefaultRowTextColor.
  EXPECT_EQ(model.InsertRow(second, kDefaultRowTextColor), 2);
  ASSERT_TRUE(model.Cell(2, 2));
  EXPECT_EQ(model.Cell(2, 1)->text, "");
  EXPECT_EQ(model.Cell(2, 2)->text, "");
  EXPECT_EQ(model.Row(2)->tag, 77);
  EXPECT_EQ(model.Row(2)->color, 0xFF112233u);
  EXPECT_EQ(model.Row(1)->color, kDefaultRowTextColor);
  EXPECT_EQ(model.Row(1)->state, kRowNormal);
  // Invalid indexes reach nothing.
  EXPECT_FALSE(model.Cell(0, 1));
  EXPECT_FALSE(model.Cell(3, 1));
  EXPECT_FALSE(model.Cell(1, 3));
  // A position past the end appends.
  EXPECT_EQ(model.InsertRow(Row("c", 40), kDefaultRowTextColor), 3);
}

// ValidIndex checks only the indexes it is given: an empty optional skips that check, so {nullopt,
// 2} passes on column 2 alone. Rows run 1..3 and columns 1..2 here.
TEST(ListModelTest, ValidIndexChecksEachGivenIndex) {
  const ListModel model = TwoColumns({"a", "b", "c"});
  struct Case {
    std::optional<int> row, column;
    bool valid;
  } const cases[] = {{1, 1, true},   {3, 2, true},   {0, 1, false},           {4, 1, false},
                     {1, 0, false},  {1, 3, false},  {std::nullopt, 2, true}, {2, std::nullopt, true},
                     {-1, std::nullopt, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(model.ValidIndex(c.row, c.column), c.valid)
        << c.row.value_or(-99) << "," << c.column.value_or(-99);
  }
  // An empty model has no row 1.
  EXPECT_FALSE(ListModel().ValidIndex(1, std::nullopt));
}

TEST(ListModelTest, InsertingAboveSelectedRowsMovesTheirIndexes) {
  ListModel model = TwoColumns({"1", "2", "3", "4", "5"});
  model.AddToSelection(2);
  model.AddToSelection(5);
  model.SetCurrentRow(5);
  // Selected rows 2 and 5 become 3 and 6, and the current row 5 becomes 6, so the same rows stay
  // selected around the new row 2.
  EXPECT_EQ(model.InsertRow(Row("new", 2), kDefaultRowTextColor), 2);
  EXPECT_EQ(model.Selection(), (std::vector<int>{3, 6}));
  EXPECT_EQ(model.CurrentRow(), 6);
  EXPECT_TRUE(model.IsSelected(3));
  EXPECT_TRUE(model.IsSelected(6));
  EXPECT_FALSE(model.IsSelected(2));
  EXPECT_EQ(model.Cell(2, 1)->text, "new");
}

TEST(ListModelTest, DeletingARowDropsItFromSelectionAndCurrent) {
  ListModel model = TwoColumns({"1", "2", "3", "4"});
  model.AddToSelection(4);
  model.AddToSelection(2);
  model.AddToSelection(3);
  model.SetCurrentRow(2);
  model.SetHot(4, 1);
  // Row 2 leaves the selection {4, 2, 3} and the rows below move up one (4 to 3, 3 to 2), giving
  // {3, 2} in the order they were added. The current row was row 2 itself, so it becomes 0; the
  // hot row 4 becomes 3.
  EXPECT_TRUE(model.DeleteRow(2));
  EXPECT_EQ(model.Selection(), (std::vector<int>{3, 2}));
  EXPECT_EQ(model.CurrentRow(), 0);
  EXPECT_EQ(model.HotRow(), 3);
  EXPECT_EQ(model.Cell(2, 1)->text, "3");
  // Only three rows remain.
  EXPECT_FALSE(model.DeleteRow(4));
  EXPECT_EQ(model.FindSelected(2), 2);
  // Row 1 is not selected, so FindSelected gives 0.
  EXPECT_EQ(model.FindSelected(1), 0);
}

TEST(ListModelTest, SelectionKeepsStatesAndOrder) {
  ListModel model = TwoColumns({"1", "2", "3"});
  // The selection keeps the order of the AddToSelection calls; a row already selected, or a row
  // past the count, is refused with false.
  EXPECT_TRUE(model.AddToSelection(3));
  EXPECT_TRUE(model.AddToSelection(1));
  EXPECT_FALSE(model.AddToSelection(3));  // already in
  EXPECT_FALSE(model.AddToSelection(9));
  EXPECT_EQ(model.Selection(), (std::vector<int>{3, 1}));
  // A selected row keeps its state against hot tracking.
  EXPECT_FALSE(model.SetPlainState(3, kRowHot));
  // Unselected row 2 can take the hot state.
  EXPECT_TRUE(model.SetPlainState(2, kRowHot));
  EXPECT_EQ(model.Row(2)->state, kRowHot);
  // Removing a row from the selection returns its state to normal; removing it a second time
  // fails.
  EXPECT_TRUE(model.RemoveFromSelection(3));
  EXPECT_FALSE(model.RemoveFromSelection(3));
  EXPECT_EQ(model.Row(3)->state, kRowNormal);
  // ClearSelection returns the rows it unselected, here only row 1.
  EXPECT_EQ(model.ClearSelection(), (std::vector<int>{1}));
  EXPECT_EQ(model.Row(1)->state, kRowNormal);
  EXPECT_TRUE(model.Selection().empty());
}

TEST(ListModelTest, DeleteAllRowsForgetsEveryRowIndex) {
  ListModel model = TwoColumns({"1", "2"});
  model.AddToSelection(2);
  model.SetCurrentRow(2);
  model.SetHot(1, 2);
  // The columns stay, while every row index (selection, current, hot) goes back to empty or 0.
  model.DeleteAllRows();
  EXPECT_EQ(model.RowCount(), 0);
  EXPECT_TRUE(model.Selection().empty());
  EXPECT_EQ(model.CurrentRow(), 0);
  EXPECT_EQ(model.HotRow(), 0);
  EXPECT_EQ(model.ColumnCount(), 2);
}

TEST(ListModelTest, FindTextExactOrInsideIgnoringCase) {
  // FindText(text, start, whole, column) returns the first matching row at or after start, or 0.
  // Starting at 4 finds the second "abc", and 5 is past the four rows. Column -1 searches every
  // column, so "XY" inside row 1's "xyz" matches regardless of case.
  ListModel model = TwoColumns({"alpha", "the ABC book", "abc", "abc"});
  model.SetCellText(1, 2, "xyz");
  struct Case {
    const char* text;
    int start;
    bool whole;
    int column;
    int found;
  } const cases[] = {
      {"abc", 1, true, 1, 3},      // exact: the capitals inside row 2 do not count
      {"abc", 1, false, 1, 2},     // inside, without case
      {"abc", 4, true, 1, 4},      // from the start row on
      {"abc", 5, true, 1, 0},
      {"xyz", 1, true, 1, 0},      // another column
      {"xyz", 1, true, 2, 1},
      {"XY", 1, false, -1, 1},     // every column
      {"nothing", 1, false, -1, 0},
      {"abc", 1, true, 3, 0},      // no such column
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model.FindText(c.text, c.start, c.whole, c.column), c.found)
        << c.text << " from " << c.start << (c.whole ? " whole" : " part") << " in " << c.column;
  }
}

TEST(ListModelTest, PartialSearchMatchesOnlyAtCharacterBoundaries) {
  // "\xB0\x41" is one double-byte character whose trail byte is "A".
  EXPECT_FALSE(ContainsIgnoringCase("\xB0\x41", "A"));
  EXPECT_FALSE(ContainsIgnoringCase("\xB0\x41", "a"));
  // This "A" follows the whole double-byte character, so it starts on a boundary and matches "a".
  EXPECT_TRUE(ContainsIgnoringCase("\xB0\x41" "A", "a"));
  EXPECT_TRUE(ContainsIgnoringCase("x\xB0\x41", "\xB0\x41"));
  // An empty needle matches any text; a needle longer than the text never matches.
  EXPECT_TRUE(ContainsIgnoringCase("anything", ""));
  EXPECT_FALSE(ContainsIgnoringCase("ab", "abc"));
}

// Texts live packed in shared blocks: replacing, deleting and packing anew
// must never show one cell another's bytes.
TEST(ListModelTest, CellTextsSurviveReplacementDeletionAndRepacking) {
  ListModel model = TwoColumns({"1", "2", "3"});
  const std::string longText(100000, 'L');  // more than a block holds
  model.SetCellText(2, 2, longText);
  // Enough replaced text to make the model pack its texts anew several times.
  for (int i = 0; i < 30000; ++i) model.SetCellText(1 + i % 3, 1, std::string(100, static_cast<char>('a' + i % 26)));
  EXPECT_EQ(model.Cell(2, 2)->text, longText);
  EXPECT_EQ(model.Cell(3, 1)->text, std::string(100, static_cast<char>('a' + 29999 % 26)));
  // A cell set from a view of another cell of the same model.
  model.SetCellText(1, 2, model.Cell(2, 2)->text);
  EXPECT_EQ(model.Cell(1, 2)->text, longText);
  // Row 3 moves up to become row 2. Its column 2 was never set, so it reads empty, while row 1
  // keeps its own copy of the long text.
  EXPECT_TRUE(model.DeleteRow(2));
  EXPECT_EQ(model.Cell(1, 2)->text, longText);
  EXPECT_EQ(model.Cell(2, 2)->text, "");
  EXPECT_TRUE(model.SetCellText(2, 2, ""));
  // Only two rows are left.
  EXPECT_FALSE(model.SetCellText(3, 1, "x"));
  EXPECT_TRUE(model.SetCellImage(2, 1, 4));
  EXPECT_EQ(model.Cell(2, 1)->image, 4);
}

TEST(ListModelTest, FindTagFromTheStartRow) {
  ListModel model = TwoColumns({"1", "2", "3"});
  // Row returns a pointer into the model, so tags can be set in place; row 2 keeps tag 0.
  model.Row(1)->tag = 9;
  model.Row(3)->tag = 9;
  EXPECT_EQ(model.FindTag(1, 9), 1);
  EXPECT_EQ(model.FindTag(2, 9), 3);
  EXPECT_EQ(model.FindTag(1, 8), 0);
  // Starting at row 0 still searches from the top and finds row 2, the only row whose tag is still
  // 0.
  EXPECT_EQ(model.FindTag(0, 0), 2);
}

}  // namespace
}  // namespace tandrel
