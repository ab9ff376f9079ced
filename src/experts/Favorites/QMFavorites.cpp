/*
 * Keeps a tree of favorites (categories, files and directories) in one table and shows it twice:
 * as a submenu and as the tree view of a manager dialog. Both are built from WalkTree, which reads
 * the table once and returns the rows parent before child; each row's TFavoriteItem then passes to
 * the menu item's Tag or the tree node's data, which frees it. The dialog's edits go to the table
 * at once, so the submenu is rebuilt from the table after the dialog closes. All code shares one
 * table object and its filter and cursor, so each routine sets the filter state it needs before it
 * reads.
 */
#include "experts/Favorites/QMFavorites.h"

#include "core/QMDataModule.h"
#include "core/QMExperts.h"
#include "core/QMLayouts.h"
#include "core/QMUILib.h"
#include "db/TinyDB.h"
#include "experts/Favorites/QMFrmAddfavor.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmiolib.h"
#include "ideaccess/dvOTA.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

// The form's handlers are published so that the layout can bind them by name; renaming one here
// means renaming it in the layout as well.
QM_DEFINE_CLASS(TFavoriteItem, QM_PUBLISHED(TFavoriteItem, ID, GetID, SetID),
                QM_PUBLISHED(TFavoriteItem, ParentID, GetParentID, SetParentID),
                QM_PUBLISHED(TFavoriteItem, ItemName, GetItemName, SetItemName),
                QM_PUBLISHED(TFavoriteItem, DisplayName, GetDisplayName, SetDisplayName),
                QM_PUBLISHED(TFavoriteItem, ItemType, GetItemType, SetItemType))
QM_DEFINE_CLASS(TQMFavorExpert)
QM_DEFINE_CLASS(TDragNode)
QM_DEFINE_CLASS(TFormFavor, QM_PUBLISHED_METHOD(TFormFavor, FormCreate),
                QM_PUBLISHED_METHOD(TFormFavor, tvFavoritesChange),
                QM_PUBLISHED_METHOD(TFormFavor, tvFavoritesCompare),
                QM_PUBLISHED_METHOD(TFormFavor, tvFavoritesEditing),
                QM_PUBLISHED_METHOD(TFormFavor, tvFavoritesEdited),
                QM_PUBLISHED_METHOD(TFormFavor, tvFavoritesMouseDown),
                QM_PUBLISHED_METHOD(TFormFavor, tvFavoritesStartDrag),
                QM_PUBLISHED_METHOD(TFormFavor, tvFavoritesDragOver),
                QM_PUBLISHED_METHOD(TFormFavor, tvFavoritesDragDrop),
                QM_PUBLISHED_METHOD(TFormFavor, tvFavoritesEndDrag),
                QM_PUBLISHED_METHOD(TFormFavor, tvFavoritesDeletion),
                QM_PUBLISHED_METHOD(TFormFavor, ActionOKExecute),
                QM_PUBLISHED_METHOD(TFormFavor, ActionDeleteExecute),
                QM_PUBLISHED_METHOD(TFormFavor, ActionRenameExecute),
                QM_PUBLISHED_METHOD(TFormFavor, OnUpdate))

namespace {
QM_EMBED_LAYOUT(qm_layout_QMFavorites, "experts/Favorites/QMFavorites.dfm");

// Registers the layout during static initialization, under the form's class name in capitals, so
// it is there before a TFormFavor is built.
const TResourceRegistration Layouts(HInstance, {{RT_RCDATA, "TFORMFAVOR", qm_layout_QMFavorites,
                                                 QMLayouts::SizeOf(qm_layout_QMFavorites,
                                                                   qm_layout_QMFavorites_end)}});

// A submenu item of a favorite: it owns the TFavoriteItem in its Tag, which it frees when it
// goes with the add-in's menu (RecurseFreeMenu takes the item out of the Tag first).
class TFavoriteMenuItem : public TMenuItem {
 public:
  explicit TFavoriteMenuItem(TComponent* owner) : TMenuItem(owner) {}
  ~TFavoriteMenuItem() override { delete TakeItem(this); }

  // Clears the Tag as it hands the favorite out, so ownership passes to the caller and a second
  // call returns null. That is why RecurseFreeMenu and the destructor can both use it without
  // freeing a favorite twice.
  static TFavoriteItem* TakeItem(TMenuItem* item) {
    auto* favorite = reinterpret_cast<TFavoriteItem*>(item->GetTag());
    item->SetTag(0);
    return favorite;
  }
};

// Null for a null node and also for the root, which FillFavoriteTree creates without data. Callers
// use the null result to leave the root alone.
TFavoriteItem* ItemOf(const TTreeNode* node) {
  return node ? static_cast<TFavoriteItem*>(node->GetData()) : nullptr;
}

// The shortcut table of the experts manager, or null while there is none.
TStringList* ShortCutTable() {
  // Null also when the manager exists but has no action manager, so callers test the result before
  // they write to the table.
  TQMExperts* experts = QMExperts::GlobalExperts;
  if (!experts || !experts->GetActionManager()) return nullptr;
  return experts->GetActionManager()->GetShortCuts();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
bool TFavoriteItem::Directory() const {
  return Qmiolib::IsDirectory(FItemName);
}

// Index into imlFavorites: 0 category, 1 directory, 2 file. The type is tested first, so the path
// test runs only for items.
int TFavoriteItem::GetImageIndex() const {
  if (FItemType == ftCategory) return 0;
  return Directory() ? 1 : 2;
}

// A file is opened directly. A directory only sets where the shared open dialog starts, and each
// file picked there is opened; cancelling opens nothing.
void TFavoriteItem::Execute() {
  if (!Directory()) {
    QMOTALib::OTAOpenFile(FItemName);
    return;
  }
  TOpenDialog* dialog = QMDataModule::dmQM->OpenDialog;
  dialog->SetInitialDir(FItemName);
  if (!dialog->Execute()) return;
  // A copy: opening a file may run code that uses the shared dialog again.
  std::vector<String> files;
  for (int i = 0; i < dialog->GetFiles()->GetCount(); ++i)
    files.push_back(dialog->GetFiles()->Get(i));
  for (const String& file : files) QMOTALib::OTAOpenFile(file);
}

// ---------------------------------------------------------------------------------------------
TQMFavorExpert::TQMFavorExpert() {
  FAction->SetCaption(QMFavorites::ActionCaption);
  FAction->SetName(QMFavorites::ActionName);
  FAction->SetHint(QMFavorites::ActionHint);
  FAction->SetOnExecute(TNotifyEvent(this, &TQMFavorExpert::OnExecute));
}

TQMFavorExpert::~TQMFavorExpert() {
  // The action is owned by the action list, which may have freed it already. The token tells
  // whether it still exists, so it is deleted here at most once.
  if (FAddAction && FAddActionAlive && *FAddActionAlive) delete FAddAction;
  FAddAction = nullptr;
}

String TQMFavorExpert::GetRegPath() {
  return QMFavorites::RegSection;
}

String TQMFavorExpert::GetIDString() {
  return String();
}

String TQMFavorExpert::GetName() {
  return QMFavorites::DisplayName;
}

String TQMFavorExpert::GetIconResID() {
  return QMFavorites::IconResID;
}

void TQMFavorExpert::LoadSettings() {
  TCustomQMExpert::LoadSettings();
  // The stored shortcut belongs to the add action, which may not exist yet. It is parked in
  // FShortCut for PrepareItem, and the main action is cleared so that two actions do not claim the
  // same keys.
  FShortCut = FAction->GetShortCut();
  FAction->SetShortCut(0);
}

void TQMFavorExpert::SaveSettings() {
  // The configuration dialog shows this expert's row with GetShortcut (the add action's) and
  // puts the row's shortcut on the main action before it saves, an untouched row its old one
  // and None 0: the main action's shortcut is the one to keep, also when it is none.
  TCustomQMExpert::SaveSettings();
  FShortCut = FAction->GetShortCut();
  FAction->SetShortCut(0);
  // Without an add action the shortcut waits in FShortCut, and PrepareItem applies it.
  if (!FAddAction) return;
  FAddAction->SetShortCut(FShortCut);
  if (TStringList* table = ShortCutTable()) {
    table->SetValue(QMFavorites::AddActionName, SysUtils::IntToStr(FAddAction->GetShortCut()));
    // The dialog wrote the chosen shortcut into the main action's line too; left there, the
    // table's refresh would lay it on the main action again, and two actions would hold it.
    if (table->IndexOfName(QMFavorites::ActionName) >= 0)
      table->SetValue(QMFavorites::ActionName, "0");
  }
}

// Builds the submenu in a fixed order: the add item, the configuration item, a separator, then the
// favorites. RefreshMenuTree keeps the first FixedItems entries and frees the rest, so that
// constant must follow whenever a fixed entry is added or removed here.
void TQMFavorExpert::PrepareItem(TMenuItem* item) {
  FMenuItem = item;
  TMainMenu* mainMenu = TOTA::GetMainMenu();
  TCustomActionList* actionList = TOTA::GetActionList();

  auto* addItem = new TMenuItem(mainMenu);
  // Until Add has succeeded the parent does not hold the item, so a failure has to delete it here.
  try {
    addItem->SetName(QMFavorites::AddItemName);
    item->Add(addItem);
  } catch (...) {
    delete addItem;
    throw;
  }

  // The action is made only once; a later call makes new menu items and attaches the same action
  // to them.
  if (!FAddAction) {
    FAddAction = new TAction(actionList);
    FAddActionAlive = FAddAction->AliveToken();
    FAddAction->SetName(QMFavorites::AddActionName);
    FAddAction->SetCaption(QMFavorites::AddActionCaption);
    FAddAction->SetOnUpdate(TNotifyEvent(this, &TQMFavorExpert::OnUpdate));
    FAddAction->SetOnExecute(TNotifyEvent(this, &TQMFavorExpert::AddToFavorites));
    FAddAction->SetCategory(QMFavorites::AddActionCategory);
    FAddAction->SetActionList(actionList);
  }
  FAddAction->SetShortCut(FShortCut);
  if (TStringList* table = ShortCutTable())
    table->SetValue(QMFavorites::AddActionName, SysUtils::IntToStr(FShortCut));
  // The item is given no caption or handler of its own: both come from the action, as does its
  // enabled state.
  addItem->SetAction(FAddAction);

  auto* configItem = new TMenuItem(mainMenu);
  try {
    configItem->SetName(QMFavorites::ConfigItemName);
    configItem->SetCaption(QMFavorites::ConfigItemCaption);
    item->Add(configItem);
  } catch (...) {
    delete configItem;
    throw;
  }
  configItem->SetOnClick(TNotifyEvent(this, &TQMFavorExpert::ConfigFavorites));

  QMUILib::AddSepeartorToMenu(item, QMFavorites::SeparatorName);
  TTinyTable* table = QMFavorites::FavoritesTable();
  table->Open();
  // The layout leaves the table filtered; said again here, since a walk without its filter would
  // list every row on every level.
  table->SetFiltered(true);
  item->SetSubMenuImages(QMDataModule::dmQM->imlFavorites);
  BuildMenuTree(item, QMFavorites::RootID);
}

TShortCut TQMFavorExpert::GetShortcut() {
  return FAddAction ? FAddAction->GetShortCut() : 0;
}

// Adds the favorites below parentID under `parent`. A row's Under is the index of its parent row,
// or -1 for the top level; since parents come first, made[Under] is filled by the time it is read.
// For example, rows with Under -1, 0, -1 give an entry, a child of that entry, and a second
// top-level entry.
void TQMFavorExpert::BuildMenuTree(TMenuItem* parent, int parentID) {
  std::vector<QMFavorites::TWalkRow> rows =
      QMFavorites::WalkTree(QMFavorites::FavoritesTable(), QMFavorites::TTreeRows::All, parentID);
  std::vector<TMenuItem*> made(rows.size(), nullptr);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::unique_ptr<TFavoriteItem>& favorite = rows[i].Item;
    TMenuItem* under = rows[i].Under < 0 ? parent : made[static_cast<std::size_t>(rows[i].Under)];
    // Owned by none: the item it is added to frees it with itself, as every menu item frees its
    // children. An owner would hear of each sibling coming and going (the class library tells
    // every component of an owner), which costs a level of n favorites n^2 notifications.
    auto* item = new TFavoriteMenuItem(nullptr);
    // Once added, the menu item goes with its parent. Before that nothing else holds it, so the
    // handler deletes it, while the favorite is still held by its row.
    try {
      item->SetCaption(favorite->GetDisplayName());
      under->Add(item);
    } catch (...) {
      delete item;
      throw;
    }
    item->SetImageIndex(favorite->GetImageIndex());
    // Only items react to a click; a category just opens its submenu.
    if (favorite->GetItemType() == ftItem)
      item->SetOnClick(TNotifyEvent(this, &TQMFavorExpert::OpenFavorites));
    // Ownership of the favorite passes from the row to the Tag here, after its last use in this
    // loop.
    item->SetTag(reinterpret_cast<NativeInt>(favorite.release()));
    made[i] = item;
  }
}

// Replaces the favorites part of the submenu with the table's present rows. Before PrepareItem has
// run there is no menu, and nothing happens.
void TQMFavorExpert::RefreshMenuTree() {
  if (!FMenuItem) return;
  // Counts down because each freed entry leaves the parent's list: going up, the later entries
  // would move to lower indexes and be skipped.
  for (int i = FMenuItem->GetCount() - 1; i >= QMFavorites::FixedItems; --i)
    RecurseFreeMenu(FMenuItem->GetItem(i));
  // NameTaken, RenameFavorite and other table routines leave the filter switched off, so it is
  // switched on again before the walk.
  QMFavorites::FavoritesTable()->SetFiltered(true);
  BuildMenuTree(FMenuItem, QMFavorites::RootID);
}

void TQMFavorExpert::RecurseFreeMenu(TMenuItem* item) {
  // Depth first with a list of its own instead of the call stack, so a branch of any depth is
  // freed: each item's children from the last to the first, each before its parent, every
  // item after the favorite its Tag holds.
  struct TFrame {
    TMenuItem* Item;
    int Next;  // the child to free next, counting down
  };
  std::vector<TFrame> path{{item, item->GetCount() - 1}};
  while (!path.empty()) {
    TFrame& top = path.back();
    if (top.Next >= 0) {
      // Next is lowered before the push, because push_back may move the vector's elements and
      // leave `top` dangling. For the same reason `top` is not used after it.
      TMenuItem* child = top.Item->GetItem(top.Next--);
      path.push_back({child, child->GetCount() - 1});
      continue;
    }
    // The pointer is copied out first: pop_back destroys the frame that `top` refers to.
    TMenuItem* done = top.Item;
    path.pop_back();
    delete TFavoriteMenuItem::TakeItem(done);
    delete done;
  }
}

void TQMFavorExpert::OnExecute(TObject*) {}

// Enables the add action only while a source editor with a view is open, the expert is active and
// the current file has a name.
void TQMFavorExpert::OnUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // Disabled first, so that the early return below leaves the action off.
  action->SetEnabled(false);
  if (!QMOTALib::GetCurrentSourceEditor() || TOTA::GetEditViewCount() <= 0) return;
  action->SetEnabled(GetActive() && !SysUtils::Trim(QMOTALib::GetCurrentFile()).empty());
}

void TQMFavorExpert::AddToFavorites(TObject*) {
  std::unique_ptr<TFormAddFavor> dialog(new TFormAddFavor(Application));
  // No root: the tree could not be read (the store busy or gone), and the dialog's creation
  // has shown the store's error. The dialog does not open and the submenu stays as it is; the
  // next use opens the table again.
  if (!dialog->GetRootNode()) return;
  // Only OK can have added a favorite, so a cancelled dialog leaves the submenu untouched.
  if (dialog->ShowModal() == mrOk) RefreshMenuTree();
}

void TQMFavorExpert::ConfigFavorites(TObject*) {
  {
    std::unique_ptr<TFormFavor> dialog(new TFormFavor(Application));
    // As for the add dialog: a tree that could not be read keeps the manager closed.
    if (!dialog->GetRootNode()) return;
    dialog->ShowModal();
  }
  // Runs whatever way the manager was closed, because its renames, moves and deletions are already
  // in the table. The block above has destroyed the dialog by then.
  RefreshMenuTree();
}

void TQMFavorExpert::OpenFavorites(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;
  if (auto* favorite = reinterpret_cast<TFavoriteItem*>(item->GetTag())) favorite->Execute();
}

// ---------------------------------------------------------------------------------------------
TCursor TDragNode::GetDragCursor(bool accepted, int x, int y) {
  // A refused position shows the inherited cursor. An accepted one tells a category, which brings
  // its whole branch along, from a single item.
  if (!accepted) return TDragObject::GetDragCursor(false, x, y);
  const TFavoriteItem* item = ItemOf(FNode);
  return item && item->GetItemType() == ftCategory ? crMultiDrag : crDrag;
}

// ---------------------------------------------------------------------------------------------
TFormFavor::TFormFavor(TComponent* owner) : TForm(owner) {
  InitInheritedComponent({QM_FIELD(lblFavorites), QM_FIELD(tvFavorites), QM_FIELD(lblItemName),
                          QM_FIELD(btnClose), QM_FIELD(btnDelete), QM_FIELD(btnRename),
                          QM_FIELD(alFavorites), QM_FIELD(ActionDelete), QM_FIELD(ActionRename)});
}

TFormFavor::~TFormFavor() {
  // The member is cleared before the object is deleted, so it does not point at a freed drag
  // object.
  delete std::exchange(FDragNode, nullptr);
  // The nodes go with the tree, after this part of the form: their items are freed here, and
  // no handler of this part runs on the way.
  if (tvFavorites) QMFavorites::FreeNodeItems(tvFavorites);
}

void TFormFavor::FormCreate(TObject*) {
  lblItemName->SetCaption(String());
  // An error in reading the table leaves here as an exception, so FRootNode is not set.
  // ConfigFavorites tests for that before it shows the dialog.
  FRootNode = QMFavorites::FillFavoriteTree(tvFavorites, QMFavorites::TTreeRows::All);
  if (tvFavorites->GetItems()->GetCount() > 0)
    tvFavorites->SetSelected(tvFavorites->GetItems()->GetFirstNode());
}

void TFormFavor::BuildFavoriteTree(TTreeNode* node, int parentID) {
  QMFavorites::AddTreeLevel(tvFavorites, node, parentID, QMFavorites::TTreeRows::All);
}

TFavoriteItem* TFormFavor::GetSelectedItem() const {
  return ItemOf(tvFavorites->GetSelected());
}

// Writes the new display name to the row with the item's ID and returns false when there is no
// such row. The item in memory is left to the caller, which changes it only after success; a
// failed post raises.
bool TFormFavor::RenameFavorite(TFavoriteItem* item, const String& name) {
  TTinyTable* table = QMFavorites::FavoritesTable();
  // The row may be on any level, so Locate must not be limited by a filter.
  table->SetFiltered(false);
  if (!table->Locate(QMFavorites::FieldID, Variant(item->GetID()))) return false;
  table->Edit();
  table->FieldByName(QMFavorites::FieldDisplayName)->SetAsString(name);
  QMFavorites::PostOrCancel(table);
  return true;
}

void TFormFavor::tvFavoritesChange(TObject*, TTreeNode* node) {
  if (!node) return;
  // The root carries no item, so it is recognized by its pointer and shown with the fixed caption.
  if (node == FRootNode)
    lblItemName->SetCaption(QMFavorites::RootCaption);
  else if (const TFavoriteItem* item = ItemOf(node))
    lblItemName->SetCaption(item->GetItemName());
}

// Sorts categories before items, and within one type by display name, ignoring case. So a category
// "Zeta" stands before a file "alpha".
void TFormFavor::tvFavoritesCompare(TObject*, TTreeNode* node1, TTreeNode* node2, int,
                                    int& compare) {
  const TFavoriteItem* a = ItemOf(node1);
  const TFavoriteItem* b = ItemOf(node2);
  // The root is the tree's only top-level node; it has no item and never meets another.
  if (!a || !b) {
    compare = a == b ? 0 : (a ? 1 : -1);
    return;
  }
  if (a->GetItemType() == b->GetItemType())
    compare = SysUtils::AnsiCompareText(a->GetDisplayName(), b->GetDisplayName());
  else
    compare = a->GetItemType() == ftCategory ? -1 : 1;
}

void TFormFavor::tvFavoritesEditing(TObject*, TTreeNode* node, bool& allowEdit) {
  allowEdit = node && node != FRootNode;
}

// Checks an edited label and stores it. Each refusal puts the old name back into `s`, because the
// tree takes its label from `s` when the handler returns.
void TFormFavor::tvFavoritesEdited(TObject*, TTreeNode* node, String& s) {
  TFavoriteItem* item = ItemOf(node);
  if (!item) return;
  if (SysUtils::Trim(s).empty()) {
    Dialogs::ShowMessage(QMFavorites::SBlankName);
    s = item->GetDisplayName();
    return;
  }
  // Only categories need a display name that is unique on their level; items are told apart by
  // ItemName, so two may carry the same label. The category's own ID is excluded, so confirming an
  // unchanged name is not refused.
  if (item->GetItemType() == ftCategory &&
      QMFavorites::NameTaken(QMFavorites::FavoritesTable(), item->GetParentID(), ftCategory, s,
                             item->GetID())) {
    Dialogs::ShowMessage(QMFrmAddfavor::SCategoryExists);
    s = item->GetDisplayName();
    return;
  }
  if (!RenameFavorite(item, s)) {
    s = item->GetDisplayName();
    return;
  }
  item->SetDisplayName(s);
}

void TFormFavor::tvFavoritesMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  // Remembered for tvFavoritesStartDrag, which gets no mouse position of its own.
  FMouseNode = tvFavorites->GetNodeAt(x, y);
  // With false the drag starts only after the mouse has moved a little, so a plain click still
  // selects the node.
  if (FMouseNode && FMouseNode != FRootNode) tvFavorites->BeginDrag(false);
}

void TFormFavor::tvFavoritesStartDrag(TObject*, TDragObject*& dragObject) {
  // Frees a drag object left from an earlier drag before the member is overwritten.
  delete std::exchange(FDragNode, nullptr);
  FDragNode = new TDragNode(FMouseNode);
  dragObject = FDragNode;
}

// A drop needs a category other than the root as its target. The dragged node's present parent is
// refused because nothing would change, the node itself and its descendants because the branch
// would end up inside itself: with A holding B, A cannot be dropped on B. Since the root is
// refused, dragging does not move a row to the top level.
bool TFormFavor::AcceptsDrop(TObject* source, TTreeNode* target) const {
  auto* drag = dynamic_cast<TDragNode*>(source);
  if (!drag || !target || target == FRootNode) return false;
  const TFavoriteItem* targetItem = ItemOf(target);
  if (!targetItem || targetItem->GetItemType() != ftCategory) return false;
  TTreeNode* dragged = drag->GetNode();
  if (!dragged) return false;
  return target != dragged->GetParent() && target != dragged && !target->HasAsParent(dragged);
}

void TFormFavor::tvFavoritesDragOver(TObject*, TObject* source, int x, int y, TDragState,
                                     bool& accept) {
  // An error during the test counts as a refusal instead of leaving the handler in the middle of a
  // drag.
  try {
    accept = AcceptsDrop(source, tvFavorites->GetNodeAt(x, y));
  } catch (...) {
    accept = false;
  }
}

void TFormFavor::tvFavoritesDragDrop(TObject*, TObject* source, int x, int y) {
  TTreeNode* target = tvFavorites->GetNodeAt(x, y);
  // The drop comes only after an accepting drag-over; the rules are checked again all the same,
  // so that no drop can make a row its own ancestor.
  if (!AcceptsDrop(source, target)) return;
  TTreeNode* dragged = static_cast<TDragNode*>(source)->GetNode();
  TFavoriteItem* item = ItemOf(dragged);
  TFavoriteItem* targetItem = ItemOf(target);
  TTinyTable* table = QMFavorites::FavoritesTable();
  const bool category = item->GetItemType() == ftCategory;
  // The name passed must be of the kind NameTaken compares: the display name for a category, the
  // ItemName for an item.
  if (QMFavorites::NameTaken(table, targetItem->GetID(), item->GetItemType(),
                             category ? item->GetDisplayName() : item->GetItemName(),
                             item->GetID())) {
    Dialogs::ShowMessage(category ? QMFrmAddfavor::SCategoryExists : QMFrmAddfavor::SItemExists);
    return;
  }
  dragged->MoveTo(target, naAddChild);
  table->SetFiltered(false);
  if (!table->Locate(QMFavorites::FieldID, Variant(item->GetID()))) return;
  table->Edit();
  table->FieldByName(QMFavorites::FieldParentID)->SetAsInteger(targetItem->GetID());
  QMFavorites::PostOrCancel(table);
  // Kept in step with the row, since tvFavoritesEdited looks for equal names under the item's
  // ParentID.
  item->SetParentID(targetItem->GetID());
}

void TFormFavor::tvFavoritesEndDrag(TObject*, TObject*, int, int) {
  delete std::exchange(FDragNode, nullptr);
}

// Runs for each node that goes, including the children of a deleted one, and frees its item.
// FMouseNode is cleared when its node goes, so a later drag cannot start from a freed node.
void TFormFavor::tvFavoritesDeletion(TObject*, TTreeNode* node) {
  if (node == FMouseNode) FMouseNode = nullptr;
  delete ItemOf(node);
}

void TFormFavor::ActionOKExecute(TObject*) {
  SetModalResult(mrOk);
}

void TFormFavor::ActionDeleteExecute(TObject*) {
  TTreeNode* node = tvFavorites->GetSelected();
  const TFavoriteItem* item = ItemOf(node);
  // The root has no item, so it cannot be deleted.
  if (!item) return;
  if (Application->MessageBox(QMFavorites::SConfirmDelete, QMFavorites::SConfirmCaption,
                              MB_OKCANCEL) != IDOK)
    return;
  TTinyTable* table = QMFavorites::FavoritesTable();
  table->SetFiltered(false);
  // DescendantIDs has read the whole table before the first deletion, so moving the cursor here
  // does not disturb its walk.
  for (int id : QMFavorites::DescendantIDs(table, item->GetID()))
    if (table->Locate(QMFavorites::FieldID, Variant(id))) table->Delete();
  if (table->Locate(QMFavorites::FieldID, Variant(item->GetID()))) table->Delete();
  // Comes last, because deleting the node runs tvFavoritesDeletion, which frees the `item` used
  // above.
  node->Delete();
}

void TFormFavor::ActionRenameExecute(TObject*) {
  // Only opens the label for editing; tvFavoritesEditing may forbid it, and tvFavoritesEdited
  // checks and stores the result.
  if (TTreeNode* node = tvFavorites->GetSelected()) node->EditText();
}

void TFormFavor::OnUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  TTreeNode* node = tvFavorites->GetSelected();
  action->SetEnabled(node && node != FRootNode);
}

// ---------------------------------------------------------------------------------------------
namespace QMFavorites {
TTinyTable* FavoritesTable() {
  // Raised instead of returning null, so callers use the result without a test.
  if (!QMDataModule::dmQM) throw EInvalidOperation("The favorites table is not available");
  return QMDataModule::dmQM->TblFavorites;
}

// Only 0 means a category; any other stored number, such as 1 or 7, reads as an item.
TFavoriteType TypeOfValue(int value) noexcept {
  return value == 0 ? ftCategory : ftItem;
}

// Copies the table's current row and does not move the cursor; the caller positions it.
std::unique_ptr<TFavoriteItem> ReadRow(TTinyTable* table) {
  auto item = std::make_unique<TFavoriteItem>();
  item->SetID(table->FieldByName(FieldID)->GetAsInteger());
  item->SetParentID(table->FieldByName(FieldParentID)->GetAsInteger());
  item->SetItemName(table->FieldByName(FieldItemName)->GetAsString());
  item->SetDisplayName(table->FieldByName(FieldDisplayName)->GetAsString());
  item->SetItemType(TypeOfValue(table->FieldByName(FieldItemType)->GetAsInteger()));
  return item;
}

// Returns the rows below parentID depth first, each with the index of its parent row in the
// result. For parentID 0 and rows 1 (parent 0), 2 (parent 1) and 3 (parent 0), read in that order,
// the result is 1 with Under -1, 2 with Under 0, 3 with Under -1. Rows whose chain of parents does
// not lead to parentID are left out.
std::vector<TWalkRow> WalkTree(TTinyTable* table, TTreeRows rows, int parentID) {
  // Every row in one read, in the order of the active index; grouping by parent keeps that
  // order within each level.
  std::vector<std::unique_ptr<TFavoriteItem>> read;
  std::unordered_map<int, std::vector<std::size_t>> children;
  // The table is shared, so its filter text is set aside for the full read and put back
  // afterwards.
  const String saved = table->GetFilter();
  table->SetFilter(String());
  for (table->First(); !table->GetEof(); table->Next()) {
    std::unique_ptr<TFavoriteItem> item = ReadRow(table);
    // Skipped before it is indexed, so the positions in `children` match those in `read`.
    if (rows == TTreeRows::Categories && item->GetItemType() != ftCategory) continue;
    children[item->GetParentID()].push_back(read.size());
    read.push_back(std::move(item));
  }
  table->SetFilter(saved);
  table->Locate(FieldID, Variant(parentID));

  std::vector<TWalkRow> walk;
  walk.reserve(read.size());
  std::unordered_set<int> walked;
  struct TLevel {
    // Points into `children`, which must not change during the walk.
    const std::vector<std::size_t>* Rows;
    std::size_t Next;
    int Under;
  };
  std::vector<TLevel> levels;
  auto enter = [&](int id, int under) {
    // Each ID is entered once, so rows that are each other's ancestors cannot loop. From parentID
    // 4, with row 5 under 4 and row 4 under 5, the walk gives 5, then 4, and stops because 4 was
    // entered already.
    if (!walked.insert(id).second) return;
    auto found = children.find(id);
    if (found != children.end()) levels.push_back({&found->second, 0, under});
  };
  enter(parentID, -1);
  while (!levels.empty()) {
    TLevel& level = levels.back();
    if (level.Next == level.Rows->size()) {
      levels.pop_back();
      continue;
    }
    std::unique_ptr<TFavoriteItem>& item = read[(*level.Rows)[level.Next++]];
    // Taken before the item is moved into the result, which leaves `item` empty.
    const int id = item->GetID();
    walk.push_back({std::move(item), level.Under});
    // The row just added is the parent of the next level, hence size minus one. This call may grow
    // `levels` and invalidate `level`, so it comes after the last use of that reference.
    enter(id, static_cast<int>(walk.size()) - 1);
  }
  return walk;
}

// Tells whether another row of the same kind under parentID has exactly this name; "Work" and
// "work" count as different. Rows are read from the whole table, so the filter is switched off and
// stays off: a caller that needs it must switch it on again.
bool NameTaken(TTinyTable* table, int parentID, TFavoriteType kind, const String& name,
               int exceptID) {
  table->SetFiltered(false);
  const char* field = kind == ftCategory ? FieldDisplayName : FieldItemName;
  for (table->First(); !table->GetEof(); table->Next()) {
    if (table->FieldByName(FieldParentID)->GetAsInteger() != parentID ||
        TypeOfValue(table->FieldByName(FieldItemType)->GetAsInteger()) != kind ||
        table->FieldByName(FieldID)->GetAsInteger() == exceptID)
      continue;
    if (table->FieldByName(field)->GetAsString() == name) return true;
  }
  return false;
}

// A failed post would leave the shared table in edit state for its next user. Cancel ends that
// state, and the error still reaches the caller.
void PostOrCancel(TTinyTable* table) {
  try {
    table->Post();
  } catch (...) {
    table->Cancel();
    throw;
  }
}

TTreeNode* FillFavoriteTree(TTreeView* tree, TTreeRows rows) {
  tree->SetImages(QMDataModule::dmQM->imlFavorites);
  TTreeNode* root = tree->GetItems()->AddChild(nullptr, RootCaption);
  root->SetImageIndex(0);
  root->SetSelectedIndex(0);
  TTinyTable* table = FavoritesTable();
  // Closed and opened again so that the tree starts from a freshly opened table.
  table->Close();
  table->Open();
  table->SetFilter(String());
  table->SetFiltered(true);
  AddTreeLevel(tree, root, RootID, rows);
  return root;
}

void AddTreeLevel(TTreeView* tree, TTreeNode* node, int parentID, TTreeRows rows) {
  const bool categories = rows == TTreeRows::Categories;
  std::vector<TWalkRow> walk = WalkTree(FavoritesTable(), rows, parentID);
  std::vector<TTreeNode*> made(walk.size(), nullptr);
  for (std::size_t i = 0; i < walk.size(); ++i) {
    TTreeNode* under = walk[i].Under < 0 ? node : made[static_cast<std::size_t>(walk[i].Under)];
    // The plain pointer is taken first because the order in which the call's arguments are
    // evaluated is not fixed: release() may run before the display name is read. After the call
    // the node's data holds the item, and the pointer stays usable for the image.
    TFavoriteItem* item = walk[i].Item.get();
    TTreeNode* child =
        tree->GetItems()->AddChildObject(under, item->GetDisplayName(), walk[i].Item.release());
    // A tree of categories alone needs just the category image.
    const int image = categories ? 0 : item->GetImageIndex();
    child->SetImageIndex(image);
    child->SetSelectedIndex(image);
    made[i] = child;
  }
}

// Frees the items of all nodes while the nodes themselves stay. The handlers are detached and
// sorting is stopped first, since OnDeletion would free the items again and a comparison would
// read freed ones.
void FreeNodeItems(TTreeView* tree) {
  tree->SetOnChange(nullptr);
  tree->SetOnDeletion(nullptr);
  tree->SetOnCompare(nullptr);
  tree->SetSortType(stNone);
  // Every node once, through the children lists (a walk by absolute index would start from the
  // first node for each).
  TTreeNodes* nodes = tree->GetItems();
  std::vector<TTreeNode*> pending;
  for (TTreeNode* n = nodes->GetFirstNode(); n; n = n->GetNextSibling()) pending.push_back(n);
  while (!pending.empty()) {
    TTreeNode* node = pending.back();
    pending.pop_back();
    for (int i = 0; i < node->GetCount(); ++i) pending.push_back(node->GetItem(i));
    delete ItemOf(node);
    // Cleared so that ItemOf gives null for the node from now on, not a freed item.
    node->SetData(nullptr);
  }
}

// Returns the IDs of all rows below `id`, without `id` itself. With rows 2 (parent 1), 3 (parent
// 2) and 4 (parent 1), read in that order, DescendantIDs for 1 gives 2, 4, 3. Leaves the filter
// off, which ActionDeleteExecute's Locate calls rely on too.
std::vector<int> DescendantIDs(TTinyTable* table, int id) {
  table->SetFiltered(false);
  std::multimap<int, int> children;  // ParentID -> ID
  for (table->First(); !table->GetEof(); table->Next())
    children.emplace(table->FieldByName(FieldParentID)->GetAsInteger(),
                     table->FieldByName(FieldID)->GetAsInteger());
  std::vector<int> found;
  // Starts with `id`, so parents that form a circle end the search and the starting row is not
  // reported as its own descendant.
  std::set<int> seen{id};
  std::vector<int> pending{id};
  while (!pending.empty()) {
    const int parent = pending.back();
    pending.pop_back();
    const auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it)
      if (seen.insert(it->second).second) {
        found.push_back(it->second);
        pending.push_back(it->second);
      }
  }
  return found;
}

void Initialize() {
  // With the install switch off the expert is not created at all, so it adds neither action nor
  // menu.
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMFavorExpert)));
}

void Finalize() {}
}  // namespace QMFavorites
