// The string grid stand-in: rows keep their cells and check boxes when rows come and go, the
// events can refuse editing and appending, and Enter can advance downwards; the string holder
// copies the lines it is given.
#include "thirdparty/AdvGrid.h"
#include "thirdparty/StrHlder.h"

#include "vcl/Messages.h"

#include <gtest/gtest.h>

namespace {

class TGridEvents : public TObject {
 public:
  void CanEdit(TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != 2; }
  void CanAdd(TObject*, bool& CanAdd) { CanAdd = Adding; }
  void AutoRow(TObject*, int ARow) { Made.push_back(ARow); }
  bool Adding = false;
  std::vector<int> Made;
};

void Type(TAdvStringGrid& grid, const String& text) {
  for (char ch : text) grid.Perform(WM_CHAR, static_cast<unsigned char>(ch), 0);
}

}  // namespace

TEST(AdvGrid, RowsMoveWithTheirCellsAndCheckBoxes) {
  TAdvStringGrid grid(nullptr);
  grid.SetColCount(3);
  grid.SetRowCount(3);
  grid.SetCells(1, 1, "one");
  grid.AddCheckBox(0, 2, true, false);
  grid.SetCells(1, 2, "two");
  grid.InsertRows(1, 1);
  EXPECT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(grid.GetCells(1, 1), "");
  EXPECT_EQ(grid.GetCells(1, 2), "one");
  EXPECT_TRUE(grid.HasCheckBox(0, 3));
  EXPECT_FALSE(grid.HasCheckBox(0, 2));
  grid.RemoveRows(1, 2);
  EXPECT_EQ(grid.GetRowCount(), 2);
  bool state = false;
  ASSERT_TRUE(grid.GetCheckBoxState(0, 1, state));
  EXPECT_TRUE(state);
  EXPECT_EQ(grid.GetCells(0, 1), "Y");
  // Out of range: empty, nothing written, nothing removed.
  grid.SetCells(5, 5, "x");
  EXPECT_EQ(grid.GetCells(5, 5), "");
  grid.RemoveRows(7, 1);
  grid.InsertRows(-1, 1);
  EXPECT_EQ(grid.GetRowCount(), 2);
}

TEST(AdvGrid, EventsRefuseEditsAndRowsAndEnterCanAdvanceDownwards) {
  TAdvStringGrid grid(nullptr);
  TGridEvents events;
  grid.SetColCount(3);
  grid.SetRowCount(2);
  grid.SetOnCanEditCell(TCanEditCellEvent(&events, &TGridEvents::CanEdit));
  grid.SetOnCanAddRow(TCanAddRowEvent(&events, &TGridEvents::CanAdd));
  grid.SetOnAutoInsertRow(TAutoInsertRowEvent(&events, &TGridEvents::AutoRow));
  // Without goEditing nothing is edited.
  EXPECT_FALSE(grid.EditCell(1, 1, "a"));
  grid.SetOptions(grid.GetOptions() + TGridOptions{goEditing});
  EXPECT_TRUE(grid.EditCell(1, 1, "a"));
  EXPECT_FALSE(grid.EditCell(2, 1, "b"));
  EXPECT_FALSE(grid.EditCell(0, 1, "fixed"));

  grid.GetNavigation()->SetAdvanceOnEnter(true);
  grid.GetNavigation()->SetAdvanceInsert(true);
  grid.GetNavigation()->SetAdvanceDirection(adTopBottom);
  grid.SetCol(1);
  grid.SetRow(1);
  Type(grid, "x\r");
  EXPECT_EQ(grid.GetCells(1, 1), "x");
  EXPECT_EQ(grid.GetRowCount(), 2);  // refused by OnCanAddRow
  events.Adding = true;
  Type(grid, "\r");
  EXPECT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(events.Made, std::vector<int>{2});
  // Escape drops an edit; Backspace takes a character back.
  Type(grid, "abc\b\r");
  EXPECT_EQ(grid.GetCells(1, 2), "ab");
  grid.SetRow(2);
  Type(grid, "zz\x1b");
  EXPECT_EQ(grid.GetCells(1, 2), "ab");
}

TEST(StrHlder, StringsAreCopied) {
  TStrHolder holder(nullptr);
  TStringList lines;
  lines.Add("a");
  lines.Add("");
  holder.SetStrings(&lines);
  lines.Clear();
  EXPECT_EQ(holder.GetStrings()->GetCount(), 2);
  holder.SetStrings(nullptr);
  EXPECT_EQ(holder.GetStrings()->GetCount(), 0);
}
