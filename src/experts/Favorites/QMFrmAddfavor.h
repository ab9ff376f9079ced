// Unit QMFrmAddfavor: the add dialog of the favorites expert. It stores the IDE's current file,
// current project or the current file's folder as a new entry under a chosen category, and
// makes new categories. Each row goes to the favorites table at once: a category made here stays
// when the dialog is cancelled.
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"

class TAction;
class TActionList;
class TButton;
class TEdit;
class TFavoriteItem;
class TGroupBox;
class TLabel;
class TRadioButton;
class TTreeNode;
class TTreeView;

// The tree lists the categories only, under a root "Favorites" that stands for the top level
// and carries no item; every other node carries the TFavoriteItem of its row and frees it when
// it goes. "OK" closes the dialog with mrOk once an entry is stored.
class TFormAddFavor : public TForm {
  QM_CLASS(TFormAddFavor, TForm)
 public:
  explicit TFormAddFavor(TComponent* owner);
  ~TFormAddFavor() override;

  // The captions of the three choices (the current project's disabled when there is none), the
  // name field for the current file, then the category tree with the root expanded and selected.
  void FormCreate(TObject* sender);
  // One level of the category tree under `node` from the categories of ParentID `parentID`,
  // recursively.
  void BuildFavoriteTree(TTreeNode* node, int parentID);

  // The IDE's current file; the current project's file ("" without one); the current file's
  // folder, ending with its separator.
  String GetCurrentFile() const;
  String GetCurrentProject() const;
  String GetCurrentPath() const;
  // The new row's values: the chosen path, the trimmed name, the selected category's ID (-1 for
  // the root).
  String GetItemName() const;
  String GetDisplayName() const;
  int GetParentID() const;
  // Stores `item` as a category row and reads its new ID back; false, after the message, when
  // its parent holds a category of that name already. A row the store refuses (a caption longer
  // than its field) raises the store's error with nothing stored.
  bool AddFavoriteCategory(TFavoriteItem* item);

  // The name field follows the choice: the file's or project's name without folder, or the
  // whole folder path.
  void rbWhatClick(TObject* sender);
  // Refuses an entry its category holds already (same path), else stores it and closes with
  // mrOk. A failure to append or post the row is shown (Application->ShowException) and keeps
  // the dialog open as the user left it, with nothing stored.
  void ActionAddExecute(TObject* sender);
  // Enabled while the trimmed name is not empty.
  void ActionAddUpdate(TObject* sender);
  // Asks for a caption and stores a category of that caption under the selected node.
  void ActionNewCategoryExecute(TObject* sender);
  // Frees the item a node carries as the node goes.
  void tvFavoritesDeletion(TObject* sender, TTreeNode* node);

  TGroupBox* gbWhat = nullptr;
  TRadioButton* rbFile = nullptr;
  TRadioButton* rbProject = nullptr;
  TRadioButton* rbPath = nullptr;
  TLabel* lblName = nullptr;
  TEdit* edtName = nullptr;
  TLabel* lblTo = nullptr;
  TTreeView* tvFavorites = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnNewCategory = nullptr;
  TButton* btnCancel = nullptr;
  TActionList* alAddFavor = nullptr;
  TAction* ActionAdd = nullptr;
  TAction* ActionNewCategory = nullptr;

  TTreeNode* GetRootNode() const noexcept { return FRootNode; }

 private:
  TTreeNode* FRootNode = nullptr;
};

namespace QMFrmAddfavor {
inline constexpr const char* FileCaption = "Current file %s";
inline constexpr const char* ProjectCaption = "Current project %s";
inline constexpr const char* PathCaption = "Current path %s";
inline constexpr const char* SItemExists =
    "Error:Same favorite item exists under current category!";
inline constexpr const char* SCategoryExists =
    "Error:same name category exists under current category!";
inline constexpr const char* CategoryCaption = "Input category caption";
inline constexpr const char* CategoryPrompt = "Please input new category caption";
}  // namespace QMFrmAddfavor
