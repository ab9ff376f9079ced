// Stored settings never keep the add-in from loading: every value the add-in reads, in its own
// sections and in the IDE's tools key, absent, of the wrong type or out of range, loads as its
// default, and only the wrong type is reported, with one line in the message view.
#include "core/QMCheckGroupBox.h"
#include "core/QMDataModule.h"
#include "core/QMExperts.h"
#include "core/QMSettings.h"
#include "core/REEdit.h"
#include "enhancements/EditorEnh/QMEditorEnh.h"
#include "enhancements/FormDesigner/QMFormEnh.h"
#include "enhancements/MainWindow/QMMainEnh.h"
#include "enhancements/Misc/QMMisc.h"
#include "enhancements/ObjInsp/QMInspEnh.h"
#include "experts/CodeFormat/QMCodeFormat.h"
#include "experts/Favorites/QMFavorites.h"
#include "experts/Prefix/QMPrefix.h"
#include "experts/PropCorrection/QMCorProp.h"
#include "experts/RCCompile/QMRCCompile.h"
#include "experts/RunNoDebug/QMRunNoDebug.h"
#include "experts/SwapEquation/QMSwapEquation.h"
#include "experts/WarpSearch/QMWarpSearch.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "src/experts/FavoritesFixture.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace {
// The feature units after the framework and the data module, as the library starts them.
struct TUnit {
  // Plain function pointers, so that units of unrelated types fit one table: Load calls Initialize
  // from first to last, and Stop calls Finalize from last to first.
  void (*Initialize)();
  void (*Finalize)();
};
// The order matters, since Stop walks the table backwards so that a unit ends before the units
// started ahead of it. Thirteen of the fifteen rows stand for the 8 experts and 5 enhancements
// that the load test counts; the first two, the check group box and the edit control, add nothing
// to those counts. A new feature unit needs a row here and a new count there.
const TUnit FeatureUnits[] = {
    {QMCheckGroupBox::Initialize, QMCheckGroupBox::Finalize},
    {REEdit::Initialize, REEdit::Finalize},
    {QMFavorites::Initialize, QMFavorites::Finalize},
    {QMCodeFormat::Initialize, QMCodeFormat::Finalize},
    {QMRunNoDebug::Initialize, QMRunNoDebug::Finalize},
    {QMPrefix::Initialize, QMPrefix::Finalize},
    {QMCorProp::Initialize, QMCorProp::Finalize},
    {QMWarpSearch::Initialize, QMWarpSearch::Finalize},
    {QMSwapEquation::Initialize, QMSwapEquation::Finalize},
    {QMRCCompile::Initialize, QMRCCompile::Finalize},
    {QMInspEnh::Initialize, QMInspEnh::Finalize},
    {QMEditorEnh::Initialize, QMEditorEnh::Finalize},
    {QMFormEnh::Initialize, QMFormEnh::Finalize},
    {QMMisc::Initialize, QMMisc::Finalize},
    {QMMainEnh::Initialize, QMMainEnh::Finalize},
};

TRegValue Text(const char* text) {
  return TRegValue::FromText(text);
}
// The length comes from strlen, so the bytes end at the first zero byte and a value with a zero
// inside cannot be made this way. The default, two bytes, serves as the wrong type for settings
// read as text or as a number.
TRegValue Binary(const char* bytes = "\x01\x02") {
  return TRegValue::FromBinary(bytes, std::strlen(bytes));
}
TRegValue Number(Cardinal n) {
  return TRegValue::FromInteger(n);
}

// The whole add-in, its units linked into this runner: every switch on (no "Quillmate.ini"), an
// empty favorites store, and the IDE model.
class SettingsLoadTest : public FavoritesFixture {
 protected:
  // Stop comes first because the manager and the units must be gone before the base class takes
  // down the IDE model they live in. It also cleans up after a test that an ASSERT ended between
  // Load and Stop.
  void TearDown() override {
    Stop();
    FavoritesFixture::TearDown();
  }

  // Starts the units and the experts manager, which loads every feature.
  void Load() {
    for (const TUnit& unit : FeatureUnits) unit.Initialize();
    // Set before Start, so that when a feature raises while loading, the later Stop still
    // finalizes the units that were initialized.
    FStarted = true;
    Start();
  }
  // Releases the manager and ends the units in reverse order; the registries are made anew.
  void Stop() {
    // The manager goes before the units whose features it has loaded. This runs even when no unit
    // was started, since resetting an empty pointer does nothing.
    Experts.reset();
    if (!FStarted) return;
    for (auto unit = std::rbegin(FeatureUnits); unit != std::rend(FeatureUnits); ++unit)
      unit->Finalize();
    // Gives the next Load in the same test new feature lists to register into; the load test goes
    // through many loads and expects the same feature counts each time.
    QMExpert::Finalize();
    QMExpert::Initialize();
    // Makes a second Stop, such as the one from TearDown after a test has already stopped, return
    // before it finalizes the units again.
    FStarted = false;
  }

  // A section of the add-in's key ("" for the IDE's tools key) as a registry path.
  String KeyOf(const String& section) const {
    // The section may itself contain backslashes: "CodeFormat\Templates" becomes the base key
    // followed by "\Quillmate\CodeFormat\Templates". The tools key "Transfer" lies beside
    // "Quillmate", not below it, so deleting the add-in's key leaves it in place.
    return section.empty() ? BaseKey() + "\\Transfer" : BaseKey() + "\\Quillmate\\" + section;
  }
  // Repeated calls on one section gather values in the same key. A failing ASSERT leaves this
  // helper but not the test that called it; the test goes on, marked as failed.
  void Put(const String& section, const String& name, const TRegValue& value) {
    Registry().CreateKey(HKEY_CURRENT_USER, KeyOf(section));
    ASSERT_TRUE(Registry().SetValue(HKEY_CURRENT_USER, KeyOf(section), name, value));
  }
  std::vector<String> Messages() const { return Services().GetMessageServices().GetLines(); }

 private:
  // True from the moment the units are initialized until Stop has finalized them.
  bool FStarted = false;
};

String Flag(bool value) {
  return value ? "on" : "off";
}
// The number as text, not the name of the key combination, so "0" stands for no shortcut.
String Key(TShortCut shortCut) {
  return SysUtils::IntToStr(shortCut);
}

// One value the add-in reads: where it lies, what else is stored beside it so that it is read
// at all, the setting it becomes (as text), the default that setting takes, a value of the
// wrong type and, for a setting with a range, one outside it.
struct TStoredValue {
  // Relative to the add-in's key, in the form KeyOf takes.
  const char* Section;
  const char* Name;
  // Written before the tested value. A name of the form "@section\name" goes to that other section
  // instead of this row's own.
  std::vector<std::pair<const char*, TRegValue>> Beside;
  // Called after Load. It must look its feature up afresh at each call, because the rows are built
  // before the first load and the features are replaced with each one.
  std::function<String()> Setting;
  // Compared as text with what Setting returns, so it has to be written just as Flag, Key or
  // IntToStr would write it.
  String Default;
  TRegValue WrongType;
  // Empty for a setting without a range; the load test then skips that pass. The value must have
  // an accepted type, because the test expects no message for it.
  std::optional<TRegValue> OutOfRange;
};

// Finds the loaded feature of class T by trying a dynamic cast on the entries of both lists,
// experts first. The list keeps the ownership, so the pointer is good until Stop. The result is
// null when no feature has that class, and the callers here use it unchecked, which is why the
// load test compares the feature counts before it calls Setting.
template <class T>
T* The() {
  for (TInterfaceList* list : {QMExpert::QMExpertList, QMExpert::QMEIDEEnhList})
    for (int i = 0; i < list->GetCount(); ++i)
      if (auto* feature = dynamic_cast<T*>(list->Get(i).get())) return feature;
  return nullptr;
}

// clang-format off
// The base values of a tool expert: "Active" (default on) and "ShortCut" (default none; the
// favorites keep theirs on the add command).
template <class T>
std::vector<TStoredValue> ExpertValues(const char* section) {
  // "Active" has no range to leave. For "ShortCut", 70000 is numeric text of the accepted type but
  // above 65535, the highest value a 16-bit TShortCut can hold.
  return {
      {section, "Active", {}, [] { return Flag(The<T>()->GetActive()); }, "on", Binary(),
       std::nullopt},
      {section, "ShortCut", {}, [] {
         // The favorites have an accessor of their own, spelled GetShortcut, which the other
         // experts need not have. There is no else, so the return below is compiled for the
         // favorites too, and their class must also offer GetAction.
         T* expert = The<T>();
         if constexpr (std::is_same_v<T, TQMFavorExpert>) return Key(expert->GetShortcut());
         return Key(expert->GetAction()->GetShortCut());
       },
       "0", Binary(), Text("70000")},
  };
}

// Answers "none" when no template was loaded. This keeps an entry that was dropped altogether
// apart from one that was loaded with an empty field, so a row expecting a field's default also
// proves that the template itself survived.
String Template0(const std::function<String(const TFormatTemplate*)>& field) {
  TQMCodeFormatExpert* expert = The<TQMCodeFormatExpert>();
  return expert->GetTemplateCount() > 0 ? field(expert->GetTemplate(0)) : String("none");
}

// The same distinction for the correction rules. The list holds plain TObject pointers, hence the
// cast to the rule type.
String Rule0(const std::function<String(const TPropDef*)>& field) {
  TObjectList* rules = The<TQMCorPropExpert>()->GetPropDefList();
  return rules->GetCount() > 0 ? field(static_cast<TPropDef*>(rules->GetItem(0)))
                               : String("none");
}

// Tools are loaded only while the tools toolbar is on, so "none" here can also mean that the row
// forgot to switch it on.
String Tool0(const std::function<String(const TToolParam*)>& field) {
  TQMMainEnhExpert* enhancement = The<TQMMainEnhExpert>();
  return enhancement->GetToolCount() > 0 ? field(enhancement->GetTool(0)) : String("none");
}

// Builds the whole table before anything is loaded. The lambdas in it must therefore capture
// nothing that belongs to a load or to this function's locals.
std::vector<TStoredValue> AllValues() {
  std::vector<TStoredValue> values;
  auto add = [&values](std::vector<TStoredValue> more) {
    for (TStoredValue& v : more) values.push_back(std::move(v));
  };
  add(ExpertValues<TQMFavorExpert>("Favorites"));
  add(ExpertValues<TQMCodeFormatExpert>("CodeFormat"));
  add(ExpertValues<TQMRunNoDebugExpert>("RunNoDebugExpert"));
  add(ExpertValues<TQMPrefixExpert>("PrefixExpert"));
  add(ExpertValues<TQMCorPropExpert>("CorrectProperty"));
  add(ExpertValues<TQMWarpSearchExpert>("WarpableSearchExpert"));
  add(ExpertValues<TQMSwapEquExpert>("SwapEquExpert"));
  add(ExpertValues<TQMRCCompileExpert>("RCCompileExpert"));

  const char* templates = "CodeFormat\\Templates";
  // The least that makes the reader see template 0: a count of one and one value numbered 0.
  const std::pair<const char*, TRegValue> oneTemplate[] = {{"TemplateCount", Text("1")},
                                                           {"TemplateName0", Text("T")}};
  // Copies those two entries without the one named by the argument, so that a row can leave out
  // the very value it tests.
  auto withTemplate = [&oneTemplate](const char* except) {
    std::vector<std::pair<const char*, TRegValue>> beside;
    for (const auto& v : oneTemplate)
      if (String(v.first) != except) beside.push_back(v);
    return beside;
  };
  // The TemplateName0 row stores a description beside the count. Without it, the pass with the
  // name absent would leave no value numbered 0, the count would drop from 1 to 0, and the result
  // would be "none" instead of a template with a default name. For HotKey0, 0x10000 is 65536, one
  // more than 16 bits hold.
  add({
      {templates, "TemplateCount", {{"TemplateName0", Text("T")}},
       [] { return SysUtils::IntToStr(The<TQMCodeFormatExpert>()->GetTemplateCount()); }, "0",
       Binary(), Text("-1")},
      {templates, "Description0", withTemplate(""),
       [] { return Template0([](auto* t) { return t->GetDescription(); }); }, "", Binary(),
       std::nullopt},
      {templates, "Template0", withTemplate(""),
       [] { return Template0([](auto* t) { return t->GetTemplate(); }); }, "", Text("x"),
       std::nullopt},
      {templates, "TemplateName0", {{"TemplateCount", Text("1")}, {"Description0", Text("d")}},
       [] { return Template0([](auto* t) { return t->GetTemplateName(); }); }, "", Binary(),
       std::nullopt},
      {templates, "HotKey0", withTemplate(""),
       [] { return Template0([](auto* t) { return SysUtils::IntToStr(t->GetHotKey()); }); }, "0",
       Binary(), Number(0x10000)},
  });

  add({
      {"PrefixExpert", "AutoPrefix", {},
       [] { return Flag(The<TQMPrefixExpert>()->GetAutoPrefix()); }, "on", Binary(), std::nullopt},
      {"PrefixExpert", "AutoPopSuggestDlg", {},
       [] { return Flag(The<TQMPrefixExpert>()->GetAutoPopSuggestDlg()); }, "on", Binary(),
       std::nullopt},
      {"PrefixExpert", "PopPrefixDefine", {},
       [] { return Flag(The<TQMPrefixExpert>()->GetPopPrefixDefine()); }, "on", Binary(),
       std::nullopt},
      // An entry whose value is no text keeps its name with the prefix of a missing entry.
      {"PrefixExpert\\Prefixes", "TButton", {{"TLabel", Text("lbl")}},
       [] {
         // GetValue gives empty text both for a missing name and for a name with an empty prefix,
         // so the index is asked first to tell the two apart.
         TStringList* prefixes = The<TQMPrefixExpert>()->GetPrefixes();
         return prefixes->IndexOfName("TButton") < 0 ? String("none")
                                                     : prefixes->GetValue("TButton");
       },
       "none", Binary(), std::nullopt},
  });

  const char* rules = "CorrectProperty";
  // Each field row stores another value numbered 0, mostly CompName0, because DefCount alone would
  // be cut to zero rules. The CompName0 row uses PropName0 for this. Value0 is read as text, so a
  // stored number is already the wrong type for it, while Compare0 and Action0 are numbers and
  // fail on 6 and 2 by range.
  add({
      {rules, "DefCount", {{"CompName0", Text("TButton")}},
       [] { return SysUtils::IntToStr(The<TQMCorPropExpert>()->GetPropDefList()->GetCount()); },
       "0", Binary(), Text("-2")},
      {rules, "CompName0", {{"DefCount", Text("1")}, {"PropName0", Text("Caption")}},
       [] { return Rule0([](auto* r) { return r->GetCompName(); }); }, "", Binary(),
       std::nullopt},
      {rules, "PropName0", {{"DefCount", Text("1")}, {"CompName0", Text("TButton")}},
       [] { return Rule0([](auto* r) { return r->GetPropName(); }); }, "", Binary(),
       std::nullopt},
      {rules, "Active0", {{"DefCount", Text("1")}, {"CompName0", Text("TButton")}},
       [] { return Rule0([](auto* r) { return Flag(r->GetActive()); }); }, "off", Binary(),
       std::nullopt},
      {rules, "Compare0", {{"DefCount", Text("1")}, {"CompName0", Text("TButton")}},
       [] { return Rule0([](auto* r) { return SysUtils::IntToStr(r->GetCompare()); }); }, "0",
       Binary(), Text("6")},
      {rules, "Value0", {{"DefCount", Text("1")}, {"CompName0", Text("TButton")}},
       [] { return Rule0([](auto* r) { return r->GetValue(); }); }, "", Number(3), std::nullopt},
      {rules, "ToValue0", {{"DefCount", Text("1")}, {"CompName0", Text("TButton")}},
       [] { return Rule0([](auto* r) { return r->GetToValue(); }); }, "", Binary(),
       std::nullopt},
      {rules, "Action0", {{"DefCount", Text("1")}, {"CompName0", Text("TButton")}},
       [] { return Rule0([](auto* r) { return SysUtils::IntToStr(r->GetAction()); }); }, "0",
       Binary(), Number(2)},
  });

  // These switches default to off, unlike those of the prefix expert above. CopyShortCut is kept
  // as text such as a key combination, which turns the usual roles round: the number 16462 is the
  // wrong type, and "Ctrl+" is the right type but names no key. Its default is computed from the
  // unit's own constant, so the row follows a change of that constant.
  add({
      {"ObjInspectorEnh", "InstallEditMenu", {},
       [] { return Flag(The<TQMInspEnhExpert>()->GetInstallEditMenu()); }, "off", Binary(),
       std::nullopt},
      {"ObjInspectorEnh", "InstallUndoMenu", {},
       [] { return Flag(The<TQMInspEnhExpert>()->GetInstallUndoMenu()); }, "off", Binary(),
       std::nullopt},
      {"EditorEnh", "BreakpointMenu", {},
       [] { return Flag(The<TQMEditorEnhExpert>()->GetBreakpointMenu()); }, "off", Binary(),
       std::nullopt},
      {"EditorEnh", "SelectAllMenu", {},
       [] { return Flag(The<TQMEditorEnhExpert>()->GetSelectAllMenu()); }, "off", Binary(),
       std::nullopt},
      {"EditorEnh", "DblClickClose", {},
       [] { return Flag(The<TQMEditorEnhExpert>()->GetDblClickClose()); }, "off", Binary(),
       std::nullopt},
      {"EditorEnh", "ExploreFile", {},
       [] { return Flag(The<TQMEditorEnhExpert>()->GetExploreFile()); }, "off", Binary(),
       std::nullopt},
      {"EditorEnh", "PersistBookmark", {},
       [] { return Flag(The<TQMEditorEnhExpert>()->GetPersistBookmark()); }, "off", Binary(),
       std::nullopt},
      {"FormEnh", "CopyCompName", {},
       [] { return Flag(The<TQMFormEnhExpert>()->GetCopyCompName()); }, "off", Binary(),
       std::nullopt},
      {"FormEnh", "CopyShortCut", {},
       [] { return Key(The<TQMFormEnhExpert>()->GetCopyShortCut()); },
       Key(Menus::TextToShortCut(QMFormEnh::DefaultCopyShortCut)), Number(16462), Text("Ctrl+")},
      {"FormEnh", "FastAlign", {},
       [] { return Flag(The<TQMFormEnhExpert>()->GetFastAlign()); }, "off", Binary(),
       std::nullopt},
      {"Misc", "AutoIncBuildNo", {},
       [] { return Flag(The<TQMMiscExpert>()->GetAutoIncBuildNo()); }, "off", Binary(),
       std::nullopt},
      {"Misc", "IncludeTime", {},
       [] { return Flag(The<TQMMiscExpert>()->GetIncludeTime()); }, "off", Binary(),
       std::nullopt},
      {"Misc", "SynProductVer", {},
       [] { return Flag(The<TQMMiscExpert>()->GetSynProductVer()); }, "off", Binary(),
       std::nullopt},
      {"Misc", "TimeFormat", {}, [] { return The<TQMMiscExpert>()->GetTimeFormat(); },
       QMMisc::DefaultTimeFormat, Binary(), std::nullopt},
      {"MainEnh", "InstallToolsbar", {},
       [] { return Flag(The<TQMMainEnhExpert>()->GetInstallToolsbar()); }, "off", Binary(),
       std::nullopt},
      {"MainEnh", "InstallNewMenu", {},
       [] { return Flag(The<TQMMainEnhExpert>()->GetInstallNewMenu()); }, "off", Binary(),
       std::nullopt},
      {"MainEnh", "MoveNewMenu", {},
       [] { return Flag(The<TQMMainEnhExpert>()->GetMoveNewMenu()); }, "off", Binary(),
       std::nullopt},
  });

  // The IDE's tools key, read while the tools toolbar is switched on.
  auto tools = [](std::vector<std::pair<const char*, TRegValue>> beside) {
    // The argument is a copy, so the switch is added to this row alone. The "@" sends it to the
    // MainEnh section, while the rest of the row goes to the tools key.
    beside.insert(beside.begin(), {"@MainEnh\\InstallToolsbar", Text("1")});
    return beside;
  };
  // As with the rules, a row that tests one field of tool 0 stores another field with the same
  // number, so that the count of 1 holds when the tested field is absent.
  add({
      {"", "Count", tools({{"Title0", Text("Edit")}}),
       [] { return SysUtils::IntToStr(The<TQMMainEnhExpert>()->GetToolCount()); }, "0",
       Binary(), Text("-1")},
      {"", "Title0", tools({{"Count", Text("1")}, {"Path0", Text("/no/edit.exe")}}),
       [] { return Tool0([](auto* t) { return t->GetTitle(); }); }, "", Binary(), std::nullopt},
      {"", "Path0", tools({{"Count", Text("1")}, {"Title0", Text("Edit")}}),
       [] { return Tool0([](auto* t) { return t->GetPath(); }); }, "", Binary(), std::nullopt},
      {"", "Params0", tools({{"Count", Text("1")}, {"Title0", Text("Edit")}}),
       [] { return Tool0([](auto* t) { return t->GetParams(); }); }, "", Number(1), std::nullopt},
      {"", "WorkingDir0", tools({{"Count", Text("1")}, {"Title0", Text("Edit")}}),
       [] { return Tool0([](auto* t) { return t->GetWorkingDir(); }); }, "", Binary(),
       std::nullopt},
  });
  return values;
}

// clang-format on

TEST_F(SettingsLoadTest, NoStoredValueKeepsTheAddInFromLoading) {
  enum class TKind { Absent, WrongType, OutOfRange };
  for (const TStoredValue& v : AllValues()) {
    for (TKind kind : {TKind::Absent, TKind::WrongType, TKind::OutOfRange}) {
      // Only rows that give a value outside a range have this third pass.
      if (kind == TKind::OutOfRange && !v.OutOfRange) continue;
      const String what = String(v.Section) + "\\" + v.Name + " " +
                          (kind == TKind::Absent      ? "absent"
                           : kind == TKind::WrongType ? "of the wrong type"
                                                      : "out of range");
      // Each pass starts from nothing stored. Both keys are deleted because the tools key is not
      // below the add-in's, and the messages are cleared because the whole list is compared at the
      // end.
      Registry().DeleteKey(HKEY_CURRENT_USER, BaseKey() + "\\Quillmate");
      Registry().DeleteKey(HKEY_CURRENT_USER, KeyOf(""));
      Services().GetMessageServices().ClearAllMessages();
      for (const auto& [name, value] : v.Beside) {
        // "@section\name" lies in another section of the add-in's key.
        const String full(name);
        if (full[0] == '@') {
          // Cuts at the last backslash, so the section may be nested. For
          // "@MainEnh\InstallToolsbar" the cut is 8: the seven characters after the "@" give
          // "MainEnh", and the text from 9 on gives "InstallToolsbar".
          const std::size_t cut = full.rfind('\\');
          Put(full.substr(1, cut - 1), full.substr(cut + 1), value);
        } else {
          Put(v.Section, name, value);
        }
      }
      // The pass for an absent value writes neither of these and leaves just the values beside it.
      if (kind == TKind::WrongType) Put(v.Section, v.Name, v.WrongType);
      if (kind == TKind::OutOfRange) Put(v.Section, v.Name, *v.OutOfRange);

      // A failure here ends the test at once, since the checks below need a loaded manager;
      // TearDown then does the unloading.
      ASSERT_NO_THROW(Load()) << what;
      ASSERT_NE(QuillmateMenu(), nullptr) << what;
      // Checked before Setting runs, which looks for its feature in these lists.
      EXPECT_EQ(QMExperts::GlobalExperts->GetExpertCount(), 8) << what;
      EXPECT_EQ(QMExperts::GlobalExperts->GetEnhCount(), 5) << what;
      EXPECT_EQ(v.Setting(), v.Default) << what;
      // One line exactly for a wrong type, naming the key and the value. Absent and out of range
      // values take the default silently, so a message for either fails the test.
      const std::vector<String> expected =
          kind == TKind::WrongType
              ? std::vector<String>{QMSettings::WrongTypeMessage(KeyOf(v.Section), v.Name)}
              : std::vector<String>{};
      EXPECT_EQ(Messages(), expected) << what;
      // Needed in each pass: without it the next Load would initialize units that are still
      // running.
      Stop();
    }
  }
}

// The reader on its own: a count is held to the highest number that any entry's value carries,
// plus one (numbers as "%d" writes them; names ignore case), and never exceeds the count stored.
class SettingsReaderTest : public CoreFixture {
 protected:
  // Inside this fixture the name hides the free function Key, which formats shortcuts.
  String Key() const { return BaseKey() + "\\Quillmate\\S"; }
  void Put(const String& name, const TRegValue& value) {
    Registry().CreateKey(HKEY_CURRENT_USER, Key());
    Registry().SetValue(HKEY_CURRENT_USER, Key(), name, value);
  }
};

TEST_F(SettingsReaderTest, ACountIsHeldToTheNumberedValuesPresent) {
  struct TCase {
    const char* What;
    std::vector<std::pair<const char*, TRegValue>> Values;
    // The numbers expected back, in rising order, with gaps left out.
    std::vector<int> Numbers;
  };
  // In the case with kind4, the highest number present is 4, so the count of 9 is held to 5; of 0
  // to 4, only 0 and 4 have a value, giving {0, 4}. With a count of 1, Name1 lies past the stored
  // count and is dropped. Name01 does not count because "%d" writes 1 as "1", and 99999999999 does
  // not fit a 32-bit int. The huge case must give a single number, not a list two billion long.
  const TCase cases[] = {
      {"nothing stored", {}, {}},
      {"a count alone", {{"Count", Text("3")}}, {}},
      {"a count beside one entry", {{"Count", Text("7")}, {"Name0", Text("a")}}, {0}},
      {"an entry of its other value",
       {{"Count", Text("2")}, {"Name0", Text("a")}, {"Kind1", Text("1")}},
       {0, 1}},
      {"a number holding no value makes no entry",
       {{"Count", Text("9")}, {"kind4", Text("1")}, {"Name0", Text("a")}, {"Kind0", Text("1")}},
       {0, 4}},
      {"a huge count beside a huge number",
       {{"Count", Text("2000000000")}, {"Name1999999999", Text("a")}},
       {1999999999}},
      {"the stored count bounds",
       {{"Count", Text("1")}, {"Name0", Text("a")}, {"Name1", Text("b")}},
       {0}},
      {"a negative count", {{"Count", Text("-1")}, {"Name0", Text("a")}}, {}},
      {"a count of the wrong type", {{"Count", Binary()}, {"Name0", Text("a")}}, {}},
      {"names that carry no number as written",
       {{"Count", Text("9")},
        {"Name", Text("a")},
        {"Name01", Text("a")},
        {"NameX1", Text("a")},
        {"Name-1", Text("a")},
        {"Name99999999999", Text("a")}},
       {}},
  };
  for (const TCase& c : cases) {
    // Removes the values of the case before, which would otherwise add numbers to this one.
    Registry().DeleteKey(HKEY_CURRENT_USER, Key());
    for (const auto& [name, value] : c.Values) Put(name, value);
    TQMSettingsReader reader(QMExpert::GetQMRegPath());
    // A number is listed when a value exists under at least one of the two name patterns.
    EXPECT_EQ(reader.ReadNumbers("S", "Count", {"Name%d", "Kind%d"}), c.Numbers) << c.What;
  }
}

// Reading never makes a key, and a value of the wrong type is reported once until the next
// load of the add-in.
TEST_F(SettingsReaderTest, AWrongTypeIsReportedOnceAndNothingIsMade) {
  // The reader is made while its key does not exist and is used again after Put has created it, so
  // it must look into the registry at each read.
  TQMSettingsReader reader(QMExpert::GetQMRegPath());
  EXPECT_EQ(reader.ReadString("S", "Name", "d"), "d");
  TStringList names;
  reader.ReadSection("S", &names);
  EXPECT_TRUE(reader.ReadNumbers("S", "Count", {"Name%d"}).empty());
  // Checks the add-in's own key, the parent of the section, so not even that may come into being
  // through a read.
  EXPECT_FALSE(Registry().KeyExists(HKEY_CURRENT_USER, BaseKey() + "\\Quillmate"));

  Put("Flag", Binary());
  auto messages = [this] { return Services().GetMessageServices().GetLines(); };
  // Both reads return the default given by the caller, true and then false, yet the two together
  // leave one line in the message view.
  EXPECT_TRUE(reader.ReadBool("S", "Flag", true));
  EXPECT_FALSE(reader.ReadBool("S", "Flag", false));
  const String line = QMSettings::WrongTypeMessage(Key(), "Flag");
  EXPECT_EQ(line,
            "Quillmate: " + Key() + "\\Flag is not of the expected type; the default is used");
  EXPECT_EQ(messages(), std::vector<String>{line});
  // Clears the memory of what was reported, not the messages already shown, so the first line is
  // still there in the last check.
  QMSettings::ForgetReports();
  // The registry ignores case, so "FLAG" finds the value stored as "Flag". The new message repeats
  // the name as the caller wrote it.
  EXPECT_EQ(reader.ReadInteger("S", "FLAG", 5), 5);
  EXPECT_EQ(messages(), (std::vector<String>{line, QMSettings::WrongTypeMessage(Key(), "FLAG")}));
}

// Counts beside fewer entries: a count of seven templates beside one, and two rules stored
// without their empty values.
TEST_F(SettingsLoadTest, CountsFollowTheEntriesStored) {
  // The highest number present is 0, so the count of 7 is held to 0 + 1 = 1 template.
  Put("CodeFormat\\Templates", "TemplateCount", Text("7"));
  Put("CodeFormat\\Templates", "TemplateName0", Text("Wrap"));
  Put("CodeFormat\\Templates", "Description0", Text("d"));
  // A template's text is stored as binary; here text would be the wrong type and would leave a
  // message.
  Put("CodeFormat\\Templates", "Template0", Binary("{|}"));
  Put("CodeFormat\\Templates", "HotKey0", Text("0"));
  Put("CorrectProperty", "DefCount", Text("2"));
  // The digit is used both in the names and as the value, so Value1 holds "1" and shows below that
  // rule 1 took its own entry. ToValue is left out on purpose: the rules must still load, with the
  // default in its place.
  for (const char* i : {"0", "1"}) {
    Put("CorrectProperty", String("CompName") + i, Text("TButton"));
    Put("CorrectProperty", String("PropName") + i, Text("Caption"));
    Put("CorrectProperty", String("Active") + i, Text("1"));
    Put("CorrectProperty", String("Compare") + i, Text("4"));
    Put("CorrectProperty", String("Value") + i, Text(i));
  }
  Load();
  TQMCodeFormatExpert* codeFormat = The<TQMCodeFormatExpert>();
  ASSERT_EQ(codeFormat->GetTemplateCount(), 1);
  EXPECT_EQ(codeFormat->GetTemplate(0)->GetTemplateName(), "Wrap");
  // The expert's menu item has one child for the one template loaded, so the excess count makes no
  // extra items either.
  EXPECT_EQ(codeFormat->GetMenuItem()->GetCount(), 1);
  TObjectList* rules = The<TQMCorPropExpert>()->GetPropDefList();
  ASSERT_EQ(rules->GetCount(), 2);
  EXPECT_EQ(static_cast<TPropDef*>(rules->GetItem(1))->GetValue(), "1");
  EXPECT_EQ(static_cast<TPropDef*>(rules->GetItem(1))->GetToValue(), "");
  // Neither a count that is too high nor a missing value is of the wrong type, so nothing is
  // reported.
  EXPECT_EQ(Messages(), std::vector<String>{});
}
}  // namespace
