// The favorites expert: its submenu built from the table (order, pictures, what a pick does), its
// rebuilds, its shortcut on the add command, the walk's guard against rows stored in a loop, and
// the failure of a missing store.
#include "experts/Favorites/QMFavorites.h"

#include "IDEModules.h"
#include "core/QMConfig.h"
#include "experts/Favorites/QMFrmAddfavor.h"
#include "rtl/Registry.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "src/experts/FavoritesFixture.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ComCtrls.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// Drives the favorites expert through its menu and compares what the menu shows with the rows in
// the table. A test usually stores rows, creates the expert, calls Start to load it, and reads the
// submenu back as lines of text. Rows added after Start stay out of the submenu until it is
// rebuilt. Hooks stand in for the file dialog and the modal forms, so picks and clicks run without
// a user, and the last tests cover a store that is missing or holds a loop.
class QMFavoritesTest : public FavoritesFixture {
 protected:
  // The submenu below its fixed items: "caption image [click]" per item, children indented.
  static void Describe(const TMenuItem* item, const String& indent, std::vector<String>& out) {
    for (int i = 0; i < item->GetCount(); ++i) {
      const TMenuItem* child = item->GetItem(i);
      out.push_back(indent + child->GetCaption() + " " +
                    SysUtils::IntToStr(child->GetImageIndex()) +
                    (child->GetOnClick().IsEmpty() ? "" : " click"));
      // The children follow straight after their parent, two blanks deeper, so the flat list still
      // shows the nesting.
      Describe(child, indent + "  ", out);
    }
  }
  std::vector<String> Favorites(TQMFavorExpert* expert) const {
    std::vector<String> out;
    const TMenuItem* menu = expert->GetMenuItem();
    // Skips the add and configure commands and the separator, which makes item 3 of the submenu
    // the first favorite.
    for (int i = QMFavorites::FixedItems; i < menu->GetCount(); ++i) {
      const TMenuItem* child = menu->GetItem(i);
      out.push_back(child->GetCaption() + " " + SysUtils::IntToStr(child->GetImageIndex()) +
                    (child->GetOnClick().IsEmpty() ? "" : " click"));
      Describe(child, "  ", out);
    }
    return out;
  }
  static TFavoriteItem* ItemOf(const TMenuItem* item) {
    // The tag carries the address of the favorite's record. Use this on favorites, not on the
    // fixed items, and do not keep the result across a rebuild, which frees it.
    return reinterpret_cast<TFavoriteItem*>(item->GetTag());
  }
};

TEST_F(QMFavoritesTest, AnEmptyTableGivesTheFixedItemsOnly) {
  TQMFavorExpert* expert = NewExpert();
  Start();
  TMenuItem* menu = expert->GetMenuItem();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetAction(), expert->GetAction());
  // Stops the test here if the count is off, because the lines below reach into the menu by index.
  ASSERT_EQ(menu->GetCount(), 3);
  EXPECT_EQ(menu->GetItem(0)->GetName(), "AddtofavorItem");
  EXPECT_EQ(menu->GetItem(0)->GetAction(), expert->GetAddAction());
  EXPECT_EQ(menu->GetItem(0)->GetCaption(), "Add to favorites...");
  EXPECT_EQ(menu->GetItem(1)->GetName(), "ConfigFavorItem");
  EXPECT_EQ(menu->GetItem(1)->GetCaption(), "Configure...");
  EXPECT_TRUE(menu->GetItem(2)->IsLine());
  EXPECT_EQ(menu->GetItem(2)->GetName(), "SepMenu");
  EXPECT_EQ(menu->GetSubMenuImages(), QMDataModule::dmQM->imlFavorites);
  EXPECT_EQ(expert->GetAction()->GetName(), "FavorAction");
  EXPECT_EQ(expert->GetAction()->GetCaption(), "Favorites");
  EXPECT_EQ(expert->GetAction()->GetHint(), "Favorites Manager");
  EXPECT_EQ(expert->GetAddAction()->GetCategory(), "Quillmate");
  EXPECT_EQ(expert->GetAddAction()->GetOwner(), ActionList());
  // Loading leaves the table open, even when there is nothing to list.
  EXPECT_TRUE(Table()->GetActive());
}

TEST_F(QMFavoritesTest, TheSubmenuListsCategoriesFirstThenEntriesEachInNameOrder) {
  // An existing folder, unlike the made-up paths of the other entries. The picture depends on what
  // is found on disk: 1 for a folder, 2 for the rest.
  const String folder = Folder.Path() + "/";
  const int tools = AddRow(-1, "", "Tools", ftCategory);
  AddRow(-1, "/src/b.cpp", "b.cpp", ftItem);
  AddRow(-1, "/src/A.cpp", "A.cpp", ftItem);
  AddRow(tools, "/src/x.h", "x.h", ftItem);
  AddRow(-1, "", "empty", ftCategory);
  AddRow(tools, folder, "sources", ftItem);
  // A kind this build does not know is an entry.
  AddRow(-1, "/src/odd.txt", "odd", static_cast<TFavoriteType>(7));
  // Closes the table so that loading the expert has to open it by itself.
  Table()->Close();
  TQMFavorExpert* expert = NewExpert();
  Start();
  // Name order ignores case: "empty" comes before "Tools", although a capital T sorts ahead of a
  // small e by byte value. Categories have picture 0 and no click of their own.
  EXPECT_EQ(Favorites(expert),
            (std::vector<String>{"empty 0", "Tools 0", "  sources 1 click", "  x.h 2 click",
                                 "A.cpp 2 click", "b.cpp 2 click", "odd 2 click"}));
  // Item 4 is Tools, after three fixed items and "empty"; its child 1 is x.h, after "sources".
  const TFavoriteItem* x = ItemOf(expert->GetMenuItem()->GetItem(4)->GetItem(1));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->GetParentID(), tools);
  EXPECT_EQ(x->GetItemName(), "/src/x.h");
  EXPECT_EQ(x->GetDisplayName(), "x.h");
  EXPECT_EQ(x->GetItemType(), ftItem);
  EXPECT_EQ(ItemOf(expert->GetMenuItem()->GetItem(4))->GetID(), tools);

  // A rebuild keeps the fixed items, frees the favorites and shows the table as it is now: the
  // folder, once gone, is a file.
  TMenuItem* add = expert->GetMenuItem()->GetItem(0);
  // Nothing in the table changes for "sources"; its picture goes from 1 to 2 because the rebuild
  // looks at the disk again.
  std::filesystem::remove_all(Folder.Path());
  AddRow(-1, "", "Added", ftCategory);
  expert->RefreshMenuTree();
  // The same object must still be there, so pointers to the fixed items stay usable across
  // rebuilds.
  EXPECT_EQ(expert->GetMenuItem()->GetItem(0), add);
  EXPECT_EQ(
      Favorites(expert),
      (std::vector<String>{"Added 0", "empty 0", "Tools 0", "  sources 2 click", "  x.h 2 click",
                           "A.cpp 2 click", "b.cpp 2 click", "odd 2 click"}));
  // A rebuild leaves the filter switched on, so code using the table afterwards must not expect to
  // see every row.
  EXPECT_TRUE(Table()->GetFiltered());
}

TEST_F(QMFavoritesTest, PickingAFavoriteOpensItInTheIDE) {
  const String unit = Folder.File("src/Unit1.cpp", "int x;\r\n");
  const String other = Folder.File("src/Unit2.cpp", "int y;\r\n");
  AddRow(-1, unit, "Unit1", ftItem);
  AddRow(-1, Folder / "src", "src", ftItem);
  Table()->Close();
  TQMFavorExpert* expert = NewExpert();
  Start();
  TMenuItem* menu = expert->GetMenuItem();
  // Three fixed items and two favorites: "src" is item 3 and "Unit1" item 4, in name order and not
  // in the order they were stored.
  ASSERT_EQ(menu->GetCount(), 5);

  // The file entry opens its file.
  menu->GetItem(4)->Click();
  EXPECT_NE(IDE().GetModules().FindModule(unit), nullptr);

  // The folder entry asks for files there: cancelled, nothing opens; chosen, each opens.
  std::vector<String> folders;
  // One answer per expected dialog, used up from the front: first a cancel, then two files. A
  // further dialog would find the list empty, so add an answer with each new pick.
  std::vector<std::vector<String>> answers{{}, {other, unit}};
  QMHostHooks::Hooks().FileDialog = [&](TOpenDialog* dialog, bool& answered) {
    answered = true;
    folders.push_back(dialog->GetInitialDir());
    std::vector<String> files = answers.front();
    answers.erase(answers.begin());
    for (const String& file : files) dialog->GetFiles()->Add(file);
    // An empty answer counts as a cancelled dialog.
    return !files.empty();
  };
  menu->GetItem(3)->Click();
  EXPECT_EQ(IDE().GetModules().FindModule(other), nullptr);
  menu->GetItem(3)->Click();
  EXPECT_NE(IDE().GetModules().FindModule(other), nullptr);
  EXPECT_EQ(folders, (std::vector<String>{Folder / "src", Folder / "src"}));
  // The unit was already open, yet it ends up current because it is the last of the chosen files.
  EXPECT_EQ(IDE().GetModules().GetCurrentFile(), unit);
}

TEST_F(QMFavoritesTest, TheStoredShortCutWorksOnTheAddCommand) {
  {
    TRegIniFile ini(QMExpert::GetQMRegPath());
    ini.WriteInteger("Favorites", "ShortCut", 16454);  // Ctrl+F
  }
  TQMFavorExpert* expert = NewExpert();
  Start();
  EXPECT_EQ(expert->GetAddAction()->GetShortCut(), 16454);
  EXPECT_EQ(expert->GetShortcut(), 16454);
  EXPECT_EQ(expert->GetAction()->GetShortCut(), 0);
  EXPECT_EQ(ShortCuts()->GetValue("AddtofavorCommand"), "16454");
  EXPECT_EQ(ShortCuts()->GetValue("FavorAction"), "0");

  // Saving as the configuration dialog does: the row's shortcut on the main action and its line.
  struct TCase {
    TShortCut Chosen;
    TShortCut Kept;
  };
  for (const TCase& c : {TCase{16455, 16455}, TCase{0, 0}, TCase{16454, 16454}}) {
    QMExperts::GlobalExperts->GetActionManager()->UpdateShortCut("FavorAction", c.Chosen);
    expert->GetAction()->SetShortCut(c.Chosen);
    expert->SaveSettings();
    EXPECT_EQ(expert->GetAddAction()->GetShortCut(), c.Kept) << c.Chosen;
    EXPECT_EQ(expert->GetAction()->GetShortCut(), 0);
    EXPECT_EQ(ShortCuts()->GetValue("AddtofavorCommand"), SysUtils::IntToStr(c.Kept));
    EXPECT_EQ(ShortCuts()->GetValue("FavorAction"), "0");
    TRegIniFile ini(QMExpert::GetQMRegPath());
    EXPECT_EQ(ini.ReadInteger("Favorites", "ShortCut", -1), c.Kept);
  }
  // The table's refresh leaves the main action without one.
  QMExperts::GlobalExperts->GetActionManager()->InitShortCuts(nullptr);
  EXPECT_EQ(expert->GetAction()->GetShortCut(), 0);
  EXPECT_EQ(expert->GetAddAction()->GetShortCut(), 16454);
}

// The configuration dialog's row for this expert shows the add command's shortcut; an
// untouched row keeps it, a chosen one replaces it, None clears it, and only the add command
// ever holds it.
TEST_F(QMFavoritesTest, TheConfigurationRowIsTheAddCommandsShortCut) {
  {
    TRegIniFile ini(QMExpert::GetQMRegPath());
    ini.WriteInteger("Favorites", "ShortCut", 16454);  // Ctrl+F
  }
  TQMFavorExpert* expert = NewExpert();
  Start();
  struct TCase {
    const char* Chosen;  // the row's text at OK; null: untouched
    const char* Shown;   // the row when the dialog opens
    TShortCut Kept;
  };
  const TCase cases[] = {
      {nullptr, "Ctrl+F", 16454}, {"Ctrl+K", "Ctrl+F", 16459}, {nullptr, "Ctrl+K", 16459},
      {"None", "Ctrl+K", 0},      {nullptr, "None", 0},
  };
  for (const TCase& c : cases) {
    {
      auto form = std::make_unique<TFormConfig>(Application);
      TListItem* row = form->lvExperts->GetItems()->GetItem(0);
      EXPECT_EQ(row->GetSubItems()->Get(0), c.Shown);
      if (c.Chosen) row->GetSubItems()->Put(0, c.Chosen);
      form->btnOKClick(form->btnOK);
    }
    QMExperts::GlobalExperts->GetActionManager()->InitShortCuts(nullptr);
    EXPECT_EQ(expert->GetAddAction()->GetShortCut(), c.Kept) << c.Shown;
    EXPECT_EQ(expert->GetAction()->GetShortCut(), 0) << c.Shown;
    EXPECT_EQ(ShortCuts()->GetValue("AddtofavorCommand"), SysUtils::IntToStr(c.Kept));
    EXPECT_EQ(ShortCuts()->GetValue("FavorAction"), "0");
    TRegIniFile ini(QMExpert::GetQMRegPath());
    EXPECT_EQ(ini.ReadInteger("Favorites", "ShortCut", -1), c.Kept);
  }
}

TEST_F(QMFavoritesTest, TheAddCommandIsEnabledWithAFileInTheEditor) {
  TQMFavorExpert* expert = NewExpert();
  Start();
  TAction* add = expert->GetAddAction();
  // The enabled state is worked out during Update, so the test calls it after each change before
  // looking.
  add->Update();
  EXPECT_FALSE(add->GetEnabled());
  IDE().GetModules().OpenFile(Folder.File("Unit1.cpp", "int x;\r\n"));
  add->Update();
  EXPECT_TRUE(add->GetEnabled());
  expert->SetActive(false);
  add->Update();
  // The file is still open here; switching the expert off is enough to disable the command.
  EXPECT_FALSE(add->GetEnabled());
}

// A row stored behind the submenu's back shows only once the submenu is built again: after the
// add dialog stored an entry, and whenever the manager closes, but not after a cancelled add.
TEST_F(QMFavoritesTest, TheSubmenuIsRebuiltAfterAStoredEntryAndWheneverTheManagerCloses) {
  AddRow(-1, "/src/a.cpp", "a.cpp", ftItem);
  Table()->Close();
  TQMFavorExpert* expert = NewExpert();
  Start();
  IDE().GetModules().OpenFile(Folder.File("Unit1.cpp", "int x;\r\n"));
  // Both pointers are used through all the cases, which works because rebuilds keep the fixed
  // items.
  TMenuItem* add = expert->GetMenuItem()->GetItem(0);
  TMenuItem* config = expert->GetMenuItem()->GetItem(1);
  struct TCase {
    const char* Behind;  // the row stored behind the submenu's back first
    TMenuItem* Item;
    bool Store;  // the add dialog's OK
    std::vector<String> Expected;
  };
  // The rows pile up from case to case. The cancelled add hides b.cpp in the first case, and the
  // rebuild of the second brings it in together with c.cpp and the newly stored Unit1.cpp.
  const TCase cases[] = {
      {"b.cpp", add, false, {"a.cpp 2 click"}},
      {"c.cpp",
       add,
       true,
       {"a.cpp 2 click", "b.cpp 2 click", "c.cpp 2 click", "Unit1.cpp 2 click"}},
      {"d.cpp",
       config,
       false,
       {"a.cpp 2 click", "b.cpp 2 click", "c.cpp 2 click", "d.cpp 2 click", "Unit1.cpp 2 click"}},
  };
  std::vector<String> shown;
  for (const TCase& c : cases) {
    AddRow(-1, String("/src/") + c.Behind, c.Behind, ftItem);
    // Set anew in each round because it refers to the current case, which is gone once the round
    // ends.
    QMHostHooks::Hooks().ModalStep = [&](TCustomForm* form) {
      shown.push_back(form->ClassName());
      // The cast gives null for the manager, so nothing is pressed there; its closing alone has to
      // cause the rebuild.
      if (auto* dialog = dynamic_cast<TFormAddFavor*>(form); dialog && c.Store)
        dialog->ActionAdd->Execute();
      return false;
    };
    c.Item->Click();
    EXPECT_EQ(Favorites(expert), c.Expected) << c.Behind;
  }
  EXPECT_EQ(shown, (std::vector<String>{"TFormAddFavor", "TFormAddFavor", "TFormFavor"}));
}

TEST_F(QMFavoritesTest, AMissingStoreEndsTheLoadingOfTheExperts) {
  // The store has to be gone before Start, which is where the expert opens it.
  std::remove(Store.c_str());
  NewExpert();
  try {
    Start();
    FAIL() << "loading went on";
  } catch (ETinyDBError& e) {
    EXPECT_EQ(e.Message(), "Cannot open database file " + Store + ": the file does not exist");
  }
  // The error must not leave half-loaded experts or their menu behind.
  EXPECT_EQ(QMExperts::GlobalExperts, nullptr);
  EXPECT_EQ(QuillmateMenu(), nullptr);
  // The failed open must not put a new, empty store in place of the missing one.
  EXPECT_FALSE(SysUtils::FileExists(Store));
}

// Another process holding the store locked past the session's wait.
class QMFavoritesBusyStoreTest : public QMFavoritesTest {
 protected:
  void SetUp() override {
    QMFavoritesTest::SetUp();
    AddRow(-1, "/src/a.cpp", "a.cpp", ftItem);
    Table()->Close();
    // A short wait: the wait itself is the store's own (see its tests).
    QMDataModule::dmQM->DbSession->SetLockRetryCount(2);
    QMDataModule::dmQM->DbSession->SetLockWaitTime(10);
  }
  String Busy() const {
    return "Cannot open database file " + Store + ": the store is busy (database is locked)";
  }
};

TEST_F(QMFavoritesBusyStoreTest, AtStartUpItEndsTheLoadingOfTheExperts) {
  NewExpert();
  TStoreLock lock(Store);
  EXPECT_EQ(MessageOf<ETinyDBError>([&] { Start(); }), Busy());
  EXPECT_EQ(QMExperts::GlobalExperts, nullptr);
  EXPECT_EQ(QuillmateMenu(), nullptr);
}

TEST_F(QMFavoritesBusyStoreTest, LaterTheDialogsStayClosedAndTheSubmenuKeepsItsItemsUntilItIsFree) {
  TQMFavorExpert* expert = NewExpert();
  Start();
  ASSERT_EQ(Favorites(expert), std::vector<String>{"a.cpp 2 click"});
  std::vector<String> shown, errors;
  QMHostHooks::Hooks().ModalStep = [&](TCustomForm* form) {
    shown.push_back(form->ClassName());
    return false;
  };
  QMHostHooks::Hooks().ShowException = [&](const String& message) { errors.push_back(message); };
  AddRow(-1, "/src/b.cpp", "b.cpp", ftItem);
  IDE().GetModules().OpenFile(Folder.File("Unit1.cpp", "int x;\r\n"));
  TMenuItem* add = expert->GetMenuItem()->GetItem(0);
  TMenuItem* config = expert->GetMenuItem()->GetItem(1);
  {
    TStoreLock lock(Store);
    for (TMenuItem* item : {add, config}) {
      SCOPED_TRACE(item->GetName());
      errors.clear();
      item->Click();
      EXPECT_EQ(errors, std::vector<String>{Busy()});
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(Favorites(expert), std::vector<String>{"a.cpp 2 click"});
    }
  }
  // Free again: the next use opens the table, the manager shows, and the submenu is rebuilt.
  errors.clear();
  config->Click();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(shown, std::vector<String>{"TFormFavor"});
  EXPECT_EQ(Favorites(expert), (std::vector<String>{"a.cpp 2 click", "b.cpp 2 click"}));
}

// A chain of categories far deeper than a walk on the call stack could go: the submenu, both
// dialogs' trees, the rebuild and the unload all get through it, in the walk's order.
TEST_F(QMFavoritesTest, AChainDeeperThanTheCallStackLoadsRebuildsAndGoes) {
  constexpr int depth = 100000;
  std::vector<TStoredFavorite> rows;
  for (int id = 1; id <= depth; ++id)
    rows.push_back({id, id - 1 == 0 ? -1 : id - 1, "", "c" + SysUtils::IntToStr(id), 0});
  rows.push_back({depth + 1, depth, "/src/deep.cpp", "deep.cpp", 1});
  rows.push_back({depth + 2, depth, "", "b", 0});
  AppendStoredFavorites(Store, rows);
  TQMFavorExpert* expert = NewExpert();
  Start();
  IDE().GetModules().OpenFile(Folder.File("Unit1.cpp", "int x;\r\n"));
  // The last category's items, and how many levels lead there.
  auto bottom = [](const auto* item, int& levels) {
    levels = 0;
    while (item->GetCount() > 0 && item->GetItem(0)->GetCount() > 0) {
      item = item->GetItem(0);
      ++levels;
    }
    std::vector<String> texts;
    for (int i = 0; i < item->GetCount(); ++i) texts.push_back(item->GetItem(i)->GetCaption());
    return texts;
  };
  auto checkMenu = [&] {
    ASSERT_EQ(expert->GetMenuItem()->GetCount(), QMFavorites::FixedItems + 1);
    int levels = 0;
    EXPECT_EQ(bottom(expert->GetMenuItem()->GetItem(QMFavorites::FixedItems), levels),
              (std::vector<String>{"b", "deep.cpp"}));
    EXPECT_EQ(levels, depth - 1);
  };
  checkMenu();

  std::vector<int> depths;
  QMHostHooks::Hooks().ModalStep = [&](TCustomForm* form) {
    TTreeNode* node = nullptr;
    if (auto* add = dynamic_cast<TFormAddFavor*>(form)) node = add->GetRootNode();
    if (auto* manager = dynamic_cast<TFormFavor*>(form)) node = manager->GetRootNode();
    int levels = 0;
    while (node && node->GetCount() > 0) {
      node = node->GetItem(node->GetCount() - 1);
      ++levels;
    }
    depths.push_back(levels);
    return false;
  };
  expert->GetMenuItem()->GetItem(0)->Click();
  expert->GetMenuItem()->GetItem(1)->Click();
  // The add dialog shows categories only; the manager's last node below the chain is the entry.
  EXPECT_EQ(depths, (std::vector<int>{depth + 1, depth + 1}));
  checkMenu();
}

TEST_F(QMFavoritesTest, WalksEndAtRowsStoredInALoop) {
  // Rows 1 and 2 hold each other; a walk of level 1 that meets level 1 again does not go on.
  const int a = AddRow(-1, "", "a", ftCategory);
  const int b = AddRow(a, "", "b", ftCategory);
  const int c = AddRow(b, "x", "c", ftItem);
  TTinyTable* table = Table();
  table->Locate("ID", Variant(a));
  table->Edit();
  table->FieldByName("ParentID")->SetAsInteger(b);
  table->Post();
  std::vector<int> ids = QMFavorites::DescendantIDs(table, a);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{b, c}));

  table->SetFiltered(true);
  std::vector<String> seen;
  for (const QMFavorites::TWalkRow& row :
       QMFavorites::WalkTree(table, QMFavorites::TTreeRows::All, a))
    seen.push_back(row.Item->GetDisplayName());
  EXPECT_EQ(seen, (std::vector<String>{"b", "a", "c"}));
}
}  // namespace
