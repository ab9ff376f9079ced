// The configuration dialog and the shortcut dialog, with features of the test's own: tool
// experts with and without their own settings dialog (IQMEConfig), one that manages its
// shortcuts itself (IQMEConfig2), one without a main action, and enhancements with settings
// pages. The dialogs run modally through the experts manager's commands, answered by the test
// as the user would (the host's modal step), or are driven through their handlers.
#include "core/QMConfig.h"

#include "core/QMExpert.h"
#include "core/QMExperts.h"
#include "core/QMShortCut.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "src/core/CoreFixture.h"
#include "src/core/TestFeatures.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/QMHostHooks.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace {
const TShortCut CtrlShiftF = Menus::TextToShortCut("Ctrl+Shift+F");
const TShortCut CtrlK = Menus::TextToShortCut("Ctrl+K");

// A tool expert on the real base class that may answer IQMEConfig (and IQMEConfig2). Its
// settings dialog, when it has one, writes "Configured" into its registry section at once.
class TConfigExpert : public TCustomQMExpert, public virtual IQMEConfig2 {
 public:
  enum TKind { Plain, Configurable, OwnShortCuts };
  TConfigExpert(String name, TKind kind, std::shared_ptr<TJournal> journal)
      : FName(std::move(name)), FKind(kind), FJournal(std::move(journal)) {
    FAction->SetName("QM" + FName);
    FAction->SetCaption(FName);
  }

  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    *obj = nullptr;
    if (iid == IQMEConfig2::IID || iid == IQMEConfig::IID) {
      if (FKind == Plain || (iid == IQMEConfig2::IID && FKind != OwnShortCuts))
        return E_NOINTERFACE;
      *obj = static_cast<IQMEConfig2*>(this);
      AddRef();
      return S_OK;
    }
    return TCustomQMExpert::QueryInterface(iid, obj);
  }

  String GetRegPath() override { return FName; }
  String GetIDString() override { return "Quillmate." + FName; }
  String GetName() override { return FName; }
  void SaveSettings() override {
    FJournal->push_back(FName + ".SaveSettings");
    TCustomQMExpert::SaveSettings();
  }
  void Configure() override {
    FJournal->push_back(FName + ".Configure cursor=" + SysUtils::IntToStr(Screen->GetCursor()));
    TRegIniFile(QMExpert::GetQMRegPath()).WriteBool(FName, "Configured", true);
    if (FailConfigure) throw Exception(FName + " cannot be configured");
  }
  void AfterConfig() override {}

  bool FailConfigure = false;

 private:
  String FName;
  TKind FKind;
  std::shared_ptr<TJournal> FJournal;
};

// An enhancement whose settings page is a form with one check box, "cbOption"; saving reads it.
class TPageEnhancement : public TNotifierObject,
                         public virtual IQMEWizard,
                         public virtual IQMEIDEEnhConfigIntf {
  using inherited = TNotifierObject;
  QM_INTERFACES(IQMEWizard, IQMEIDEEnhConfigIntf)
 public:
  TPageEnhancement(String caption, std::shared_ptr<TJournal> journal)
      : FCaption(std::move(caption)), FJournal(std::move(journal)) {}

  bool GetActive() override { return true; }
  void SetActive(bool) override {}
  String GetIDString() override { return String(); }
  String GetName() override { return String(); }
  TWizardState GetState() override { return TWizardState{wsEnabled}; }
  void LoadSettings() override {}
  void SaveSettings() override {
    FJournal->push_back(FCaption +
                        ".SaveSettings option=" + (Option && Option->GetChecked() ? "on" : "off"));
  }
  void Execute() override {}
  TForm* GetConfigPage(TComponent* owner) override {
    auto* page = new TForm(owner);
    page->SetName("Page" + SysUtils::IntToStr(++Pages));
    Option = new TCheckBox(page);
    Option->SetName("cbOption");
    Option->SetParent(page);
    Page = page;
    return page;
  }
  String GetPageCaption() override { return FCaption; }

  static inline int Pages = 0;
  TForm* Page = nullptr;
  TCheckBox* Option = nullptr;

 private:
  String FCaption;
  std::shared_ptr<TJournal> FJournal;
};

// Answers the modal forms that show, as the user would: one list of steps per form class, each
// step acting on the form (the form closes once a step sets its result).
class TUser {
 public:
  using TStep = std::function<void(TCustomForm* form)>;
  TUser() {
    QMHostHooks::Hooks().ModalStep = [this](TCustomForm* form) {
      std::deque<TStep>& steps = FSteps[form->ClassName()];
      if (steps.empty()) return false;
      TStep step = std::move(steps.front());
      steps.pop_front();
      step(form);
      return true;
    };
  }
  void On(const String& className, std::vector<TStep> steps) {
    for (TStep& s : steps) FSteps[className].push_back(std::move(s));
  }

 private:
  QMHostHooks::TScope FScope;  // the IDE's own hooks come back afterwards
  std::map<String, std::deque<TStep>> FSteps;
};

// The control of that name on a form, of the class asked for.
template <class T>
T* Control(TComponent* form, const String& name) {
  auto* c = dynamic_cast<T*>(form->FindComponent(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

class QMConfigTest : public CoreFixture {
 protected:
  void TearDown() override {
    Experts.reset();
    CoreFixture::TearDown();
  }

  TConfigExpert* AddExpert(const String& name, TConfigExpert::TKind kind) {
    auto* expert = new TConfigExpert(name, kind, Journal);
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(expert)));
    return expert;
  }
  TPageEnhancement* AddEnhancement(const String& caption) {
    auto* enh = new TPageEnhancement(caption, Journal);
    QMExpert::RegisterQMIDEEnh(IntfPtr<IInterface>(static_cast<IQMEWizard*>(enh)));
    return enh;
  }
  // The usual features: A (plain, shortcut Ctrl+Shift+F stored), B (its own settings dialog),
  // C (manages its shortcuts), D (no main action), and two enhancement pages.
  void AddUsualFeatures() {
    A = AddExpert("A", TConfigExpert::Plain);
    B = AddExpert("B", TConfigExpert::Configurable);
    C = AddExpert("C", TConfigExpert::OwnShortCuts);
    RegisterFeature(false, "D", {});
    Editor = AddEnhancement("Editor");
    Misc = AddEnhancement("Misc.");
    WriteSetting("A", "ShortCut", SysUtils::IntToStr(CtrlShiftF));
    WriteSetting("B", "Active", "0");
  }
  void WriteSetting(const String& section, const String& name, const String& value) {
    const String key = BaseKey() + "\\Quillmate\\" + section;
    Registry().CreateKey(HKEY_CURRENT_USER, key);
    Registry().SetValue(HKEY_CURRENT_USER, key, name, TRegValue::FromText(value));
  }
  String ReadSetting(const String& section, const String& name) {
    TRegValue value;
    if (!Registry().GetValue(HKEY_CURRENT_USER, BaseKey() + "\\Quillmate\\" + section, name, value))
      return "(none)";
    return value.Data;
  }
  // The experts manager, holding the features' menu items and the shortcut table.
  void Start() { Experts = IntfPtr<IOTAWizard>(new TQMExperts); }
  TQMActionManager* Manager() const { return QMExperts::GlobalExperts->GetActionManager(); }
  // A dialog made as the "Configuration..." command makes it, not shown.
  std::unique_ptr<TFormConfig> Dialog() { return std::make_unique<TFormConfig>(Application); }

  static std::vector<String> Rows(TFormConfig& form) {
    std::vector<String> rows;
    TListItems* items = form.lvExperts->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
      TListItem* row = items->GetItem(i);
      String text = row->GetCaption() + (row->GetChecked() ? " [x]" : " [ ]");
      for (int k = 0; k < row->GetSubItems()->GetCount(); ++k)
        text += " | " + row->GetSubItems()->Get(k);
      rows.push_back(text);
    }
    return rows;
  }
  static void SetRowShortCut(TFormConfig& form, int row, const String& text) {
    form.lvExperts->GetItems()->GetItem(row)->GetSubItems()->Put(0, text);
  }

  IntfPtr<IOTAWizard> Experts;
  std::shared_ptr<TJournal> Journal = std::make_shared<TJournal>();
  TConfigExpert* A = nullptr;
  TConfigExpert* B = nullptr;
  TConfigExpert* C = nullptr;
  TPageEnhancement* Editor = nullptr;
  TPageEnhancement* Misc = nullptr;
};

TEST_F(QMConfigTest, TheDialogComesFromItsLayout) {
  Start();
  auto form = Dialog();
  EXPECT_EQ(form->GetCaption(), "Quillmate Configuration");
  EXPECT_EQ(form->GetBorderStyle(), bsDialog);
  EXPECT_EQ(form->GetClientWidth(), 661);
  EXPECT_EQ(form->GetClientHeight(), 535);
  EXPECT_EQ(form->GetPixelsPerInch(), 120);
  EXPECT_EQ(form->GetFont()->GetName(), "MS Sans Serif");
  ASSERT_EQ(form->pgcConfig->GetPageCount(), 2);
  EXPECT_EQ(form->pgcConfig->GetPage(0)->GetCaption(), "Experts");
  EXPECT_EQ(form->pgcConfig->GetPage(1)->GetCaption(), "IDE Enhancements");
  EXPECT_EQ(form->gbExperts->GetCaption(), "Experts");
  TListView* list = form->lvExperts;
  EXPECT_EQ(list->GetViewStyle(), vsReport);
  EXPECT_TRUE(list->GetCheckboxes());
  EXPECT_TRUE(list->GetRowSelect());
  EXPECT_TRUE(list->GetReadOnly());
  EXPECT_FALSE(list->GetHideSelection());
  ASSERT_EQ(list->GetColumns()->GetCount(), 3);
  const std::pair<const char*, int> columns[] = {
      {"ExpertName", 185}, {"ShortCut", 148}, {"Category", 123}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->GetColumn(i)->GetCaption(), columns[i].first);
    EXPECT_EQ(list->GetColumn(i)->GetWidth(), columns[i].second);
  }
  EXPECT_EQ(form->btnConfig->GetCaption(), "Configure...");
  EXPECT_EQ(form->btnConfig->GetAction(), form->ActionConfig);
  EXPECT_EQ(form->btnShortCut->GetCaption(), "ShortCut");
  EXPECT_EQ(form->btnShortCut->GetAction(), form->ActionShortCut);
  EXPECT_EQ(form->ActionConfig->GetCaption(), "Config");
  EXPECT_EQ(form->btnHelp->GetCaption(), "Help");
  EXPECT_EQ(form->btnHelp->GetAction(), form->ActionHelp);
  EXPECT_EQ(form->btnOK->GetCaption(), "OK");
  EXPECT_EQ(form->btnCancel->GetModalResult(), mrCancel);
  EXPECT_EQ(form->pcIDE->GetAlign(), alClient);
  EXPECT_EQ(form->pcIDE->GetParent(), form->tsIDE);
  // Showing the dialog brings the "Experts" page to the front.
  form->pgcConfig->SetActivePageIndex(1);
  form->Show();
  EXPECT_EQ(form->pgcConfig->GetActivePage(), form->tsExperts);
}

TEST_F(QMConfigTest, RowsShowTheExpertsInRegistrationOrder) {
  AddUsualFeatures();
  Start();
  auto form = Dialog();
  EXPECT_EQ(Rows(*form), (std::vector<String>{"A [x] | Shift+Ctrl+F", "B [ ] | None",
                                              "C [x] | None", "D [x] | Not Supported"}));
  // The enhancements' pages, in registration order, each hosting the form its enhancement
  // made, owned by its tab sheet and filling it; the first one is in front.
  ASSERT_EQ(form->pcIDE->GetPageCount(), 2);
  EXPECT_EQ(form->pcIDE->GetPage(0)->GetCaption(), "Editor");
  EXPECT_EQ(form->pcIDE->GetPage(1)->GetCaption(), "Misc.");
  EXPECT_EQ(form->pcIDE->GetActivePageIndex(), 0);
  EXPECT_EQ(Editor->Page->GetOwner(), form->pcIDE->GetPage(0));
  EXPECT_EQ(Editor->Page->GetParent(), form->pcIDE->GetPage(0));
  EXPECT_EQ(Editor->Page->GetAlign(), alClient);
  EXPECT_EQ(Editor->Page->GetBorderStyle(), bsNone);
  EXPECT_TRUE(Editor->Page->GetVisible());
  // The pages go with the dialog.
  TForm* page = Editor->Page;
  auto alive = std::make_shared<bool>(true);
  struct TWatch : TComponent {
    std::shared_ptr<bool> Alive;
    TWatch(TComponent* page, std::shared_ptr<bool> alive) : TComponent(nullptr), Alive(alive) {
      page->FreeNotification(this);
    }
    void Notification(TComponent*, TOperation op) override {
      if (op == opRemove) *Alive = false;
    }
  } watch(page, alive);
  form.reset();
  EXPECT_FALSE(*alive);
}

TEST_F(QMConfigTest, WithoutTheExpertsManagerTheDialogFailsItsCheck) {
  // The creation handler's failure is shown, as the class library shows it; the dialog opens
  // with nothing in it.
  auto form = Dialog();
  EXPECT_EQ(Printed(), std::vector<String>{"error: GlobalExperts<>nil (QMConfig, line 81)"});
  EXPECT_EQ(form->lvExperts->GetItems()->GetCount(), 0);
  try {
    form->LoadExperts();
    FAIL() << "no assertion";
  } catch (EAssertionFailed& e) {
    EXPECT_EQ(e.UnitName(), "QMConfig");
    EXPECT_EQ(e.LineNumber(), 81);
  }
}

TEST_F(QMConfigTest, TheButtonsFollowTheSelectedRow) {
  AddUsualFeatures();
  Start();
  auto form = Dialog();
  struct TCase {
    int Row;  // -1: none selected
    bool ShortCut;
    bool Config;
  };
  const TCase cases[] = {
      {-1, false, false}, {0, true, false}, {1, true, true}, {2, false, true}, {3, false, false}};
  for (const TCase& c : cases) {
    form->lvExperts->SetItemIndex(c.Row);
    form->ActionShortCut->Update();
    form->ActionConfig->Update();
    EXPECT_EQ(form->ActionShortCut->GetEnabled(), c.ShortCut) << "row " << c.Row;
    EXPECT_EQ(form->ActionConfig->GetEnabled(), c.Config) << "row " << c.Row;
    EXPECT_EQ(form->btnShortCut->GetEnabled(), c.ShortCut) << "row " << c.Row;
    EXPECT_EQ(form->CanConfig(), c.Config) << "row " << c.Row;
  }
}

TEST_F(QMConfigTest, OkAppliesEveryRowAndSavesEveryFeature) {
  AddUsualFeatures();
  Start();
  TAction* actionA = A->GetAction();
  ASSERT_EQ(actionA->GetShortCut(), CtrlShiftF);
  auto form = Dialog();
  form->lvExperts->GetItems()->GetItem(0)->SetChecked(false);
  SetRowShortCut(*form, 0, "Ctrl+K");
  form->lvExperts->GetItems()->GetItem(1)->SetChecked(true);
  Editor->Option->SetChecked(true);
  Journal->clear();
  form->btnOKClick(form->btnOK);

  EXPECT_EQ(form->GetModalResult(), mrOk);
  // A: switched off (its action, and so its menu item, hidden) with its new shortcut on the
  // action and in the shortcut table.
  EXPECT_FALSE(A->GetActive());
  EXPECT_FALSE(actionA->GetVisible());
  EXPECT_EQ(actionA->GetShortCut(), CtrlK);
  EXPECT_EQ(Manager()->GetShortCuts()->GetValue("QMA"), SysUtils::IntToStr(CtrlK));
  EXPECT_TRUE(B->GetActive());
  EXPECT_TRUE(B->GetAction()->GetVisible());
  // An expert without shortcut keeps none; its line reads 0.
  EXPECT_EQ(B->GetAction()->GetShortCut(), 0);
  EXPECT_EQ(Manager()->GetShortCuts()->GetValue("QMB"), "0");
  // Every tool expert saved, in row order, then every enhancement, reading its page.
  EXPECT_EQ(*Journal, (TJournal{"A.SaveSettings", "B.SaveSettings", "C.SaveSettings",
                                "Editor.SaveSettings option=on", "Misc..SaveSettings option=off"}));
  EXPECT_EQ(ReadSetting("A", "Active"), "0");
  EXPECT_EQ(ReadSetting("A", "ShortCut"), SysUtils::IntToStr(CtrlK));
  EXPECT_EQ(ReadSetting("B", "Active"), "1");
  EXPECT_EQ(ReadSetting("B", "ShortCut"), "0");
}

// A row nobody touched hands back exactly what it was filled with, whatever kind of row it is:
// a named shortcut, none, a key without a name (Ctrl with key 0xE2, a stored -1), an expert that
// manages its own shortcuts, one without a main action. A shortcut cleared through the shortcut
// dialog is stored as none, and a reload shows every row as it was saved.
TEST_F(QMConfigTest, UntouchedRowsKeepTheirShortCutsThroughOkAndAReload) {
  struct TRow {
    const char* Name;
    TConfigExpert::TKind Kind;
    const char* Stored;  // "ShortCut" as stored, or null for none
    TShortCut Loaded;
    const char* Shown;
  };
  const TRow rows[] = {
      {"A", TConfigExpert::Plain, "24646", CtrlShiftF, "Shift+Ctrl+F"},
      {"B", TConfigExpert::Plain, nullptr, 0, "None"},
      {"E", TConfigExpert::Plain, "16610", 0x40E2, "$40E2"},
      {"F", TConfigExpert::Plain, "-1", 0xFFFF, "$FFFF"},
      {"C", TConfigExpert::OwnShortCuts, "16459", CtrlK, "Ctrl+K"},
  };
  auto registerAll = [&] {
    for (const TRow& r : rows) AddExpert(r.Name, r.Kind);
    RegisterFeature(false, "D", {});
  };
  registerAll();
  for (const TRow& r : rows)
    if (r.Stored) WriteSetting(r.Name, "ShortCut", r.Stored);
  Start();
  std::vector<String> shown;
  for (const TRow& r : rows) shown.push_back(String(r.Name) + " [x] | " + r.Shown);
  shown.push_back("D [x] | Not Supported");
  {
    auto form = Dialog();
    ASSERT_EQ(Rows(*form), shown);
    form->btnOKClick(form->btnOK);
  }
  auto actionOf = [](const String& name) {
    return IntfCast<IQMEAction>(QMExpert::GetQMExpertByName(name))->GetAction();
  };
  for (const TRow& r : rows) {
    EXPECT_EQ(actionOf(r.Name)->GetShortCut(), r.Loaded) << r.Name;
    EXPECT_EQ(Manager()->GetShortCuts()->GetValue("QM" + String(r.Name)),
              SysUtils::IntToStr(r.Loaded))
        << r.Name;
    EXPECT_EQ(ReadSetting(r.Name, "ShortCut"), SysUtils::IntToStr(r.Loaded)) << r.Name;
  }

  // A's shortcut cleared in the shortcut dialog.
  {
    auto form = Dialog();
    TUser user;
    user.On("TFormShortCut", {
                                 [](TCustomForm* f) {
                                   Control<THotKey>(f, "hkHotKey")->SetHotKey(0);
                                   Control<TButton>(f, "btnOK")->Click();
                                 },
                             });
    form->lvExperts->SetItemIndex(0);
    form->ActionShortCutExecute(form->ActionShortCut);
    shown[0] = "A [x] | None";
    EXPECT_EQ(Rows(*form), shown);
    form->btnOKClick(form->btnOK);
  }
  EXPECT_EQ(actionOf("A")->GetShortCut(), 0);
  EXPECT_EQ(ReadSetting("A", "ShortCut"), "0");

  // Unload and load again: the rows read as they were saved.
  Experts.reset();
  QMExpert::Finalize();
  QMExpert::Initialize();
  registerAll();
  Start();
  auto form = Dialog();
  EXPECT_EQ(Rows(*form), shown);
}

TEST_F(QMConfigTest, ARowWhoseTableLineIsMissingStopsOkWithTheRowsBeforeItApplied) {
  AddUsualFeatures();
  Start();
  auto form = Dialog();
  form->lvExperts->GetItems()->GetItem(0)->SetChecked(false);
  form->lvExperts->GetItems()->GetItem(1)->SetChecked(true);
  SetRowShortCut(*form, 1, "Ctrl+K");
  TStringList* table = Manager()->GetShortCuts();
  table->Delete(table->IndexOfName("QMB"));
  Journal->clear();
  try {
    form->btnOKClick(form->btnOK);
    FAIL() << "no exception";
  } catch (Exception& e) {
    EXPECT_EQ(e.Message(), "无效的Action Name，无法找到对应的ShortCut");
  }
  EXPECT_EQ(form->GetModalResult(), mrNone);
  EXPECT_EQ(*Journal, TJournal{"A.SaveSettings"});
  EXPECT_FALSE(A->GetActive());
  // B's flag is set before its shortcut fails; its shortcut and settings are not.
  EXPECT_TRUE(B->GetActive());
  EXPECT_EQ(B->GetAction()->GetShortCut(), 0);
  EXPECT_EQ(ReadSetting("B", "Active"), "0");
}

TEST_F(QMConfigTest, CancelAppliesNothingEvenAfterANewShortCutWasChosen) {
  AddUsualFeatures();
  Start();
  TUser user;
  user.On("TFormConfig", {
                             [](TCustomForm* f) {
                               auto* form = static_cast<TFormConfig*>(f);
                               form->lvExperts->GetItems()->GetItem(0)->SetChecked(false);
                               form->lvExperts->SetItemIndex(0);
                             },
                             [](TCustomForm* f) { Control<TButton>(f, "btnShortCut")->Click(); },
                             [](TCustomForm* f) { Control<TButton>(f, "btnCancel")->Click(); },
                         });
  user.On("TFormShortCut", {
                               [](TCustomForm* f) {
                                 Control<THotKey>(f, "hkHotKey")->SetHotKey(CtrlK);
                                 Control<TButton>(f, "btnOK")->Click();
                               },
                           });
  Journal->clear();
  Manager()->ShowConfigForm();
  EXPECT_TRUE(A->GetActive());
  EXPECT_EQ(A->GetAction()->GetShortCut(), CtrlShiftF);
  EXPECT_EQ(Manager()->GetShortCuts()->GetValue("QMA"), SysUtils::IntToStr(CtrlShiftF));
  EXPECT_EQ(*Journal, TJournal{});
  EXPECT_EQ(ReadSetting("A", "Active"), "(none)");
  // The dialog is gone: no form of its class is left.
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
    EXPECT_NE(Screen->GetCustomForm(i)->ClassName(), "TFormConfig");
}

TEST_F(QMConfigTest, TheMenuCommandShowsTheDialogAndOkAppliesTheChosenShortCut) {
  AddUsualFeatures();
  Start();
  TUser user;
  String shownInDialog;
  user.On("TFormConfig", {
                             [](TCustomForm* f) {
                               static_cast<TFormConfig*>(f)->lvExperts->SetItemIndex(0);
                               Control<TButton>(f, "btnShortCut")->Click();
                             },
                             [](TCustomForm* f) { Control<TButton>(f, "btnOK")->Click(); },
                         });
  user.On("TFormShortCut", {
                               [&](TCustomForm* f) {
                                 auto* hotKey = Control<THotKey>(f, "hkHotKey");
                                 shownInDialog = Menus::ShortCutToText(hotKey->GetHotKey());
                                 EXPECT_EQ(Screen->GetActiveControl(), hotKey);
                                 hotKey->SetHotKey(CtrlK);
                                 Control<TButton>(f, "btnOK")->Click();
                               },
                           });
  TMenuItem* item = QuillmateMenu()->Find("Configuration...");
  ASSERT_NE(item, nullptr);
  item->Click();
  EXPECT_EQ(shownInDialog, "Shift+Ctrl+F");
  EXPECT_EQ(A->GetAction()->GetShortCut(), CtrlK);
  EXPECT_EQ(Manager()->GetShortCuts()->GetValue("QMA"), SysUtils::IntToStr(CtrlK));
  EXPECT_EQ(ReadSetting("A", "ShortCut"), SysUtils::IntToStr(CtrlK));
}

TEST_F(QMConfigTest, TheShortCutDialogRefusesKeysWithoutModifierOrWithShiftAlone) {
  auto dialog = std::make_unique<TFormShortCut>(Application);
  EXPECT_EQ(dialog->GetCaption(), "Define ShortCut");
  EXPECT_EQ(dialog->GetBorderStyle(), bsDialog);
  EXPECT_EQ(dialog->GetClientWidth(), 248);
  EXPECT_EQ(dialog->GetClientHeight(), 125);
  EXPECT_EQ(dialog->gbShortCut->GetCaption(), "Define ShortCut");
  EXPECT_EQ(dialog->GetActiveControl(), dialog->hkHotKey);
  dialog->SetShortCut(CtrlShiftF);
  EXPECT_EQ(dialog->hkHotKey->GetHotKey(), CtrlShiftF);

  struct TCase {
    Word Key;
    bool Shift;
    bool Ctrl;
    const char* Result;
  };
  const TCase cases[] = {
      {'A', false, false, "Alt+A"},    {'A', true, false, "Alt+A"},
      {'A', false, true, "Ctrl+A"},    {'A', true, true, "Shift+Ctrl+A"},
      {VK_F5, false, false, "Alt+F5"},
  };
  for (const TCase& c : cases) {
    Windows::SetKeyDown(VK_SHIFT, c.Shift);
    Windows::SetKeyDown(VK_CONTROL, c.Ctrl);
    dialog->hkHotKey->Perform(WM_KEYDOWN, c.Key, 0);
    EXPECT_EQ(Menus::ShortCutToText(dialog->hkHotKey->GetHotKey()), c.Result);
  }
  Windows::SetKeyDown(VK_SHIFT, false);
  Windows::SetKeyDown(VK_CONTROL, false);
  // OK takes the control's shortcut; Cancel closes with the cancel result.
  EXPECT_EQ(dialog->GetShortCut(), CtrlShiftF);
  dialog->btnOK->Click();
  EXPECT_EQ(dialog->GetModalResult(), mrOk);
  EXPECT_EQ(Menus::ShortCutToText(dialog->GetShortCut()), "Alt+F5");
  EXPECT_EQ(dialog->btnCancel->GetModalResult(), mrCancel);
}

TEST_F(QMConfigTest, ConfigureOpensTheExpertsOwnDialogUnderTheHourglass) {
  AddUsualFeatures();
  Start();
  auto form = Dialog();
  // The expert's own settings take effect at once, whatever the dialog's outcome.
  form->lvExperts->SetItemIndex(1);
  Journal->clear();
  form->lvExpertsDblClick(form->lvExperts);
  EXPECT_EQ(*Journal, TJournal{"B.Configure cursor=" + SysUtils::IntToStr(crHourGlass)});
  EXPECT_EQ(Screen->GetCursor(), crDefault);
  EXPECT_EQ(ReadSetting("B", "Configured"), "1");

  // A failing dialog gives the cursor back too.
  B->FailConfigure = true;
  EXPECT_THROW(form->ActionConfigExecute(form->ActionConfig), Exception);
  EXPECT_EQ(Screen->GetCursor(), crDefault);

  // A double click on an expert without a settings dialog, or on no row, does nothing.
  Journal->clear();
  for (int row : {0, -1}) {
    form->lvExperts->SetItemIndex(row);
    form->lvExpertsDblClick(form->lvExperts);
    form->ActionConfigExecute(form->ActionConfig);
    form->ActionShortCutExecute(form->ActionShortCut);
  }
  EXPECT_EQ(*Journal, TJournal{});
}

TEST_F(QMConfigTest, HelpOpensTheTopicOfThePageInFront) {
  struct TCase {
    std::vector<String> Pages;  // the enhancements' captions
    bool ExpertsInFront;
    int EnhancementPage;  // in front on the enhancements' page
    int Context;
  };
  const TCase cases[] = {
      {{"Object Inspector", "Editor", "FormDesigner", "Misc.", "MainForm"}, true, 0, 5},
      {{"Object Inspector", "Editor", "FormDesigner", "Misc.", "MainForm"}, false, 0, 103},
      {{"Object Inspector", "Editor", "FormDesigner", "Misc.", "MainForm"}, false, 1, 101},
      {{"Object Inspector", "Editor", "FormDesigner", "Misc.", "MainForm"}, false, 2, 104},
      {{"Object Inspector", "Editor", "FormDesigner", "Misc.", "MainForm"}, false, 3, 105},
      {{"Object Inspector", "Editor", "FormDesigner", "Misc.", "MainForm"}, false, 4, 102},
      {{"editor", "Misc"}, false, 0, 6},  // compared exactly
      {{"editor", "Misc"}, false, 1, 6},
      {{}, false, -1, 6},  // no enhancement page at all
  };
  for (const TCase& c : cases) {
    QMExpert::Finalize();
    QMExpert::Initialize();
    for (const String& caption : c.Pages) AddEnhancement(caption);
    Start();
    auto form = Dialog();
    form->pgcConfig->SetActivePageIndex(c.ExpertsInFront ? 0 : 1);
    form->pcIDE->SetActivePageIndex(c.EnhancementPage);
    ShellService::GetShellService().ClearCalls();
    form->btnHelp->Click();
    const std::vector<String> calls = ShellCalls();
    ASSERT_FALSE(calls.empty());
    const String tail = ", 15, " + SysUtils::IntToStr(c.Context) + ")";
    EXPECT_TRUE(calls.back().ends_with(tail)) << calls.back() << " for " << c.Context;
    form.reset();
    Experts.reset();
  }
}

// The core with a feature, driven through the IDE as the user drives it: switching the expert
// off in the dialog hides its menu item, and the setting is there again after the library is
// unloaded and loaded anew.
TEST_F(QMConfigTest, SwitchingAnExpertOffHidesItsMenuItemAndStaysOffAfterANewLoad) {
  RegisterExpert("Probe");
  Start();
  TMenuItem* item = QuillmateMenu()->Find("Probe");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->GetVisible());
  {
    TUser user;
    user.On(
        "TFormConfig",
        {
            [](TCustomForm* f) {
              static_cast<TFormConfig*>(f)->lvExperts->GetItems()->GetItem(0)->SetChecked(false);
            },
            [](TCustomForm* f) { Control<TButton>(f, "btnOK")->Click(); },
        });
    QuillmateMenu()->Find("Configuration...")->Click();
  }
  EXPECT_FALSE(item->GetVisible());

  // Unload (the manager goes, then the units finalize) and load again.
  Experts.reset();
  QMExpert::Finalize();
  QMExpert::Initialize();
  RegisterExpert("Probe");
  Start();
  item = QuillmateMenu()->Find("Probe");
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->GetVisible());
  auto form = Dialog();
  EXPECT_EQ(Rows(*form), std::vector<String>{"Probe [ ] | None"});
}
}  // namespace
