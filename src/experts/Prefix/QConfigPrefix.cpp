/*
 * Edits a table of component classes and their name prefixes beside the classes installed in the
 * IDE. The table passes through two forms: SetPrefixList copies the caller's lines into
 * FPrefixList, and FillListView merges them with the installed classes into rows. Edits then live
 * in the rows alone, until GetUpdPrefixList turns them back into lines for saving or closing.
 * Loading runs the other way, from the file through FPrefixList to fresh rows. A caller sets the
 * options and the table before ShowModal and reads them after it.
 */
#include "experts/Prefix/QConfigPrefix.h"

#include "core/QMCheckGroupBox.h"
#include "core/QMLayouts.h"
#include "core/REEdit.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmstrlib.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

QM_DEFINE_CLASS(TFormConfigPrefix, QM_PUBLISHED_METHOD(TFormConfigPrefix, lvCompClick),
                QM_PUBLISHED_METHOD(TFormConfigPrefix, ActionModifyExecute),
                QM_PUBLISHED_METHOD(TFormConfigPrefix, ActionModifyUpdate),
                QM_PUBLISHED_METHOD(TFormConfigPrefix, ActionSaveExecute),
                QM_PUBLISHED_METHOD(TFormConfigPrefix, ActionSaveUpdate),
                QM_PUBLISHED_METHOD(TFormConfigPrefix, btnLoadClick),
                QM_PUBLISHED_METHOD(TFormConfigPrefix, FormShow),
                QM_PUBLISHED_METHOD(TFormConfigPrefix, FormClose))

namespace {
QM_EMBED_LAYOUT(qm_layout_QConfigPrefix, "experts/Prefix/QConfigPrefix.dfm");

// The entry carries the class name in upper case because a form's layout is looked up by its class
// name; a renamed class needs a renamed entry.
const TResourceRegistration Layouts(
    HInstance, {{RT_RCDATA, "TFORMCONFIGPREFIX", qm_layout_QConfigPrefix,
                 QMLayouts::SizeOf(qm_layout_QConfigPrefix, qm_layout_QConfigPrefix_end)}});

// The hourglass while a file is read or written; the normal cursor again however that ends.
class THourGlass {
 public:
  // The cursor in force before is not remembered, so if two of these were nested, the inner one
  // would bring back the normal cursor while the outer one still runs.
  THourGlass() { Screen->SetCursor(crHourGlass); }
  ~THourGlass() { Screen->SetCursor(crDefault); }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;
};

void Prompt(const String& text) {
  Application->MessageBox(text, QConfigPrefix::SPromptCaption, MB_OK | MB_ICONINFORMATION);
}
}  // namespace

TFormConfigPrefix::TFormConfigPrefix(TComponent* owner)
    : TForm(owner), FPrefixList(std::make_unique<TStringList>()) {
  // The component pointers are null until this call has bound them to the layout's components, so
  // nothing that uses them may run earlier.
  InitInheritedComponent({QM_FIELD(cgbAutoPrefix), QM_FIELD(ckbPopSuggestDlg),
                          QM_FIELD(chkShowPrefixdef), QM_FIELD(lblPrefix), QM_FIELD(reePrefix),
                          QM_FIELD(btnModify), QM_FIELD(lvComp), QM_FIELD(btnOK),
                          QM_FIELD(btnCancel), QM_FIELD(btnLoad), QM_FIELD(btnSave),
                          QM_FIELD(OpenPrefixDialog), QM_FIELD(SavePrefixDialog),
                          QM_FIELD(alConfig), QM_FIELD(ActionModify), QM_FIELD(ActionSave)});
}

TFormConfigPrefix::~TFormConfigPrefix() = default;

bool TFormConfigPrefix::GetAutoPopSuggestDlg() const {
  return ckbPopSuggestDlg->GetChecked();
}

void TFormConfigPrefix::SetAutoPopSuggestDlg(bool value) {
  ckbPopSuggestDlg->SetChecked(value);
}

bool TFormConfigPrefix::GetAutoPrefix() const {
  return cgbAutoPrefix->GetChecked();
}

void TFormConfigPrefix::SetAutoPrefix(bool value) {
  cgbAutoPrefix->SetChecked(value);
}

bool TFormConfigPrefix::GetPopPrefixDefine() const {
  return chkShowPrefixdef->GetChecked();
}

void TFormConfigPrefix::SetPopPrefixDefine(bool value) {
  chkShowPrefixdef->SetChecked(value);
}

// `list` must not be the dialog's own table, since that is emptied before the copy is made.
void TFormConfigPrefix::SetPrefixList(TStrings* list) {
  FPrefixList->Clear();
  if (list) FPrefixList->Assign(list);
  FillListView();
}

// Rows TButton with "btn" and TPanel with an empty prefix give the single line "TButton=btn";
// without the blank test every installed class would end up in the table.
void TFormConfigPrefix::GetUpdPrefixList(TStrings* list) const {
  list->Clear();
  TListItems* rows = lvComp->GetItems();
  for (int i = 0; i < rows->GetCount(); ++i) {
    TListItem* row = rows->GetItem(i);
    const String prefix = row->GetSubItems()->GetCount() > 0 ? row->GetSubItems()->Get(0) : "";
    if (SysUtils::Trim(prefix).empty()) continue;
    list->Add(SysUtils::Format("%s=%s", {row->GetCaption(), prefix}));
  }
}

void TFormConfigPrefix::FillListView() {
  TListItems* rows = lvComp->GetItems();
  rows->BeginUpdate();
  try {
    rows->Clear();
    std::unique_ptr<TStringList> installed(QMOTALib::GetIDECompList());
    // The merge works on name=value lines, so a bare "TButton" becomes "TButton=" first. A table
    // line "TButton=btn" then supplies its prefix, and a class the table lacks stays with an empty
    // one.
    for (int i = 0; i < installed->GetCount(); ++i) installed->Put(i, installed->Get(i) + "=");
    std::unique_ptr<TStringList> merged(
        Qmstrlib::MergeStringList(installed.get(), FPrefixList.get()));
    for (int i = 0; i < merged->GetCount(); ++i) {
      TListItem* row = rows->Add();
      row->SetCaption(merged->GetName(i));
      row->GetSubItems()->Add(merged->GetValueFromIndex(i));
    }
  } catch (...) {
    // EndUpdate has to be reached on the failing way out as well, or the list view would stay
    // locked against repainting.
    rows->EndUpdate();
    throw;
  }
  rows->EndUpdate();
}

void TFormConfigPrefix::lvCompClick(TObject*) {
  TListItem* row = lvComp->GetSelected();
  if (!row || row->GetSubItems()->GetCount() == 0) return;
  reePrefix->SetText(row->GetSubItems()->Get(0));
}

void TFormConfigPrefix::ActionModifyUpdate(TObject*) {
  ActionModify->SetEnabled(lvComp->GetSelected() != nullptr && !reePrefix->GetText().empty() &&
                           reePrefix->GetValid());
}

void TFormConfigPrefix::ActionModifyExecute(TObject*) {
  TListItem* row = lvComp->GetSelected();
  if (!row) return;
  TStrings* sub = row->GetSubItems();
  // Put needs an existing line, so a row without a sub-item gets its prefix column by Add.
  if (sub->GetCount() == 0)
    sub->Add(reePrefix->GetText());
  else
    sub->Put(0, reePrefix->GetText());
}

void TFormConfigPrefix::ActionSaveUpdate(TObject*) {
  ActionSave->SetEnabled(lvComp->GetItems()->GetCount() > 0);
}

void TFormConfigPrefix::ActionSaveExecute(TObject*) {
  if (!SavePrefixDialog->Execute()) return;
  // The normal cursor comes back after the count has been told.
  THourGlass wait;
  TStringList table;
  // The file gets the rows as they stand, edits included, by way of a local table; FPrefixList is
  // left alone until the dialog closes.
  GetUpdPrefixList(&table);
  const int written = QConfigPrefix::SavePrefixFile(SavePrefixDialog->GetFileName(), &table);
  Prompt(SysUtils::Format(QConfigPrefix::SSaved, {written}));
}

void TFormConfigPrefix::btnLoadClick(TObject*) {
  if (!OpenPrefixDialog->Execute()) return;
  THourGlass wait;
  // If reading raises, FillListView is not reached and the rows keep their edits.
  const int read =
      QConfigPrefix::LoadPrefixFile(OpenPrefixDialog->GetFileName(), FPrefixList.get());
  FillListView();
  Prompt(SysUtils::Format(QConfigPrefix::SLoaded, {read}));
}

void TFormConfigPrefix::FormShow(TObject*) {
  // Setting the same value does nothing, so the state is toggled through the other value.
  const bool checked = cgbAutoPrefix->GetChecked();
  cgbAutoPrefix->SetChecked(!checked);
  cgbAutoPrefix->SetChecked(checked);
}

// The close action is left as it is. As the table changes on Cancel too, a caller has to check the
// modal result before taking it, as TQMPrefixExpert::Configure does.
void TFormConfigPrefix::FormClose(TObject*, TCloseAction&) {
  GetUpdPrefixList(FPrefixList.get());
}

namespace QConfigPrefix {
// The merge yields a new list, which is copied back into `table` and freed here. The result counts
// the lines handed in, not the changes made: three lines, one of them with an empty prefix, still
// give 3.
int MergePrefixLines(TStringList* table, TStrings* lines) {
  std::unique_ptr<TStringList> merged(Qmstrlib::MergeStringList(table, lines));
  table->Assign(merged.get());
  return lines ? lines->GetCount() : 0;
}

int LoadPrefixFile(const String& fileName, TStringList* table) {
  TStringList lines;
  lines.LoadFromFile(fileName);
  return MergePrefixLines(table, &lines);
}

int SavePrefixFile(const String& fileName, TStrings* table) {
  table->SaveToFile(fileName);
  return table->GetCount();
}
}  // namespace QConfigPrefix
