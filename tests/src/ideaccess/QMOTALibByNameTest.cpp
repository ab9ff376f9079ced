// The access layer's IDE objects found by name, project and environment options, and the
// installed components and packages, against the IDE model; option values the model's options
// never hold are shown on the fakes.
#include "ideaccess/QMOTALib.h"

#include "AccessFixture.h"
#include "HostAccess.h"
#include "IDEForms.h"
#include "IDEProjects.h"
#include "TestSupport.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
using namespace QMOTALib;

using QMOTALibByName = HostAccess;
using QMOTALibByNameFake = AccessFixture;

// The lookups go by component name, so the test renames the model's own objects to make them miss
// and puts each name back before a later step relies on it.
TEST_F(QMOTALibByName, MainFormPaletteAndItsButtons) {
  EXPECT_EQ(GetIDEMainForm(), IDE().GetMainForm());
  EXPECT_EQ(GetAlignPalette(), IDE().GetAlignPalette());
  const struct {
    const char* Name;
    // "bnleft" differs from a real button's name only in case, so the match is exact; a name that
    // yields no speed button gives null rather than an error.
    bool Found;
  } buttons[] = {{"bnLeft", true}, {"bnTop", true}, {"bnleft", false}, {"Panel1", false}};
  for (const auto& b : buttons) {
    TSpeedButton* button = GetAlignBtnByName(b.Name);
    EXPECT_EQ(button != nullptr, b.Found) << b.Name;
    if (button) {
      EXPECT_EQ(button->GetName(), b.Name);
    }
  }

  // A component of that name but of another class: the class library's invalid cast.
  IDE().GetAlignPalette()->SetName("Elsewhere");
  EXPECT_EQ(GetAlignPalette(), nullptr);
  EXPECT_EQ(GetAlignBtnByName("bnLeft"), nullptr);
  // The impostor belongs to the main form, where the palette is looked up. The real palette has
  // given up the name by now, and the impostor is deleted before the palette takes it back, so two
  // components never hold it at once.
  TComponent* impostor = new TComponent(IDE().GetMainForm());
  impostor->SetName("AlignPalette");
  EXPECT_THROW(GetAlignPalette(), EInvalidCast);
  delete impostor;
  IDE().GetAlignPalette()->SetName("AlignPalette");

  // A missing palette gives null, but a missing main form raises. The button lookup raises the
  // same message because it has to get through the main form first.
  IDE().GetMainForm()->SetName("NotTheMainForm");
  EXPECT_EQ(MessageOf([] { GetIDEMainForm(); }), SNoMainForm);
  EXPECT_EQ(MessageOf([] { GetAlignBtnByName("bnLeft"); }), SNoMainForm);
  IDE().GetMainForm()->SetName("AppBuilder");
}

TEST_F(QMOTALibByName, EditorObjectsOfTheCurrentSourceEditorsViews) {
  // With no source open, index 0 already names no view and both lookups answer null.
  EXPECT_EQ(GetEditorLocalMenu(0), nullptr);
  EXPECT_EQ(GetEditor(0), nullptr);
  THostSourceEditor* source = Source(Open("Unit1.cpp", "x"), "Unit1.cpp");
  // The new window also shows the open source, which gives it a second view; the count is asserted
  // before indexes 0 and 1 are used.
  TEditWindow* second = Modules().NewEditWindow();
  // View 1 is the one in the second window.
  ASSERT_EQ(source->GetEditViewCount(), 2);
  TEditWindow* first = Modules().GetEditWindow(0);
  EXPECT_EQ(GetEditorLocalMenu(0), first->GetLocalMenu());
  EXPECT_EQ(GetEditorLocalMenu(1), second->GetLocalMenu());
  EXPECT_EQ(GetEditorLocalMenu(IntfPtr<IOTAEditView>(source->ViewIn(second))),
            second->GetLocalMenu());
  // The typed empty pointer selects the overload that takes a view, which answers null just as a
  // bad index does.
  EXPECT_EQ(GetEditorLocalMenu(IntfPtr<IOTAEditView>()), nullptr);
  EXPECT_EQ(GetEditor(0), first->GetEditor());
  EXPECT_EQ(GetEditor(1), second->GetEditor());
  EXPECT_EQ(GetEditor(2), nullptr);  // no such view
}

TEST_F(QMOTALibByName, EditorActionListsFoundInAnyCaseActionsExactly) {
  EXPECT_EQ(GetEditorActionModule(), IDE().GetEditorActionLists());
  EXPECT_NE(GetEditorActionList("clipboardactionlist"), nullptr);
  EXPECT_EQ(GetEditorActionList("NoSuchList"), nullptr);
  const struct {
    const char* List;
    const char* Action;
    // EditPasteItem sits in ClipboardActionList, so asking BaseActionList for it misses: the
    // search stays within the named list.
    bool Found;
  } cases[] = {
      {"ClipboardActionList", "EditPasteItem", true},
      {"CLIPBOARDACTIONLIST", "EditPasteItem", true},
      {"ClipboardActionList", "editpasteitem", false},
      {"NoSuchList", "EditPasteItem", false},
      {"BaseActionList", "EditPasteItem", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.List << " " << c.Action);
    TCustomAction* action = FindEditorActionByName(c.List, c.Action);
    EXPECT_EQ(action != nullptr, c.Found);
  }
}

TEST_F(QMOTALibByName, AddEditorLocalMenuPlacesTheActionAfterItsNeighbour) {
  // BaseActionList holds ecToggleFormUnit, ecOpenFileAtCursor and ecTopicSearch.
  const struct {
    const char* List;
    const char* After;
    // The list starts with its three actions at 0, 1 and 2. A blank neighbour puts the new action
    // first, at 0; after ecOpenFileAtCursor (1) it lands at 2; after the last one, or when the
    // neighbour is not found, it goes to the end, at 3.
    int Index;  // -1: not moved into any list
  } cases[] = {
      {"BaseActionList", "", 0},
      {"BaseActionList", "   ", 0},
      {"baseactionlist", "ecOpenFileAtCursor", 2},
      {"BaseActionList", "ecTopicSearch", 3},
      {"BaseActionList", "ecopenfileatcursor", 3},  // names of actions compare exactly
      {"BaseActionList", "Nothing", 3},
      {"BaseActionList", " ecToggleFormUnit", 3},   // only a blank name counts as none
      {"NoSuchList", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.List << " after '" << c.After << "'");
    TAction* action = new TAction(nullptr);
    action->SetName("QMNewAction");
    AddEditorLocalMenu(c.List, action, c.After);
    if (c.Index < 0) {
      EXPECT_EQ(action->GetActionList(), nullptr);
    } else {
      EXPECT_EQ(action->GetActionList(), GetEditorActionList("BaseActionList"));
      EXPECT_EQ(action->GetIndex(), c.Index);
    }
    // Deleting the action takes it out of the list again, so every case starts from the same three
    // entries and the expected indexes hold.
    delete action;
  }
}

TEST_F(QMOTALibByName, MessageViewIsShownWhenHidden) {
  TForm* view = IDE().GetMessageView();
  view->SetVisible(false);
  ViewMessageView();
  EXPECT_TRUE(view->GetVisible());
  // The second call finds the view already visible and must leave it so; a toggle would hide it
  // here.
  ViewMessageView();
  EXPECT_TRUE(view->GetVisible());
  view->SetVisible(false);
  view->SetName("messageview");  // names of the screen's forms compare exactly
  ViewMessageView();
  EXPECT_FALSE(view->GetVisible());
  view->SetName("MessageView");
}

TEST_F(QMOTALibByName, ProjectOptions) {
  // No project is open yet, so a null project has no current one to stand for and the result is
  // null.
  EXPECT_EQ(GetProjectOptions(nullptr), nullptr);
  THostProject::WriteProjectFile(Path("Project1.bpr"), {}, {{"OutputDir", "out"}});
  THostProject* project = Modules().OpenProject(Path("Project1.bpr"), true);
  ASSERT_NE(project, nullptr);
  // Now null means the open project, and passing that project explicitly must give the very same
  // options object.
  IntfPtr<IOTAProjectOptions> options = GetProjectOptions(nullptr);
  EXPECT_EQ(options.get(), static_cast<IOTAProjectOptions*>(&project->GetOptions()));
  EXPECT_EQ(GetProjectOptions(IntfPtr<IOTAProject>(project)).get(), options.get());
  EXPECT_EQ(GetProjectOptionValue(options, "OutputDir"), "out");
  SetProjectOptionValue(options, "OutputDir", "bin");
  EXPECT_EQ(GetProjectOptionValue(options, "OutputDir"), "bin");
  SetProjectOptionValue(options, "IncludeVersionInfo", "-1");
  EXPECT_EQ(GetProjectOptionValue(options, "IncludeVersionInfo"), "-1");
  EXPECT_EQ(GetProjectOptionValue(options, "NoSuchOption"), "");

  // Null options are a broken precondition and fail an assertion, unlike a null project or an
  // unknown option name, which give null and an empty string.
  EXPECT_EQ(AssertionOf([] { GetProjectOptionValue(nullptr, "OutputDir"); }), SOptionsNull);
  EXPECT_EQ(AssertionOf([] { SetProjectOptionValue(nullptr, "OutputDir", "x"); }), SOptionsNull);
}

#if QM_IDE_VERSION != 5
TEST_F(QMOTALibByName, VersionInfoKeysKeepEveryBitOfTheReference) {
  EXPECT_EQ(GetVersionInfoKeys(nullptr), 0);
  THostProject::WriteProjectFile(Path("Project1.bpr"), {}, {});
  THostProject* project = Modules().OpenProject(Path("Project1.bpr"), true);
  ASSERT_NE(project, nullptr);
  // The project's own key list, through the option "Keys", whatever the address.
  EXPECT_EQ(GetVersionInfoKeys(nullptr), reinterpret_cast<std::intptr_t>(&project->GetVersionKeys()));
  EXPECT_EQ(GetVersionInfoKeys(IntfPtr<IOTAProject>(project)),
            reinterpret_cast<std::intptr_t>(&project->GetVersionKeys()));
  // The value is 0x7ABC00001234. Cut to 32 bits it would become 0x1234 and the comparison below
  // would fail. It is only compared, never used as an address.
  const Int64 high = Int64{0x7ABC} << 32 | 0x1234;  // above the 32-bit range
  project->GetOptions().Put("Keys", Variant(high));
  EXPECT_EQ(GetVersionInfoKeys(nullptr), static_cast<std::intptr_t>(high));
}
#endif

TEST_F(QMOTALibByName, AutoSaveDesktopOfTheIDE) {
  EXPECT_EQ(GetEnvironmentOptions().get(),
            static_cast<IOTAEnvironmentOptions*>(&Services().GetEnvironment()));
  EXPECT_FALSE(IsAutoSaveDesktop());
  EXPECT_EQ(GetEnvOptionValue("AutoSaveDesktop"), "0");
  EnableAutoSaveDesktop();
  EXPECT_TRUE(IsAutoSaveDesktop());
  // Switching the option on must reach the model's module services, not just the stored option
  // text.
  EXPECT_TRUE(Modules().GetAutoSaveDesktop());
  SetEnvOptionValue("AutoSaveDesktop", "0");
  EXPECT_FALSE(IsAutoSaveDesktop());
}

// The test reads the option's text, so only "-1" counts, whatever else an IDE may hold there.
TEST_F(QMOTALibByNameFake, EnvironmentOptionsAndAutoSaveDesktop) {
  // The fake starts without environment options: reads give an empty string, a write is dropped
  // without raising, and auto save counts as off.
  EXPECT_EQ(GetEnvironmentOptions(), nullptr);
  EXPECT_EQ(GetEnvOptionValue("AutoSaveDesktop"), "");
  EXPECT_NO_THROW(SetEnvOptionValue("AutoSaveDesktop", "-1"));
  EXPECT_FALSE(IsAutoSaveDesktop());

  // This reference keeps the concrete type, so the cases can put variants straight into Values,
  // past the text-based setter.
  IntfPtr<TFakeOptions> options(new TFakeOptions);
  Fake->Environment = IntfPtr<IOTAEnvironmentOptions>(options.get());
  // The integer -1 counts because its text is "-1"; "-1 " does not, so the text is compared
  // untrimmed.
  const struct {
    Variant Value;
    bool On;
  } cases[] = {
      {Variant(), false},       {Variant(1), false},   {Variant(true), false},
      {Variant("-1 "), false},  {Variant("-1"), true}, {Variant(-1), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value.AsString());
    options->Values["AutoSaveDesktop"] = c.Value;
    EXPECT_EQ(IsAutoSaveDesktop(), c.On);
  }
  options->Values["AutoSaveDesktop"] = Variant(0);
  EnableAutoSaveDesktop();
  EXPECT_TRUE(IsAutoSaveDesktop());
  EXPECT_EQ(options->Values["AutoSaveDesktop"].AsString(), "-1");
  SetEnvOptionValue("Other", "x");
  EXPECT_EQ(GetEnvOptionValue("Other"), "x");
}

TEST_F(QMOTALibByName, ComponentListOfEveryPackageKeepsDuplicates) {
  THostPackageServices& packages = Services().GetPackageServices();
  packages.ClearPackages();
  // The caller owns the returned list, and gets an empty one rather than null when there are no
  // packages.
  std::unique_ptr<TStringList> none(GetIDECompList());
  EXPECT_EQ(none->GetCount(), 0);
  packages.AddPackage("std", {"TButton", "TEdit"});
  packages.AddPackage("empty", {});
  packages.AddPackage("more", {"TButton"});
  std::unique_ptr<TStringList> list(GetIDECompList());
  // Names follow package order, the empty package adds nothing, and TButton appears once for each
  // package that holds it.
  EXPECT_EQ(list->GetCommaText(), "TButton,TEdit,TButton");
}

TEST_F(QMOTALibByName, CodeRushIsFoundByItsPackagesFileName) {
  const char* key = QM_IDE_VERSION == 5 ? "Software\\Borland\\Delphi\\5.0\\Known IDE Packages"
                                        : "Software\\Borland\\Delphi\\6.0\\Known IDE Packages";
  // Only the part after the last backslash or drive colon is examined, in any case:
  // "d:CodeRushX.bpl" counts although it has no backslash.
  const struct {
    std::vector<String> Names;  // empty: no key at all
    bool Installed;
  } cases[] = {
      {{}, false},
      {{"c:\\bpl\\dclstd60.bpl"}, false},
      {{"c:\\CodeRush\\dclstd60.bpl"}, false},  // the folder does not count
      {{"c:\\bpl\\dclstd60.bpl", "c:\\bpl\\coderush60.bpl"}, true},
      {{"d:CodeRushX.bpl"}, true},
      {{"CODERUSH.bpl"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Names.empty() ? String("no key") : c.Names.back());
    {
      // The inner block destroys the registry object before the check reads the key. Deleting the
      // key first keeps one case's packages out of the next.
      TRegistry registry;
      registry.DeleteKey(key);
      if (!c.Names.empty()) {
        ASSERT_TRUE(registry.OpenKey(key, true));
        // The package path is the name of the registry value; the data is the same throughout, so
        // the names alone decide the outcome.
        for (const String& name : c.Names) registry.WriteString(name, "Package");
      }
    }
    EXPECT_EQ(IsCodeRushInstalled(), c.Installed);
  }
  // Nothing is asserted about the effect; the test only requires that the call returns without
  // raising.
  RefreshObjInsp();
}
}  // namespace
