// The access layer's IDE objects found by name, project and environment options, and the
// installed components and packages.
#include "ideaccess/QMOTALib.h"

#include "AccessFixture.h"
#include "IDEForms.h"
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

using QMOTALibByName = AccessFixture;

TEST_F(QMOTALibByName, MainFormPaletteAndItsButtons) {
  EXPECT_EQ(GetIDEMainForm(), IDE().GetMainForm());
  EXPECT_EQ(GetAlignPalette(), IDE().GetAlignPalette());
  const struct {
    const char* Name;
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
  TComponent* impostor = new TComponent(IDE().GetMainForm());
  impostor->SetName("AlignPalette");
  EXPECT_THROW(GetAlignPalette(), EInvalidCast);
  delete impostor;
  IDE().GetAlignPalette()->SetName("AlignPalette");

  IDE().GetMainForm()->SetName("NotTheMainForm");
  EXPECT_EQ(MessageOf([] { GetIDEMainForm(); }), SNoMainForm);
  EXPECT_EQ(MessageOf([] { GetAlignBtnByName("bnLeft"); }), SNoMainForm);
  IDE().GetMainForm()->SetName("AppBuilder");
}

TEST_F(QMOTALibByName, EditorObjectsOfTheCurrentSourceEditorsViews) {
  EXPECT_EQ(GetEditorLocalMenu(0), nullptr);
  EXPECT_EQ(GetEditor(0), nullptr);
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "x");
  TForm* window = View(module)->Window->Form;
  EXPECT_EQ(GetEditorLocalMenu(0), window->FindComponent("EditorLocalMenu"));
  EXPECT_EQ(GetEditorLocalMenu(IntfPtr<IOTAEditView>(View(module))),
            window->FindComponent("EditorLocalMenu"));
  EXPECT_EQ(GetEditorLocalMenu(IntfPtr<IOTAEditView>()), nullptr);
  EXPECT_EQ(GetEditor(0), View(module)->Window->Control);
  EXPECT_EQ(GetEditor(1), nullptr);  // no such view

  IntfPtr<TFakeModule> bare = Fake->OpenUnit({{"Unit2.cpp", ""}}, Fake->NewWindow(false));
  Fake->Front(bare, View(bare));
  EXPECT_EQ(GetEditor(0), nullptr);
}

TEST_F(QMOTALibByName, EditorActionListsFoundInAnyCaseActionsExactly) {
  EXPECT_EQ(GetEditorActionModule(), IDE().GetEditorActionLists());
  EXPECT_NE(GetEditorActionList("clipboardactionlist"), nullptr);
  EXPECT_EQ(GetEditorActionList("NoSuchList"), nullptr);
  const struct {
    const char* List;
    const char* Action;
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
    delete action;
  }
}

TEST_F(QMOTALibByName, MessageViewIsShownWhenHidden) {
  TForm* view = IDE().GetMessageView();
  view->SetVisible(false);
  ViewMessageView();
  EXPECT_TRUE(view->GetVisible());
  ViewMessageView();
  EXPECT_TRUE(view->GetVisible());
  view->SetVisible(false);
  view->SetName("messageview");  // names of the screen's forms compare exactly
  ViewMessageView();
  EXPECT_FALSE(view->GetVisible());
  view->SetName("MessageView");
}

TEST_F(QMOTALibByName, ProjectOptions) {
  EXPECT_EQ(GetProjectOptions(nullptr), nullptr);
  IntfPtr<TFakeProject> given(new TFakeProject("Given.bpr"));
  EXPECT_EQ(GetProjectOptions(given).get(),
            static_cast<IOTAProjectOptions*>(given->Options.get()));

  IntfPtr<TFakeProjectGroup> group(new TFakeProjectGroup("Group.bpg"));
  IntfPtr<TFakeProject> active(new TFakeProject("Active.bpr"));
  group->Active = active;
  Fake->AddModule(group);
  IntfPtr<IOTAProjectOptions> options = GetProjectOptions(nullptr);
  EXPECT_EQ(options.get(), static_cast<IOTAProjectOptions*>(active->Options.get()));
  EXPECT_EQ(GetProjectOptionValue(options, "OutputDir"), "");
  SetProjectOptionValue(options, "OutputDir", "bin");
  EXPECT_EQ(GetProjectOptionValue(options, "OutputDir"), "bin");
  EXPECT_EQ(active->Options->Values["OutputDir"].VarType(), varString);
  active->Options->Values["IncludeVersionInfo"] = Variant(-1);
  EXPECT_EQ(GetProjectOptionValue(options, "IncludeVersionInfo"), "-1");

  EXPECT_EQ(AssertionOf([] { GetProjectOptionValue(nullptr, "OutputDir"); }), SOptionsNull);
  EXPECT_EQ(AssertionOf([] { SetProjectOptionValue(nullptr, "OutputDir", "x"); }), SOptionsNull);
}

#if QM_IDE_VERSION != 5
TEST_F(QMOTALibByName, VersionInfoKeysKeepEveryBitOfTheReference) {
  EXPECT_EQ(GetVersionInfoKeys(nullptr), 0);
  IntfPtr<TFakeProject> project(new TFakeProject("Project1.bpr"));
  TStringList keys;
  const std::intptr_t reference = reinterpret_cast<std::intptr_t>(&keys);
  project->Options->Values["Keys"] = Variant(static_cast<Int64>(reference));
  EXPECT_EQ(GetVersionInfoKeys(project), reference);
  // A reference above the 32-bit range as well.
  const Int64 high = Int64{0x7ABC} << 32 | 0x1234;
  project->Options->Values["Keys"] = Variant(high);
  EXPECT_EQ(GetVersionInfoKeys(project), static_cast<std::intptr_t>(high));
}
#endif

TEST_F(QMOTALibByName, EnvironmentOptionsAndAutoSaveDesktop) {
  EXPECT_EQ(GetEnvironmentOptions(), nullptr);
  EXPECT_EQ(GetEnvOptionValue("AutoSaveDesktop"), "");
  EXPECT_NO_THROW(SetEnvOptionValue("AutoSaveDesktop", "-1"));
  EXPECT_FALSE(IsAutoSaveDesktop());

  IntfPtr<TFakeOptions> options(new TFakeOptions);
  Fake->Environment = IntfPtr<IOTAEnvironmentOptions>(options.get());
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
  std::unique_ptr<TStringList> none(GetIDECompList());
  EXPECT_EQ(none->GetCount(), 0);
  Fake->Packages = {{"std", {"TButton", "TEdit"}}, {"empty", {}}, {"more", {"TButton"}}};
  std::unique_ptr<TStringList> list(GetIDECompList());
  EXPECT_EQ(list->GetCommaText(), "TButton,TEdit,TButton");
  Fake->Refused = {IOTAPackageServices::IID};
  EXPECT_THROW(GetIDECompList(), EIntfCastError);
}

TEST_F(QMOTALibByName, CodeRushIsFoundByItsPackagesFileName) {
  const char* key = QM_IDE_VERSION == 5 ? "Software\\Borland\\Delphi\\5.0\\Known IDE Packages"
                                        : "Software\\Borland\\Delphi\\6.0\\Known IDE Packages";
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
      TRegistry registry;
      registry.DeleteKey(key);
      if (!c.Names.empty()) {
        ASSERT_TRUE(registry.OpenKey(key, true));
        for (const String& name : c.Names) registry.WriteString(name, "Package");
      }
    }
    EXPECT_EQ(IsCodeRushInstalled(), c.Installed);
  }
  RefreshObjInsp();
}
}  // namespace
