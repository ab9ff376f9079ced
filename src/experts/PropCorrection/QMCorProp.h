// Unit QMCorProp: the property correction expert. It keeps the user's property rules (which
// component class, which published property, how its value compares with a rule value, and
// whether a match is only reported or corrected at once), stores them in the registry below the
// expert's section and in rule files (".rul"), and opens the check window (QMFrmCorProp) from its
// command and the rule dialog (QMCorPropCfg) from the configuration dialog.
//
// The rule list is the add-in's one list of rules: the check window and the rule dialog work on
// it directly. The rule dialog rebuilds it in place (its rules are freed and made anew), which
// the check window hears of through the free notification of each rule (see QMFrmCorProp.h).
#pragma once

#include "core/QMExpert.h"
#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"

class TFormCorProp;
class TObjectList;
class TStream;

// How a component's value (left) relates to the rule value (right). The ordinal is what the
// registry stores.
QM_ENUM(TCompareOper, coLarge, coLess, coLargeEqual, coLessEqual, coEqual, coNotEqual)
// What a match does: report it, or write the correction value at once.
QM_ENUM(TPropAction, paWarn, paCorrect)

// One rule: a component of the class library so that the component stream writes and reads it.
// Made without owner and without name; its published properties, in this order, are all there
// is of it.
class TPropDef : public TComponent {
  QM_CLASS(TPropDef, TComponent)
 public:
  explicit TPropDef(TComponent* owner = nullptr) : TComponent(owner) {}

  // Takes part in checks; false in a new rule.
  bool GetActive() const noexcept { return FActive; }
  void SetActive(bool value) noexcept { FActive = value; }
  // The class a component must have or descend from (ignoring case).
  const String& GetCompName() const noexcept { return FCompName; }
  void SetCompName(const String& value) { FCompName = value; }
  // The published property to check; a dotted path ("Font.Color") walks object properties.
  const String& GetPropName() const noexcept { return FPropName; }
  void SetPropName(const String& value) { FPropName = value; }
  TCompareOper GetCompare() const noexcept { return FCompare; }
  void SetCompare(TCompareOper value) noexcept { FCompare = value; }
  // The rule value; its form decides an integer, floating-point or text comparison.
  const String& GetValue() const noexcept { return FValue; }
  void SetValue(const String& value) { FValue = value; }
  TPropAction GetAction() const noexcept { return FAction; }
  void SetAction(TPropAction value) noexcept { FAction = value; }
  // The value a correcting rule writes on a match.
  const String& GetToValue() const noexcept { return FToValue; }
  void SetToValue(const String& value) { FToValue = value; }

 private:
  bool FActive = false;
  String FCompName;
  String FPropName;
  TCompareOper FCompare = coLarge;
  String FValue;
  TPropAction FAction = paWarn;
  String FToValue;
};

// The property correction expert.
class TQMCorPropExpert : public TCustomQMExpert, public virtual IQMEConfig {
  QM_CLASS(TQMCorPropExpert, TCustomQMExpert)
  QM_INTERFACES(IQMEConfig)
 public:
  // The base creates the main action; this names it, binds both handlers and makes the (empty)
  // rule list.
  TQMCorPropExpert();

  String GetRegPath() override;
  String GetIDString() override;
  String GetName() override;
  String GetIconResID() override;
  // The base's values, then the rules (see QMCorProp::LoadRules), appended to the list.
  void LoadSettings() override;
  // The base's values, then the rules (see QMCorProp::SaveRules).
  void SaveSettings() override;

  // IQMEConfig: the rule dialog on the rule list, modal; it rebuilds the list in place on OK
  // (and on its Load and Save, whatever the dialog's end).
  void Configure() override;
  void AfterConfig() override {}

  // Shows the check window: the one that exists (shown or hidden), found by its class, or a new
  // one owned by the application and given the rule list. Never modal.
  void OnExecute(TObject* sender);
  // Nothing to do: the action is enabled while the expert is active.
  void OnUpdate(TObject* sender);

  // The rules, in the user's order (owned by the expert).
  TObjectList* GetPropDefList() const noexcept { return FPropDefList; }

 protected:
  // Frees the check window first (it holds the rule list and handlers of this library), then
  // the rules.
  ~TQMCorPropExpert() override;

 private:
  TObjectList* FPropDefList = nullptr;
};

namespace QMCorProp {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallCorProp";
inline constexpr const char* RegSection = "CorrectProperty";
inline constexpr const char* IDString = "Quillmate.CorrectPropExpert";
inline constexpr const char* DisplayName = "Correct Property Expert";
inline constexpr const char* IconResID = "IDI_Correct";
inline constexpr const char* ActionCaption = "Correct Property";
inline constexpr const char* ActionName = "CorPropAction";
inline constexpr const char* ActionHint = "Correct Property Expert";

// The display texts of the enumerations, by ordinal.
inline constexpr const char* CompareStr[] = {">", "<", ">=", "<=", "=", "<>"};
inline constexpr const char* ActionStr[] = {"Warn", "AutoCorrect"};

// ">" coLarge, "<" coLess, ">=" coLargeEqual, "<=" coLessEqual, "=" coEqual; every other text,
// the empty one included, coNotEqual. Exact comparison.
TCompareOper StrToCompare(const String& text);
// "Warn" paWarn; every other text, the empty one included, paCorrect. Exact comparison.
TPropAction StrToAction(const String& text);

// The registry layout in the expert's section: the count and each rule's values, by index from
// 0.
inline constexpr const char* CountValue = "DefCount";
inline constexpr const char* CompNameFormat = "CompName%d";
inline constexpr const char* PropNameFormat = "PropName%d";
inline constexpr const char* ActiveFormat = "Active%d";
inline constexpr const char* CompareFormat = "Compare%d";
inline constexpr const char* ValueFormat = "Value%d";
inline constexpr const char* ToValueFormat = "ToValue%d";
inline constexpr const char* ActionFormat = "Action%d";

// Writes the count and each rule's values, in list order, into section RegSection of the
// registry key `regPath`. The section is not erased first: values of higher indexes left from a
// longer list stay and are never read (the count bounds reading).
void SaveRules(const String& regPath, TObjectList* list);
// Appends the rules stored under `regPath` to `list`. Absent values read as a new rule's. A
// stored comparison or action outside its enumeration reads as a new rule's (coLarge, paWarn),
// so a value the add-in never wrote cannot make a rule correct. The rules read are the numbers
// below the count that have any value stored, in number order, so a damaged count makes no
// flood of empty rules and a rule stored without its empty values still counts. A value of the
// wrong type reads as its default and is reported (TQMSettingsReader).
void LoadRules(const String& regPath, TObjectList* list);

// The rule file: the count as one integer value, then each rule as a root component ("TPF0",
// class "TPropDef", empty name, its properties: Active, Compare and Action always, the texts
// when not empty; then the two end bytes).
inline constexpr const char* RuleClassName = "TPropDef";
void WriteRules(TStream* stream, TObjectList* list);
// Reads a rule file from the stream's position: new rules, appended to `list` only when the
// whole file was read (a failing read leaves `list` as it was). Each rule must carry the
// signature and the class name "TPropDef" (ignoring case, as the class library's class lookup)
// and no child components; its properties may come in any order and absent ones keep a new
// rule's values. Anything else raises the reader's EReadError (an unknown property, a value of
// the wrong kind, truncated data), and an unknown class EClassNotFound "Class %s not found".
// A negative count, and bytes after the last rule, raise EReadError "Invalid stream format".
void ReadRules(TStream* stream, TObjectList* list);
// The same on a file: opened for reading (EFOpenError when it cannot be), or written whole to a
// temporary file beside it that then replaces it (EFCreateError naming the file and the reason
// when that fails; the old file stays as it was). A reading error names the file: its message
// becomes RuleFileErrorFormat of the reader's message and the file name.
inline constexpr const char* RuleFileErrorFormat = "%s in file %s";
void LoadRulesFromFile(const String& fileName, TObjectList* list);
void SaveRulesToFile(const String& fileName, TObjectList* list);

// The stream buffer of the rule files' reader and writer.
inline constexpr int FilerBufferSize = 4096;

// The unit's initialization: when the install switch reads true, the expert is made and
// registered with the tool experts. The finalization has nothing of its own to do (the registry
// releases the expert, which frees its check window).
void Initialize();
void Finalize();
}  // namespace QMCorProp
