// The TMS pack's string grid, TAdvStringGrid, as far as the add-in's rule dialog uses it: a grid
// of text cells with fixed header rows and columns, cells that hold a check box, a drop-down list
// editor chosen per cell by an event, alternating row colours (bands) and keyboard navigation
// that inserts, deletes and appends rows.
//
// Nothing is drawn. The user's side is the keyboard and EditCell:
// - typed characters edit the current cell: the first one replaces the cell's text (as a grid
//   starts its editor), Backspace takes the last character back, Escape drops the edit, Enter
//   ends it. In a drop-down list cell the text typed must be one of the list's lines (the empty
//   line included), compared ignoring case, or the edit is dropped: a list editor offers nothing
//   else, and the cell then holds that line as the list spells it. A cell the grid may
//   not edit (no goEditing, a fixed cell, OnCanEditCell refusing) takes no characters.
// - Space in a check box cell toggles the box (its text becomes CheckTrue or CheckFalse).
// - Enter, with Navigation.AdvanceOnEnter, moves to the next cell from left to right
//   (adLeftRight) and on to the next row's first normal column; past the last cell, with
//   Navigation.AdvanceInsert, a row is appended (when OnCanAddRow allows) and OnAutoInsertRow
//   told of it.
// - Insert, with Navigation.AllowInsertRow, inserts a row before the current one (when
//   OnCanInsertRow allows) and tells OnAutoInsertRow; Delete (not while editing), with
//   Navigation.AllowDeleteRow, deletes the current row. Arrow keys move the current cell.
// A check box cell keeps its state as its text: checked when the text is CheckTrue.
//
// The cells are kept per row, so inserting and deleting rows moves the check boxes with their
// rows. Indexes out of range read as empty and are not written.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <vector>

QM_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
        goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
        goRowSelect, goAlwaysShowEditor, goThumbTracking)
using TGridOptions = Set<TGridOption>;

QM_ENUM(TEditorType, edNormal, edSpinEdit, edComboEdit, edComboList, edEditBtn, edCheckBox,
        edDateEdit, edNone)
QM_ENUM(TAdvanceDirection, adLeftRight, adTopBottom)

using TGetEditorTypeEvent =
    TClosure<void(TObject* Sender, int ACol, int ARow, TEditorType& AEditor)>;
using TCanEditCellEvent = TClosure<void(TObject* Sender, int ARow, int ACol, bool& CanEdit)>;
using TAutoInsertRowEvent = TClosure<void(TObject* Sender, int ARow)>;
using TCanAddRowEvent = TClosure<void(TObject* Sender, bool& CanAdd)>;
using TCanInsertRowEvent = TClosure<void(TObject* Sender, int ARow, bool& CanInsert)>;

// The keyboard navigation settings.
class TNavigation : public TPersistent {
  QM_CLASS(TNavigation, TPersistent)
 public:
  void Assign(TPersistent* source) override;
  bool GetAllowInsertRow() const noexcept { return FAllowInsertRow; }
  void SetAllowInsertRow(bool v) noexcept { FAllowInsertRow = v; }
  bool GetAllowDeleteRow() const noexcept { return FAllowDeleteRow; }
  void SetAllowDeleteRow(bool v) noexcept { FAllowDeleteRow = v; }
  bool GetAdvanceOnEnter() const noexcept { return FAdvanceOnEnter; }
  void SetAdvanceOnEnter(bool v) noexcept { FAdvanceOnEnter = v; }
  bool GetAdvanceInsert() const noexcept { return FAdvanceInsert; }
  void SetAdvanceInsert(bool v) noexcept { FAdvanceInsert = v; }
  TAdvanceDirection GetAdvanceDirection() const noexcept { return FAdvanceDirection; }
  void SetAdvanceDirection(TAdvanceDirection v) noexcept { FAdvanceDirection = v; }

 private:
  bool FAllowInsertRow = false;
  bool FAllowDeleteRow = false;
  bool FAdvanceOnEnter = false;
  bool FAdvanceInsert = false;
  TAdvanceDirection FAdvanceDirection = adLeftRight;
};

// Alternating row colours of the normal rows.
class TBands : public TPersistent {
  QM_CLASS(TBands, TPersistent)
 public:
  void Assign(TPersistent* source) override;
  bool GetActive() const noexcept { return FActive; }
  void SetActive(bool v) noexcept { FActive = v; }
  TColor GetPrimaryColor() const noexcept { return FPrimaryColor; }
  void SetPrimaryColor(TColor v) noexcept { FPrimaryColor = v; }
  TColor GetSecondaryColor() const noexcept { return FSecondaryColor; }
  void SetSecondaryColor(TColor v) noexcept { FSecondaryColor = v; }

 private:
  bool FActive = false;
  TColor FPrimaryColor = clInfoBk;
  TColor FSecondaryColor = clWindow;
};

class TAdvStringGrid : public TCustomControl {
  QM_CLASS(TAdvStringGrid, TCustomControl)
 public:
  explicit TAdvStringGrid(TComponent* owner);
  ~TAdvStringGrid() override;

  // Size. Growing adds empty cells; shrinking drops the cells beyond. The current cell stays
  // inside the grid.
  int GetColCount() const noexcept { return FColCount; }
  void SetColCount(int value);
  int GetRowCount() const noexcept { return static_cast<int>(FRows.size()); }
  void SetRowCount(int value);
  int GetFixedRows() const noexcept { return FFixedRows; }
  void SetFixedRows(int value) noexcept { FFixedRows = value < 0 ? 0 : value; }
  int GetFixedCols() const noexcept { return FFixedCols; }
  void SetFixedCols(int value) noexcept { FFixedCols = value < 0 ? 0 : value; }
  int GetDefaultRowHeight() const noexcept { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int value) noexcept { FDefaultRowHeight = value; }
  int GetDefaultColWidth() const noexcept { return FDefaultColWidth; }
  void SetDefaultColWidth(int value) noexcept { FDefaultColWidth = value; }
  // A column's width (DefaultColWidth until set).
  int GetColWidths(int col) const;
  void SetColWidths(int col, int width);
  TGridOptions GetOptions() const noexcept { return FOptions; }
  void SetOptions(TGridOptions value) noexcept { FOptions = value; }
  TNavigation* GetNavigation() const noexcept { return FNavigation; }
  void SetNavigation(TNavigation* value) { FNavigation->Assign(value); }
  TBands* GetBands() const noexcept { return FBands; }
  void SetBands(TBands* value) { FBands->Assign(value); }
  // The colour of a normal row with bands on: PrimaryColor for the first normal row, then
  // alternating; the control's colour without bands and for fixed rows.
  TColor RowColor(int row) const;

  // The current cell. Setting ends an edit in progress (keeping its text).
  int GetCol() const noexcept { return FCol; }
  void SetCol(int value);
  int GetRow() const noexcept { return FRow; }
  void SetRow(int value);

  String GetCells(int col, int row) const;
  void SetCells(int col, int row, const String& text);
  // Empties every cell of the row and takes its check boxes away.
  void ClearRow(int row);

  // Check boxes.
  const String& GetCheckTrue() const noexcept { return FCheckTrue; }
  void SetCheckTrue(const String& value) { FCheckTrue = value; }
  const String& GetCheckFalse() const noexcept { return FCheckFalse; }
  void SetCheckFalse(const String& value) { FCheckFalse = value; }
  // Puts a check box into the cell, in that state (its text CheckTrue or CheckFalse).
  void AddCheckBox(int col, int row, bool state, bool data);
  void RemoveCheckBox(int col, int row);
  bool HasCheckBox(int col, int row) const;
  // False for a cell without check box; otherwise true, with `state` its state.
  bool GetCheckBoxState(int col, int row, bool& state) const;
  void SetCheckBoxState(int col, int row, bool state);

  // The drop-down list editor's lines, which OnGetEditorType fills for the cell being edited.
  TStrings* GetCombobox() const noexcept { return FComboItems; }
  void ClearComboString();
  void AddComboString(const String& text);

  // Rows. InsertRows puts `count` empty rows before `row` (row may be RowCount: appended);
  // RemoveRows deletes `count` rows from `row`. Out of range: nothing.
  void InsertRows(int row, int count);
  void RemoveRows(int row, int count);

  // The user edits a cell: true when the grid took the text (see the header). Used by the
  // keyboard and by code that plays the user.
  bool EditCell(int col, int row, const String& text);
  // The editor the cell gets: OnGetEditorType's answer (edNormal by default); a check box cell's
  // is edCheckBox.
  TEditorType EditorTypeOf(int col, int row);
  // Whether the user may edit the cell: goEditing, not fixed, and OnCanEditCell.
  bool CanEditCell(int col, int row);
  bool GetEditing() const noexcept { return FEditing; }

  // Events.
  TGetEditorTypeEvent GetOnGetEditorType() const { return FOnGetEditorType; }
  void SetOnGetEditorType(TGetEditorTypeEvent e) { FOnGetEditorType = e; }
  TCanEditCellEvent GetOnCanEditCell() const { return FOnCanEditCell; }
  void SetOnCanEditCell(TCanEditCellEvent e) { FOnCanEditCell = e; }
  TAutoInsertRowEvent GetOnAutoInsertRow() const { return FOnAutoInsertRow; }
  void SetOnAutoInsertRow(TAutoInsertRowEvent e) { FOnAutoInsertRow = e; }
  TCanAddRowEvent GetOnCanAddRow() const { return FOnCanAddRow; }
  void SetOnCanAddRow(TCanAddRowEvent e) { FOnCanAddRow = e; }
  TCanInsertRowEvent GetOnCanInsertRow() const { return FOnCanInsertRow; }
  void SetOnCanInsertRow(TCanInsertRowEvent e) { FOnCanInsertRow = e; }

 protected:
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;

 private:
  struct TCell {
    String Text;
    bool CheckBox = false;
  };
  TCell* CellAt(int col, int row);
  const TCell* CellAt(int col, int row) const;
  void BeginEdit();
  void EndEdit(bool keep);
  void Advance();
  void AppendRow();
  void InsertRowAt(int row);
  void ClampCurrent();

  int FColCount = 5;
  int FFixedRows = 1;
  int FFixedCols = 1;
  int FDefaultRowHeight = 24;
  int FDefaultColWidth = 64;
  std::vector<int> FColWidths;
  std::vector<std::vector<TCell>> FRows;
  TGridOptions FOptions;
  TNavigation* FNavigation;
  TBands* FBands;
  TStringList* FComboItems;
  String FCheckTrue = "Y";
  String FCheckFalse = "N";
  int FCol = 1;
  int FRow = 1;
  bool FEditing = false;
  String FEditText;
  TGetEditorTypeEvent FOnGetEditorType;
  TCanEditCellEvent FOnCanEditCell;
  TAutoInsertRowEvent FOnAutoInsertRow;
  TCanAddRowEvent FOnCanAddRow;
  TCanInsertRowEvent FOnCanInsertRow;
};
