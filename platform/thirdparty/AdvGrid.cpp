/*
 * Cells live in a vector of rows, each FColCount cells long, and CellAt turns an index outside the
 * grid into null for the readers and writers built on it. Keys come in through KeyDown and
 * KeyPress: typed text gathers in FEditText and reaches the cell when EndEdit passes it to
 * EditCell, which asks CanEditCell and EditorTypeOf first. FCol and FRow say where that text
 * lands, so an edit has to end before they move. Row keys and Enter run through InsertRowAt,
 * AppendRow and Advance, which ask the permission events before changing rows and report an
 * insertion afterwards.
 */
#include "thirdparty/AdvGrid.h"

#include "vcl/Messages.h"

#include <algorithm>

QM_DEFINE_CLASS(TNavigation,
                QM_PUBLISHED(TNavigation, AllowInsertRow, GetAllowInsertRow, SetAllowInsertRow),
                QM_PUBLISHED(TNavigation, AllowDeleteRow, GetAllowDeleteRow, SetAllowDeleteRow),
                QM_PUBLISHED(TNavigation, AdvanceOnEnter, GetAdvanceOnEnter, SetAdvanceOnEnter),
                QM_PUBLISHED(TNavigation, AdvanceInsert, GetAdvanceInsert, SetAdvanceInsert),
                QM_PUBLISHED(TNavigation, AdvanceDirection, GetAdvanceDirection,
                             SetAdvanceDirection))
QM_DEFINE_CLASS(TBands, QM_PUBLISHED(TBands, Active, GetActive, SetActive),
                QM_PUBLISHED(TBands, PrimaryColor, GetPrimaryColor, SetPrimaryColor),
                QM_PUBLISHED(TBands, SecondaryColor, GetSecondaryColor, SetSecondaryColor))
QM_DEFINE_CLASS(
    TAdvStringGrid, QM_PUBLISHED(TAdvStringGrid, ColCount, GetColCount, SetColCount),
    QM_PUBLISHED(TAdvStringGrid, RowCount, GetRowCount, SetRowCount),
    QM_PUBLISHED(TAdvStringGrid, FixedRows, GetFixedRows, SetFixedRows),
    QM_PUBLISHED(TAdvStringGrid, FixedCols, GetFixedCols, SetFixedCols),
    QM_PUBLISHED(TAdvStringGrid, DefaultRowHeight, GetDefaultRowHeight, SetDefaultRowHeight),
    QM_PUBLISHED(TAdvStringGrid, DefaultColWidth, GetDefaultColWidth, SetDefaultColWidth),
    QM_PUBLISHED(TAdvStringGrid, Options, GetOptions, SetOptions),
    QM_PUBLISHED(TAdvStringGrid, Navigation, GetNavigation, SetNavigation),
    QM_PUBLISHED(TAdvStringGrid, Bands, GetBands, SetBands),
    QM_PUBLISHED(TAdvStringGrid, CheckTrue, GetCheckTrue, SetCheckTrue),
    QM_PUBLISHED(TAdvStringGrid, CheckFalse, GetCheckFalse, SetCheckFalse),
    QM_PUBLISHED(TAdvStringGrid, Col, GetCol, SetCol),
    QM_PUBLISHED(TAdvStringGrid, Row, GetRow, SetRow),
    QM_PUBLISHED(TAdvStringGrid, OnGetEditorType, GetOnGetEditorType, SetOnGetEditorType),
    QM_PUBLISHED(TAdvStringGrid, OnCanEditCell, GetOnCanEditCell, SetOnCanEditCell),
    QM_PUBLISHED(TAdvStringGrid, OnAutoInsertRow, GetOnAutoInsertRow, SetOnAutoInsertRow),
    QM_PUBLISHED(TAdvStringGrid, OnCanAddRow, GetOnCanAddRow, SetOnCanAddRow),
    QM_PUBLISHED(TAdvStringGrid, OnCanInsertRow, GetOnCanInsertRow, SetOnCanInsertRow))

namespace {
// The comma operator yields true whatever the call returns, so initialising this constant runs the
// registration during static initialisation.
const bool registeredClasses = (Classes::RegisterClasses({TAdvStringGrid::StaticClass()}), true);
}  // namespace

// The grid's SetNavigation copies through here, so the grid keeps its own object and the caller
// keeps theirs. A null source or one of another class goes to the base class.
void TNavigation::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TNavigation*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FAllowInsertRow = other->FAllowInsertRow;
  FAllowDeleteRow = other->FAllowDeleteRow;
  FAdvanceOnEnter = other->FAdvanceOnEnter;
  FAdvanceInsert = other->FAdvanceInsert;
  FAdvanceDirection = other->FAdvanceDirection;
}

void TBands::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TBands*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FActive = other->FActive;
  FPrimaryColor = other->FPrimaryColor;
  FSecondaryColor = other->FSecondaryColor;
}

// ---------------------------------------------------------------------------------------------
TAdvStringGrid::TAdvStringGrid(TComponent* owner)
    : TCustomControl(owner),
      FNavigation(new TNavigation),
      FBands(new TBands),
      FComboItems(new TStringList) {
  FOptions = TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  SetTabStop(true);
  // FRows starts empty while FColCount is already 5, so this builds a 5 by 5 grid in which the
  // initial current cell (1, 1) is valid.
  SetRowCount(5);
}

TAdvStringGrid::~TAdvStringGrid() {
  delete FComboItems;
  delete FBands;
  delete FNavigation;
}

void TAdvStringGrid::SetColCount(int value) {
  // At least one column remains, which keeps the upper bound FColCount - 1 in the clamps from
  // going below 0.
  FColCount = std::max(1, value);
  for (auto& row : FRows) row.resize(static_cast<std::size_t>(FColCount));
  ClampCurrent();
}

void TAdvStringGrid::SetRowCount(int value) {
  // Only added rows are copied from this prototype; rows that stay keep their cells. The prototype
  // must be FColCount long because CellAt checks the column against FColCount, not against the
  // row's own size.
  FRows.resize(static_cast<std::size_t>(std::max(0, value)),
               std::vector<TCell>(static_cast<std::size_t>(FColCount)));
  ClampCurrent();
}

void TAdvStringGrid::ClampCurrent() {
  FCol = std::clamp(FCol, 0, FColCount - 1);
  // The inner max matters for a grid without rows: std::clamp needs an upper bound not below the
  // lower one. FRow is then 0 although no such row exists, and CellAt answers null for it.
  FRow = std::clamp(FRow, 0, std::max(0, GetRowCount() - 1));
}

int TAdvStringGrid::GetColWidths(int col) const {
  if (col < 0 || col >= static_cast<int>(FColWidths.size())) return FDefaultColWidth;
  return FColWidths[static_cast<std::size_t>(col)];
}

void TAdvStringGrid::SetColWidths(int col, int width) {
  if (col < 0 || col >= FColCount) return;
  // The vector reaches only as far as the highest column set so far; GetColWidths answers the
  // default for columns beyond its end.
  if (static_cast<int>(FColWidths.size()) <= col)
    FColWidths.resize(static_cast<std::size_t>(col) + 1, FDefaultColWidth);
  FColWidths[static_cast<std::size_t>(col)] = width;
}

TColor TAdvStringGrid::RowColor(int row) const {
  if (!FBands->GetActive() || row < FFixedRows) return GetColor();
  // Counting starts after the header: with one fixed row, row 1 gives 0 % 2 and the primary
  // colour, row 2 gives 1 % 2 and the secondary.
  return (row - FFixedRows) % 2 == 0 ? FBands->GetPrimaryColor() : FBands->GetSecondaryColor();
}

void TAdvStringGrid::SetCol(int value) {
  // The edit must end before FCol changes, since EndEdit writes to the current cell; the other way
  // round the text would land in the new column.
  if (FEditing) EndEdit(true);
  FCol = std::clamp(value, 0, FColCount - 1);
}

void TAdvStringGrid::SetRow(int value) {
  if (FEditing) EndEdit(true);
  FRow = std::clamp(value, 0, std::max(0, GetRowCount() - 1));
}

TAdvStringGrid::TCell* TAdvStringGrid::CellAt(int col, int row) {
  if (col < 0 || col >= FColCount || row < 0 || row >= GetRowCount()) return nullptr;
  return &FRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

const TAdvStringGrid::TCell* TAdvStringGrid::CellAt(int col, int row) const {
  return const_cast<TAdvStringGrid*>(this)->CellAt(col, row);
}

String TAdvStringGrid::GetCells(int col, int row) const {
  const TCell* cell = CellAt(col, row);
  return cell ? cell->Text : String();
}

void TAdvStringGrid::SetCells(int col, int row, const String& text) {
  if (TCell* cell = CellAt(col, row)) cell->Text = text;
}

void TAdvStringGrid::ClearRow(int row) {
  if (row < 0 || row >= GetRowCount()) return;
  for (TCell& cell : FRows[static_cast<std::size_t>(row)]) cell = TCell{};
}

void TAdvStringGrid::AddCheckBox(int col, int row, bool state, bool) {
  if (TCell* cell = CellAt(col, row)) {
    cell->CheckBox = true;
    cell->Text = state ? FCheckTrue : FCheckFalse;
  }
}

void TAdvStringGrid::RemoveCheckBox(int col, int row) {
  // The text stays, so a checked cell becomes a plain one that reads as FCheckTrue.
  if (TCell* cell = CellAt(col, row)) cell->CheckBox = false;
}

bool TAdvStringGrid::HasCheckBox(int col, int row) const {
  const TCell* cell = CellAt(col, row);
  return cell && cell->CheckBox;
}

bool TAdvStringGrid::GetCheckBoxState(int col, int row, bool& state) const {
  const TCell* cell = CellAt(col, row);
  if (!cell || !cell->CheckBox) return false;
  // Any text other than FCheckTrue, an empty one included, counts as unchecked.
  state = cell->Text == FCheckTrue;
  return true;
}

void TAdvStringGrid::SetCheckBoxState(int col, int row, bool state) {
  TCell* cell = CellAt(col, row);
  if (cell && cell->CheckBox) cell->Text = state ? FCheckTrue : FCheckFalse;
}

void TAdvStringGrid::ClearComboString() {
  FComboItems->Clear();
}

void TAdvStringGrid::AddComboString(const String& text) {
  FComboItems->Add(text);
}

void TAdvStringGrid::InsertRows(int row, int count) {
  // The current cell is not moved here; callers that want the new row current set FRow themselves.
  if (row < 0 || row > GetRowCount() || count <= 0) return;
  FRows.insert(FRows.begin() + row, static_cast<std::size_t>(count),
               std::vector<TCell>(static_cast<std::size_t>(FColCount)));
}

void TAdvStringGrid::RemoveRows(int row, int count) {
  if (row < 0 || row >= GetRowCount() || count <= 0) return;
  // The end is cut to the grid: with 5 rows, removing 10 from row 3 gives last = 5 and erases rows
  // 3 and 4. A current row of 4 is then clamped to 2.
  const int last = std::min(GetRowCount(), row + count);
  FRows.erase(FRows.begin() + row, FRows.begin() + last);
  ClampCurrent();
}

TEditorType TAdvStringGrid::EditorTypeOf(int col, int row) {
  if (HasCheckBox(col, row)) return edCheckBox;
  TEditorType editor = edNormal;
  if (FOnGetEditorType) FOnGetEditorType(this, col, row, editor);
  return editor;
}

bool TAdvStringGrid::CanEditCell(int col, int row) {
  if (!FOptions.Contains(goEditing) || !CellAt(col, row)) return false;
  if (col < FFixedCols || row < FFixedRows) return false;
  bool can = true;
  // This event takes the row before the column, the reverse of OnGetEditorType and of this
  // method's own parameters.
  if (FOnCanEditCell) FOnCanEditCell(this, row, col, can);
  return can;
}

bool TAdvStringGrid::EditCell(int col, int row, const String& text) {
  if (!CanEditCell(col, row)) return false;
  // This must come before the list is searched, because the event it raises is where a handler
  // fills FComboItems for this cell.
  const TEditorType editor = EditorTypeOf(col, row);
  if (editor == edCheckBox) {
    if (text != FCheckTrue && text != FCheckFalse) return false;
  } else if (editor == edComboList) {
    // The list editor offers its lines only: a text is matched ignoring case, as the editor's
    // incremental search does, and the cell takes the line in the list's own spelling.
    const int index = FComboItems->IndexOf(text);
    if (index < 0) return false;
    CellAt(col, row)->Text = FComboItems->Get(index);
    return true;
  }
  CellAt(col, row)->Text = text;
  return true;
}

void TAdvStringGrid::BeginEdit() {
  FEditing = true;
  // Starting from an empty text, not the cell's, is what makes the first typed character replace
  // the old content.
  FEditText.clear();
}

void TAdvStringGrid::EndEdit(bool keep) {
  if (!FEditing) return;
  // Cleared before EditCell raises events, so a handler that sets Col or Row does not end the same
  // edit a second time.
  FEditing = false;
  if (keep) EditCell(FCol, FRow, FEditText);
  FEditText.clear();
}

void TAdvStringGrid::AppendRow() {
  bool can = true;
  if (FOnCanAddRow) FOnCanAddRow(this, can);
  if (!can) return;
  InsertRows(GetRowCount(), 1);
  FRow = GetRowCount() - 1;
  // Normally the first column after the fixed ones; if all columns are fixed, the last column, so
  // FCol stays in range.
  FCol = std::min(FFixedCols, FColCount - 1);
  // Raised after FRow and FCol are set, so the handler already finds the new row current.
  if (FOnAutoInsertRow) FOnAutoInsertRow(this, FRow);
}

void TAdvStringGrid::InsertRowAt(int row) {
  bool can = true;
  if (FOnCanInsertRow) FOnCanInsertRow(this, row, can);
  if (!can) return;
  InsertRows(row, 1);
  FRow = row;
  if (FOnAutoInsertRow) FOnAutoInsertRow(this, row);
}

void TAdvStringGrid::Advance() {
  // Going down keeps the column, except that AppendRow moves to the first normal column. FRow and
  // FCol are changed directly because KeyPress has already ended the edit.
  if (FNavigation->GetAdvanceDirection() == adTopBottom) {
    if (FRow + 1 < GetRowCount())
      ++FRow;
    else if (FNavigation->GetAdvanceInsert())
      AppendRow();
    return;
  }
  // With 5 columns and one fixed, column 4 of row 2 leads to column 1 of row 3.
  if (FCol + 1 < FColCount) {
    ++FCol;
  } else if (FRow + 1 < GetRowCount()) {
    ++FRow;
    FCol = std::min(FFixedCols, FColCount - 1);
  } else if (FNavigation->GetAdvanceInsert()) {
    AppendRow();
  }
}

void TAdvStringGrid::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  switch (key) {
    case VK_INSERT:
      // The max keeps new rows out of the header: with one fixed row and FRow at 0, the row goes
      // in at 1.
      if (!FEditing && FNavigation->GetAllowInsertRow()) InsertRowAt(std::max(FRow, FFixedRows));
      break;
    case VK_DELETE:
      if (!FEditing && FNavigation->GetAllowDeleteRow() && FRow >= FFixedRows &&
          FRow < GetRowCount())
        RemoveRows(FRow, 1);
      break;
    case VK_UP:
      SetRow(std::max(FFixedRows, FRow - 1));
      break;
    case VK_DOWN:
      // SetRow clamps, so on the last row this stays put, yet it still ends an edit and keeps its
      // text.
      SetRow(FRow + 1);
      break;
    case VK_LEFT:
      SetCol(std::max(FFixedCols, FCol - 1));
      break;
    case VK_RIGHT:
      SetCol(FCol + 1);
      break;
    default:
      return;
  }
  // Marks the key as handled. Insert and Delete get here even when the settings or an edit in
  // progress keep them from acting; other keys return earlier with their value intact.
  key = 0;
}

void TAdvStringGrid::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  const char ch = key;
  // The base class receives the key by reference, and a zero afterwards leaves nothing to process.
  if (ch == 0) return;
  key = 0;
  switch (ch) {
    case '\r':
      // The text is stored before Advance moves on, or it would go into the next cell.
      EndEdit(true);
      if (FNavigation->GetAdvanceOnEnter()) Advance();
      return;
    case '\x1b':
      EndEdit(false);
      return;
    case '\b':
      // Emptying the text does not end the edit, so Enter after that offers an empty text to the
      // cell.
      if (FEditing && !FEditText.empty()) FEditText.pop_back();
      return;
    default:
      break;
  }
  // The cast keeps bytes from 0x80 up from counting as negative, and so as control characters,
  // where char is signed.
  if (static_cast<unsigned char>(ch) < ' ') return;
  // Asked for each typed character, and again by EditCell when the edit ends, so OnCanEditCell
  // handlers run often.
  if (!CanEditCell(FCol, FRow)) return;
  // Check box cells return from this block, so typing does not open a text edit in them;
  // characters other than space are swallowed.
  if (HasCheckBox(FCol, FRow)) {
    bool state = false;
    if (ch == ' ' && GetCheckBoxState(FCol, FRow, state)) SetCheckBoxState(FCol, FRow, !state);
    return;
  }
  if (!FEditing) BeginEdit();
  FEditText += ch;
}
