/*
 * Edits a rule list through a grid: UpdateView copies the rules into the cells, and UpdateDefines
 * frees the old rules and builds new ones from the cells. Between the two, edits live in the grid
 * alone, so Cancel drops them. Load replaces the rules and refills the grid, and Save rebuilds the
 * rules from the grid before writing them; a later Cancel undoes neither. The list has to be set
 * before the form is shown, because FormShow runs UpdateView, which asserts it.
 */
#include "experts/PropCorrection/QMCorPropCfg.h"

#include "core/QMLayouts.h"
#include "experts/PropCorrection/QMCorProp.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "thirdparty/StrHlder.h"
#include "vcl/ActnList.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <algorithm>
#include <memory>

QM_DEFINE_CLASS(TFormCorPropCfg, QM_PUBLISHED_METHOD(TFormCorPropCfg, FormShow),
                QM_PUBLISHED_METHOD(TFormCorPropCfg, PropGridGetEditorType),
                QM_PUBLISHED_METHOD(TFormCorPropCfg, PropGridCanEditCell),
                QM_PUBLISHED_METHOD(TFormCorPropCfg, PropGridAutoRow),
                QM_PUBLISHED_METHOD(TFormCorPropCfg, PropGridCanAddRow),
                QM_PUBLISHED_METHOD(TFormCorPropCfg, PropGridCanInsertRow),
                QM_PUBLISHED_METHOD(TFormCorPropCfg, ActionConfirmExecute),
                QM_PUBLISHED_METHOD(TFormCorPropCfg, ActionConfirmUpdate),
                QM_PUBLISHED_METHOD(TFormCorPropCfg, ActionLoadExecute),
                QM_PUBLISHED_METHOD(TFormCorPropCfg, ActionSaveExecute),
                QM_PUBLISHED_METHOD(TFormCorPropCfg, ActionSaveUpdate))

namespace {
QM_EMBED_LAYOUT(qm_layout_QMCorPropCfg, "experts/PropCorrection/QMCorPropCfg.dfm");

// The entry is named after the form class in upper case, the name a form's layout is looked up by,
// so the two have to change together.
const TResourceRegistration Layouts(
    HInstance, {{RT_RCDATA, "TFORMCORPROPCFG", qm_layout_QMCorPropCfg,
                 QMLayouts::SizeOf(qm_layout_QMCorPropCfg, qm_layout_QMCorPropCfg_end)}});

using namespace QMCorPropCfg;

void SetEnabledOf(TObject* sender, bool enabled) {
  if (auto* action = dynamic_cast<TCustomAction*>(sender)) action->SetEnabled(enabled);
}

// Appends every rule of `from` to `to` and empties `from` without freeing them.
void MoveRules(TObjectList* from, TObjectList* to) {
  for (int i = 0; i < from->GetCount(); ++i) to->Add(from->GetItem(i));
  // Ownership is off while `from` is cleared; otherwise an owning list would free the rules that
  // `to` has just received.
  const bool owns = from->GetOwnsObjects();
  from->SetOwnsObjects(false);
  from->Clear();
  from->SetOwnsObjects(owns);
}
}  // namespace

TFormCorPropCfg::TFormCorPropCfg(TComponent* owner) : TForm(owner) {
  // This comes first: the grid pointer used below is null until the layout is loaded and bound to
  // these fields.
  InitInheritedComponent({QM_FIELD(btnOK), QM_FIELD(btnCancel), QM_FIELD(btnLoad),
                          QM_FIELD(btnSave), QM_FIELD(ckbCloseFile), QM_FIELD(ckbOpenFile),
                          QM_FIELD(ckbNewComp), QM_FIELD(gbRules), QM_FIELD(PropGrid),
                          QM_FIELD(OpenDialog), QM_FIELD(SaveDialog), QM_FIELD(CompareHolder),
                          QM_FIELD(ActionHolder), QM_FIELD(alCfg), QM_FIELD(ActionConfirm),
                          QM_FIELD(ActionLoad), QM_FIELD(ActionSave)});
  PropGrid->SetColCount(ColumnCount);
  for (int col = 0; col < ColumnCount; ++col) {
    PropGrid->SetCells(col, 0, ColumnTitles[col]);
    PropGrid->SetColWidths(col, ColumnWidths[col]);
  }
}

bool TFormCorPropCfg::GetCheckOpenFile() const {
  return ckbOpenFile->GetChecked();
}
void TFormCorPropCfg::SetCheckOpenFile(bool value) {
  ckbOpenFile->SetChecked(value);
}
bool TFormCorPropCfg::GetCheckCloseFile() const {
  return ckbCloseFile->GetChecked();
}
void TFormCorPropCfg::SetCheckCloseFile(bool value) {
  ckbCloseFile->SetChecked(value);
}
bool TFormCorPropCfg::GetCheckNewComp() const {
  return ckbNewComp->GetChecked();
}
void TFormCorPropCfg::SetCheckNewComp(bool value) {
  ckbNewComp->SetChecked(value);
}

void TFormCorPropCfg::UpdateView() {
  Assert(FPropDefList != nullptr, UnitName, UpdateViewAssertLine);
  PropGrid->SetCheckTrue(CheckTrueText);
  PropGrid->SetCheckFalse(CheckFalseText);
  const int count = FPropDefList->GetCount();
  // Rows below the header are made anew: no check box or text of an earlier fill stays.
  PropGrid->SetRowCount(1);
  // One header row plus the rules, but at least two rows: three rules give four rows, and no rules
  // give two, the second being a blank row to type into.
  PropGrid->SetRowCount(std::max(count + 1, 2));
  PropGrid->SetCol(ActiveCol);
  PropGrid->SetRow(1);
  for (int i = 0; i < count; ++i) {
    const auto* rule = static_cast<const TPropDef*>(FPropDefList->GetItem(i));
    const int row = i + 1;
    PropGrid->AddCheckBox(ActiveCol, row, rule->GetActive(), false);
    PropGrid->SetCells(CompNameCol, row, rule->GetCompName());
    PropGrid->SetCells(PropNameCol, row, rule->GetPropName());
    // The ordinal picks the text, so coLargeEqual (2) shows ">=", which StrToCompare turns back
    // into coLargeEqual.
    PropGrid->SetCells(CompareCol, row, QMCorProp::CompareStr[rule->GetCompare()]);
    PropGrid->SetCells(ValueCol, row, rule->GetValue());
    PropGrid->SetCells(ActionCol, row, QMCorProp::ActionStr[rule->GetAction()]);
    PropGrid->SetCells(ToValueCol, row, rule->GetToValue());
  }
  // The texts of this row are empty, so RowsComplete keeps OK and Save disabled while it stays
  // blank.
  if (count == 0) PropGrid->AddCheckBox(ActiveCol, 1, false, false);
}

void TFormCorPropCfg::UpdateDefines() {
  Assert(FPropDefList != nullptr, UnitName, UpdateDefinesAssertLine);
  // An owning list frees its rules here, so pointers to them die; ActionSaveExecute moves the
  // rules out beforehand to be able to restore them.
  FPropDefList->Clear();
  for (int row = 1; row < PropGrid->GetRowCount(); ++row) {
    const auto cell = [this, row](int col) { return SysUtils::Trim(PropGrid->GetCells(col, row)); };
    auto rule = std::make_unique<TPropDef>();
    bool active = false;
    PropGrid->GetCheckBoxState(ActiveCol, row, active);
    rule->SetActive(active);
    rule->SetCompName(cell(CompNameCol));
    rule->SetPropName(cell(PropNameCol));
    rule->SetValue(cell(ValueCol));
    // An unknown text is not rejected: it gives coNotEqual here and paCorrect for the action
    // below, so the drop-down texts must match the tables in QMCorProp exactly.
    rule->SetCompare(QMCorProp::StrToCompare(cell(CompareCol)));
    rule->SetAction(QMCorProp::StrToAction(cell(ActionCol)));
    rule->SetToValue(cell(ToValueCol));
    FPropDefList->Add(rule.release());
  }
}

// Column 0 is left out because it holds the check box. With the header row alone the loop does not
// run and the result is true, so OK can store an empty list.
bool TFormCorPropCfg::RowsComplete() const {
  for (int row = 1; row < PropGrid->GetRowCount(); ++row)
    for (int col = CompNameCol; col <= ToValueCol; ++col)
      if (SysUtils::Trim(PropGrid->GetCells(col, row)).empty()) return false;
  return true;
}

void TFormCorPropCfg::FormShow(TObject*) {
  UpdateView();
}

void TFormCorPropCfg::PropGridGetEditorType(TObject*, int ACol, int, TEditorType& AEditor) {
  TStrHolder* holder = ACol == CompareCol  ? CompareHolder
                       : ACol == ActionCol ? ActionHolder
                                           : nullptr;
  // Other columns keep the editor type the grid passed in.
  if (!holder) return;
  AEditor = edComboList;
  // Without this the choices of the previously edited column would stay in the list.
  PropGrid->ClearComboString();
  for (int i = 0; i < holder->GetStrings()->GetCount(); ++i)
    PropGrid->AddComboString(holder->GetStrings()->Get(i));
}

void TFormCorPropCfg::PropGridCanEditCell(TObject*, int ARow, int, bool& CanEdit) {
  CanEdit = ARow > 0;
}

void TFormCorPropCfg::PropGridAutoRow(TObject*, int ARow) {
  // A row the grid adds starts active, although a new TPropDef and the blank row of UpdateView are
  // inactive.
  PropGrid->AddCheckBox(ActiveCol, ARow, true, false);
}

void TFormCorPropCfg::PropGridCanAddRow(TObject*, bool&) {}

void TFormCorPropCfg::PropGridCanInsertRow(TObject*, int, bool&) {}

void TFormCorPropCfg::ActionConfirmExecute(TObject*) {
  UpdateDefines();
  SetModalResult(mrOk);
}

void TFormCorPropCfg::ActionConfirmUpdate(TObject* sender) {
  SetEnabledOf(sender, RowsComplete());
}

void TFormCorPropCfg::ActionLoadExecute(TObject*) {
  if (!OpenDialog->Execute()) return;
  // The temporary list owns what it reads, and the current rules are cleared only after the whole
  // file has loaded.
  TObjectList loaded(true);
  QMCorProp::LoadRulesFromFile(OpenDialog->GetFileName(), &loaded);
  FPropDefList->Clear();
  // Ownership is given up before the handover, so that clearing `loaded` does not free rules now
  // held by the dialog's list.
  loaded.SetOwnsObjects(false);
  for (int i = 0; i < loaded.GetCount(); ++i) FPropDefList->Add(loaded.GetItem(i));
  loaded.Clear();
  UpdateView();
}

void TFormCorPropCfg::ActionSaveExecute(TObject*) {
  if (!SaveDialog->Execute()) return;
  // The rules are rebuilt from the grid and written whole, replacing the file; a file that
  // cannot be written (kept as it was) gives the rules their state before the rebuild back, so
  // a failed Save changes nothing.
  Assert(FPropDefList != nullptr, UnitName, UpdateDefinesAssertLine);
  // With the same ownership flag as the real list, `previous` frees the old rules when it goes out
  // of scope after a successful save.
  TObjectList previous(FPropDefList->GetOwnsObjects());
  MoveRules(FPropDefList, &previous);
  try {
    UpdateDefines();
    QMCorProp::SaveRulesToFile(SaveDialog->GetFileName(), FPropDefList);
  } catch (...) {
    // Drops the rebuilt rules and returns the same old objects, so check results that point to
    // them stay valid.
    FPropDefList->Clear();
    MoveRules(&previous, FPropDefList);
    throw;
  }
}

void TFormCorPropCfg::ActionSaveUpdate(TObject* sender) {
  // RowsComplete alone is true for a grid with just the header, so the row count is tested as
  // well.
  SetEnabledOf(sender, RowsComplete() && PropGrid->GetRowCount() > 1);
}
