#include "experts/PropCorrection/QMCorProp.h"

#include "core/QMSettings.h"
#include "core/QMUILib.h"
#include "experts/PropCorrection/QMCorPropCfg.h"
#include "experts/PropCorrection/QMFrmCorProp.h"
#include "rtl/Filer.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

// These published names are also the property names in rule files: WriteRules spells them out as
// literals and ReadRules resolves them through ReadProperty. Renaming one here alone makes
// existing files unreadable.
QM_DEFINE_CLASS(TPropDef, QM_PUBLISHED(TPropDef, Active, GetActive, SetActive),
                QM_PUBLISHED(TPropDef, CompName, GetCompName, SetCompName),
                QM_PUBLISHED(TPropDef, PropName, GetPropName, SetPropName),
                QM_PUBLISHED(TPropDef, Compare, GetCompare, SetCompare),
                QM_PUBLISHED(TPropDef, Value, GetValue, SetValue),
                QM_PUBLISHED(TPropDef, Action, GetAction, SetAction),
                QM_PUBLISHED(TPropDef, ToValue, GetToValue, SetToValue))
QM_DEFINE_CLASS(TQMCorPropExpert)

namespace {
String ValueName(const char* format, int index) {
  return SysUtils::Format(format, {index});
}

TPropDef* RuleAt(TObjectList* list, int index) {
  return static_cast<TPropDef*>(list->GetItem(index));
}

// The rules of a read, freed unless handed over.
struct TRuleBatch {
  std::vector<std::unique_ptr<TPropDef>> Rules;
  void HandTo(TObjectList* list) {
    // Ownership passes to the list here, so the list must be one that frees its items.
    for (auto& rule : Rules) list->Add(rule.release());
    Rules.clear();
  }
};
}  // namespace

// ---------------------------------------------------------------------------------------------
TQMCorPropExpert::TQMCorPropExpert() {
  FAction->SetCaption(QMCorProp::ActionCaption);
  FAction->SetName(QMCorProp::ActionName);
  FAction->SetHint(QMCorProp::ActionHint);
  FAction->SetOnExecute(TNotifyEvent(this, &TQMCorPropExpert::OnExecute));
  FAction->SetOnUpdate(TNotifyEvent(this, &TQMCorPropExpert::OnUpdate));
  // Created owning (true): removing a rule from the list or deleting the list frees the rule.
  FPropDefList = new TObjectList(true);
}

TQMCorPropExpert::~TQMCorPropExpert() {
  // Every check window goes (there is one at most): it refers to this expert's rules and its
  // code lives in this library.
  while (TForm* window = QMUILib::FindFormByClass(TFormCorProp::StaticClass())) delete window;
  delete std::exchange(FPropDefList, nullptr);
}

String TQMCorPropExpert::GetRegPath() {
  return QMCorProp::RegSection;
}

String TQMCorPropExpert::GetIDString() {
  return QMCorProp::IDString;
}

String TQMCorPropExpert::GetName() {
  return QMCorProp::DisplayName;
}

String TQMCorPropExpert::GetIconResID() {
  return QMCorProp::IconResID;
}

void TQMCorPropExpert::LoadSettings() {
  TCustomQMExpert::LoadSettings();
  QMCorProp::LoadRules(QMExpert::GetQMRegPath(), FPropDefList);
}

void TQMCorPropExpert::SaveSettings() {
  TCustomQMExpert::SaveSettings();
  QMCorProp::SaveRules(QMExpert::GetQMRegPath(), FPropDefList);
}

void TQMCorPropExpert::Configure() {
  auto dialog = std::make_unique<TFormCorPropCfg>(Application);
  dialog->SetPropDefList(FPropDefList);
  // On OK the dialog has rebuilt this very list: there is nothing to take over.
  dialog->ShowModal();
}

// Reuses a window that is already there, so there is never a second one on the same rules. A new
// window gets the expert's own list, not a copy.
void TQMCorPropExpert::OnExecute(TObject*) {
  TForm* window = QMUILib::FindFormByClass(TFormCorProp::StaticClass());
  if (!window) {
    auto* made = new TFormCorProp(Application);
    made->SetPropDefList(FPropDefList);
    window = made;
  }
  window->Show();
}

void TQMCorPropExpert::OnUpdate(TObject*) {}

// ---------------------------------------------------------------------------------------------
namespace QMCorProp {

// The index of a text in CompareStr is taken as the enumerator's ordinal, so the array and
// TCompareOper must keep the same order.
TCompareOper StrToCompare(const String& text) {
  // coNotEqual, the last, is also what any other text gives.
  for (int i = 0; i < static_cast<int>(std::size(CompareStr)) - 1; ++i)
    if (text == CompareStr[i]) return static_cast<TCompareOper>(i);
  return coNotEqual;
}

// Any text other than the one for paWarn gives paCorrect, whereas LoadRules falls back to paWarn
// for a bad ordinal.
TPropAction StrToAction(const String& text) {
  return text == ActionStr[paWarn] ? paWarn : paCorrect;
}

void SaveRules(const String& regPath, TObjectList* list) {
  TRegIniFile ini(regPath);
  // The count decides how many rules are read back. Values of higher indexes left from a longer
  // list are not removed here, but LoadRules does not reach them.
  ini.WriteInteger(RegSection, CountValue, list->GetCount());
  for (int i = 0; i < list->GetCount(); ++i) {
    const TPropDef* rule = RuleAt(list, i);
    ini.WriteString(RegSection, ValueName(CompNameFormat, i), rule->GetCompName());
    ini.WriteString(RegSection, ValueName(PropNameFormat, i), rule->GetPropName());
    ini.WriteBool(RegSection, ValueName(ActiveFormat, i), rule->GetActive());
    // Stored as an ordinal, like the action below, so reordering either enumeration changes the
    // meaning of settings already saved.
    ini.WriteInteger(RegSection, ValueName(CompareFormat, i), rule->GetCompare());
    ini.WriteString(RegSection, ValueName(ValueFormat, i), rule->GetValue());
    ini.WriteString(RegSection, ValueName(ToValueFormat, i), rule->GetToValue());
    ini.WriteInteger(RegSection, ValueName(ActionFormat, i), rule->GetAction());
  }
}

void LoadRules(const String& regPath, TObjectList* list) {
  TQMSettingsReader ini(regPath);
  // The rules read are those below "DefCount" that have any value stored (SaveSettings leaves
  // the values of a longer list behind, so the stored count bounds the reading too), in index
  // order; a rule's absent values take the defaults of a new rule.
  const std::vector<int> numbers =
      ini.ReadNumbers(RegSection, CountValue,
                      {CompNameFormat, PropNameFormat, ActiveFormat, CompareFormat, ValueFormat,
                       ToValueFormat, ActionFormat});
  TRuleBatch batch;
  for (const int i : numbers) {
    auto rule = std::make_unique<TPropDef>();
    rule->SetCompName(ini.ReadString(RegSection, ValueName(CompNameFormat, i), ""));
    rule->SetPropName(ini.ReadString(RegSection, ValueName(PropNameFormat, i), ""));
    rule->SetActive(ini.ReadBool(RegSection, ValueName(ActiveFormat, i), false));
    rule->SetCompare(
        static_cast<TCompareOper>(ini.ReadInteger(RegSection, ValueName(CompareFormat, i), coLarge,
                                                  0, static_cast<int>(std::size(CompareStr)) - 1)));
    rule->SetAction(
        static_cast<TPropAction>(ini.ReadInteger(RegSection, ValueName(ActionFormat, i), paWarn, 0,
                                                 static_cast<int>(std::size(ActionStr)) - 1)));
    rule->SetToValue(ini.ReadString(RegSection, ValueName(ToValueFormat, i), ""));
    rule->SetValue(ini.ReadString(RegSection, ValueName(ValueFormat, i), ""));
    batch.Rules.push_back(std::move(rule));
  }
  batch.HandTo(list);
}

// Writes the rule count, then each rule as a component image: signature, class name, empty
// component name, property list, empty child list. ReadRules expects exactly this sequence, so the
// two must change together. The writer buffers its output and is destroyed on return, which is
// when the stream is complete.
void WriteRules(TStream* stream, TObjectList* list) {
  TWriter writer(stream, FilerBufferSize);
  writer.WriteInteger(list->GetCount());
  for (int i = 0; i < list->GetCount(); ++i) {
    const TPropDef* rule = RuleAt(list, i);
    writer.WriteSignature();
    writer.WriteStr(RuleClassName);
    writer.WriteStr(String());
    // The published properties in their order; the ordinals always, the texts when not empty.
    const auto text = [&writer](const char* name, const String& value) {
      // A skipped text needs no marker: on reading, the new rule simply keeps its initial value
      // for that property.
      if (value.empty()) return;
      writer.WriteStr(name);
      writer.WriteString(value);
    };
    writer.WriteStr("Active");
    writer.WriteBoolean(rule->GetActive());
    text("CompName", rule->GetCompName());
    text("PropName", rule->GetPropName());
    writer.WriteStr("Compare");
    // Written by enumerator name, unlike in the registry, so files survive a reordering of the
    // enumeration but not a renaming.
    writer.WriteIdent(TypInfo::GetEnumName(QMEnumTypeInfo(static_cast<TCompareOper*>(nullptr)),
                                           rule->GetCompare()));
    text("Value", rule->GetValue());
    writer.WriteStr("Action");
    writer.WriteIdent(TypInfo::GetEnumName(QMEnumTypeInfo(static_cast<TPropAction*>(nullptr)),
                                           rule->GetAction()));
    text("ToValue", rule->GetToValue());
    writer.WriteListEnd();  // the properties
    writer.WriteListEnd();  // the (empty) child components
  }
}

void ReadRules(TStream* stream, TObjectList* list) {
  TReader reader(stream, FilerBufferSize);
  const int count = reader.ReadInteger();
  // A negative count is no list of rules: it is a damaged file, not an empty one.
  if (count < 0) throw EReadError(RtlConsts::SInvalidImage);
  TRuleBatch batch;
  for (int i = 0; i < count; ++i) {
    // The header is read here rather than by ReadRootComponent, which would make whatever
    // registered class the file names: a rule file makes rules and nothing else.
    reader.ReadSignature();
    TFilerFlags flags;
    int childPos = 0;
    reader.ReadPrefix(flags, childPos);
    const String className = reader.ReadStr();
    if (!SysUtils::SameText(className, RuleClassName))
      throw EClassNotFound(SysUtils::Format(RtlConsts::SClassNotFound, {className}));
    reader.ReadStr();  // the component name: rules carry none
    auto rule = std::make_unique<TPropDef>();
    while (!reader.EndOfList()) reader.ReadProperty(rule.get());
    reader.ReadListEnd();
    if (!reader.EndOfList()) throw EReadError(RtlConsts::SInvalidImage);
    reader.ReadListEnd();
    batch.Rules.push_back(std::move(rule));
  }
  // Nothing follows the last rule; bytes that do (say a whole rule after a count of 0) mean the
  // count and the rules disagree, so which of them holds cannot be told.
  if (reader.BytesLeft() != 0) throw EReadError(RtlConsts::SInvalidImage);
  batch.HandTo(list);
}

void LoadRulesFromFile(const String& fileName, TObjectList* list) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  try {
    ReadRules(&file, list);
  } catch (EReadError& e) {
    // The reader's error keeps its class (EClassNotFound included) and gains the file's name.
    e.SetMessage(SysUtils::Format(RuleFileErrorFormat, {e.Message(), fileName}));
    throw;
  }
}

void SaveRulesToFile(const String& fileName, TObjectList* list) {
  // Written in memory first, then the file replaced whole: a write that fails or is cut short
  // leaves the old file as it was.
  TMemoryStream bytes;
  WriteRules(&bytes, list);
  bytes.SaveToFile(fileName);
}

void Initialize() {
  // With the switch off no expert is created, so neither its action nor its rule list exists.
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  // The reference handed to the registration is the only one made here; this unit keeps no pointer
  // of its own, which leaves Finalize nothing to release.
  QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMCorPropExpert)));
}

void Finalize() {}
}  // namespace QMCorProp
