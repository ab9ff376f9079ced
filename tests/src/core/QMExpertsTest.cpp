// The experts manager and the action manager: the menu and its built-in commands, the expert
// items with their icons and shortcut lines, the shortcut table and its refresh, and loading
// with its failure path.
#include "core/QMExperts.h"

#include "rtl/Classes.h"
#include "src/core/CoreFixture.h"
#include "src/core/TestFeatures.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

namespace {
// "caption|name" of each child of an item.
std::vector<String> Items(const TMenuItem* item) {
  std::vector<String> out;
  for (int i = 0; i < item->GetCount(); ++i)
    out.push_back(item->GetItem(i)->GetCaption() + "|" + item->GetItem(i)->GetName());
  return out;
}

std::vector<String> Lines(const TStrings* list) {
  std::vector<String> out;
  for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->Get(i));
  return out;
}

const std::vector<String> BuiltinItems = {"-|QMSeparator", "Configuration...|QMCONFIGMenuItem",
                                          "Help...|QMHELP"};

class QMExpertsTest : public CoreFixture {
 protected:
  void TearDown() override {
    Experts.reset();
    CoreFixture::TearDown();
  }

  // Makes the experts manager (which loads the registered features), held as the IDE holds it.
  void Start() { Experts = IntfPtr<IOTAWizard>(new TQMExperts); }
  TQMActionManager* Manager() const { return QMExperts::GlobalExperts->GetActionManager(); }
  TStringList* Table() const { return Manager()->GetShortCuts(); }
  TCustomAction* Action(const String& name) const {
    for (int i = 0; i < ActionList()->GetActionCount(); ++i)
      if (ActionList()->GetAction(i)->GetName() == name)
        return dynamic_cast<TCustomAction*>(ActionList()->GetAction(i));
    return nullptr;
  }

  IntfPtr<IOTAWizard> Experts;
  std::shared_ptr<TJournal> Journal = std::make_shared<TJournal>();
};

TEST_F(QMExpertsTest, WithNoFeatureTheMenuHoldsTheBuiltInCommands) {
  const int actionsBefore = ActionList()->GetActionCount();
  Start();
  ASSERT_NE(QuillmateMenu(), nullptr);
  EXPECT_EQ(QuillmateMenu()->GetCaption(), "Quillmate");
  EXPECT_EQ(QuillmateMenu()->GetMenuIndex(), 8);
  EXPECT_EQ(Items(QuillmateMenu()), BuiltinItems);
  EXPECT_EQ(Items(Manager()->GetHelpMenu()),
            (std::vector<String>{"Contents...|QMCONTENTSMenuItem", "HomePage|QMHOMEPAGEMenuItem",
                                 "-|QMSeparator2", "About...|QMABOUTMenuItem"}));
  EXPECT_EQ(Manager()->GetQMExpertsMenu(), QuillmateMenu());

  // The four built-in actions, with the properties CreateAction gives them, and no table lines.
  ASSERT_EQ(ActionList()->GetActionCount(), actionsBefore + 4);
  for (const char* name : {"QMCONFIG", "QMCONTENTS", "QMHOMEPAGE", "QMABOUT"}) {
    TCustomAction* action = Action(name);
    ASSERT_NE(action, nullptr) << name;
    EXPECT_EQ(action->GetOwner(), ActionList());
    EXPECT_EQ(action->GetCategory(), "Quillmate");
    EXPECT_TRUE(action->GetEnabled());
    EXPECT_TRUE(action->GetVisible());
    EXPECT_FALSE(action->GetChecked());
    EXPECT_EQ(action->GetImageIndex(), -1);
    EXPECT_EQ(action->GetShortCut(), 0);
    EXPECT_EQ(action->GetHelpContext(), 0);
    EXPECT_EQ(action->GetHint(), "");
    EXPECT_FALSE(action->GetOnExecute().IsEmpty());
    EXPECT_TRUE(action->GetOnUpdate().IsEmpty());
  }
  EXPECT_EQ(Table()->GetCount(), 0);
  EXPECT_TRUE(Manager()->GetShortCutTimer()->GetEnabled());
  EXPECT_EQ(Manager()->GetShortCutTimer()->GetInterval(), 10000u);
}

TEST_F(QMExpertsTest, TheWizardIsTheExpertsManager) {
  Start();
  EXPECT_EQ(Experts->GetIDString(), "wrenfield.QMExperts");
  EXPECT_EQ(Experts->GetName(), "QMExperts");
  EXPECT_EQ(Experts->GetState(), TWizardState{wsEnabled});
  IntfPtr<IQMEActionManager> manager;
  ASSERT_TRUE(Supports(Experts, manager));
  EXPECT_EQ(manager->GetQMExpertsMenu(), QuillmateMenu());
  EXPECT_TRUE(Supports<IQMEActionManager2>(Experts));
  EXPECT_NE(QMExperts::GlobalExperts, nullptr);
}

TEST_F(QMExpertsTest, ReleasingTheManagerTakesEverythingOutOfTheIDE) {
  const int actionsBefore = ActionList()->GetActionCount();
  const int menuBefore = MainMenu()->GetItems()->GetCount();
  auto* expert = RegisterExpert("A");
  Start();
  ASSERT_NE(QuillmateMenu(), nullptr);
  Experts.reset();
  EXPECT_EQ(QMExperts::GlobalExperts, nullptr);
  EXPECT_EQ(QuillmateMenu(), nullptr);
  EXPECT_EQ(MainMenu()->GetItems()->GetCount(), menuBefore);
  // Only the expert's own action stays; it belongs to the expert, which the registry holds.
  ASSERT_EQ(ActionList()->GetActionCount(), actionsBefore + 1);
  EXPECT_EQ(ActionList()->GetAction(actionsBefore), expert->GetAction());
  EXPECT_EQ(expert->GetAction()->GetClientCount(), 0);
}

TEST_F(QMExpertsTest, AMainMenuOfFewerThanEightItemsFailsWithNothingLeft) {
  TMenuItem* root = MainMenu()->GetItems();
  while (root->GetCount() > 7) delete root->GetItem(root->GetCount() - 1);
  const int actionsBefore = ActionList()->GetActionCount();
  EXPECT_THROW(Start(), EMenuError);
  EXPECT_EQ(QMExperts::GlobalExperts, nullptr);
  EXPECT_EQ(ActionList()->GetActionCount(), actionsBefore);
  EXPECT_EQ(QuillmateMenu(), nullptr);
}

TEST_F(QMExpertsTest, ExpertsGetItemsInOrderAboveTheSeparator) {
  static const Byte iconBytes[] = {0, 0, 1, 0, 1, 0,  16, 16, 0, 0, 1, 0, 32,
                                   0, 4, 0, 0, 0, 22, 0,  0,  0, 0, 0, 0, 0};
  TResourceRegistration resources(HInstance,
                                  {{RT_GROUP_ICON, "IDI_B", iconBytes, sizeof iconBytes},
                                   {RT_GROUP_ICON, "IDI_C", iconBytes, sizeof iconBytes}});
  auto* a = RegisterExpert("A", {}, Journal);
  a->GetAction()->SetImageIndex(5);
  RegisterExpert("B", {.IconResID = "IDI_B", .MenuItem = true}, Journal);
  RegisterExpert("C", {.IconResID = "IDI_C", .MenuItem = true, .ShortCutInPrepare = 16451},
                 Journal);
  // Settings are read before the item is made.
  Registry().CreateKey(HKEY_CURRENT_USER, BaseKey() + "\\Quillmate\\A");
  Registry().SetValue(HKEY_CURRENT_USER, BaseKey() + "\\Quillmate\\A", "ShortCut",
                      TRegValue::FromText("32833"));
  const int imagesBefore = ImageList()->GetCount();
  Start();

  EXPECT_EQ(Items(QuillmateMenu()),
            (std::vector<String>{"A|QMAMenuItem", "B|QMBMenuItem", "C|QMCMenuItem", BuiltinItems[0],
                                 BuiltinItems[1], BuiltinItems[2]}));
  // The item belongs to the action and shows it.
  TMenuItem* itemA = QuillmateMenu()->GetItem(0);
  EXPECT_EQ(itemA->GetOwner(), Action("QMA"));
  EXPECT_EQ(itemA->GetAction(), Action("QMA"));
  EXPECT_EQ(itemA->GetShortCut(), 32833);
  // Icons: none for A (its own image index stays), then B and C in the order added.
  EXPECT_EQ(Action("QMA")->GetImageIndex(), 5);
  EXPECT_EQ(Action("QMB")->GetImageIndex(), imagesBefore);
  EXPECT_EQ(Action("QMC")->GetImageIndex(), imagesBefore + 1);
  EXPECT_EQ(ImageList()->GetCount(), imagesBefore + 2);
  // A line per expert, after PrepareItem: C's line holds the shortcut PrepareItem gave.
  EXPECT_EQ(Lines(Table()), (std::vector<String>{"QMA=32833", "QMB=0", "QMC=16451"}));
  EXPECT_EQ(*Journal, (TJournal{"A.LoadSettings", "A.GetIcon", "B.LoadSettings", "B.GetIcon",
                                "B.PrepareItem QMBMenuItem", "C.LoadSettings", "C.GetIcon",
                                "C.PrepareItem QMCMenuItem"}));
}

TEST_F(QMExpertsTest, FeaturesWithoutAnActionAreLoadedButGetNoItem) {
  RegisterFeature(false, "WizardOnly", {}, Journal);
  RegisterFeature(true, "Enhancement", {.ConfigPage = true}, Journal);
  Start();
  EXPECT_EQ(*Journal, (TJournal{"WizardOnly.LoadSettings", "Enhancement.LoadSettings"}));
  EXPECT_EQ(Items(QuillmateMenu()), BuiltinItems);
  EXPECT_EQ(Table()->GetCount(), 0);

  auto* experts = QMExperts::GlobalExperts;
  EXPECT_EQ(experts->GetExpertCount(), 1);
  EXPECT_EQ(experts->GetEnhCount(), 1);
  EXPECT_EQ(IntfCast<IQMEWizard>(experts->GetExpert(0))->GetName(), "WizardOnly");
  EXPECT_EQ(IntfCast<IQMEWizard>(experts->GetEnhancement(0))->GetName(), "Enhancement");
  // Unlike the registry lookups, the manager's index access raises the list's error.
  EXPECT_THROW(experts->GetExpert(experts->GetExpertCount()), EListError);
  EXPECT_THROW(experts->GetEnhancement(-1), EListError);
}

// A feature that raises while it loads stops the loading: the exception leaves the manager's
// constructor, no later feature is loaded, and no menu stays in the IDE.
TEST_F(QMExpertsTest, ALoadingFailureStopsLoadingAndTakesTheMenuAway) {
  struct Row {
    const char* Failing;
    TFailAt At;
    const char* Message;
    TJournal Journal;
  };
  const Row rows[] = {
      {"B",
       TFailAt::LoadSettings,
       "B failed at LoadSettings",
       {"A.LoadSettings", "A.GetIcon", "B.LoadSettings"}},
      {"B",
       TFailAt::GetIcon,
       "B failed at GetIcon",
       {"A.LoadSettings", "A.GetIcon", "B.LoadSettings", "B.GetIcon"}},
      {"B",
       TFailAt::PrepareItem,
       "B failed at PrepareItem",
       {"A.LoadSettings", "A.GetIcon", "B.LoadSettings", "B.GetIcon", "B.PrepareItem QMBMenuItem"}},
      {"E1",
       TFailAt::LoadSettings,
       "E1 failed at LoadSettings",
       {"A.LoadSettings", "A.GetIcon", "B.LoadSettings", "B.GetIcon", "B.PrepareItem QMBMenuItem",
        "C.LoadSettings", "C.GetIcon", "E1.LoadSettings"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Message);
    Journal->clear();
    auto at = [&](const char* name) {
      return String(name) == row.Failing ? row.At : TFailAt::Nothing;
    };
    RegisterExpert("A", {.IconResID = "", .Fail = at("A")}, Journal);
    RegisterExpert("B", {.IconResID = "", .MenuItem = true, .Fail = at("B")}, Journal);
    RegisterExpert("C", {.IconResID = "", .Fail = at("C")}, Journal);
    RegisterFeature(true, "E1", {.ConfigPage = true, .Fail = at("E1")}, Journal);
    RegisterFeature(true, "E2", {.ConfigPage = true}, Journal);
    try {
      Start();
      ADD_FAILURE() << "loading did not fail";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), row.Message);
    }
    EXPECT_EQ(*Journal, row.Journal);
    EXPECT_EQ(QuillmateMenu(), nullptr);
    EXPECT_EQ(QMExperts::GlobalExperts, nullptr);
    for (const char* name : {"QMCONFIG", "QMCONTENTS", "QMHOMEPAGE", "QMABOUT"})
      EXPECT_EQ(Action(name), nullptr) << name;
    // The experts' own actions stay with the experts, without menu items.
    EXPECT_EQ(Action("QMA")->GetClientCount(), 0);
    QMExpert::Finalize();
    QMExpert::Initialize();
  }
}

TEST_F(QMExpertsTest, GlobalExpertsIsSetBeforeTheFeaturesLoad) {
  struct TProbe : TTestFeature {
    using TTestFeature::TTestFeature;
    void LoadSettings() override {
      SawManager = QMExperts::GlobalExperts && QMExperts::GlobalExperts->GetActionManager();
    }
    bool SawManager = false;
  };
  auto* probe = new TProbe("Probe", {});
  QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(probe)));
  Start();
  EXPECT_TRUE(probe->SawManager);
}

// ---------------------------------------------------------------------------------------------
// The shortcut table: a list of "name=shortcut" lines; lookups ignore case, the refresh finds
// actions case-sensitively and applies the value of the first line of the action's name.
TEST_F(QMExpertsTest, RefreshLaysTheTableOnTheMainActionList) {
  struct Row {
    std::vector<String> Lines;
    TShortCut Upper;  // the shortcut of action "QMA" afterwards (it starts at 9)
    TShortCut Lower;  // of action "qma"
  };
  const Row rows[] = {
      {{"QMA=16449"}, 16449, 9},
      // Two lines of one name: the first line's value, once per line.
      {{"QMA=1", "QMA=2"}, 1, 9},
      // Names find actions case-sensitively; the value is the first line of the name ignoring
      // case.
      {{"qma=5", "QMA=7"}, 5, 5},
      {{"Ghost=3", "QMA=4"}, 4, 9},
      {{"=6", "junk", "QMA=8"}, 8, 9},
      {{}, 9, 9},
  };
  Start();
  // Names are unique among an owner's components ignoring case, so "qma" has no owner.
  auto* upper = new TAction(ActionList());
  upper->SetName("QMA");
  upper->SetActionList(ActionList());
  auto lowerAction = std::make_unique<TAction>(nullptr);
  TAction* lower = lowerAction.get();
  lower->SetName("qma");
  lower->SetActionList(ActionList());

  for (const Row& row : rows) {
    SCOPED_TRACE(row.Lines.empty() ? String("no lines") : row.Lines[0]);
    Table()->Clear();
    for (const String& line : row.Lines) Table()->Add(line);
    upper->SetShortCut(9);
    lower->SetShortCut(9);
    Manager()->InitShortCuts(nullptr);
    EXPECT_EQ(upper->GetShortCut(), row.Upper);
    EXPECT_EQ(lower->GetShortCut(), row.Lower);
    // Lines that matched nothing stay.
    EXPECT_EQ(Table()->GetCount(), static_cast<int>(row.Lines.size()));
  }

  Table()->Clear();
  Table()->Add("QMA=x");
  EXPECT_THROW(Manager()->InitShortCuts(nullptr), EConvertError);
}

TEST_F(QMExpertsTest, RefreshRunsEveryTenSecondsAndWhenTheMenuOpens) {
  auto* expert = RegisterExpert("A");
  Start();
  TAction* action = expert->GetAction();
  Table()->SetValue("QMA", "16449");
  Application->AdvanceClock(9999);
  EXPECT_EQ(action->GetShortCut(), 0);
  Application->AdvanceClock(1);
  EXPECT_EQ(action->GetShortCut(), 16449);

  Table()->SetValue("QMA", "32833");
  QuillmateMenu()->Click();
  EXPECT_EQ(action->GetShortCut(), 32833);

  // A deleted line no longer touches the action.
  Table()->SetValue("QMA", "");
  action->SetShortCut(3);
  Application->AdvanceClock(10000);
  QuillmateMenu()->Click();
  EXPECT_EQ(action->GetShortCut(), 3);
}

TEST_F(QMExpertsTest, UpdateShortCutReplacesTheFirstLineOfTheName) {
  Start();
  Table()->Add("QMA=1");
  Table()->Add("QMA=2");
  Manager()->UpdateShortCut("qma", 16449);
  EXPECT_EQ(Lines(Table()), (std::vector<String>{"qma=16449", "QMA=2"}));
  try {
    Manager()->UpdateShortCut("Missing", 5);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "无效的Action Name，无法找到对应的ShortCut");
  }
  EXPECT_EQ(Lines(Table()), (std::vector<String>{"qma=16449", "QMA=2"}));
}

TEST_F(QMExpertsTest, RemoveExpertActionDeletesTheExactLineAndDisarmsTheAction) {
  auto* expert = RegisterExpert("A");
  RegisterExpert("B");
  Start();
  TAction* action = expert->GetAction();
  int ran = 0;
  action->SetOnExecute([&](TObject*) { ++ran; });
  action->SetOnUpdate([](TObject*) {});
  action->SetOnHint([](String&, bool&) {});
  Table()->Put(0, "qma=0");  // the line is found ignoring case
  IntfPtr<IQMEAction> ref(static_cast<IQMEAction*>(expert));
  Manager()->RemoveExpertAction(ref);
  EXPECT_EQ(Lines(Table()), std::vector<String>{"QMB=0"});
  EXPECT_TRUE(action->GetOnExecute().IsEmpty());
  EXPECT_TRUE(action->GetOnUpdate().IsEmpty());
  EXPECT_TRUE(action->GetOnHint().IsEmpty());
  // The item stays, bound to the inert action.
  EXPECT_EQ(QuillmateMenu()->GetItem(0)->GetAction(), action);

  // No line of that name and shortcut (the shortcut changed since): the error, table unchanged.
  for (TShortCut shortCut : {TShortCut{0}, TShortCut{16449}}) {
    action->SetShortCut(shortCut);
    try {
      Manager()->RemoveExpertAction(ref);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "无法删除ShortCut");
    }
    EXPECT_EQ(Lines(Table()), std::vector<String>{"QMB=0"});
  }
  EXPECT_EQ(ran, 0);
}

TEST_F(QMExpertsTest, HomePageOpensTheProductsAddress) {
  Start();
  Action("QMHOMEPAGE")->Execute();
  EXPECT_EQ(ShellCalls(),
            std::vector<String>{"ShellExecute(0, \"Open\", \"https://quillmate.example/\", \"\", "
                                "\"\", 1)"});
}
}  // namespace
