/*
 * Runs the dialog that stores the current file, its folder or the current project as a favorite
 * under a chosen category. The radio buttons decide what GetItemName yields, the selected tree
 * node decides the parent ID, and ActionAddExecute joins the two into a new row of the favorites
 * table. New categories take a separate path: ActionNewCategoryExecute builds a TFavoriteItem,
 * AddFavoriteCategory writes its row, and only then does the tree get a node that owns the item.
 * The table is shared, so a search here first switches its filter off.
 */
#include "experts/Favorites/QMFrmAddfavor.h"

#include "core/QMDataModule.h"
#include "core/QMLayouts.h"
#include "db/TinyDB.h"
#include "experts/Favorites/QMFavorites.h"
#include "ideaccess/QMOTALib.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <memory>

QM_DEFINE_CLASS(TFormAddFavor, QM_PUBLISHED_METHOD(TFormAddFavor, FormCreate),
                QM_PUBLISHED_METHOD(TFormAddFavor, rbWhatClick),
                QM_PUBLISHED_METHOD(TFormAddFavor, ActionAddExecute),
                QM_PUBLISHED_METHOD(TFormAddFavor, ActionAddUpdate),
                QM_PUBLISHED_METHOD(TFormAddFavor, ActionNewCategoryExecute),
                QM_PUBLISHED_METHOD(TFormAddFavor, tvFavoritesDeletion))

namespace {
QM_EMBED_LAYOUT(qm_layout_QMFrmAddfavor, "experts/Favorites/QMFrmAddfavor.dfm");

// A namespace-scope object, so the layout is registered during static initialization, ahead of any
// form constructed later at run time.
const TResourceRegistration Layouts(
    HInstance, {{RT_RCDATA, "TFORMADDFAVOR", qm_layout_QMFrmAddfavor,
                 QMLayouts::SizeOf(qm_layout_QMFrmAddfavor, qm_layout_QMFrmAddfavor_end)}});

// Null for a missing node and for the root, which carries no item; callers treat both as the top
// level.
TFavoriteItem* ItemOf(const TTreeNode* node) {
  return node ? static_cast<TFavoriteItem*>(node->GetData()) : nullptr;
}
}  // namespace

TFormAddFavor::TFormAddFavor(TComponent* owner) : TForm(owner) {
  InitInheritedComponent({QM_FIELD(gbWhat), QM_FIELD(rbFile), QM_FIELD(rbProject), QM_FIELD(rbPath),
                          QM_FIELD(lblName), QM_FIELD(edtName), QM_FIELD(lblTo),
                          QM_FIELD(tvFavorites), QM_FIELD(btnOK), QM_FIELD(btnNewCategory),
                          QM_FIELD(btnCancel), QM_FIELD(alAddFavor), QM_FIELD(ActionAdd),
                          QM_FIELD(ActionNewCategory)});
}

// The items are freed here while the tree still exists. FreeNodeItems also clears the node data
// and the deletion handler, so tvFavoritesDeletion can't delete the same items again when the
// nodes go.
TFormAddFavor::~TFormAddFavor() {
  if (tvFavorites) QMFavorites::FreeNodeItems(tvFavorites);
}

void TFormAddFavor::FormCreate(TObject*) {
  const String file = GetCurrentFile();
  rbFile->SetCaption(SysUtils::Format(QMFrmAddfavor::FileCaption, {file}));
  edtName->SetText(SysUtils::ExtractFileName(file));
  const String project = GetCurrentProject();
  rbProject->SetCaption(SysUtils::Format(QMFrmAddfavor::ProjectCaption, {project}));
  // Without an open project GetCurrentProject returns an empty string, and choosing it would store
  // an entry with no path.
  if (SysUtils::Trim(project).empty()) rbProject->SetEnabled(false);
  rbPath->SetCaption(SysUtils::Format(QMFrmAddfavor::PathCaption, {GetCurrentPath()}));

  FRootNode = QMFavorites::FillFavoriteTree(tvFavorites, QMFavorites::TTreeRows::Categories);
  FRootNode->Expand(false);
  // Selecting the root makes the top level the default target: GetParentID answers -1 until
  // another node is selected.
  tvFavorites->SetSelected(FRootNode);
}

void TFormAddFavor::BuildFavoriteTree(TTreeNode* node, int parentID) {
  QMFavorites::AddTreeLevel(tvFavorites, node, parentID, QMFavorites::TTreeRows::Categories);
}

String TFormAddFavor::GetCurrentFile() const {
  return QMOTALib::GetCurrentFile();
}

String TFormAddFavor::GetCurrentProject() const {
  IntfPtr<IOTAProject> project = QMOTALib::GetCurrentProject();
  return project ? project->GetFileName() : String();
}

// ExtractFilePath keeps the trailing delimiter: C:\Work\Unit1.pas gives C:\Work\, and that form is
// what gets stored and compared for duplicates.
String TFormAddFavor::GetCurrentPath() const {
  return SysUtils::ExtractFilePath(GetCurrentFile());
}

String TFormAddFavor::GetItemName() const {
  if (rbFile->GetChecked()) return GetCurrentFile();
  if (rbPath->GetChecked()) return GetCurrentPath();
  if (rbProject->GetChecked()) return GetCurrentProject();
  return String();
}

String TFormAddFavor::GetDisplayName() const {
  return SysUtils::Trim(edtName->GetText());
}

// The root sits at level 0 and maps to RootID, as does no selection. A selected category whose row
// has ID 7 gives 7, which becomes the ParentID of the new row.
int TFormAddFavor::GetParentID() const {
  TTreeNode* node = tvFavorites->GetSelected();
  const TFavoriteItem* item = ItemOf(node);
  return !node || node->GetLevel() == 0 || !item ? QMFavorites::RootID : item->GetID();
}

// Replaces whatever name was typed with one suggested for the new choice. The folder is offered as
// its whole path, because ExtractFileName of a path ending in a delimiter is empty.
void TFormAddFavor::rbWhatClick(TObject*) {
  if (rbFile->GetChecked())
    edtName->SetText(SysUtils::ExtractFileName(GetCurrentFile()));
  else if (rbProject->GetChecked())
    edtName->SetText(SysUtils::ExtractFileName(GetCurrentProject()));
  else if (rbPath->GetChecked())
    edtName->SetText(GetCurrentPath());
}

void TFormAddFavor::ActionAddExecute(TObject*) {
  TTinyTable* table = QMFavorites::FavoritesTable();
  table->SetFiltered(false);
  const int parentID = GetParentID();
  const String itemName = GetItemName();
  // A duplicate needs the same parent, path and kind. The display name plays no part, so one file
  // may be stored under categories 7 and 9, but not twice under 7, even with another name.
  if (table->Locate(String(QMFavorites::FieldParentID) + ";" + QMFavorites::FieldItemName + ";" +
                        QMFavorites::FieldItemType,
                    std::vector<Variant>{Variant(parentID), Variant(itemName),
                                         Variant(static_cast<int>(ftItem))})) {
    Dialogs::ShowMessage(QMFrmAddfavor::SItemExists);
    return;
  }
  try {
    table->Append();
    table->FieldByName(QMFavorites::FieldParentID)->SetAsInteger(parentID);
    table->FieldByName(QMFavorites::FieldDisplayName)->SetAsString(GetDisplayName());
    table->FieldByName(QMFavorites::FieldItemName)->SetAsString(itemName);
    table->FieldByName(QMFavorites::FieldItemType)->SetAsInteger(static_cast<int>(ftItem));
    // PostOrCancel drops the row itself if posting fails and raises again; the handler below also
    // covers a field assignment that fails before that.
    QMFavorites::PostOrCancel(table);
  } catch (Exception& e) {
    // A store that cannot take the row (read-only, full, a name longer than its field): the
    // row is dropped, so that nothing half made is posted by the next move of the cursor, the
    // error is shown, and the dialog stays open with what the user typed, to try again.
    table->Cancel();
    Application->ShowException(&e);
    return;
  }
  // Reached only once the row is stored; mrOk ends the modal loop and tells the caller to rebuild
  // its submenu.
  SetModalResult(mrOk);
}

void TFormAddFavor::ActionAddUpdate(TObject*) {
  // Trims as GetDisplayName does, so a name of spaces alone, which would be stored empty, keeps
  // the command disabled.
  ActionAdd->SetEnabled(!SysUtils::Trim(edtName->GetText()).empty());
}

void TFormAddFavor::ActionNewCategoryExecute(TObject*) {
  const String caption =
      Dialogs::InputBox(QMFrmAddfavor::CategoryCaption, QMFrmAddfavor::CategoryPrompt, String());
  // Cancelling the input box returns its default, here an empty string, so cancelling and entering
  // nothing both end here.
  if (caption.empty()) return;
  TTreeNode* selected = tvFavorites->GetSelected();
  const TFavoriteItem* selectedItem = ItemOf(selected);
  auto item = std::make_unique<TFavoriteItem>();
  item->SetParentID(!selected || selected == FRootNode || !selectedItem ? QMFavorites::RootID
                                                                        : selectedItem->GetID());
  item->SetItemName(String());
  item->SetDisplayName(caption);
  item->SetItemType(ftCategory);
  // The row is written before the node is made, so a refused name leaves the tree unchanged; the
  // unique_ptr then frees the item, also when an exception passes through.
  if (!AddFavoriteCategory(item.get())) return;
  TTreeNode* parent = selected ? selected : FRootNode;
  // From here the node owns the item, and tvFavoritesDeletion or FreeNodeItems deletes it.
  TTreeNode* node = tvFavorites->GetItems()->AddChildObject(parent, caption, item.release());
  node->SetImageIndex(0);
  node->SetSelectedIndex(0);
  parent->Expand(false);
  tvFavorites->SetSelected(node);
}

// Returns false, after a message, when the parent already holds a category of that name. On
// success the item carries its new ID.
bool TFormAddFavor::AddFavoriteCategory(TFavoriteItem* item) {
  TTinyTable* table = QMFavorites::FavoritesTable();
  table->SetFiltered(false);
  if (table->Locate(
          String(QMFavorites::FieldParentID) + ";" + QMFavorites::FieldDisplayName + ";" +
              QMFavorites::FieldItemType,
          std::vector<Variant>{Variant(item->GetParentID()), Variant(item->GetDisplayName()),
                               Variant(static_cast<int>(item->GetItemType()))})) {
    Dialogs::ShowMessage(QMFrmAddfavor::SCategoryExists);
    return false;
  }
  table->Append();
  try {
    table->FieldByName(QMFavorites::FieldParentID)->SetAsInteger(item->GetParentID());
    table->FieldByName(QMFavorites::FieldItemName)->SetAsString(item->GetItemName());
    table->FieldByName(QMFavorites::FieldDisplayName)->SetAsString(item->GetDisplayName());
    table->FieldByName(QMFavorites::FieldItemType)
        ->SetAsInteger(static_cast<int>(item->GetItemType()));
    table->Post();
  } catch (...) {
    // A field that refuses its value (a caption longer than the field holds) leaves the new row
    // half made, its parent already written: it is dropped, so that the table's next move does
    // not store it as a nameless category, and the failure passes on.
    table->Cancel();
    throw;
  }
  // The store assigns the ID, and the cursor is still on the posted row. Without reading it back,
  // the item would keep ID 0 and favorites added under the new node would get the wrong parent.
  item->SetID(table->FieldByName(QMFavorites::FieldID)->GetAsInteger());
  return true;
}

void TFormAddFavor::tvFavoritesDeletion(TObject*, TTreeNode* node) {
  delete ItemOf(node);
}
