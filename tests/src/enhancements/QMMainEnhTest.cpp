// The main window enhancement: the tools toolbar built from the IDE's external tools list, its
// View command, its removal, the File menu changes of both builds, the settings with their page,
// and the unit's life.
#include "enhancements/MainWindow/QMMainEnh.h"

#include "IDEForms.h"
#include "core/QMBuild.h"
#include "enhancements/MainWindow/QMFormMainEnh.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "src/core/CoreFixture.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {
using namespace QMMainEnh;

class QMMainEnhTest : public CoreFixture {
 protected:
  void TearDown() override {
    delete Page;
    Page = nullptr;
    CoreFixture::TearDown();
  }

  // A new enhancement, registered as its unit registers it (the registry holds it).
  TQMMainEnhExpert* NewEnhancement() {
    auto* enhancement = new TQMMainEnhExpert;
    QMExpert::RegisterQMIDEEnh(IntfPtr<IInterface>(static_cast<IQMEWizard*>(enhancement)));
    return enhancement;
  }

  String TransferKey() const { return BaseKey() + "\\Transfer"; }
  String SettingsKey() const { return BaseKey() + "\\Quillmate\\MainEnh"; }

  // Tool `number` of the IDE's list; `program` names a file of the test's folder, made when
  // `exists`.
  void AddTool(int number, const String& title, const String& program, bool exists = true) {
    const String path = Files / program;
    if (exists) Files.File(program, "MZ");
    const String n = SysUtils::IntToStr(number);
    Registry().CreateKey(HKEY_CURRENT_USER, TransferKey());
    for (auto [name, value] : {std::pair<String, String>{"Title", title},
                               {"Path", path},
                               {"Params", "$EDNAME"},
                               {"WorkingDir", Files.Path()}})
      Registry().SetValue(HKEY_CURRENT_USER, TransferKey(), name + n, TRegValue::FromText(value));
  }
  void SetCount(const TRegValue& count) {
    Registry().CreateKey(HKEY_CURRENT_USER, TransferKey());
    Registry().SetValue(HKEY_CURRENT_USER, TransferKey(), "Count", count);
  }
  void SetSetting(const String& name, bool value) {
    Registry().CreateKey(HKEY_CURRENT_USER, SettingsKey());
    Registry().SetValue(HKEY_CURRENT_USER, SettingsKey(), name,
                        TRegValue::FromText(value ? "1" : "0"));
  }
  String Setting(const String& name) const {
    TRegValue value;
    return Registry().GetValue(HKEY_CURRENT_USER, SettingsKey(), name, value) ? value.Data
                                                                              : String("absent");
  }

  TToolBar* Toolbar() const { return Services().GetToolBar(ToolbarName); }
  TCustomAction* Action(const String& name) const {
    for (int i = 0; i < ActionList()->GetActionCount(); ++i)
      if (ActionList()->GetAction(i)->GetName() == name)
        return dynamic_cast<TCustomAction*>(ActionList()->GetAction(i));
    return nullptr;
  }
  // The names of the "Quillmate" actions named "Tools...", in list order (the IDE's own
  // "ToolsOptionsCommand" and the like are of category "Tools").
  std::vector<String> ToolActions() const {
    std::vector<String> names;
    for (int i = 0; i < ActionList()->GetActionCount(); ++i) {
      TContainedAction* action = ActionList()->GetAction(i);
      if (action->GetCategory() == "Quillmate" && action->GetName().rfind("Tools", 0) == 0)
        names.push_back(action->GetName());
    }
    return names;
  }
  // Captions of a menu item's children, "(hidden)" marking hidden ones.
  static std::vector<String> Captions(TMenuItem* item, int count = -1) {
    std::vector<String> captions;
    for (int i = 0; i < item->GetCount() && (count < 0 || i < count); ++i)
      captions.push_back(item->GetItem(i)->GetCaption() +
                         (item->GetItem(i)->GetVisible() ? "" : " (hidden)"));
    return captions;
  }
  TMenuItem* FileMenu() const { return MainMenu()->GetItems()->Find("File"); }

  // The enhancement's page, as the configuration dialog gets it.
  TFormMainEnh* OpenPage(TQMMainEnhExpert* enhancement) {
    delete Page;
    Page = static_cast<TFormMainEnh*>(enhancement->GetConfigPage(nullptr));
    return Page;
  }

  TAddinFiles Beside;  // the log
  TTempFolder Files;
  TFormMainEnh* Page = nullptr;
};

// ---- The tools toolbar ------------------------------------------------------------------------

// Three tools, the second naming a missing program: three entries, two actions and buttons,
// named from the tool numbers; the title loses its "&"; a button runs its own tool.
TEST_F(QMMainEnhTest, ToolsOfTheIDEsListBecomeActionsAndButtons) {
  AddTool(0, "&Calculator", "calc.exe");
  AddTool(1, "Gone", "gone.exe", false);
  AddTool(2, "Ed&it && Go", "edit.exe");
  SetCount(TRegValue::FromText("3"));
  auto* enhancement = NewEnhancement();
  const int images = ImageList()->GetCount();
  enhancement->InstallToolsbar();
  enhancement->LoadTools();

  ASSERT_EQ(enhancement->GetToolCount(), 3);
  EXPECT_FALSE(enhancement->GetTool(1)->GetValid());
  EXPECT_EQ(enhancement->GetTool(0)->GetParams(), "$EDNAME");
  EXPECT_EQ(enhancement->GetTool(2)->GetWorkingDir(), Files.Path());
  EXPECT_EQ(ToolActions(), (std::vector<String>{"Tools0", "Tools2"}));
  struct Expected {
    const char* Name;
    const char* Caption;
    int Tag;
  };
  for (const Expected& e :
       {Expected{"Tools0", "Calculator", 0}, Expected{"Tools2", "Edit  Go", 2}}) {
    TCustomAction* action = Action(e.Name);
    ASSERT_NE(action, nullptr) << e.Name;
    EXPECT_EQ(action->GetCaption(), e.Caption);
    EXPECT_EQ(action->GetHint(), e.Caption);
    EXPECT_EQ(action->GetCategory(), "Quillmate");
    EXPECT_EQ(action->GetTag(), e.Tag);
    EXPECT_EQ(action->GetOwner(), IDE().GetMainForm());
    EXPECT_TRUE(action->GetVisible());
  }
  EXPECT_EQ(Action("Tools0")->GetImageIndex(), images);
  EXPECT_EQ(ImageList()->GetCount(), images + 2);

  TToolBar* toolbar = Toolbar();
  ASSERT_NE(toolbar, nullptr);
  ASSERT_EQ(toolbar->GetButtonCount(), 2);
  EXPECT_EQ(toolbar->GetButton(0)->GetAction(), Action("Tools0"));
  EXPECT_EQ(toolbar->GetButton(1)->GetAction(), Action("Tools2"));
  EXPECT_EQ(toolbar->GetButton(1)->GetOwner(), toolbar);
  EXPECT_EQ(toolbar->GetButton(1)->GetStyle(), tbsButton);
  toolbar->GetButton(1)->Click();
  // Icons come from the programs that exist; the tool runs without its parameters.
  EXPECT_EQ(ShellCalls(), (std::vector<String>{"ExtractIcon(\"" + Files / "calc.exe" + "\", 0)",
                                               "ExtractIcon(\"" + Files / "edit.exe" + "\", 0)",
                                               "ShellExecute(0, \"open\", \"" + Files / "edit.exe" +
                                                   "\", \"\", \"\", 1)"}));
}

// "Count" as a text or a 32-bit integer gives the tools; anything else, or none, gives none. A
// count beyond the tools stored is held to them. An absent key is not made.
TEST_F(QMMainEnhTest, TheCountOfToolsIsReadAsTextOrInteger) {
  const std::uint8_t two[] = {2, 0, 0, 0};
  struct Case {
    const char* What;
    bool Present;
    TRegValue Count;
    int Tools;
    int Buttons;
  };
  const Case cases[] = {
      {"text", true, TRegValue::FromText("2"), 2, 2},
      {"integer", true, TRegValue::FromInteger(2), 2, 2},
      {"beyond the values", true, TRegValue::FromInteger(2147483647), 2, 2},
      {"binary", true, TRegValue::FromBinary(two, sizeof two), 0, 0},
      {"no number", true, TRegValue::FromText("two"), 0, 0},
      {"negative", true, TRegValue::FromText("-3"), 0, 0},
      {"absent", false, TRegValue(), 0, 0},
  };
  for (const Case& c : cases) {
    Registry().DeleteKey(HKEY_CURRENT_USER, TransferKey());
    if (c.Present) {
      AddTool(0, "A", "a.exe");
      AddTool(1, "B", "b.exe");
      SetCount(c.Count);
    }
    auto* enhancement = NewEnhancement();
    enhancement->InstallToolsbar();
    enhancement->LoadTools();
    EXPECT_EQ(enhancement->GetToolCount(), c.Tools) << c.What;
    EXPECT_EQ(Toolbar()->GetButtonCount(), c.Buttons) << c.What;
    EXPECT_EQ(Registry().KeyExists(HKEY_CURRENT_USER, TransferKey()), c.Present) << c.What;
    enhancement->UnInstallToolsbar();
    QMExpert::QMEIDEEnhList->Remove(static_cast<IQMEWizard*>(enhancement));
  }
}

// A huge count beside a huge tool number gives the tools stored and no more: a number holding
// no value makes no entry, the action keeps its tool number and runs its own tool.
TEST_F(QMMainEnhTest, AHugeCountBesideAHugeToolNumberGivesTheToolsStored) {
  AddTool(0, "A", "a.exe");
  AddTool(1999999999, "Z", "z.exe");
  SetCount(TRegValue::FromText("2000000000"));
  auto* enhancement = NewEnhancement();
  enhancement->InstallToolsbar();
  enhancement->LoadTools();
  ASSERT_EQ(enhancement->GetToolCount(), 2);
  EXPECT_EQ(enhancement->GetTool(1)->GetTitle(), "Z");
  EXPECT_EQ(ToolActions(), (std::vector<String>{"Tools0", "Tools1999999999"}));
  ASSERT_EQ(Toolbar()->GetButtonCount(), 2);
  Toolbar()->GetButton(1)->Click();
  ASSERT_FALSE(ShellCalls().empty());
  EXPECT_EQ(ShellCalls().back(),
            "ShellExecute(0, \"open\", \"" + Files / "z.exe" + "\", \"\", \"\", 1)");
}

// The toolbar is a copy of the standard toolbar, beside it; the View command sits in the list
// of "ViewStandardCommand"; the log follows every step.
TEST_F(QMMainEnhTest, TheToolbarCopiesTheStandardToolbar) {
  TToolBar* standard = IDE().GetStandardToolBar();
  standard->GetConstraints()->SetMinHeight(22);
  standard->GetConstraints()->SetMinWidth(40);
  standard->SetDockSite(true);
  standard->SetDragKind(dkDock);
  standard->SetDragMode(dmAutomatic);
  standard->SetShowHint(true);
  auto* popup = new TPopupMenu(IDE().GetMainForm());
  standard->SetPopupMenu(popup);
  NewEnhancement()->InstallToolsbar();

  TToolBar* toolbar = Toolbar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->ClassType(), standard->ClassType());
  EXPECT_EQ(toolbar->GetOwner(), standard->GetOwner());
  EXPECT_EQ(toolbar->GetParent(), standard->GetParent());
  EXPECT_EQ(toolbar->GetCaption(), "Tools");
  EXPECT_EQ(toolbar->GetImages(), standard->GetImages());
  EXPECT_EQ(toolbar->GetConstraints()->GetMinHeight(), 22);
  EXPECT_EQ(toolbar->GetConstraints()->GetMinWidth(), 40);
  EXPECT_TRUE(toolbar->GetDockSite());
  EXPECT_EQ(toolbar->GetDragKind(), dkDock);
  EXPECT_EQ(toolbar->GetDragMode(), dmAutomatic);
  EXPECT_EQ(toolbar->GetPopupMenu(), popup);
  EXPECT_TRUE(toolbar->GetShowHint());
  EXPECT_TRUE(toolbar->GetVisible());

  TCustomAction* view = Action("ViewToolsbarCommand");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetCaption(), "Toolsbar");
  EXPECT_EQ(view->GetCategory(), "View");
  EXPECT_EQ(view->GetOwner(), Application->GetMainForm());
  EXPECT_EQ(Beside.Read("Quillmate.log"),
            "->Find SysToolbar\r\n->Create MyToolbar\r\n->Set Parent\r\n"
            "->Set toolbar visible to true\r\n->successful generate ViewStdCmd\r\n");
}

// Without "StandardToolBar" nothing is built and no tool is loaded; without
// "ViewStandardCommand" the toolbar comes without View command, the last log line all the same.
TEST_F(QMMainEnhTest, MissingIDEObjectsLeaveOutWhatNeedsThem) {
  AddTool(0, "A", "a.exe");
  SetCount(TRegValue::FromInteger(1));
  delete Action("ViewStandardCommand");
  auto* enhancement = NewEnhancement();
  enhancement->InstallToolsbar();
  enhancement->LoadTools();
  EXPECT_NE(Toolbar(), nullptr);
  EXPECT_EQ(Action("ViewToolsbarCommand"), nullptr);
  EXPECT_NE(Beside.Read("Quillmate.log")
                .find("->Set toolbar visible to true\r\n"
                      "->successful generate ViewStdCmd\r\n"
                      "->Set Toolbtn visible to true\r\n"),
            String::npos);
  enhancement->UnInstallToolsbar();

  std::filesystem::remove(Beside.Path("Quillmate.log"));
  delete IDE().GetStandardToolBar();
  enhancement->InstallToolsbar();
  enhancement->LoadTools();
  EXPECT_EQ(Toolbar(), nullptr);
  EXPECT_EQ(enhancement->GetToolCount(), 0);
  EXPECT_EQ(ToolActions(), std::vector<String>{});
  EXPECT_FALSE(std::filesystem::exists(Beside.Path("Quillmate.log")));
}

// Switching off takes the View command, the tool actions and the toolbar away and leaves the
// add-in's other actions; switching on again builds everything anew.
TEST_F(QMMainEnhTest, RemovalTakesBackEverythingAndAReinstallBuildsAnew) {
  AddTool(0, "A", "a.exe");
  AddTool(1, "B", "b.exe");
  SetCount(TRegValue::FromInteger(2));
  auto* other = new TAction(IDE().GetMainForm());
  other->SetName("FavoritesAction");
  other->SetCategory("Quillmate");
  other->SetActionList(ActionList());
  auto* enhancement = NewEnhancement();
  enhancement->InstallToolsbar();
  enhancement->LoadTools();
  auto firstAction = Action("Tools0")->AliveToken();
  const int components = IDE().GetMainForm()->GetComponentCount();

  enhancement->UnInstallToolsbar();
  EXPECT_EQ(Toolbar(), nullptr);
  EXPECT_EQ(Action("ViewToolsbarCommand"), nullptr);
  EXPECT_EQ(ToolActions(), std::vector<String>{});
  EXPECT_FALSE(*firstAction);
  EXPECT_EQ(Action("FavoritesAction"), other);
  EXPECT_EQ(enhancement->GetToolCount(), 0);
  EXPECT_FALSE(enhancement->GetToolbarInstalled());
  enhancement->UnInstallToolsbar();  // nothing left to take

  enhancement->InstallToolsbar();
  enhancement->LoadTools();
  EXPECT_EQ(ToolActions(), (std::vector<String>{"Tools0", "Tools1"}));
  EXPECT_EQ(Toolbar()->GetButtonCount(), 2);
  EXPECT_NE(Action("ViewToolsbarCommand"), nullptr);
  EXPECT_EQ(IDE().GetMainForm()->GetComponentCount(), components);
}

// The View command toggles the toolbar; its update shows the toolbar's state as a check mark.
TEST_F(QMMainEnhTest, TheViewCommandTogglesTheToolbar) {
  NewEnhancement()->InstallToolsbar();
  TCustomAction* view = Action("ViewToolsbarCommand");
  ASSERT_NE(view, nullptr);
  for (bool visible : {false, true, false}) {
    view->Execute();
    view->Update();
    EXPECT_EQ(Toolbar()->GetVisible(), visible);
    EXPECT_EQ(view->GetChecked(), visible);
  }
}

// A tool whose program goes away loses its button at the next update, and gets it back when
// the program returns; an update that fails is logged, not raised.
TEST_F(QMMainEnhTest, UpdatesFollowTheProgramAndLogTheirFailures) {
  AddTool(0, "A", "a.exe");
  SetCount(TRegValue::FromInteger(1));
  auto* enhancement = NewEnhancement();
  enhancement->InstallToolsbar();
  enhancement->LoadTools();
  TCustomAction* action = Action("Tools0");
  std::filesystem::remove(Files / "a.exe");
  ActionList()->UpdateActions();
  EXPECT_FALSE(action->GetVisible());
  EXPECT_FALSE(Toolbar()->GetButton(0)->GetVisible());
  Files.File("a.exe", "MZ");
  ActionList()->UpdateActions();
  EXPECT_TRUE(Toolbar()->GetButton(0)->GetVisible());

  std::filesystem::remove(Beside.Path("Quillmate.log"));
  action->SetTag(7);
  EXPECT_NO_THROW(action->Update());
  EXPECT_NO_THROW(enhancement->UpdateTool(nullptr));
  EXPECT_EQ(Beside.Read("Quillmate.log"),
            "Exception occuring at UpdateTool\r\nException occuring at UpdateTool\r\n");
  EXPECT_THROW(action->Execute(), EListError);
}

// ---- Settings and the page --------------------------------------------------------------------

// The page shows the settings; the box of the other build's option is disabled, still shows its
// value and hands it back on OK, so the other build's setting survives.
TEST_F(QMMainEnhTest, ThePageShowsAllSettingsAndDisablesTheOtherBuilds) {
  SetSetting("InstallNewMenu", true);
  SetSetting("MoveNewMenu", true);
  auto* enhancement = NewEnhancement();
  enhancement->LoadSettings();
  TFormMainEnh* page = OpenPage(enhancement);
  EXPECT_EQ(page->ckbToolbar->GetCaption(), "Install Tools Toolbar");
  EXPECT_EQ(page->chkNewMenu->GetCaption(),
            "Install New Unit and  New  DataModule  to File Menu(Only for D5/C5)");
  EXPECT_EQ(page->chkMoveMenu->GetCaption(),
            "Change New menuitems under File Menu to D5/C5 style(Only for D6/C6)");
  EXPECT_FALSE(page->GetInstallToolbar());
  EXPECT_TRUE(page->GetInstallNewMenu());
  EXPECT_TRUE(page->GetMoveNewMenu());
  EXPECT_EQ(page->chkNewMenu->GetEnabled(), QMBuild::IsIDE5);
  EXPECT_EQ(page->chkMoveMenu->GetEnabled(), QMBuild::IsIDE6);
  EXPECT_TRUE(page->ckbToolbar->GetEnabled());

  // This build's option off, the toolbar on.
  if constexpr (QMBuild::IsIDE5)
    page->SetInstallNewMenu(false);
  else
    page->SetMoveNewMenu(false);
  page->SetInstallToolbar(true);
  enhancement->SaveSettings();
  EXPECT_EQ(Setting("InstallToolsbar"), "1");
  EXPECT_EQ(Setting(QMBuild::IsIDE5 ? "InstallNewMenu" : "MoveNewMenu"), "0");
  EXPECT_EQ(Setting(QMBuild::IsIDE5 ? "MoveNewMenu" : "InstallNewMenu"), "1");
  EXPECT_NE(Toolbar(), nullptr);
}

// Absent settings read false and install nothing; the section holds no "Active".
TEST_F(QMMainEnhTest, SettingsDefaultToOffAndOnlyOKRemoves) {
  auto* enhancement = NewEnhancement();
  enhancement->LoadSettings();
  EXPECT_FALSE(enhancement->GetInstallToolsbar());
  EXPECT_FALSE(enhancement->GetInstallNewMenu());
  EXPECT_FALSE(enhancement->GetMoveNewMenu());
  EXPECT_EQ(Toolbar(), nullptr);

  // Loading installs; loading again with the toolbar there builds nothing new.
  SetSetting("InstallToolsbar", true);
  enhancement->LoadSettings();
  TToolBar* first = Toolbar();
  ASSERT_NE(first, nullptr);
  OpenPage(enhancement);
  enhancement->SaveSettings();
  EXPECT_EQ(Toolbar(), first);
  EXPECT_EQ(Setting("Active"), "absent");

  // OK with the box off removes it; OK again with no toolbar removes nothing.
  Page->SetInstallToolbar(false);
  enhancement->SaveSettings();
  EXPECT_EQ(Toolbar(), nullptr);
  enhancement->SaveSettings();
  EXPECT_EQ(Setting("InstallToolsbar"), "0");

  // Without a live page the settings stand as they are.
  Page->SetInstallToolbar(true);
  delete Page;
  Page = nullptr;
  enhancement->SaveSettings();
  EXPECT_EQ(Setting("InstallToolsbar"), "0");
}

// ---- The File menu ----------------------------------------------------------------------------

TEST_F(QMMainEnhTest, IDE6MovesTheNewItemsIntoTheFileMenuAndBack) {
  if constexpr (QMBuild::IsIDE5) GTEST_SKIP() << "QuillmateC6 only";
  auto* enhancement = NewEnhancement();
  const std::vector<String> fileBefore = Captions(FileMenu());
  const std::vector<String> newBefore = Captions(enhancement->GetNewMenu());

  SetSetting("MoveNewMenu", true);
  enhancement->LoadSettings();
  const std::vector<String> moved{
      "New...",       "New Application", "CLX Application", "New DataModule",
      "New Form",     "New Frame",       "New Unit",        "-",
      "&New (hidden)"};
  EXPECT_EQ(Captions(FileMenu(), 9), moved);
  EXPECT_EQ(Captions(enhancement->GetNewMenu()), std::vector<String>{"-"});
  enhancement->MoveNewMenu();  // made once only
  EXPECT_EQ(Captions(FileMenu(), 9), moved);
  EXPECT_EQ(FileMenu()->GetCount(), static_cast<int>(fileBefore.size()) + 8);
  EXPECT_EQ(FileMenu()->GetItem(7)->GetName(), "SepItem");

  OpenPage(enhancement)->SetMoveNewMenu(false);
  enhancement->SaveSettings();
  EXPECT_EQ(Captions(FileMenu()), fileBefore);
  EXPECT_EQ(Captions(enhancement->GetNewMenu()), newBefore);
  enhancement->UnMoveNewMenu();  // nothing to undo
  EXPECT_EQ(Captions(FileMenu()), fileBefore);
  EXPECT_EQ(MainMenu()->FindComponent("SepItem"), nullptr);
}

// Without "FileNewUnitItem" the moves add no separator and leave "FileNewItem"; a later move
// finds nothing left to move. Without "N3", "Other..." goes back to the end of File|New.
// Without "FileNewItem" File|New shows again all the same once its items are back.
TEST_F(QMMainEnhTest, IDE6MenuWithoutSomeItems) {
  if constexpr (QMBuild::IsIDE5) GTEST_SKIP() << "QuillmateC6 only";
  auto* enhancement = NewEnhancement();
  delete IDE().GetMainForm()->FindComponent("FileNewUnitItem");
  enhancement->MoveNewMenu();
  enhancement->MoveNewMenu();
  EXPECT_EQ(Captions(FileMenu(), 6),
            (std::vector<String>{"New Application", "CLX Application", "New DataModule", "New Form",
                                 "New Frame", "&New (hidden)"}));
  EXPECT_EQ(Captions(enhancement->GetNewMenu()), (std::vector<String>{"-", "Other..."}));

  RestartIDE(6);
  delete IDE().GetMainForm()->FindComponent("N3");
  enhancement->MoveNewMenu();
  enhancement->UnMoveNewMenu();
  EXPECT_EQ(Captions(enhancement->GetNewMenu()),
            (std::vector<String>{"Application", "CLX Application", "DataModule", "Form", "Frame",
                                 "Unit", "Other..."}));
  EXPECT_TRUE(enhancement->GetNewMenu()->GetVisible());

  RestartIDE(6);
  delete IDE().GetMainForm()->FindComponent("FileNewItem");
  enhancement->MoveNewMenu();
  EXPECT_FALSE(enhancement->GetNewMenu()->GetVisible());
  enhancement->UnMoveNewMenu();
  EXPECT_EQ(Captions(enhancement->GetNewMenu(), 6),
            (std::vector<String>{"Application", "CLX Application", "DataModule", "Form", "Frame",
                                 "Unit"}));
  EXPECT_TRUE(enhancement->GetNewMenu()->GetVisible());
}

TEST_F(QMMainEnhTest, IDE5AddsNewDataModuleAndShowsNewUnit) {
  if constexpr (QMBuild::IsIDE6) GTEST_SKIP() << "QuillmateC5 only";
  auto* enhancement = NewEnhancement();
  const std::vector<String> before = Captions(FileMenu());
  SetSetting("InstallNewMenu", true);
  enhancement->LoadSettings();
  enhancement->InstallNewMenu();  // made once only
  ASSERT_EQ(FileMenu()->GetCount(), static_cast<int>(before.size()) + 1);
  TMenuItem* item = FileMenu()->GetItem(5);
  EXPECT_EQ(item->GetName(), "FileNewDataModuleItem");
  EXPECT_EQ(item->GetOwner(), MainMenu());
  EXPECT_EQ(item->GetAction(), IDE().FindAction("FileNewDataModuleCommand"));
  EXPECT_EQ(item->GetCaption(), "New Data Module");
  EXPECT_TRUE(FileMenu()->Find("New Unit")->GetVisible());

  OpenPage(enhancement)->SetInstallNewMenu(false);
  enhancement->SaveSettings();
  EXPECT_EQ(Captions(FileMenu()), before);
  enhancement->UnInstallNewMenu();  // nothing to undo
  EXPECT_EQ(Captions(FileMenu()), before);

  // Without the IDE action the item is bound to nothing and has no caption.
  delete IDE().FindAction("FileNewDataModuleCommand");
  enhancement->InstallNewMenu();
  EXPECT_EQ(FileMenu()->GetItem(5)->GetAction(), nullptr);
  EXPECT_EQ(FileMenu()->GetItem(5)->GetCaption(), "");
}

// ---- The unit ---------------------------------------------------------------------------------

// The switch decides whether the unit registers the enhancement; its finalization takes the
// toolbar back while the IDE still exists.
TEST_F(QMMainEnhTest, TheUnitRegistersByItsSwitchAndTakesTheToolbarBack) {
  Beside.Write("Quillmate.ini", "[Quillmate]\r\nInstallMainEnh=false\r\n");
  QMMainEnh::Initialize();
  EXPECT_EQ(QMExpert::QMEIDEEnhList->GetCount(), 0);

  Beside.Write("Quillmate.ini", "[Quillmate]\r\nInstallMainEnh=TRUE\r\n");
  QMMainEnh::Initialize();
  ASSERT_EQ(QMExpert::QMEIDEEnhList->GetCount(), 1);
  IntfPtr<IQMEWizard> wizard = IntfCast<IQMEWizard>(QMExpert::GetQMEEnhByIndex(0));
  EXPECT_EQ(wizard->GetName(), "MainEnh Expert");
  EXPECT_EQ(wizard->GetIDString(), "Quillmate.ToolbarExpert");
  EXPECT_EQ(IntfCast<IQMEIDEEnhConfigIntf>(wizard)->GetPageCaption(), "MainForm");
  SetSetting("InstallToolsbar", true);
  wizard->LoadSettings();
  ASSERT_NE(Toolbar(), nullptr);
  wizard.reset();

  QMMainEnh::Finalize();
  EXPECT_EQ(Toolbar(), nullptr);
  EXPECT_EQ(Action("ViewToolsbarCommand"), nullptr);
}
}  // namespace
