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

const TResourceRegistration Layouts(HInstance, {{RT_RCDATA, "TFORMFAVOR", qm_layout_QMFavorites,
                                                 QMLayouts::SizeOf(qm_layout_QMFavorites,
                                                                   qm_layout_QMFavorites_end)}});

// A submenu item of a favorite: it owns the TFavoriteItem in its Tag, which it frees when it
// goes with the add-in's menu (RecurseFreeMenu takes the item out of the Tag first).
class TFavoriteMenuItem : public TMenuItem {
 public:
  explicit TFavoriteMenuItem(TComponent* owner) : TMenuItem(owner) {}
  ~TFavoriteMenuItem() override { delete TakeItem(this); }

  static TFavoriteItem* TakeItem(TMenuItem* item) {
    auto* favorite = reinterpret_cast<TFavoriteItem*>(item->GetTag());
    item->SetTag(0);
    return favorite;
  }
};

TFavoriteItem* ItemOf(const TTreeNode* node) {
  return node ? static_cast<TFavoriteItem*>(node->GetData()) : nullptr;
}

// The levels being walked now, innermost last (one walk at a time: everything runs on the
// IDE's main thread).
std::vector<int>& LevelsWalked() {
  static std::vector<int> levels;
  return levels;
}

// The shortcut table of the experts manager, or null while there is none.
TStringList* ShortCutTable() {
  TQMExperts* experts = QMExperts::GlobalExperts;
  if (!experts || !experts->GetActionManager()) return nullptr;
  return experts->GetActionManager()->GetShortCuts();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
bool TFavoriteItem::Directory() const {
  return Qmiolib::IsDirectory(FItemName);
}

int TFavoriteItem::GetImageIndex() const {
  if (FItemType == ftCategory) return 0;
  return Directory() ? 1 : 2;
}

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

void TQMFavorExpert::PrepareItem(TMenuItem* item) {
  FMenuItem = item;
  TMainMenu* mainMenu = TOTA::GetMainMenu();
  TCustomActionList* actionList = TOTA::GetActionList();

  auto* addItem = new TMenuItem(mainMenu);
  try {
    addItem->SetName(QMFavorites::AddItemName);
    item->Add(addItem);
  } catch (...) {
    delete addItem;
    throw;
  }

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

void TQMFavorExpert::BuildMenuTree(TMenuItem* parent, int parentID) {
  TTinyTable* table = QMFavorites::FavoritesTable();
  QMFavorites::WalkLevel(table, QMFavorites::MenuFilter, parentID, [this, table, parent] {
    std::unique_ptr<TFavoriteItem> favorite = QMFavorites::ReadRow(table);
    auto* item = new TFavoriteMenuItem(parent);
    try {
      item->SetCaption(favorite->GetDisplayName());
      parent->Add(item);
    } catch (...) {
      delete item;
      throw;
    }
    item->SetImageIndex(favorite->GetImageIndex());
    if (favorite->GetItemType() == ftItem)
      item->SetOnClick(TNotifyEvent(this, &TQMFavorExpert::OpenFavorites));
    const int id = favorite->GetID();
    item->SetTag(reinterpret_cast<NativeInt>(favorite.release()));
    BuildMenuTree(item, id);
  });
}

void TQMFavorExpert::RefreshMenuTree() {
  if (!FMenuItem) return;
  for (int i = FMenuItem->GetCount() - 1; i >= QMFavorites::FixedItems; --i)
    RecurseFreeMenu(FMenuItem->GetItem(i));
  QMFavorites::FavoritesTable()->SetFiltered(true);
  BuildMenuTree(FMenuItem, QMFavorites::RootID);
}

void TQMFavorExpert::RecurseFreeMenu(TMenuItem* item) {
  for (int i = item->GetCount() - 1; i >= 0; --i) RecurseFreeMenu(item->GetItem(i));
  delete TFavoriteMenuItem::TakeItem(item);
  delete item;
}

void TQMFavorExpert::OnExecute(TObject*) {}

void TQMFavorExpert::OnUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  action->SetEnabled(false);
  if (!QMOTALib::GetCurrentSourceEditor() || TOTA::GetEditViewCount() <= 0) return;
  action->SetEnabled(GetActive() && !SysUtils::Trim(QMOTALib::GetCurrentFile()).empty());
}

void TQMFavorExpert::AddToFavorites(TObject*) {
  std::unique_ptr<TFormAddFavor> dialog(new TFormAddFavor(Application));
  if (dialog->ShowModal() == mrOk) RefreshMenuTree();
}

void TQMFavorExpert::ConfigFavorites(TObject*) {
  {
    std::unique_ptr<TFormFavor> dialog(new TFormFavor(Application));
    dialog->ShowModal();
  }
  RefreshMenuTree();
}

void TQMFavorExpert::OpenFavorites(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;
  if (auto* favorite = reinterpret_cast<TFavoriteItem*>(item->GetTag())) favorite->Execute();
}

// ---------------------------------------------------------------------------------------------
TCursor TDragNode::GetDragCursor(bool accepted, int x, int y) {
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
  delete std::exchange(FDragNode, nullptr);
  // The nodes go with the tree, after this part of the form: their items are freed here, and
  // no handler of this part runs on the way.
  if (tvFavorites) QMFavorites::FreeNodeItems(tvFavorites);
}

void TFormFavor::FormCreate(TObject*) {
  lblItemName->SetCaption(String());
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

bool TFormFavor::RenameFavorite(TFavoriteItem* item, const String& name) {
  TTinyTable* table = QMFavorites::FavoritesTable();
  table->SetFiltered(false);
  if (!table->Locate(QMFavorites::FieldID, Variant(item->GetID()))) return false;
  table->Edit();
  table->FieldByName(QMFavorites::FieldDisplayName)->SetAsString(name);
  QMFavorites::PostOrCancel(table);
  return true;
}

void TFormFavor::tvFavoritesChange(TObject*, TTreeNode* node) {
  if (!node) return;
  if (node == FRootNode)
    lblItemName->SetCaption(QMFavorites::RootCaption);
  else if (const TFavoriteItem* item = ItemOf(node))
    lblItemName->SetCaption(item->GetItemName());
}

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

void TFormFavor::tvFavoritesEdited(TObject*, TTreeNode* node, String& s) {
  TFavoriteItem* item = ItemOf(node);
  if (!item) return;
  if (SysUtils::Trim(s).empty()) {
    Dialogs::ShowMessage(QMFavorites::SBlankName);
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
  FMouseNode = tvFavorites->GetNodeAt(x, y);
  if (FMouseNode && FMouseNode != FRootNode) tvFavorites->BeginDrag(false);
}

void TFormFavor::tvFavoritesStartDrag(TObject*, TDragObject*& dragObject) {
  delete std::exchange(FDragNode, nullptr);
  FDragNode = new TDragNode(FMouseNode);
  dragObject = FDragNode;
}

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
  dragged->MoveTo(target, naAddChild);
  TTinyTable* table = QMFavorites::FavoritesTable();
  table->SetFiltered(false);
  if (!table->Locate(QMFavorites::FieldID, Variant(item->GetID()))) return;
  table->Edit();
  table->FieldByName(QMFavorites::FieldParentID)->SetAsInteger(targetItem->GetID());
  QMFavorites::PostOrCancel(table);
  item->SetParentID(targetItem->GetID());
}

void TFormFavor::tvFavoritesEndDrag(TObject*, TObject*, int, int) {
  delete std::exchange(FDragNode, nullptr);
}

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
  if (!item) return;
  if (Application->MessageBox(QMFavorites::SConfirmDelete, QMFavorites::SConfirmCaption,
                              MB_OKCANCEL) != IDOK)
    return;
  TTinyTable* table = QMFavorites::FavoritesTable();
  table->SetFiltered(false);
  for (int id : QMFavorites::DescendantIDs(table, item->GetID()))
    if (table->Locate(QMFavorites::FieldID, Variant(id))) table->Delete();
  if (table->Locate(QMFavorites::FieldID, Variant(item->GetID()))) table->Delete();
  node->Delete();
}

void TFormFavor::ActionRenameExecute(TObject*) {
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
  if (!QMDataModule::dmQM) throw EInvalidOperation("The favorites table is not available");
  return QMDataModule::dmQM->TblFavorites;
}

TFavoriteType TypeOfValue(int value) noexcept {
  return value == 0 ? ftCategory : ftItem;
}

std::unique_ptr<TFavoriteItem> ReadRow(TTinyTable* table) {
  auto item = std::make_unique<TFavoriteItem>();
  item->SetID(table->FieldByName(FieldID)->GetAsInteger());
  item->SetParentID(table->FieldByName(FieldParentID)->GetAsInteger());
  item->SetItemName(table->FieldByName(FieldItemName)->GetAsString());
  item->SetDisplayName(table->FieldByName(FieldDisplayName)->GetAsString());
  item->SetItemType(TypeOfValue(table->FieldByName(FieldItemType)->GetAsInteger()));
  return item;
}

void WalkLevel(TTinyTable* table, const char* filterFormat, int parentID,
               const std::function<void()>& each) {
  std::vector<int>& levels = LevelsWalked();
  if (std::find(levels.begin(), levels.end(), parentID) != levels.end()) return;
  levels.push_back(parentID);
  struct TPop {
    std::vector<int>& Levels;
    ~TPop() { Levels.pop_back(); }
  } pop{levels};

  const String saved = table->GetFilter();
  table->SetFilter(SysUtils::Format(filterFormat, {parentID}));
  table->First();
  while (!table->GetEof()) {
    each();
    table->Next();
  }
  table->SetFilter(saved);
  table->Locate(FieldID, Variant(parentID));
}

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
  table->Close();
  table->Open();
  table->SetFilter(String());
  table->SetFiltered(true);
  AddTreeLevel(tree, root, RootID, rows);
  return root;
}

void AddTreeLevel(TTreeView* tree, TTreeNode* node, int parentID, TTreeRows rows) {
  TTinyTable* table = FavoritesTable();
  const bool categories = rows == TTreeRows::Categories;
  WalkLevel(table, categories ? CategoryFilter : ManagerFilter, parentID,
            [tree, table, node, rows, categories] {
              std::unique_ptr<TFavoriteItem> favorite = ReadRow(table);
              if (categories) favorite->SetItemType(ftCategory);
              TFavoriteItem* item = favorite.get();
              TTreeNode* child = tree->GetItems()->AddChildObject(node, item->GetDisplayName(),
                                                                  favorite.release());
              const int image = categories ? 0 : item->GetImageIndex();
              child->SetImageIndex(image);
              child->SetSelectedIndex(image);
              AddTreeLevel(tree, child, item->GetID(), rows);
            });
}

void FreeNodeItems(TTreeView* tree) {
  tree->SetOnChange(nullptr);
  tree->SetOnDeletion(nullptr);
  tree->SetOnCompare(nullptr);
  tree->SetSortType(stNone);
  TTreeNodes* nodes = tree->GetItems();
  for (int i = 0; i < nodes->GetCount(); ++i) {
    TTreeNode* node = nodes->GetItem(i);
    delete ItemOf(node);
    node->SetData(nullptr);
  }
}

std::vector<int> DescendantIDs(TTinyTable* table, int id) {
  table->SetFiltered(false);
  std::multimap<int, int> children;  // ParentID -> ID
  for (table->First(); !table->GetEof(); table->Next())
    children.emplace(table->FieldByName(FieldParentID)->GetAsInteger(),
                     table->FieldByName(FieldID)->GetAsInteger());
  std::vector<int> found;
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
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMFavorExpert)));
}

void Finalize() {}
}  // namespace QMFavorites
