// The favorites dialogs: the add dialog's choices, its refusals and its categories, and the
// manager's rename, delete and drag-and-drop rules, each checked against the table's rows.
#include "experts/Favorites/QMFrmAddfavor.h"

#include "IDEModules.h"
#include "IDEProjects.h"
#include "experts/Favorites/QMFavorites.h"
#include "src/experts/FavoritesFixture.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
class QMFavoritesDialogsTest : public FavoritesFixture {
 protected:
  void SetUp() override {
    FavoritesFixture::SetUp();
    UnitFile = Folder.File("src/Unit1.cpp", "int x;\r\n");
    IDE().GetModules().OpenFile(UnitFile);
  }
  std::unique_ptr<TFormAddFavor> AddDialog() {
    return std::unique_ptr<TFormAddFavor>(new TFormAddFavor(Application));
  }
  std::unique_ptr<TFormFavor> Manager() {
    return std::unique_ptr<TFormFavor>(new TFormFavor(Application));
  }
  static TTreeNode* Node(TTreeView* tree, const String& text) {
    TTreeNodes* nodes = tree->GetItems();
    for (int i = 0; i < nodes->GetCount(); ++i)
      if (nodes->GetItem(i)->GetText() == text) return nodes->GetItem(i);
    ADD_FAILURE() << "no node " << text;
    return nullptr;
  }
  // The node texts, depth first, indented by level.
  static std::vector<String> Tree(TTreeView* tree) {
    std::vector<String> out;
    for (int i = 0; i < tree->GetItems()->GetCount(); ++i) {
      TTreeNode* node = tree->GetItems()->GetItem(i);
      out.push_back(String(2 * node->GetLevel(), ' ') + node->GetText());
    }
    return out;
  }
  String UnitFile;
};

TEST_F(QMFavoritesDialogsTest, TheAddDialogStoresTheChosenFileFolderOrProject) {
  const String project = Folder / "Demo.bpr";
  THostProject::WriteProjectFile(project, {}, {});
  struct TCase {
    TRadioButton* TFormAddFavor::*Choice;
    const char* Name;  // the name field after choosing
    String Item;
  };
  const String path = Folder / "src/";
  const TCase cases[] = {
      {&TFormAddFavor::rbFile, "Unit1.cpp", UnitFile},
      {&TFormAddFavor::rbPath, nullptr, path},
  };
  for (const TCase& c : cases) {
    auto dialog = AddDialog();
    EXPECT_FALSE(dialog->rbProject->GetEnabled());
    EXPECT_EQ(dialog->rbProject->GetCaption(), "Current project ");
    EXPECT_EQ(dialog->rbFile->GetCaption(), "Current file " + UnitFile);
    EXPECT_EQ(dialog->rbPath->GetCaption(), "Current path " + path);
    (dialog.get()->*c.Choice)->Perform(BM_CLICK);
    EXPECT_EQ(dialog->edtName->GetText(), c.Name ? String(c.Name) : path);
    dialog->edtName->SetText("  " + dialog->edtName->GetText() + " ");
    dialog->ActionAdd->Update();
    ASSERT_TRUE(dialog->ActionAdd->GetEnabled());
    dialog->ActionAdd->Execute();
    EXPECT_EQ(dialog->GetModalResult(), mrOk);
  }
  EXPECT_EQ(Rows(), (std::vector<String>{"-1:Unit1.cpp", "-1:" + path}));
  EXPECT_FALSE(Table()->GetFiltered());

  // The same file twice in one category is refused; blank names keep OK disabled.
  auto dialog = AddDialog();
  dialog->ActionAdd->Execute();
  EXPECT_EQ(dialog->GetModalResult(), mrNone);
  EXPECT_EQ(Messages,
            std::vector<String>{"Error:Same favorite item exists under current category!"});
  dialog->edtName->SetText("   ");
  dialog->ActionAdd->Update();
  EXPECT_FALSE(dialog->ActionAdd->GetEnabled());
  dialog.reset();

  // With a project open, its file can be stored.
  IDE().GetModules().OpenFile(project);
  IDE().GetModules().OpenFile(UnitFile);
  dialog = AddDialog();
  ASSERT_TRUE(dialog->rbProject->GetEnabled());
  dialog->rbProject->Perform(BM_CLICK);
  EXPECT_EQ(dialog->edtName->GetText(), "Demo.bpr");
  EXPECT_EQ(dialog->GetItemName(), project);
  dialog->ActionAdd->Execute();
  EXPECT_EQ(Rows().back(), "-1:Demo.bpr");
  dialog.reset();

  // A path longer than the field holds cannot be stored: the store's error is shown each time,
  // the dialog stays open with what the user typed, and no half-made row is kept for a later
  // move of the table to store.
  const String deep = Folder.File(String(150, 'd') + "/" + String(150, 'f') + ".cpp", "int z;\r\n");
  IDE().GetModules().OpenFile(deep);
  dialog = AddDialog();
  dialog->edtName->SetText("Deep one");
  const std::size_t printed = Printed().size();
  for (int attempt = 0; attempt < 2; ++attempt) {
    dialog->ActionAdd->Execute();
    EXPECT_EQ(dialog->GetModalResult(), mrNone);
    EXPECT_EQ(dialog->edtName->GetText(), "Deep one");
  }
  EXPECT_EQ(std::vector<String>(Printed().begin() + static_cast<std::ptrdiff_t>(printed),
                                Printed().end()),
            std::vector<String>(
                2, "error: TblFavorites: Value of field 'ItemName' is longer than 256 characters"));
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(QMFavoritesDialogsTest, CategoriesAreStoredAtOnceAndOncePerParent) {
  const int tools = AddRow(-1, "", "Tools", ftCategory);
  AddRow(tools, UnitFile, "entry", ftItem);
  auto dialog = AddDialog();
  EXPECT_EQ(Tree(dialog->tvFavorites), (std::vector<String>{"Favorites", "  Tools"}));
  EXPECT_EQ(dialog->tvFavorites->GetSelected(), dialog->GetRootNode());
  EXPECT_EQ(dialog->GetParentID(), -1);

  // "Tools" again at the top is refused; under Tools it is new; an empty answer does nothing.
  Inputs = {"Tools", "Tools", ""};
  dialog->ActionNewCategory->Execute();
  EXPECT_EQ(Messages,
            std::vector<String>{"Error:same name category exists under current category!"});
  dialog->tvFavorites->SetSelected(Node(dialog->tvFavorites, "Tools"));
  dialog->ActionNewCategory->Execute();
  dialog->ActionNewCategory->Execute();
  EXPECT_EQ(Tree(dialog->tvFavorites), (std::vector<String>{"Favorites", "  Tools", "    Tools"}));
  TTreeNode* inner = dialog->tvFavorites->GetSelected();
  ASSERT_EQ(inner->GetLevel(), 2);
  const int innerID = dialog->GetParentID();
  EXPECT_NE(innerID, tools);

  // A caption longer than the field holds: the store's error reaches the IDE, and nothing of the
  // row is stored, not even by the table's next move.
  Inputs = {String(300, 'x')};
  EXPECT_THROW(dialog->ActionNewCategory->Execute(), Exception);
  EXPECT_EQ(dialog->tvFavorites->GetSelected(), inner);

  // The same file is accepted in another category; the new category stays after Cancel.
  dialog->ActionAdd->Execute();
  EXPECT_EQ(dialog->GetModalResult(), mrOk);
  dialog.reset();
  EXPECT_EQ(Rows(), (std::vector<String>{"-1:Tools", SysUtils::IntToStr(tools) + ":entry",
                                         SysUtils::IntToStr(tools) + ":Tools",
                                         SysUtils::IntToStr(innerID) + ":Unit1.cpp"}));
}

TEST_F(QMFavoritesDialogsTest, TheManagerRenamesAndRefusesBlankNames) {
  const int tools = AddRow(-1, "", "Tools", ftCategory);
  AddRow(tools, UnitFile, "unit", ftItem);
  auto manager = Manager();
  TTreeView* tree = manager->tvFavorites;
  EXPECT_EQ(tree->GetSelected(), manager->GetRootNode());
  EXPECT_EQ(Tree(tree), (std::vector<String>{"Favorites", "  Tools", "    unit"}));
  manager->ActionRename->Update();
  EXPECT_FALSE(manager->ActionRename->GetEnabled());
  EXPECT_FALSE(manager->GetRootNode()->EditText());

  tree->SetSelected(Node(tree, "unit"));
  EXPECT_EQ(manager->lblItemName->GetCaption(), UnitFile);
  manager->ActionRename->Update();
  EXPECT_TRUE(manager->ActionRename->GetEnabled());
  for (const char* text : {"renamed ", "   "}) {
    manager->ActionRenameExecute(nullptr);
    ASSERT_TRUE(tree->IsEditing());
    tree->SetEditText(text);
    tree->EndEdit(false);
  }
  EXPECT_EQ(tree->GetSelected()->GetText(), "renamed ");
  EXPECT_EQ(Messages, std::vector<String>{"Display Name can not be blank string"});
  EXPECT_EQ(Rows(), (std::vector<String>{"-1:Tools", SysUtils::IntToStr(tools) + ":renamed "}));
}

TEST_F(QMFavoritesDialogsTest, DeletingACategoryTakesItsWholeBranch) {
  const int a = AddRow(-1, "", "a", ftCategory);
  const int b = AddRow(a, "", "b", ftCategory);
  AddRow(b, UnitFile, "deep", ftItem);
  AddRow(a, UnitFile, "near", ftItem);
  AddRow(-1, UnitFile, "top", ftItem);
  auto manager = Manager();
  TTreeView* tree = manager->tvFavorites;
  tree->SetSelected(Node(tree, "a"));
  Confirm = IDCANCEL;
  manager->ActionDeleteExecute(nullptr);
  EXPECT_EQ(Rows().size(), 5u);
  Confirm = IDOK;
  manager->ActionDeleteExecute(nullptr);
  EXPECT_EQ(Messages, (std::vector<String>(2, "Do you confirm to delete current item?")));
  EXPECT_EQ(Rows(), std::vector<String>{"-1:top"});
  EXPECT_EQ(Tree(tree), (std::vector<String>{"Favorites", "  top"}));
}

TEST_F(QMFavoritesDialogsTest, DropsGoIntoOtherCategoriesOnly) {
  const int a = AddRow(-1, "", "a", ftCategory);
  const int sub = AddRow(a, "", "sub", ftCategory);
  AddRow(a, UnitFile, "entry", ftItem);
  const int sibling = AddRow(-1, "", "sibling", ftCategory);
  auto manager = Manager();
  TTreeView* tree = manager->tvFavorites;
  tree->FullExpand();
  TDragNode drag(Node(tree, "a"));
  struct TCase {
    const char* Target;
    bool Accepted;
  };
  for (const TCase& c : {TCase{"sub", false}, TCase{"a", false}, TCase{"entry", false},
                         TCase{"Favorites", false}, TCase{"sibling", true}}) {
    EXPECT_EQ(drag.GetDragCursor(c.Accepted, 0, 0), c.Accepted ? crMultiDrag : crNoDrop);
    const TRect rect = Node(tree, c.Target)->DisplayRect(true);
    bool accept = !c.Accepted;
    manager->tvFavoritesDragOver(tree, &drag, rect.Left + 1, rect.Top + 1, dsDragMove, accept);
    EXPECT_EQ(accept, c.Accepted) << c.Target;
  }
  // An entry may go to its parent's sibling, but not to its own parent; a foreign drag object
  // is refused.
  TDragNode entry(Node(tree, "entry"));
  EXPECT_EQ(entry.GetDragCursor(true, 0, 0), crDrag);
  bool accept = true;
  const TRect own = Node(tree, "a")->DisplayRect(true);
  manager->tvFavoritesDragOver(tree, &entry, own.Left + 1, own.Top + 1, dsDragMove, accept);
  EXPECT_FALSE(accept);
  TDragObject foreign;
  manager->tvFavoritesDragOver(tree, &foreign, own.Left + 1, own.Top + 1, dsDragMove, accept);
  EXPECT_FALSE(accept);

  // A drop the drag-over refused changes nothing, whoever sends it.
  const TRect inner = Node(tree, "sub")->DisplayRect(true);
  manager->tvFavoritesDragDrop(tree, &drag, inner.Left + 1, inner.Top + 1);
  EXPECT_EQ(Tree(tree),
            (std::vector<String>{"Favorites", "  a", "    sub", "    entry", "  sibling"}));

  // Dropping a on sibling moves it with its branch, row and tree alike.
  const TRect target = Node(tree, "sibling")->DisplayRect(true);
  manager->tvFavoritesDragDrop(tree, &drag, target.Left + 1, target.Top + 1);
  EXPECT_EQ(Tree(tree),
            (std::vector<String>{"Favorites", "  sibling", "    a", "      sub", "      entry"}));
  EXPECT_EQ(Rows(),
            (std::vector<String>{SysUtils::IntToStr(sibling) + ":a", SysUtils::IntToStr(a) + ":sub",
                                 SysUtils::IntToStr(a) + ":entry", "-1:sibling"}));
  // Only the dragged row changed: sub's row still names a, and a's item names its new parent.
  ASSERT_TRUE(Table()->Locate("ID", Variant(sub)));
  EXPECT_EQ(Table()->FieldByName("ParentID")->GetAsInteger(), a);
  EXPECT_EQ(static_cast<TFavoriteItem*>(Node(tree, "a")->GetData())->GetParentID(), sibling);
}

// One parent never holds two categories of one name or two entries of one path: a rename or a
// drop that would make them is refused with the add dialog's message, and nothing changes.
TEST_F(QMFavoritesDialogsTest, RenamesAndDropsThatWouldRepeatANameAreRefused) {
  const int target = AddRow(-1, "", "target", ftCategory);
  AddRow(target, "", "Gamma", ftCategory);
  AddRow(target, UnitFile, "unit here", ftItem);
  AddRow(-1, "", "Beta", ftCategory);
  AddRow(-1, "", "Gamma", ftCategory);
  AddRow(-1, UnitFile, "unit", ftItem);
  AddRow(-1, "/src/other.cpp", "other", ftItem);
  const std::vector<String> rows = Rows();
  auto manager = Manager();
  TTreeView* tree = manager->tvFavorites;
  const std::vector<String> shown = Tree(tree);
  auto top = [&](const String& text) {
    for (int i = 0; i < manager->GetRootNode()->GetCount(); ++i)
      if (manager->GetRootNode()->GetItem(i)->GetText() == text)
        return manager->GetRootNode()->GetItem(i);
    ADD_FAILURE() << "no top-level node " << text;
    return static_cast<TTreeNode*>(nullptr);
  };
  auto rename = [&](const String& node, const String& text) {
    tree->SetSelected(top(node));
    manager->ActionRenameExecute(nullptr);
    tree->SetEditText(text);
    tree->EndEdit(false);
  };
  auto drop = [&](const String& node) {
    tree->SetSelected(top(node));
    manager->tvFavoritesMouseDown(tree, mbLeft, TShiftState(), 0, 0);
    TDragNode drag(top(node));
    const TRect at = top("target")->DisplayRect(true);
    manager->tvFavoritesDragDrop(tree, &drag, at.Left + 1, at.Top + 1);
  };
  const String category = "Error:same name category exists under current category!";
  const String entry = "Error:Same favorite item exists under current category!";
  struct TCase {
    const char* What;
    std::function<void()> Act;
    String Message;
  };
  const TCase cases[] = {
      {"rename Beta to Gamma beside Gamma", [&] { rename("Beta", "Gamma"); }, category},
      {"drop Gamma where a Gamma is", [&] { drop("Gamma"); }, category},
      {"drop an entry where its file is", [&] { drop("unit"); }, entry},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Messages.clear();
    c.Act();
    EXPECT_EQ(Messages, std::vector<String>{c.Message});
    EXPECT_EQ(Tree(tree), shown);
    EXPECT_EQ(Rows(), rows);
  }

  // What repeats no name still goes: a category renamed to an entry's name, a category keeping
  // its own name, an entry of another file dropped in.
  Messages.clear();
  rename("Beta", "unit");
  rename("Gamma", "Gamma");
  drop("other");
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Tree(tree), (std::vector<String>{"Favorites", "  Gamma", "  target", "    Gamma",
                                             "    other", "    unit here", "  unit", "  unit"}));
}
}  // namespace
