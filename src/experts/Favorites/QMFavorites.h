// Unit QMFavorites: the favorites expert and its store, and the favorites manager.
//
// The expert keeps a tree of the user's favorite files, projects and folders, grouped in
// categories of any depth, in the favorites table of the shared data module ("Favorites.dat"
// beside the library), and shows it as the submenu of its item in the "Quillmate" menu: the
// "Add to favorites..." command (QMFrmAddfavor), "Configure..." (the manager TFormFavor, below), a
// separator, then the favorites. Picking an entry opens it in the IDE; picking a folder entry
// first lets the user choose files in that folder.
//
// The table: rows of ID (assigned by the store), ParentID (the ID of the category that holds the
// row, -1 for the top level), ItemName (an entry's path; empty for a category), DisplayName and
// ItemType (a TFavoriteType). Its active index "IdxOrder" (ItemType, then DisplayName ignoring
// case) makes every level list its categories first, then its entries.
//
// The table's filter and cursor are shared by the expert and the dialogs. Every tree walk
// remembers the filter text, sets its own and restores it; the dialogs' searches over all rows
// switch the filter off and leave it off, so every tree build is preceded by switching it on.
#pragma once

#include "core/QMExpert.h"
#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <vector>

class TAction;
class TActionList;
class TButton;
class TLabel;
class TMenuItem;
class TTinyTable;
class TTreeNode;
class TTreeView;

// The kind of a row: a category that holds other rows, or an entry. An entry names a folder when
// its ItemName is an existing directory at the moment it is used; that is not stored.
QM_ENUM(TFavoriteType, ftCategory, ftItem)

// The in-memory copy of one row, carried by a submenu item or a dialog tree node, which owns it.
class TFavoriteItem : public TPersistent {
  QM_CLASS(TFavoriteItem, TPersistent)
 public:
  TFavoriteItem() = default;

  int GetID() const noexcept { return FID; }
  void SetID(int value) noexcept { FID = value; }
  int GetParentID() const noexcept { return FParentID; }
  void SetParentID(int value) noexcept { FParentID = value; }
  const String& GetItemName() const noexcept { return FItemName; }
  void SetItemName(const String& value) { FItemName = value; }
  const String& GetDisplayName() const noexcept { return FDisplayName; }
  void SetDisplayName(const String& value) { FDisplayName = value; }
  TFavoriteType GetItemType() const noexcept { return FItemType; }
  void SetItemType(TFavoriteType value) noexcept { FItemType = value; }

  // True when ItemName is an existing directory now.
  bool Directory() const;
  // The picture in the data module's imlFavorites: 0 for a category, 1 for an entry that names a
  // folder, 2 for any other entry.
  int GetImageIndex() const;
  // Opens the favorite. A folder: the shared open dialog (several files may be chosen) starts in
  // it, and each file chosen is opened in the IDE in the dialog's order; cancelling does nothing.
  // Anything else is handed to the IDE as it stands (a project file opens as a project); what
  // the IDE answers is not examined, and a file that no longer exists is the IDE's to report.
  void Execute();

 private:
  String FItemName;
  String FDisplayName;
  TFavoriteType FItemType = ftCategory;
  int FParentID = -1;
  int FID = 0;
};

// The favorites expert. Its user shortcut works on the add action ("AddtofavorCommand"); the main
// action ("FavorAction") only carries the submenu and holds no shortcut once loaded.
class TQMFavorExpert : public TCustomQMExpert, public virtual IQMEMenuItem {
  QM_CLASS(TQMFavorExpert, TCustomQMExpert)
  QM_INTERFACES(IQMEMenuItem)
 public:
  // The base creates the main action; this names it and gives it an execute handler that does
  // nothing.
  TQMFavorExpert();

  String GetRegPath() override;
  String GetIDString() override;
  String GetName() override;
  String GetIconResID() override;
  // The base's values; the stored shortcut then moves from the main action into the expert,
  // for the add action PrepareItem creates.
  void LoadSettings() override;
  // Stores the shortcut the configuration dialog left on the main action and moves it to the
  // add action and its line of the shortcut table; the main action and its line hold none
  // afterwards, so only the add action ever holds it. The dialog shows this expert's row with
  // GetShortcut and hands back that shortcut for an untouched row, the chosen one otherwise,
  // and 0 for None, which clears it.
  void SaveSettings() override;

  // IQMEMenuItem: builds the submenu under the item the action manager made for the main
  // action: the add command (its action created in the IDE's main action list, its line set in
  // the shortcut table), "Configure...", the separator "SepMenu", then the favorites, after
  // opening the favorites table. A table that cannot be opened (no "Favorites.dat" beside the
  // library, or a file of another kind) raises the store's error, which ends the loading of the
  // experts.
  void PrepareItem(TMenuItem* item) override;
  // The add action's shortcut (0 before PrepareItem).
  TShortCut GetShortcut() override;

  // The submenu's parent, the add action, and the shortcut kept between loading and PrepareItem.
  TMenuItem* GetMenuItem() const noexcept { return FMenuItem; }
  TAction* GetAddAction() const noexcept { return FAddAction; }
  TShortCut GetUserShortCut() const noexcept { return FShortCut; }

  // Appends the tree below `parent`: one item per row whose ParentID is `parentID`
  // (categories first, then entries, each in the order of the active index), and below each
  // the items of its own rows, at every depth (WalkTree), the row copied into a TFavoriteItem
  // held in the item's Tag (the item owns it) and its picture from GetImageIndex. Entries open
  // their favorite when clicked; a category does nothing. The filter text is restored and the
  // cursor put back on the row of ID `parentID` at the end, so a caller walking the level above
  // goes on with its next row.
  void BuildMenuTree(TMenuItem* parent, int parentID);
  // Frees every favorites item (positions 3 on), switches the filter on and builds the tree
  // again from the top level.
  void RefreshMenuTree();
  // Frees the item's children (last first, each in the same way), then the favorite its Tag
  // holds, then the item; a branch of any depth.
  void RecurseFreeMenu(TMenuItem* item);

  void OnExecute(TObject* sender);
  // Enabled while a source editor with at least one view is current, the expert is active and
  // the current file name is not blank.
  void OnUpdate(TObject* sender);
  // The add dialog, modally; the submenu is rebuilt when it returns OK. A dialog whose tree
  // could not be read (the store busy or gone: its creation has shown the error) is not shown,
  // and the submenu stays as it is.
  void AddToFavorites(TObject* sender);
  // The manager, modally; the submenu is rebuilt however it closes. As for the add dialog, a
  // manager whose tree could not be read is not shown and nothing is rebuilt.
  void ConfigFavorites(TObject* sender);
  // The click handler of every entry item: runs the favorite its Tag holds.
  void OpenFavorites(TObject* sender);

 protected:
  // Frees the add action (which takes it out of the IDE's action list), unless the IDE freed it
  // first.
  ~TQMFavorExpert() override;

 private:
  TMenuItem* FMenuItem = nullptr;
  TShortCut FShortCut = 0;
  TAction* FAddAction = nullptr;
  std::shared_ptr<const bool> FAddActionAlive;
};

// The drag object of the manager's tree: the node being dragged.
class TDragNode : public TDragObject {
  QM_CLASS(TDragNode, TDragObject)
 public:
  explicit TDragNode(TTreeNode* node) : FNode(node) {}
  TTreeNode* GetNode() const noexcept { return FNode; }
  // Accepted: the multi-item cursor for a category, the drag cursor for an entry; refused: the
  // class library's cursor for a refused drop.
  TCursor GetDragCursor(bool accepted, int x, int y) override;

 private:
  TTreeNode* FNode;
};

// The favorites manager: the whole tree, with rename, delete and moving by drag and drop. Every
// change goes to the table at once, row by row; "Close" takes nothing back. A root node
// ("Favorites") stands for the top level and carries no item; every other node carries the
// TFavoriteItem of its row and frees it when it goes.
class TFormFavor : public TForm {
  QM_CLASS(TFormFavor, TForm)
 public:
  explicit TFormFavor(TComponent* owner);
  ~TFormFavor() override;

  // Adds the root, reopens the table with its filter on and empty, builds the tree and selects
  // the root.
  void FormCreate(TObject* sender);
  // The tree under `node` from the rows of ParentID `parentID` (every kind), at every depth,
  // as TQMFavorExpert::BuildMenuTree walks it.
  void BuildFavoriteTree(TTreeNode* node, int parentID);
  // The selected node's item; null for the root or no selection.
  TFavoriteItem* GetSelectedItem() const;
  // Sets the row's DisplayName to `name` (as given); false when the item's row is gone.
  bool RenameFavorite(TFavoriteItem* item, const String& name);

  void tvFavoritesChange(TObject* sender, TTreeNode* node);
  // Categories before entries; within a kind the display names, ignoring case.
  void tvFavoritesCompare(TObject* sender, TTreeNode* node1, TTreeNode* node2, int data,
                          int& compare);
  void tvFavoritesEditing(TObject* sender, TTreeNode* node, bool& allowEdit);
  // A blank name, or a category's name that another category under the same parent holds, is
  // refused with a message and the previous name comes back; otherwise the row is renamed and
  // the node and its item take the name.
  void tvFavoritesEdited(TObject* sender, TTreeNode* node, String& s);
  void tvFavoritesMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void tvFavoritesStartDrag(TObject* sender, TDragObject*& dragObject);
  // Accepts a drop on a category that is neither the dragged node, nor its parent, nor below
  // it. A failure while deciding refuses.
  void tvFavoritesDragOver(TObject* sender, TObject* source, int x, int y, TDragState state,
                           bool& accept);
  // Moves the dragged node with its branch under the target and the row to the target's ID.
  // Where the target holds a category of the dragged category's name, or an entry of the
  // dragged entry's item name, the drop is refused with the add dialog's message and nothing
  // moves.
  void tvFavoritesDragDrop(TObject* sender, TObject* source, int x, int y);
  void tvFavoritesEndDrag(TObject* sender, TObject* target, int x, int y);
  // Frees the item a node carries as the node goes.
  void tvFavoritesDeletion(TObject* sender, TTreeNode* node);

  void ActionOKExecute(TObject* sender);
  // After the confirmation: the row and every row below it, at every depth, leave the table,
  // and the node with its branch leaves the tree.
  void ActionDeleteExecute(TObject* sender);
  void ActionRenameExecute(TObject* sender);
  // Delete and Rename: enabled while a node other than the root is selected.
  void OnUpdate(TObject* sender);

  TLabel* lblFavorites = nullptr;
  TTreeView* tvFavorites = nullptr;
  TLabel* lblItemName = nullptr;
  TButton* btnClose = nullptr;
  TButton* btnDelete = nullptr;
  TButton* btnRename = nullptr;
  TActionList* alFavorites = nullptr;
  TAction* ActionDelete = nullptr;
  TAction* ActionRename = nullptr;

  TTreeNode* GetRootNode() const noexcept { return FRootNode; }
  TDragNode* GetDragNode() const noexcept { return FDragNode; }

 private:
  // Whether a drop of the drag on `target` is accepted (raises where the rules cannot be read).
  bool AcceptsDrop(TObject* source, TTreeNode* target) const;
  TTreeNode* FRootNode = nullptr;
  TTreeNode* FMouseNode = nullptr;
  TDragNode* FDragNode = nullptr;
};

namespace QMFavorites {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallFavorites";
inline constexpr const char* RegSection = "Favorites";
inline constexpr const char* DisplayName = "Favorites Manager";
inline constexpr const char* IconResID = "IDI_Favorites";
inline constexpr const char* ActionCaption = "Favorites";
inline constexpr const char* ActionName = "FavorAction";
inline constexpr const char* ActionHint = "Favorites Manager";
inline constexpr const char* AddActionName = "AddtofavorCommand";
inline constexpr const char* AddActionCaption = "Add to favorites...";
inline constexpr const char* AddActionCategory = "Quillmate";
inline constexpr const char* AddItemName = "AddtofavorItem";
inline constexpr const char* ConfigItemName = "ConfigFavorItem";
inline constexpr const char* ConfigItemCaption = "Configure...";
inline constexpr const char* SeparatorName = "SepMenu";
// The submenu's fixed items before the favorites.
inline constexpr int FixedItems = 3;
// The ParentID of the top level.
inline constexpr int RootID = -1;
inline constexpr const char* RootCaption = "Favorites";

// The table's fields.
inline constexpr const char* FieldID = "ID";
inline constexpr const char* FieldParentID = "ParentID";
inline constexpr const char* FieldItemName = "ItemName";
inline constexpr const char* FieldDisplayName = "DisplayName";
inline constexpr const char* FieldItemType = "ItemType";
// The manager's texts.
inline constexpr const char* SBlankName = "Display Name can not be blank string";
inline constexpr const char* SConfirmDelete = "Do you confirm to delete current item?";
inline constexpr const char* SConfirmCaption = "Warning";

// The favorites table of the shared data module; EInvalidOperation while there is none.
TTinyTable* FavoritesTable();

// The kind a stored ItemType means: 0 a category, any other value an entry (a row of a kind this
// build does not know is shown and opened as an entry, never walked as a category).
TFavoriteType TypeOfValue(int value) noexcept;

// A new item copied from the table's current row.
std::unique_ptr<TFavoriteItem> ReadRow(TTinyTable* table);

// What a tree shows: every row (the submenu and the manager) or the categories only (the add
// dialog, where each node shows the category picture).
enum class TTreeRows { All, Categories };
// One row of a tree walk: its copy, and where it goes: the position in the walk's list of the
// row it sits under, or -1 for the level the walk began at.
struct TWalkRow {
  std::unique_ptr<TFavoriteItem> Item;
  int Under = -1;
};
// The rows below `parentID` that `rows` asks for, at every depth, in the order of a depth-first
// walk of the levels: each row followed by the rows below it, then its next sibling; each
// level in the order of the active index (categories, then entries, by display name ignoring
// case), which a walk with the filter on (the usual state) reads. The table is read once, all
// rows in one pass grouped by ParentID, and the tree is walked with a list of its own, so a
// tree of any depth costs the same per row as a flat one. A level already walked (a row
// stored under its own ID or under a row below it, which only a damaged or foreign file holds)
// is not walked again: its row is listed, nothing below it a second time, so the walk always
// ends. Afterwards the filter text is the one set before and the cursor stands on the row of
// ID `parentID` (where it stands after the filter is set again when there is no such row), as
// a walk of one level at a time leaves them.
std::vector<TWalkRow> WalkTree(TTinyTable* table, TTreeRows rows, int parentID);
// Whether a row other than the one of ID `exceptID` under `parentID` holds the name a row of
// `kind` must not share there: a category's display name, or an entry's item name (exact
// comparison). Read over all rows with the filter off, which is left off.
bool NameTaken(TTinyTable* table, int parentID, TFavoriteType kind, const String& name,
               int exceptID);
// Posts the row being edited or appended; when posting raises, the row is dropped (so that no
// later move of the cursor posts it again) and the failure passes on.
void PostOrCancel(TTinyTable* table);

// Fills an empty tree with the root node "Favorites" (picture 0) and, below it, the stored rows
// `rows` asks for, each node carrying a new item of its row; the table is opened afresh with
// its filter on. Answers the root node.
TTreeNode* FillFavoriteTree(TTreeView* tree, TTreeRows rows);

// Adds below `node` the rows of `parentID` that `rows` asks for, at every depth.
void AddTreeLevel(TTreeView* tree, TTreeNode* node, int parentID, TTreeRows rows);

// Frees the items the tree's nodes carry and clears the nodes' data, with the tree's change,
// deletion and compare handlers cleared and its sorting off (a dialog's last act on its tree,
// before the nodes go).
void FreeNodeItems(TTreeView* tree);

// The IDs of every row below `id`, at every depth, read over all rows with the filter off (it is
// left off). Each ID comes once, also where rows are stored in a loop.
std::vector<int> DescendantIDs(TTinyTable* table, int id);

// The unit's initialization: when the install switch reads true, the expert is made and
// registered with the tool experts. The finalization has nothing of its own to do.
void Initialize();
void Finalize();
}  // namespace QMFavorites
