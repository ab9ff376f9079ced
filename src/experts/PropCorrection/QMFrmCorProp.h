// Unit QMFrmCorProp: the property check window. The user picks a scope (the current form, every
// module of the current project, or every project of the project group) and runs the check:
// each active rule is applied to the root component and every component the root owns on each
// form in scope; a match is corrected at once or reported. The matches are listed; from the list
// a reported value can be corrected later and a component located in the form designer.
//
// The window is modeless and exists once: the expert's command shows it again, hidden or not.
//
// Results refer to a rule of the rule list and to a component on a form. Both can go while the
// results are shown (the rule dialog rebuilds the rule list; a form closes, a component is
// deleted): the window asks each for a free notification when it takes a result, and a result
// whose rule or component goes is dropped with its row at that moment. So no result ever refers
// to something that no longer exists, and the rows keep standing at their results' indexes.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"

#include <vector>

class TAction;
class TActionList;
class TButton;
class TGroupBox;
class TImageList;
class TLabel;
class TListView;
class TMenuItem;
class TObjectList;
class TPopupMenu;
class TPropDef;
class TRadioButton;
class Variant;

// One result of a check.
class TCorrectItem : public TPersistent {
  QM_CLASS(TCorrectItem, TPersistent)
 public:
  TCorrectItem() = default;

  // The file name of the form editor the component was found in (the form file).
  const String& GetFileName() const noexcept { return FFileName; }
  void SetFileName(const String& value) { FFileName = value; }
  // The component the rule matched.
  TComponent* GetCorrComp() const noexcept { return FCorrComp; }
  void SetCorrComp(TComponent* value) noexcept { FCorrComp = value; }
  // The rule that matched (an element of the rule list).
  TPropDef* GetPropDef() const noexcept { return FPropDef; }
  void SetPropDef(TPropDef* value) noexcept { FPropDef = value; }
  // The checked property's name within the object that owns it (the last part of the path).
  const String& GetPropName() const noexcept { return FPropName; }
  void SetPropName(const String& value) { FPropName = value; }
  // The property's value as text, read before any correction.
  const String& GetOldValue() const noexcept { return FOldValue; }
  void SetOldValue(const String& value) { FOldValue = value; }

 private:
  String FFileName;
  TComponent* FCorrComp = nullptr;
  TPropDef* FPropDef = nullptr;
  String FPropName;
  String FOldValue;
};

// The scope of a check.
QM_ENUM(TCorrectRange, crCurrent, crProject, crGroup)
namespace QMFrmCorProp {
// How a rule value is compared. It lives in the unit's namespace: the class library's component
// stream has a TValueType of its own at global scope.
QM_ENUM(TValueType, vtInt, vtFloat, vtOther)
}  // namespace QMFrmCorProp

class TFormCorProp : public TForm {
  QM_CLASS(TFormCorProp, TForm)
 public:
  explicit TFormCorProp(TComponent* owner);
  ~TFormCorProp() override;

  // The rule list to check with (kept, not owned).
  void SetPropDefList(TObjectList* list) noexcept { FPropDefList = list; }
  TObjectList* GetPropDefList() const noexcept { return FPropDefList; }
  // The scope as the radio buttons show it: rbForm checked gives crCurrent, else rbProject
  // checked crProject, else crGroup. Setting checks the scope's button.
  TCorrectRange GetCorrectRange() const;
  void SetCorrectRange(TCorrectRange range);

  // The results (owned), in the order of the rows.
  TObjectList* GetCorrectItemList() const noexcept { return FCorrectItemList; }
  // Replaces the result list reference (the list given is not owned by the window; the one it
  // had is freed when it was its own). No feature calls it.
  void SetCorrectItemList(TObjectList* list);
  int GetCorrectItemCount() const;
  TCorrectItem* GetCorrectItem(int index) const;
  // Empties the list view and the result list (the results are freed).
  void ClearItems();
  // Appends a result (taken over); the window hears when its rule or component goes.
  void AddCorrItem(TCorrectItem* item);
  // One row per result, in one batch of the list view: "Corrected" (image 0) for a correcting
  // rule, else "Warning" (image 1); then the file, the component's name, the old value and the
  // rule's correction value.
  void UpdateView();

  // The check (see the window's actions). Each walks its scope and appends results.
  void CorrectCurrentForm();
  // Every module entry of the project with a file name that is not blank is opened (the IDE
  // opens it when it is not open) and checked. Asserts a project and each entry.
  void CorrectProject(const IntfPtr<IOTAProject>& project);
  // Every project of the current project group, in the group's order.
  void CorrectGroup();
  // Each form editor of the module: the root component, then each component the root owns, in
  // the root's order; then the form's designer is told the form is modified (also when the check
  // of that form raises, since values may have changed before).
  void CorrectModule(const IntfPtr<IOTAModule>& module);
  // Every active rule whose class the component has or descends from (ignoring case): the path
  // is walked from the component (a rule whose path meets an unassigned object is skipped), the
  // value read (enumerations and sets as names), compared; on a match a correcting rule writes
  // its correction value at once, and a result is appended. The next rule starts from the
  // component again and sees the values earlier rules wrote. A property the component (or an
  // object on the path) does not publish raises the class library's property error, and so does
  // a correction value that does not convert: the check stops there. A path that runs on through
  // a property holding no object (Caption.Length) can never be checked: such a rule is skipped
  // for the component and reported once per check in the message view (SImpossiblePath, with
  // its class and path), and the check goes on.
  void CorrectProp(const String& fileName, TComponent* component);
  // Whether the rule matches the property value (the value on the left). The comparison's type
  // follows the rule value: an integer text (IsInt) compares integers, else a floating-point
  // text (IsFloat) compares floating-point numbers (= and <> by their texts), else texts, which
  // match only for = and <> (exactly, case-sensitively). A conversion or comparison that raises
  // counts as no match.
  static bool ValidateProp(const TPropDef* rule, const Variant& value);
  static QMFrmCorProp::TValueType ValueTypeOf(const String& ruleValue);

  // The file name without its last four characters, followed by ".cpp" or ".pas".
  static String GetCPPName(const String& fileName);
  static String GetPasName(const String& fileName);

  // Published handlers.
  // rbForm is enabled exactly when the current file's extension in lower case is ".dfm",
  // rbProject when there is a current project, rbGroup when there is a current project group.
  void FormActivate(TObject* sender);
  // The check of the chosen scope (nothing when its button is disabled); the rows show the
  // results, also those gathered before a check that raised.
  void ActionCorrectExecute(TObject* sender);
  // Writes the selected row's correction value into its property and shows the row corrected;
  // when the path meets an unassigned object nothing is written and the row stays a warning.
  void ActionCorrectCompExecute(TObject* sender);
  // Enabled when a row is selected and it shows a warning.
  void ActionCorrectCompUpdate(TObject* sender);
  // Opens the row's unit through the IDE's action services (which brings an open one to the
  // front) and selects its component in the designer (the root when the row's component is the
  // root): the unit is the form file's name with ".cpp" and, when there is none, ".pas".
  void ActionLocateCompExecute(TObject* sender);
  // Enabled when a row is selected.
  void ActionLocateCompUpdate(TObject* sender);
  void btnCloseClick(TObject* sender);
  void btnHelpClick(TObject* sender);
  // The rule dialog on the window's rule list; after OK the window checks with the dialog's
  // list (the same list, rebuilt).
  void btnConfigClick(TObject* sender);

  TGroupBox* gbOption = nullptr;
  TRadioButton* rbForm = nullptr;
  TRadioButton* rbProject = nullptr;
  TRadioButton* rbGroup = nullptr;
  TButton* btnCorrect = nullptr;
  TButton* btnClose = nullptr;
  TButton* btnHelp = nullptr;
  TButton* btnConfig = nullptr;
  TLabel* lblResult = nullptr;
  TListView* lvResult = nullptr;
  TImageList* ilResult = nullptr;
  TPopupMenu* pmResult = nullptr;
  TMenuItem* miLocateComp = nullptr;
  TMenuItem* miCorrectComp = nullptr;
  TActionList* alCorProp = nullptr;
  TAction* ActionCorrect = nullptr;
  TAction* ActionLocateComp = nullptr;
  TAction* ActionCorrectComp = nullptr;

 protected:
  // A rule or component that goes takes the results that refer to it, and their rows, along.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void UpdateScopes();
  // The selected row's result, or null.
  TCorrectItem* SelectedItem() const;
  // Writes the rule's correction value into the property its path reaches from the component;
  // false, with nothing written, when the path meets an unassigned object.
  static bool WriteCorrection(const TPropDef* rule, TComponent* component);
  TObjectList* FPropDefList = nullptr;
  TObjectList* FCorrectItemList = nullptr;
  bool FOwnsItemList = true;
  // The rules with an impossible path reported since "Correct" last started a check.
  std::vector<const TPropDef*> FReportedRules;
};

namespace QMFrmCorProp {
inline constexpr const char* UnitName = "QMFrmCorProp";
// The lines the unit's assertions are known by.
inline constexpr int RuleListAssertLine = 160;
inline constexpr int ProjectAssertLine = 229;
inline constexpr int ModuleInfoAssertLine = 232;

inline constexpr const char* SCorrected = "Corrected";
// In the message view: the rule's class, its property path and the class library's message.
inline constexpr const char* SImpossiblePath =
    "Correct Property: the rule for %s with the property path %s cannot be checked: %s";
inline constexpr const char* SWarning = "Warning";
inline constexpr int CorrectedImage = 0;
inline constexpr int WarningImage = 1;
// The help context of the check window.
inline constexpr int HelpContext = 10;
}  // namespace QMFrmCorProp
