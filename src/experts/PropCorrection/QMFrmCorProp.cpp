/*
 * Runs the property rules over the components of the current form, a project or a project group
 * and lists each match. ActionCorrectExecute clears the old results and picks the scope; the work
 * then passes down from group to project to module to CorrectProp, which tests one component
 * against the active rules and adds an item per match. UpdateView afterwards turns the items into
 * rows. Row index and item index are the same number throughout, so items and rows have to be
 * removed together. Items point to live rules and components, and Notification drops an item when
 * either of them is freed.
 */
#include "experts/PropCorrection/QMFrmCorProp.h"

#include "core/QMExpert.h"
#include "core/QMLayouts.h"
#include "experts/PropCorrection/QMCorProp.h"
#include "experts/PropCorrection/QMCorPropCfg.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmrttilib.h"
#include "ideaccess/Qmstrlib.h"
#include "ideaccess/dvOTA.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <algorithm>
#include <memory>

QM_DEFINE_CLASS(TCorrectItem, QM_PUBLISHED(TCorrectItem, FileName, GetFileName, SetFileName),
                QM_PUBLISHED(TCorrectItem, CorrComp, GetCorrComp, SetCorrComp),
                QM_PUBLISHED(TCorrectItem, PropDef, GetPropDef, SetPropDef),
                QM_PUBLISHED(TCorrectItem, PropName, GetPropName, SetPropName),
                QM_PUBLISHED(TCorrectItem, OldValue, GetOldValue, SetOldValue))
QM_DEFINE_CLASS(TFormCorProp, QM_PUBLISHED_METHOD(TFormCorProp, FormActivate),
                QM_PUBLISHED_METHOD(TFormCorProp, ActionCorrectExecute),
                QM_PUBLISHED_METHOD(TFormCorProp, ActionCorrectCompExecute),
                QM_PUBLISHED_METHOD(TFormCorProp, ActionCorrectCompUpdate),
                QM_PUBLISHED_METHOD(TFormCorProp, ActionLocateCompExecute),
                QM_PUBLISHED_METHOD(TFormCorProp, ActionLocateCompUpdate),
                QM_PUBLISHED_METHOD(TFormCorProp, btnCloseClick),
                QM_PUBLISHED_METHOD(TFormCorProp, btnHelpClick),
                QM_PUBLISHED_METHOD(TFormCorProp, btnConfigClick))

namespace {
QM_EMBED_LAYOUT(qm_layout_QMFrmCorProp, "experts/PropCorrection/QMFrmCorProp.dfm");

const TResourceRegistration Layouts(HInstance, {{RT_RCDATA, "TFORMCORPROP", qm_layout_QMFrmCorProp,
                                                 QMLayouts::SizeOf(qm_layout_QMFrmCorProp,
                                                                   qm_layout_QMFrmCorProp_end)}});

// Asserts with a fixed line constant, so the number reported does not move when this source
// changes.
void Check(bool condition, int line) {
  Assert(condition, QMFrmCorProp::UnitName, line);
}

// The file name without its last four characters (its extension, for the IDE's names), then
// `extension`.
String ReplaceLastFour(const String& fileName, const char* extension) {
  // "Unit1.dfm" with ".cpp" gives "Unit1.cpp"; a name shorter than four characters is dropped
  // whole, leaving just the extension.
  return fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0) + extension;
}

// The component of a form editor's root, or null.
TComponent* RootOf(const IntfPtr<IOTAFormEditor>& editor) {
  IntfPtr<IOTAComponent> root = editor->GetRootComponent();
  IntfPtr<INTAComponent> native;
  // The component pointer itself comes from the native interface, so a root without INTAComponent
  // counts as no root.
  if (!root || !Supports<INTAComponent>(root, native)) return nullptr;
  return native->GetComponent();
}

// The result states' pictures, in the order of their image indexes.
constexpr const char* ResultPictures[] = {"CORRECTRESULT0", "CORRECTRESULT1"};

void AddPicture(TImageList* list, const char* resource) {
  // The icon is looked up in the module that contains the form's class, which need not be the
  // running program.
  HICON handle =
      Windows::LoadIcon(Windows::FindClassHInstance(TFormCorProp::StaticClass()), resource);
  if (!handle) throw EResNotFound(String("Resource ") + resource + " not found");
  TIcon icon;
  icon.SetHandle(handle);
  list->AddIcon(&icon);
}

// Tells the form editor's designer that the form changed.
void MarkModified(const IntfPtr<IOTAFormEditor>& editor) {
  // The designer is told directly when it can be reached; an editor without the native interface
  // or without a designer is marked through its own method instead.
  IntfPtr<INTAFormEditor> native;
  if (Supports<INTAFormEditor>(editor, native))
    if (IntfPtr<IFormDesigner> designer = native->GetFormDesigner()) {
      designer->Modified();
      return;
    }
  editor->MarkModified();
}

// The form editors of a module, in file editor order.
std::vector<IntfPtr<IOTAFormEditor>> FormEditorsOf(const IntfPtr<IOTAModule>& module) {
  std::vector<IntfPtr<IOTAFormEditor>> editors;
  for (int i = 0; i < module->GetModuleFileCount(); ++i) {
    IntfPtr<IOTAFormEditor> editor;
    // Editors that are not form editors, such as source editors, are passed over.
    if (Supports<IOTAFormEditor>(module->GetModuleFileEditor(i), editor)) editors.push_back(editor);
  }
  return editors;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
TFormCorProp::TFormCorProp(TComponent* owner) : TForm(owner) {
  InitInheritedComponent(
      {QM_FIELD(gbOption), QM_FIELD(rbForm), QM_FIELD(rbProject), QM_FIELD(rbGroup),
       QM_FIELD(btnCorrect), QM_FIELD(btnClose), QM_FIELD(btnHelp), QM_FIELD(btnConfig),
       QM_FIELD(lblResult), QM_FIELD(lvResult), QM_FIELD(ilResult), QM_FIELD(pmResult),
       QM_FIELD(miLocateComp), QM_FIELD(miCorrectComp), QM_FIELD(alCorProp),
       QM_FIELD(ActionCorrect), QM_FIELD(ActionLocateComp), QM_FIELD(ActionCorrectComp)});
  // The position in the image list is the image index the rows use, so the pictures are added in
  // table order; a missing icon raises out of the constructor.
  for (const char* picture : ResultPictures) AddPicture(ilResult, picture);
  FCorrectItemList = new TObjectList(true);
}

TFormCorProp::~TFormCorProp() {
  // A list handed in through SetCorrectItemList belongs to the caller and is left alone.
  if (FOwnsItemList) delete FCorrectItemList;
  FCorrectItemList = nullptr;
}

TCorrectRange TFormCorProp::GetCorrectRange() const {
  if (rbForm->GetChecked()) return crCurrent;
  if (rbProject->GetChecked()) return crProject;
  return crGroup;
}

void TFormCorProp::SetCorrectRange(TCorrectRange range) {
  // The range is used as an index, so the buttons have to stand in the order of TCorrectRange.
  TRadioButton* const buttons[] = {rbForm, rbProject, rbGroup};
  buttons[range]->SetChecked(true);
}

void TFormCorProp::SetCorrectItemList(TObjectList* list) {
  // Setting the current list again must do nothing; otherwise an owned list would be deleted and
  // then kept as a dangling pointer.
  if (list == FCorrectItemList) return;
  if (FOwnsItemList) delete FCorrectItemList;
  FCorrectItemList = list;
  FOwnsItemList = false;
}

int TFormCorProp::GetCorrectItemCount() const {
  return FCorrectItemList ? FCorrectItemList->GetCount() : 0;
}

TCorrectItem* TFormCorProp::GetCorrectItem(int index) const {
  // There is no null check here, so callers keep the index below GetCorrectItemCount, which is 0
  // without a list.
  return static_cast<TCorrectItem*>(FCorrectItemList->GetItem(index));
}

void TFormCorProp::ClearItems() {
  // Rows and items are emptied together because a row finds its item by index.
  lvResult->GetItems()->Clear();
  if (FCorrectItemList) FCorrectItemList->Clear();
}

void TFormCorProp::AddCorrItem(TCorrectItem* item) {
  std::unique_ptr<TCorrectItem> owned(item);
  // Takes over the item. Both registrations are needed: the item keeps plain pointers, and
  // Notification is how the window learns that a rule or component is going away.
  if (TComponent* rule = item->GetPropDef()) rule->FreeNotification(this);
  if (TComponent* component = item->GetCorrComp()) component->FreeNotification(this);
  FCorrectItemList->Add(owned.release());
}

void TFormCorProp::UpdateView() {
  TListItems* rows = lvResult->GetItems();
  rows->BeginUpdate();
  try {
    // Starts at the present row count and so only appends: with 3 rows and 5 items, items 3 and 4
    // get rows. Changes to items already shown are not picked up.
    for (int i = rows->GetCount(); i < GetCorrectItemCount(); ++i) {
      const TCorrectItem* item = GetCorrectItem(i);
      const bool corrects = item->GetPropDef()->GetAction() == paCorrect;
      TListItem* row = rows->Add();
      row->SetCaption(corrects ? QMFrmCorProp::SCorrected : QMFrmCorProp::SWarning);
      row->SetImageIndex(corrects ? QMFrmCorProp::CorrectedImage : QMFrmCorProp::WarningImage);
      row->GetSubItems()->Add(item->GetFileName());
      row->GetSubItems()->Add(item->GetCorrComp()->GetName());
      row->GetSubItems()->Add(item->GetOldValue());
      row->GetSubItems()->Add(item->GetPropDef()->GetToValue());
    }
  } catch (...) {
    // The update is ended on the failing path too, or the list view would stay locked.
    rows->EndUpdate();
    throw;
  }
  rows->EndUpdate();
}

void TFormCorProp::Notification(TComponent* component, TOperation operation) {
  TForm::Notification(component, operation);
  // The item list is still null while the constructor loads the layout, and notifications can
  // arrive that early.
  if (operation != opRemove || !FCorrectItemList) return;
  // Runs backwards so that a deletion does not shift the items still to be visited, and does not
  // stop at the first match, since one component can have a result for each of several rules.
  for (int i = FCorrectItemList->GetCount() - 1; i >= 0; --i) {
    const TCorrectItem* item = GetCorrectItem(i);
    if (item->GetCorrComp() != component &&
        static_cast<TComponent*>(item->GetPropDef()) != component)
      continue;
    // During a check, items exist before UpdateView has made their rows, so the row is deleted
    // only if there is one.
    if (lvResult && i < lvResult->GetItems()->GetCount()) lvResult->GetItems()->Delete(i);
    FCorrectItemList->Delete(i);
  }
}

// ---- The check ------------------------------------------------------------------------------

QMFrmCorProp::TValueType TFormCorProp::ValueTypeOf(const String& ruleValue) {
  using enum QMFrmCorProp::TValueType;
  // The integer test comes first, so a text that passes both tests is compared as an integer: "10"
  // is an integer, "1.5" a float and "alClient" text.
  if (Qmstrlib::IsInt(ruleValue)) return vtInt;
  if (Qmstrlib::IsFloat(ruleValue)) return vtFloat;
  return vtOther;
}

bool TFormCorProp::ValidateProp(const TPropDef* rule, const Variant& value) {
  try {
    const Variant right(rule->GetValue());
    const TCompareOper oper = rule->GetCompare();
    // The rule value alone decides the kind of comparison, and the property's value is converted
    // to it. A property text that is no number therefore fails under the rule value 5, even with
    // "<>".
    switch (ValueTypeOf(rule->GetValue())) {
      case QMFrmCorProp::vtInt: {
        const Int64 l = value.AsInt64();
        const Int64 r = right.AsInt64();
        // The table is indexed by TCompareOper and has to keep its order. With coLarge, a property
        // of 10 and a rule value of 8, entry 0 tests 10 > 8 and the rule matches.
        constexpr bool (*Relations[])(Int64, Int64) = {
            [](Int64 a, Int64 b) { return a > b; },  [](Int64 a, Int64 b) { return a < b; },
            [](Int64 a, Int64 b) { return a >= b; }, [](Int64 a, Int64 b) { return a <= b; },
            [](Int64 a, Int64 b) { return a == b; }, [](Int64 a, Int64 b) { return a != b; }};
        return Relations[oper](l, r);
      }
      case QMFrmCorProp::vtFloat: {
        const double l = value.AsDouble();
        const double r = right.AsDouble();
        switch (oper) {
          case coLarge:
            return l > r;
          case coLess:
            return l < r;
          case coLargeEqual:
            return l >= r;
          case coLessEqual:
            return l <= r;
          case coEqual:
            // Equality goes by the printed form, so two doubles that differ only in digits
            // FloatToStr does not show count as equal.
            return SysUtils::FloatToStr(l) == SysUtils::FloatToStr(r);
          case coNotEqual:
            return SysUtils::FloatToStr(l) != SysUtils::FloatToStr(r);
        }
        return false;
      }
      case QMFrmCorProp::vtOther: {
        const String l = value.AsString();
        const String r = right.AsString();
        // Text knows only equal and not equal; a rule such as > "abc" never matches.
        if (oper == coEqual) return l == r;
        if (oper == coNotEqual) return l != r;
        return false;
      }
    }
  } catch (const Exception&) {
    // A value that does not convert (a text under an integer rule, say) matches nothing.
  }
  return false;
}

bool TFormCorProp::WriteCorrection(const TPropDef* rule, TComponent* component) {
  TObject* object = component;
  String path = rule->GetPropName();
  // ParseProp moves both arguments along the path: "Font.Color" ends with the font object and
  // "Color". The walk starts again from the component because the object found during the check is
  // not kept.
  if (!Qmrttilib::ParseProp(object, path)) return false;
  TypInfo::SetPropValue(object, path, Variant(rule->GetToValue()));
  return true;
}

void TFormCorProp::CorrectProp(const String& fileName, TComponent* component) {
  // Rules run in list order, and a later one sees what an earlier one wrote. For a width of 150, a
  // rule "> 100, correct to 100" writes 100, and a following rule "= 100" then matches as well.
  for (int i = 0; i < FPropDefList->GetCount(); ++i) {
    auto* rule = static_cast<TPropDef*>(FPropDefList->GetItem(i));
    if (!rule->GetActive()) continue;
    if (!Qmrttilib::InheritsFromClassName(component, rule->GetCompName())) continue;
    TObject* object = component;
    String propName = rule->GetPropName();
    try {
      // False means the path met an unassigned object, so there is nothing to compare and the rule
      // is skipped for this component.
      if (!Qmrttilib::ParseProp(object, propName)) continue;
    } catch (const EPropertyError& e) {
      // The walk stopped at the part of the path it could not follow: a property that does not
      // exist stops the check as ever; one that exists but holds no object makes the rule
      // impossible, which must not keep the other rules and components from being checked.
      const String head = propName.substr(0, propName.find('.'));
      if (!object || !TypInfo::GetPropInfo(object, head)) throw;
      // Each impossible rule is reported once per run, not once per component. The pointers are
      // only compared, and ActionCorrectExecute clears them before the next run.
      if (std::find(FReportedRules.begin(), FReportedRules.end(), rule) == FReportedRules.end()) {
        FReportedRules.push_back(rule);
        TOTA::AddTitleMessage(SysUtils::Format(
            QMFrmCorProp::SImpossiblePath, {rule->GetCompName(), rule->GetPropName(), e.Message()}));
      }
      continue;
    }
    // The last argument asks for text where possible, so an enumeration arrives by name and a rule
    // on Align compares with "alClient", not with an ordinal. The value is read before any write,
    // so the item records the one that was replaced.
    const Variant value = TypInfo::GetPropValue(object, propName, true);
    if (!ValidateProp(rule, value)) continue;
    if (rule->GetAction() == paCorrect)
      TypInfo::SetPropValue(object, propName, Variant(rule->GetToValue()));
    auto item = std::make_unique<TCorrectItem>();
    item->SetFileName(fileName);
    item->SetPropDef(rule);
    // This is the last part of the path, as ParseProp left it; the full path stays in the rule.
    item->SetPropName(propName);
    item->SetCorrComp(component);
    item->SetOldValue(Variants::VarToStr(value));
    AddCorrItem(item.release());
  }
}

void TFormCorProp::CorrectModule(const IntfPtr<IOTAModule>& module) {
  for (const IntfPtr<IOTAFormEditor>& editor : FormEditorsOf(module)) {
    const String fileName = editor->GetFileName();
    try {
      if (TComponent* root = RootOf(editor)) {
        // The root is checked on its own, since the loop below covers just the components it owns.
        CorrectProp(fileName, root);
        for (int i = 0; i < root->GetComponentCount(); ++i)
          CorrectProp(fileName, root->GetComponent(i));
      }
    } catch (...) {
      // Corrections made before the exception remain in the form, so the editor is marked on this
      // path too.
      MarkModified(editor);
      throw;
    }
    MarkModified(editor);
  }
}

void TFormCorProp::CorrectProject(const IntfPtr<IOTAProject>& project) {
  Check(project != nullptr, QMFrmCorProp::ProjectAssertLine);
  for (int i = 0; i < project->GetModuleCount(); ++i) {
    IntfPtr<IOTAModuleInfo> info = project->GetModule(i);
    Check(info != nullptr, QMFrmCorProp::ModuleInfoAssertLine);
    // Entries with a blank file name have no module to open.
    if (SysUtils::Trim(info->GetFileName()).empty()) continue;
    // OpenModule also brings in modules that are not open yet, so a project check can open many
    // files; an entry that yields no module is skipped.
    if (IntfPtr<IOTAModule> module = info->OpenModule()) CorrectModule(module);
  }
}

void TFormCorProp::CorrectGroup() {
  IntfPtr<IOTAProjectGroup> group = QMOTALib::GetCurrentProjectGroup();
  if (!group) return;
  for (int i = 0; i < group->GetProjectCount(); ++i) CorrectProject(group->GetProject(i));
}

void TFormCorProp::CorrectCurrentForm() {
  // The module is looked up under its unit name, so "Unit1.dfm" becomes "Unit1.cpp"; if no such
  // module is found, the check ends without results.
  if (IntfPtr<IOTAModule> module = TOTA::FindModule(GetCPPName(QMOTALib::GetCurrentFile())))
    CorrectModule(module);
}

String TFormCorProp::GetCPPName(const String& fileName) {
  return ReplaceLastFour(fileName, ".cpp");
}

String TFormCorProp::GetPasName(const String& fileName) {
  return ReplaceLastFour(fileName, ".pas");
}

// ---- The window's commands ------------------------------------------------------------------

void TFormCorProp::UpdateScopes() {
  // Disabling a button does not uncheck it, so a checked scope can be unavailable;
  // ActionCorrectExecute tests for that.
  rbForm->SetEnabled(SysUtils::LowerCase(SysUtils::ExtractFileExt(QMOTALib::GetCurrentFile())) ==
                     ".dfm");
  rbProject->SetEnabled(QMOTALib::GetCurrentProject() != nullptr);
  rbGroup->SetEnabled(QMOTALib::GetCurrentProjectGroup() != nullptr);
}

void TFormCorProp::FormActivate(TObject*) {
  UpdateScopes();
}

void TFormCorProp::ActionCorrectExecute(TObject*) {
  Check(FPropDefList != nullptr, QMFrmCorProp::RuleListAssertLine);
  // Comes before the scope test, so old results disappear even when the chosen scope turns out to
  // be unavailable.
  ClearItems();
  FReportedRules.clear();
  // The IDE's state may have changed since the window was last activated (it is modeless).
  UpdateScopes();
  const TCorrectRange range = GetCorrectRange();
  TRadioButton* const buttons[] = {rbForm, rbProject, rbGroup};
  if (!buttons[range]->GetEnabled()) return;
  // The results gathered before a failing rule are shown too: their corrections are made.
  try {
    switch (range) {
      case crCurrent:
        CorrectCurrentForm();
        break;
      case crProject:
        CorrectProject(QMOTALib::GetCurrentProject());
        break;
      case crGroup:
        CorrectGroup();
        break;
    }
  } catch (...) {
    UpdateView();
    throw;
  }
  UpdateView();
}

TCorrectItem* TFormCorProp::SelectedItem() const {
  TListItem* row = lvResult->GetSelected();
  // The bound is checked because a row without an item behind it must not reach GetCorrectItem.
  if (!row || row->GetIndex() >= GetCorrectItemCount()) return nullptr;
  return GetCorrectItem(row->GetIndex());
}

void TFormCorProp::ActionCorrectCompExecute(TObject*) {
  TCorrectItem* item = SelectedItem();
  // A path that meets an unassigned object now (it was assigned when checked) writes nothing,
  // and the row keeps its warning.
  if (!item || !WriteCorrection(item->GetPropDef(), item->GetCorrComp())) return;
  TListItem* row = lvResult->GetSelected();
  // The row alone records the correction; the item and its old value stay as they were.
  row->SetCaption(QMFrmCorProp::SCorrected);
  row->SetImageIndex(QMFrmCorProp::CorrectedImage);
}

void TFormCorProp::ActionCorrectCompUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  TListItem* row = lvResult->GetSelected();
  // The picture serves as the state: a row corrected during the check or by hand shows
  // CorrectedImage and cannot be corrected again.
  action->SetEnabled(row && row->GetImageIndex() != QMFrmCorProp::CorrectedImage);
}

void TFormCorProp::ActionLocateCompExecute(TObject*) {
  const TCorrectItem* item = SelectedItem();
  if (!item) return;
  const String name = item->GetCorrComp()->GetName();
  IntfPtr<IOTAModule> module;
  // The unit is opened through the IDE's action services also when it is open already, which
  // brings it to the front; a name that is neither open nor on disk is passed over, so that the
  // IDE reports no missing file for the unit name that does not apply.
  for (const String& unit : {GetCPPName(item->GetFileName()), GetPasName(item->GetFileName())}) {
    if (!TOTA::FindModule(unit) && !SysUtils::FileExists(unit)) continue;
    TOTA::GetActionServices()->OpenFile(unit);
    module = TOTA::FindModule(unit);
    // The C++ name is tried first, and the Pascal name only if that gave no module.
    if (module) break;
  }
  if (!module) return;
  for (const IntfPtr<IOTAFormEditor>& editor : FormEditorsOf(module)) {
    TComponent* root = RootOf(editor);
    // When the item is the root itself, the root is taken directly; other names are searched for
    // in the editor.
    IntfPtr<IOTAComponent> target =
        root && root->GetName() != name ? editor->FindComponent(name) : editor->GetRootComponent();
    // False replaces the designer's current selection instead of adding to it.
    if (target) target->Select(false);
  }
}

void TFormCorProp::ActionLocateCompUpdate(TObject* sender) {
  if (auto* action = dynamic_cast<TCustomAction*>(sender))
    action->SetEnabled(lvResult->GetSelected() != nullptr);
}

void TFormCorProp::btnCloseClick(TObject*) {
  // Hiding keeps the window and its results, so the expert's command can show them again.
  Hide();
}

void TFormCorProp::btnHelpClick(TObject*) {
  QMExpert::QMHelpContext(QMFrmCorProp::HelpContext);
}

void TFormCorProp::btnConfigClick(TObject*) {
  auto dialog = std::make_unique<TFormCorPropCfg>(Application);
  dialog->SetPropDefList(FPropDefList);
  // The dialog edits this same list in place, so OK hands back the pointer already held. Rules
  // freed on the way, by OK, Load or Save, take their results out of the window through
  // Notification, even if the dialog is then cancelled.
  if (dialog->ShowModal() == mrOk) FPropDefList = dialog->GetPropDefList();
}
