// Unit QMCorPropCfg: the property rule dialog. One grid row per rule: a check box for the rule's
// active flag, its class and property, a drop-down list of comparisons, the rule value, a
// drop-down list of actions and the correction value. It loads and saves rule files and works
// directly on the rule list it is given (the expert's).
//
// The grid's keys: Insert inserts a row before the current one, Delete deletes the current row,
// Enter moves to the next cell from left to right and, past the last cell, appends a row; a row
// the grid makes starts with a checked box.
#pragma once

#include "rtl/System.h"
#include "thirdparty/AdvGrid.h"
#include "vcl/Forms.h"

class TAction;
class TActionList;
class TButton;
class TCheckBox;
class TGroupBox;
class TObjectList;
class TOpenDialog;
class TSaveDialog;
class TStrHolder;

class TFormCorPropCfg : public TForm {
  QM_CLASS(TFormCorPropCfg, TForm)
 public:
  explicit TFormCorPropCfg(TComponent* owner);

  // The rule list to edit (kept, not owned); set before showing.
  void SetPropDefList(TObjectList* list) noexcept { FPropDefList = list; }
  TObjectList* GetPropDefList() const noexcept { return FPropDefList; }

  // The three hidden check boxes; nothing of the add-in reads or sets them.
  bool GetCheckOpenFile() const;
  void SetCheckOpenFile(bool value);
  bool GetCheckCloseFile() const;
  void SetCheckCloseFile(bool value);
  bool GetCheckNewComp() const;
  void SetCheckNewComp(bool value);

  // The grid from the rule list: one row per rule below the header (at least one row: with no
  // rules an unchecked box and empty texts), the current cell column 0 of row 1. Asserts a rule
  // list.
  void UpdateView();
  // The rule list from the grid: cleared (its rules freed), then one rule per row below the
  // header in row order, texts trimmed, the comparison and action by their texts. Asserts a
  // rule list.
  void UpdateDefines();
  // True when no cell of columns 1 to 6 below the header is empty or only blanks.
  bool RowsComplete() const;

  // Published handlers.
  void FormShow(TObject* sender);
  void PropGridGetEditorType(TObject* sender, int ACol, int ARow, TEditorType& AEditor);
  void PropGridCanEditCell(TObject* sender, int ARow, int ACol, bool& CanEdit);
  void PropGridAutoRow(TObject* sender, int ARow);
  void PropGridCanAddRow(TObject* sender, bool& CanAdd);
  void PropGridCanInsertRow(TObject* sender, int ARow, bool& CanInsert);
  // OK: enabled exactly when RowsComplete; rebuilds the rules and closes with OK.
  void ActionConfirmExecute(TObject* sender);
  void ActionConfirmUpdate(TObject* sender);
  // Load...: after the open dialog, the file's rules replace the list's and the grid is filled
  // again. The file is read whole first: a file that cannot be read raises and leaves the list
  // and the grid as they were.
  void ActionLoadExecute(TObject* sender);
  // Save...: enabled when OK is and the grid has a row below the header; after the save dialog
  // the file is created (replacing an existing one), then the rules are rebuilt from the grid
  // and written. A file that cannot be created raises and leaves the rules as they were.
  void ActionSaveExecute(TObject* sender);
  void ActionSaveUpdate(TObject* sender);

  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnLoad = nullptr;
  TButton* btnSave = nullptr;
  TCheckBox* ckbCloseFile = nullptr;
  TCheckBox* ckbOpenFile = nullptr;
  TCheckBox* ckbNewComp = nullptr;
  TGroupBox* gbRules = nullptr;
  TAdvStringGrid* PropGrid = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TStrHolder* CompareHolder = nullptr;
  TStrHolder* ActionHolder = nullptr;
  TActionList* alCfg = nullptr;
  TAction* ActionConfirm = nullptr;
  TAction* ActionLoad = nullptr;
  TAction* ActionSave = nullptr;

 private:
  TObjectList* FPropDefList = nullptr;
};

namespace QMCorPropCfg {
inline constexpr const char* UnitName = "QMCorPropCfg";
// The lines the unit's assertions are known by.
inline constexpr int UpdateViewAssertLine = 118;
inline constexpr int UpdateDefinesAssertLine = 144;

inline constexpr int ColumnCount = 7;
inline constexpr const char* ColumnTitles[ColumnCount] = {
    "", "Component", "Property ", "Compare", "Value", "Action", "To Value"};
inline constexpr int ColumnWidths[ColumnCount] = {21, 89, 89, 84, 75, 64, 64};
inline constexpr const char* CheckTrueText = "True";
inline constexpr const char* CheckFalseText = "False";
// The grid's columns.
inline constexpr int ActiveCol = 0;
inline constexpr int CompNameCol = 1;
inline constexpr int PropNameCol = 2;
inline constexpr int CompareCol = 3;
inline constexpr int ValueCol = 4;
inline constexpr int ActionCol = 5;
inline constexpr int ToValueCol = 6;
}  // namespace QMCorPropCfg
