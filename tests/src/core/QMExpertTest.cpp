// The expert framework: the registries' rules, the install switches, the registry path and
// settings of the base classes, the log and the help call.
#include "core/QMExpert.h"

#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "src/core/CoreFixture.h"
#include "src/core/TestFeatures.h"
#include "vcl/Graphics.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

namespace {
using QMExpert::GetQMEEnhByIndex;
using QMExpert::GetQMEEnhByName;
using QMExpert::GetQMExpertByIndex;
using QMExpert::GetQMExpertByName;

// A null reference reads as "(none)", so the lookup tables can state a miss as text and compare it
// like any name. A feature that is passed in must support IQMEWizard, which both registries demand
// of what they accept.
String NameOf(const IntfPtr<IInterface>& feature) {
  return feature ? IntfCast<IQMEWizard>(feature)->GetName() : String("(none)");
}

// The journal is shared between a test and the features it registers with it. A destroyed feature
// adds a line such as "Favorites.destroyed", so a test can read from it when, and in which order,
// features are released.
class QMExpertTest : public CoreFixture {
 protected:
  std::shared_ptr<TJournal> Journal = std::make_shared<TJournal>();
};

// Which features each registry takes, and the message it refuses the others with.
TEST_F(QMExpertTest, RegistriesTakeFeaturesByTheirInterfaces) {
  struct Row {
    TTestFeature::TOptions Options;
    const char* ExpertError;       // null: accepted as a tool expert
    const char* EnhancementError;  // null: accepted as an enhancement
  };
  // The wizard interface is asked for first: a feature with neither interface gets the wizard
  // message from both registries. The config page matters to the enhancement registry alone, so
  // the first row passes as a tool expert and fails as an enhancement.
  const Row rows[] = {
      {{.Wizard = true, .ConfigPage = false}, nullptr, QMExpert::SEnhNeedsConfigIntf},
      {{.Wizard = true, .ConfigPage = true}, nullptr, nullptr},
      {{.Wizard = false, .ConfigPage = true},
       QMExpert::SExpertNeedsWizard,
       QMExpert::SExpertNeedsWizard},
      {{.Wizard = false, .ConfigPage = false},
       QMExpert::SExpertNeedsWizard,
       QMExpert::SExpertNeedsWizard},
  };
  int n = 0;
  for (const Row& row : rows) {
    for (bool enhancement : {false, true}) {
      // The number shown counts cases, not table rows, because n grows with each registration. The
      // third table row tried as an enhancement is therefore reported as "row 5".
      SCOPED_TRACE(testing::Message() << "row " << n << (enhancement ? " enhancement" : " expert"));
      // A fresh name for each case, F0 to F7, keeps the rule about duplicate expert names from
      // dropping a feature that should be accepted.
      const String name = "F" + std::to_string(n++);
      const char* error = enhancement ? row.EnhancementError : row.ExpertError;
      TInterfaceList* list = enhancement ? QMExpert::QMEIDEEnhList : QMExpert::QMExpertList;
      // Accepted features stay registered for the rest of the loop, so the check is on growth by
      // one and not on a fixed count.
      const int before = list->GetCount();
      try {
        RegisterFeature(enhancement, name, row.Options, Journal);
        EXPECT_EQ(error, nullptr) << "accepted";
        EXPECT_EQ(list->GetCount(), before + 1);
      } catch (const Exception& e) {
        // This has to end the test on a null error, since the next line compares the message with
        // the text behind that pointer.
        ASSERT_NE(error, nullptr) << e.Message();
        EXPECT_EQ(e.Message(), error);
        EXPECT_EQ(list->GetCount(), before);
        // The refused feature went with its creator's reference.
        EXPECT_EQ(Journal->back(), name + ".destroyed");
      }
    }
  }
}

TEST_F(QMExpertTest, SecondExpertUnderARegisteredNameIsDropped) {
  RegisterFeature(false, "Favorites", {}, Journal);
  RegisterFeature(false, "Favorites", {}, Journal);
  // Names are compared with their case, so this one counts as new and is kept, while the exact
  // repeat before it was dropped without an exception.
  RegisterFeature(false, "favorites", {}, Journal);
  // Enhancements may share a name (two leave it empty).
  RegisterFeature(true, "", {.ConfigPage = true}, Journal);
  RegisterFeature(true, "", {.ConfigPage = true}, Journal);

  EXPECT_EQ(QMExpert::QMExpertList->GetCount(), 2);
  EXPECT_EQ(NameOf(GetQMExpertByIndex(0)), "Favorites");
  EXPECT_EQ(NameOf(GetQMExpertByIndex(1)), "favorites");
  // Read while the registry is still up, the single line shows that the duplicate was freed at
  // once, and that neither the differently cased expert nor one of the two unnamed enhancements
  // was dropped.
  EXPECT_EQ(*Journal, TJournal{"Favorites.destroyed"});
  EXPECT_EQ(QMExpert::QMEIDEEnhList->GetCount(), 2);
}

TEST_F(QMExpertTest, LookupsByNameAreExactAndByIndexStayInRange) {
  RegisterFeature(false, "Prefix", {});
  RegisterFeature(false, "CodeFormat", {});
  RegisterFeature(true, "Editor", {.ConfigPage = true});

  struct Row {
    const char* Name;
    const char* Found;
  };
  // A change of case, a trailing blank and an empty name all miss. A miss gives a null reference,
  // not an exception.
  for (const Row& row : {Row{"Prefix", "Prefix"}, Row{"CodeFormat", "CodeFormat"},
                         Row{"prefix", "(none)"}, Row{"Prefix ", "(none)"}, Row{"", "(none)"}})
    EXPECT_EQ(NameOf(GetQMExpertByName(row.Name)), row.Found) << row.Name;
  EXPECT_EQ(NameOf(GetQMEEnhByName("Editor")), "Editor");
  EXPECT_EQ(NameOf(GetQMEEnhByName("editor")), "(none)");
  // The two registries are searched separately: a tool expert's name is unknown among the
  // enhancements.
  EXPECT_EQ(NameOf(GetQMEEnhByName("Prefix")), "(none)");

  struct IndexRow {
    int Index;
    const char* Expert;
    const char* Enhancement;
  };
  // The lists differ in length, two experts against one enhancement, so index 1 is valid in one
  // and past the end of the other. Indexes -1 and 2 are out of range in both and give null.
  for (const IndexRow& row :
       {IndexRow{-1, "(none)", "(none)"}, IndexRow{0, "Prefix", "Editor"},
        IndexRow{1, "CodeFormat", "(none)"}, IndexRow{2, "(none)", "(none)"}}) {
    EXPECT_EQ(NameOf(GetQMExpertByIndex(row.Index)), row.Expert) << row.Index;
    EXPECT_EQ(NameOf(GetQMEEnhByIndex(row.Index)), row.Enhancement) << row.Index;
  }
}

TEST_F(QMExpertTest, LookupsWithoutRegistryRaiseTheUnitsAssertions) {
  QMExpert::Finalize();
  struct Row {
    // Both lookups share this signature, so one loop can run them through the pointer.
    IntfPtr<IInterface> (*Lookup)(const String&);
    // The line number the assertion itself has to report, compared exactly. It is part of the
    // expected result and has no relation to lines in this test.
    int Line;
    const char* Message;
  };
  for (const Row& row : {Row{&GetQMExpertByName, 422, QMExpert::SExpertListIsNull},
                         Row{&GetQMEEnhByName, 437, QMExpert::SEnhListIsNull}}) {
    try {
      row.Lookup("Favorites");
      ADD_FAILURE() << "no assertion for line " << row.Line;
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.UnitName(), "QMExpert");
      EXPECT_EQ(e.LineNumber(), row.Line);
      // A search and not a comparison, so the exception text may hold more than the bare message.
      EXPECT_NE(e.Message().find(row.Message), String::npos) << e.Message();
    }
  }
  // Without a list, the lookup by index still answers null, whereas lookup by name and
  // registration raise an assertion.
  EXPECT_EQ(GetQMExpertByIndex(0), nullptr);
  EXPECT_THROW(RegisterFeature(false, "Late", {}), EAssertionFailed);
  EXPECT_THROW(RegisterFeature(true, "Late", {.ConfigPage = true}), EAssertionFailed);
}

TEST_F(QMExpertTest, FinalizationReleasesEnhancementsFirstThenExperts) {
  // The expert is registered first but expected to go last, so a release in plain order of
  // registration would fail the check.
  RegisterFeature(false, "Expert", {}, Journal);
  RegisterFeature(true, "Enhancement", {.ConfigPage = true}, Journal);
  QMExpert::Finalize();
  // The extra parentheses keep the comma inside the braces from being taken as a separator of
  // macro arguments.
  EXPECT_EQ(*Journal, (TJournal{"Enhancement.destroyed", "Expert.destroyed"}));
  EXPECT_EQ(QMExpert::QMExpertList, nullptr);
  EXPECT_EQ(QMExpert::QMEIDEEnhList, nullptr);
}

// ---------------------------------------------------------------------------------------------
TEST_F(QMExpertTest, InstallSwitchIsTheWordTrueInAnyCase) {
  TAddinFiles files;
  // No file at all switches every feature on.
  EXPECT_TRUE(QMExpert::TurnOnExpert("InstallFavorites"));

  struct Row {
    const char* Line;  // the key's line in section "Quillmate", or null for none
    bool On;
  };
  // A missing key means on, but a key with nothing after the equals sign means off. Blanks around
  // the word and the case of key and value do not matter; quotes do, as they count as part of the
  // value.
  const Row rows[] = {
      {nullptr, true},
      {"InstallFavorites=True", true},
      {"InstallFavorites=TRUE", true},
      {"InstallFavorites=tRuE", true},
      {"InstallFavorites= true ", true},
      {"InstallFavorites=", false},
      {"InstallFavorites=false", false},
      {"InstallFavorites=1", false},
      {"InstallFavorites=yes", false},
      {"InstallFavorites=true1", false},
      {"INSTALLFAVORITES=true", true},
      {"InstallFavorites=\"true\"", false},
  };
  for (const Row& row : rows) {
    // The section always holds another feature's switch set to false. The row without a line thus
    // shows that a missing key means on even when the file and the section exist.
    String ini = "[Quillmate]\r\nInstallCodeFormat=false\r\n";
    if (row.Line) ini += String(row.Line) + "\r\n";
    files.Write(QMExpert::SwitchFileName, ini);
    EXPECT_EQ(QMExpert::TurnOnExpert("InstallFavorites"), row.On) << (row.Line ? row.Line : "none");
  }
  // Another section does not count; the file is never written.
  const String other = "[Other]\r\nInstallFavorites=false\r\n";
  files.Write(QMExpert::SwitchFileName, other);
  EXPECT_TRUE(QMExpert::TurnOnExpert("InstallFavorites"));
  EXPECT_EQ(files.Read(QMExpert::SwitchFileName), other);
}

// ---------------------------------------------------------------------------------------------
TEST_F(QMExpertTest, LogAppendsUpToTheWrapSizeThenWritesFromTheStart) {
  TAddinFiles files;
  QMExpert::WriteStringToLog("first\r\n");
  QMExpert::WriteStringToLog("second\r\n");
  // The two texts stand directly one after the other: the log adds no line break, so callers bring
  // their own.
  EXPECT_EQ(files.Read(QMExpert::LogFileName), "first\r\nsecond\r\n");

  struct Row {
    std::size_t Size;  // of the log before the write
    String Text;
    String Expected;  // head of the log afterwards ...
    std::size_t ExpectedSize;
  };
  const String text = "entry\r\n";
  // The limit is tested on the size before the write. With the 7 bytes of "entry", CR and LF, a
  // log of 1,000,000 bytes grows to 1,000,007. At 1,000,001 bytes the text replaces the first 7
  // and 999,994 old bytes remain behind it. The 1,000,010 bytes of the last row cover the whole
  // old log and extend it by 9.
  const Row rows[] = {
      // Exactly 1,000,000 bytes: the next text is appended.
      {1000000, text, String(1000000, 'x') + text, 1000000 + text.size()},
      // 1,000,001 bytes: the text goes to offset 0 and the length stays.
      {1000001, text, text + String(1000001 - text.size(), 'x'), 1000001},
      // A text longer than the wrapped file makes it longer.
      {1000001, String(1000010, 'y'), String(1000010, 'y'), 1000010},
  };
  for (const Row& row : rows) {
    files.Write(QMExpert::LogFileName, String(row.Size, 'x'));
    QMExpert::WriteStringToLog(row.Text);
    const String log = files.Read(QMExpert::LogFileName);
    EXPECT_EQ(log.size(), row.ExpectedSize) << row.Size;
    // With the comparison inside EXPECT_TRUE, a mismatch prints the short message and not two
    // strings of a million characters.
    EXPECT_TRUE(log == row.Expected) << "log after a write to " << row.Size << " bytes";
  }
}

TEST_F(QMExpertTest, LogFailureToOpenPassesToTheCaller) {
  TAddinFiles files;
  // A file below the log's own name turns that name into a folder, which cannot be opened as a
  // log.
  files.Write(String(QMExpert::LogFileName) + "/blocker", "");
  EXPECT_THROW(QMExpert::WriteStringToLog("text"), EStreamError);
}

// ---------------------------------------------------------------------------------------------
TEST_F(QMExpertTest, RegistryPathIsBelowTheIDEsOwnBaseKey) {
  // The path ends in a backslash, so a section name such as "Probe" can be appended directly.
  EXPECT_EQ(QMExpert::GetQMRegPath(), BaseKey() + "\\Quillmate\\");
  EXPECT_EQ(BaseKey(), QM_IDE_VERSION == 5 ? "Software\\Borland\\C++Builder\\5.0"
                                           : "Software\\Borland\\C++Builder\\6.0");
  const String own = BaseKey();
  // The IDE of the other version does not answer this build's general services.
  RestartIDE(QM_IDE_VERSION == 5 ? 6 : 5);
  EXPECT_THROW(QMExpert::GetQMRegPath(), EIntfCastError);
  RestartIDE(QM_IDE_VERSION);
  // The failed call leaves nothing behind: once the matching IDE runs again, the path is the same
  // as before.
  EXPECT_EQ(QMExpert::GetQMRegPath(), own + "\\Quillmate\\");
}

TEST_F(QMExpertTest, ActiveFlagIsReadWithItsDefaultAndWrittenAsText) {
  struct Row {
    bool Present;
    TRegValue Value;
    bool Active;
  };
  // A missing value and a text that is no number both fall back to active. Otherwise zero means
  // off and any other number here means on, whether stored as text or as an integer.
  const Row rows[] = {
      {false, {}, true},
      {true, TRegValue::FromText("0"), false},
      {true, TRegValue::FromText("1"), true},
      {true, TRegValue::FromText("7"), true},
      {true, TRegValue::FromText("no number"), true},
      {true, TRegValue::FromInteger(0), false},
      {true, TRegValue::FromInteger(1), true},
  };
  const String section = BaseKey() + "\\Quillmate\\Probe";
  for (const Row& row : rows) {
    auto* expert = RegisterExpert("Probe");
    // The previous round saved its own values under this key; they would otherwise be read in
    // place of the row's state.
    Registry().DeleteKey(HKEY_CURRENT_USER, section);
    if (row.Present) {
      Registry().CreateKey(HKEY_CURRENT_USER, section);
      Registry().SetValue(HKEY_CURRENT_USER, section, "Active", row.Value);
    }
    // Starting from the opposite flag makes sure that the result comes from LoadSettings and was
    // not there already.
    expert->SetActive(!row.Active);
    expert->LoadSettings();
    EXPECT_EQ(expert->GetActive(), row.Active) << row.Value.Data;
    // A switched-off expert's action, and with it its menu item, is hidden.
    EXPECT_EQ(expert->GetAction()->GetVisible(), row.Active);
    expert->SaveSettings();
    TRegValue stored;
    ASSERT_TRUE(Registry().GetValue(HKEY_CURRENT_USER, section, "Active", stored));
    // Saving normalizes the value: a stored "7" comes back as "1", and an integer 0 as the text
    // "0".
    EXPECT_EQ(stored, TRegValue::FromText(row.Active ? "1" : "0"));
    // The restart empties the registry. Without it the next "Probe" would be dropped as a
    // duplicate. The expert pointer of this round must not be used after this.
    QMExpert::Finalize();
    QMExpert::Initialize();
  }
}

TEST_F(QMExpertTest, ShortCutIsReadIntoTheActionAndWrittenBack) {
  struct Row {
    const char* Stored;  // null: no value
    TShortCut ShortCut;
  };
  const String section = BaseKey() + "\\Quillmate\\Probe";
  // No value, "0" and a text that is no number all give 0, meaning no shortcut.
  for (const Row& row : {Row{nullptr, 0}, Row{"0", 0}, Row{"32833", 32833}, Row{"x", 0}}) {
    auto* expert = RegisterExpert("Probe");
    Registry().DeleteKey(HKEY_CURRENT_USER, section);
    if (row.Stored) {
      Registry().CreateKey(HKEY_CURRENT_USER, section);
      Registry().SetValue(HKEY_CURRENT_USER, section, "ShortCut", TRegValue::FromText(row.Stored));
    }
    expert->LoadSettings();
    EXPECT_EQ(expert->GetAction()->GetShortCut(), row.ShortCut);
    // This number differs from every stored value in the table, so finding it afterwards proves
    // that SaveSettings wrote the action's current shortcut.
    expert->GetAction()->SetShortCut(16449);
    expert->SaveSettings();
    TRegValue stored;
    ASSERT_TRUE(Registry().GetValue(HKEY_CURRENT_USER, section, "ShortCut", stored));
    EXPECT_EQ(stored, TRegValue::FromText("16449"));
    QMExpert::Finalize();
    QMExpert::Initialize();
  }
}

TEST_F(QMExpertTest, ToolExpertOwnsItsActionInTheMainActionList) {
  const int before = ActionList()->GetActionCount();
  auto* expert = RegisterExpert("Probe");
  TAction* action = expert->GetAction();
  ASSERT_EQ(ActionList()->GetActionCount(), before + 1);
  EXPECT_EQ(ActionList()->GetAction(before), action);
  // The list is the action's owner in the component sense, yet the action still goes when the
  // expert is released, as the count after Finalize shows.
  EXPECT_EQ(action->GetOwner(), ActionList());
  EXPECT_EQ(action->GetCategory(), "Quillmate");
  EXPECT_TRUE(expert->GetActive());
  EXPECT_EQ(expert->GetState(), TWizardState{wsEnabled});
  QMExpert::Finalize();
  EXPECT_EQ(ActionList()->GetActionCount(), before);

  // An adopted IDE action is left alone; the expert's own action still goes.
  QMExpert::Initialize();
  auto* ideAction = new TAction(ActionList());
  ideAction->SetActionList(ActionList());
  ideAction->SetName("RunRunNoDebugCommand");
  expert = RegisterExpert("Adopting");
  // The expert now refers to the IDE's action, but the one it created at registration is still in
  // the list. That makes two more than at the start, and only the IDE's may be left after
  // Finalize.
  expert->SetAction(ideAction);
  QMExpert::Finalize();
  ASSERT_EQ(ActionList()->GetActionCount(), before + 1);
  EXPECT_EQ(ActionList()->GetAction(before), ideAction);
}

TEST_F(QMExpertTest, IconComesFromTheNamedResourceOfTheLibrary) {
  static const Byte iconBytes[] = {0, 0, 1, 0, 1, 0,  16, 16, 0, 0, 1, 0, 32,
                                   0, 4, 0, 0, 0, 22, 0,  0,  0, 0, 0, 0, 0};
  TResourceRegistration resources(HInstance,
                                  {{RT_GROUP_ICON, "IDI_PROBE", iconBytes, sizeof iconBytes}});
  auto* plain = RegisterExpert("Plain");
  // A deliberately invalid pointer: the check for null below then proves that GetIcon sets its
  // output even when it returns false. It must never be dereferenced.
  TIcon* icon = reinterpret_cast<TIcon*>(1);
  EXPECT_FALSE(plain->GetIcon(icon));
  EXPECT_EQ(icon, nullptr);

  auto* withIcon = RegisterExpert("WithIcon", {.IconResID = "IDI_PROBE"});
  ASSERT_TRUE(withIcon->GetIcon(icon));
  // The caller owns the icon that GetIcon hands out, so it is taken over before a later assertion
  // can leave the test.
  std::unique_ptr<TIcon> owned(icon);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetHandle(), Windows::LoadIcon(HInstance, "IDI_PROBE"));
  EXPECT_FALSE(icon->GetEmpty());
}

// ---------------------------------------------------------------------------------------------
TEST_F(QMExpertTest, HelpOpensTheLibrarysHelpFileThroughTheRegisteredHelpControl) {
  TAddinFiles files;
  files.Write(QMExpert::HelpFileName, "ITSF");
  // No help control registered (the IDE model registers it, as Windows does): nothing happens.
  const String key = QMExpert::HtmlHelpClassKey;
  Registry().DeleteKey(HKEY_CLASSES_ROOT, key);
  // With the class key gone, the call ends quietly before it reaches the shell: not even an
  // attempt to load a library is recorded.
  QMExpert::QMHelpContext(101);
  EXPECT_TRUE(ShellCalls().empty());

  Registry().CreateKey(HKEY_CLASSES_ROOT, key);
  // The empty value name addresses the key's default value, which holds the path of the control.
  Registry().SetValue(HKEY_CLASSES_ROOT, key, "",
                      TRegValue::FromText("C:\\WINDOWS\\System32\\hhctrl.ocx"));
  QMExpert::QMHelpContext(101);
  QMExpert::QMHelpContext(5);
  const std::vector<String> calls = ShellCalls();
  ASSERT_FALSE(calls.empty());
  const String chm = "\"" + files.Path("Help/QMHelp.chm") + "\"";
  // The help file's path is passed in quotes, and the context number arrives unchanged as the last
  // argument.
  EXPECT_EQ(calls[calls.size() - 2], "HtmlHelp(0, " + chm + ", 15, 101)");
  EXPECT_EQ(calls.back(), "HtmlHelp(0, " + chm + ", 15, 5)");
  // The library is loaded once and kept while the unit is initialized; its finalization gives
  // it back.
  int loads = 0;
  // Calling rfind with position 0 tests only the start of the string, and the resulting bool adds
  // 1 for each recorded load. Two help calls must give a single load.
  for (const String& call : calls) loads += call.rfind("LoadLibrary(", 0) == 0;
  EXPECT_EQ(loads, 1);
  QMExpert::Finalize();
  EXPECT_EQ(ShellCalls().back().rfind("FreeLibrary(", 0), 0u) << ShellCalls().back();
  QMExpert::Initialize();
}
}  // namespace
