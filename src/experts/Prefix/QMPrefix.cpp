/*
 * Puts a class's prefix in front of component names, in two ways. While the user designs, the IDE
 * notifier attaches a form notifier to each opened form; that one queues reported renames and
 * works them off when the application is idle. The expert's command instead walks the components
 * of one form or of the whole project and offers to save the list of renames. Both ways look
 * prefixes up in PrefixList, propose names through ShowSuggestDlg and rename by setting the
 * component's Name property. Initialize must run before either way works, and Finalize undoes it.
 */
#include "experts/Prefix/QMPrefix.h"

#include "core/QMBuild.h"
#include "core/QMSettings.h"
#include "experts/Prefix/QConfigPrefix.h"
#include "experts/Prefix/QFormPrefix.h"
#include "experts/Prefix/QFormSuggest.h"
#include "experts/Prefix/QMFrmInput.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/dvOTA.h"
#include "ideaccess/Qmstrlib.h"
#include "ota/DesignIntf.h"
#include "rtl/Classes.h"
#include "rtl/IniFiles.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <cstdint>
#include <vector>

QM_DEFINE_CLASS(TRenameObj, QM_PUBLISHED(TRenameObj, OldName, GetOldName, SetOldName),
                QM_PUBLISHED(TRenameObj, NewName, GetNewName, SetNewName))
QM_DEFINE_CLASS(TPreFIdeNotifier)
QM_DEFINE_CLASS(TPreFFormNotifier)
QM_DEFINE_CLASS(TQMPrefixExpert)

namespace QMPrefix {
// These four exist between Initialize and Finalize and are null otherwise, so code the IDE can
// call tests them first. PrefixList holds "class=prefix" lines, such as "TButton=btn".
TStringList* PrefixList = nullptr;
// Both watch lists are keyed by form file name; the object slot of a line holds a notifier's
// registration index, not an object.
TStringList* FormNotifierList = nullptr;
TStringList* ModNotifierList = nullptr;
TQMPrefixExpert* QMPrefixExpert = nullptr;
}  // namespace QMPrefix

namespace {
constexpr const char* NameProperty = "Name";

// The IDE notifier's registration index; -1 while none is registered.
int IdeNotifierIndex = -1;
// The unit's own reference to the expert, so that QMPrefixExpert stays valid until the unit's
// finalization whatever the registry does with its reference.
IntfPtr<IQMEWizard> ExpertRef;
// Every form notifier alive, so that the finalization can take the idle handler off those it
// could not detach before the library goes.
std::vector<TPreFFormNotifier*> LiveNotifiers;

// Duplicates are ignored only in a sorted list, so the sorting is what keeps one line per file
// name. Names differing only in case count as the same file.
TStringList* NewWatchList() {
  auto* list = new TStringList;
  list->SetCaseSensitive(false);
  list->SetDuplicates(dupIgnore);
  list->SetSorted(true);
  return list;
}

// Clears a flag when the scope ends, however it ends.
class TFlagGuard {
 public:
  // The guard keeps a reference, so the flag must outlive it.
  explicit TFlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = false; }
  // A copy would clear the flag a second time, when its own scope ends, so copying is ruled out.
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& FFlag;
};

void ErrorBox(const char* text) {
  Application->MessageBox(text, QMPrefix::SErrorCaption, MB_OK | MB_ICONERROR);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
bool TRenameObj::GetNewComponent() const {
  // A blank old name means the component has just been given its first name: "" to "Button1" is a
  // new component, "Button1" to "Save" a rename of an existing one.
  return SysUtils::Trim(FOldName).empty();
}

// ---------------------------------------------------------------------------------------------
void TPreFIdeNotifier::FileNotification(TOTAFileNotification notifyCode, const String& fileName,
                                        bool&) {
  // Attaching and detaching both look the module up by file name, so a notification without a name
  // has nothing to work on.
  if (SysUtils::Trim(fileName).empty()) return;
  if (notifyCode == ofnFileOpened)
    QMPrefix::AttachForm(fileName);
  else if (notifyCode == ofnFileClosing)
    QMPrefix::DetachForm(fileName);
}

void TPreFIdeNotifier::BeforeCompile(const IntfPtr<IOTAProject>&, bool&) {}

void TPreFIdeNotifier::AfterCompile(bool) {}

// ---------------------------------------------------------------------------------------------
TPreFFormNotifier::TPreFFormNotifier(const String& fileName)
    : FFileName(fileName),
      FRenameList(std::make_unique<TObjectList>(true)),
      FAppEvents(std::make_unique<TApplicationEvents>(nullptr)) {
  // Entered here and removed in the destructor, so LiveNotifiers holds plain pointers to living
  // notifiers only and owns none of them.
  LiveNotifiers.push_back(this);
}

TPreFFormNotifier::~TPreFFormNotifier() {
  std::erase(LiveNotifiers, this);
}

bool TPreFFormNotifier::GetIdleHooked() const {
  return FAppEvents && FAppEvents->GetOnIdle();
}

// Destroying the event object takes the idle handler away. A rename reported afterwards is
// ignored, because ComponentRenamed returns when FAppEvents is null, so the queue stays empty from
// here on.
void TPreFFormNotifier::Disarm() {
  FAppEvents.reset();
  FRenameList->Clear();
}

// Moves the registration indexes to the new file name. Without this, DetachForm would not find the
// file under its new name and OwnFormEditor would look for a module by the old one.
void TPreFFormNotifier::ModuleRenamed(const String& newName) {
  for (TStringList* list : {QMPrefix::FormNotifierList, QMPrefix::ModNotifierList}) {
    if (!list) continue;
    const int i = list->IndexOf(FFileName);
    if (i < 0) continue;
    // The index is read before the line goes. The line is deleted and added again because a sorted
    // list has to place the new name by its order.
    TObject* index = list->GetObject(i);
    list->Delete(i);
    list->AddObject(newName, index);
  }
  FFileName = newName;
}

void TPreFFormNotifier::ComponentRenamed(TOTAHandle componentHandle, const String& oldName,
                                         const String& newName) {
  // A blank new name leaves nothing to put a prefix on.
  if (SysUtils::Trim(newName).empty()) return;
  TQMPrefixExpert* expert = QMPrefix::QMPrefixExpert;
  if (!expert || !expert->GetAutoPrefix() || !expert->GetActive() || !FAppEvents) return;
  // The rename is only noted here; the work waits for idle time, so no dialog opens and no name is
  // set from inside the designer's report.
  auto entry = std::make_unique<TRenameObj>();
  entry->SetOldName(oldName);
  entry->SetNewName(newName);
  entry->SetComponentHandle(componentHandle);
  // The list was created as the owner of its entries, so release() hands the entry over for good.
  FRenameList->Add(entry.release());
  // Hooked once and left in place; with an empty queue the handler's loop simply does not run.
  if (!FAppEvents->GetOnIdle()) FAppEvents->SetOnIdle(TIdleEvent(this, &TPreFFormNotifier::OnIdle));
}

IntfPtr<IOTAFormEditor> TPreFFormNotifier::OwnFormEditor() const {
  return QMOTALib::GetFormEditorFromModule(TQMOTAModuleServices::FindModule(FFileName));
}

void TPreFFormNotifier::OnIdle(TObject*, bool&) {
  // A rename may close the file (through a dialog's message loop), which lets the IDE release
  // this notifier: the reference keeps it alive until the loop has ended.
  IntfPtr<IOTAFormNotifier> self(this);
  // A dialog opened by the rule runs its own message loop, which can become idle and call this
  // handler again; FBusy makes that inner call return at once. The guard lasts for one pass, so
  // the flag is clear again when the condition is next tested.
  while (FRenameList->GetCount() > 0 && !FBusy) {
    TFlagGuard busy(FBusy);
    // Extract takes the entry out without freeing it, and FCurrent becomes its owner. Renames
    // reported while this one is handled are added to the queue behind it.
    FCurrent.reset(static_cast<TRenameObj*>(FRenameList->Extract(FRenameList->GetItem(0))));
    // The component is looked for on the form that reported it: the form in front may be
    // another one, with a component of the same name.
    IntfPtr<IOTAFormEditor> form = OwnFormEditor();
    // Without a form editor this entry is dropped and the loop ends; entries still queued wait for
    // the next idle call.
    if (!form) {
      FCurrent.reset();
      return;
    }
    IntfPtr<IOTAComponent> component = form->FindComponent(FCurrent->GetNewName());
    // The component may have been deleted or renamed again since the report; its entry is then
    // skipped and the next one taken.
    if (!component) {
      FCurrent.reset();
      continue;
    }
    FExistingComponent = !FCurrent->GetNewComponent();
    RenameComponent(component, form);
  }
}

// Applies the prefix rule to the entry in FCurrent: find or ask for the prefix, build a unique
// candidate, then set it directly or let the user decide. The component keeps its name on each
// early return.
void TPreFFormNotifier::RenameComponent(const IntfPtr<IOTAComponent>& component,
                                        const IntfPtr<IOTAFormEditor>& formEditor) {
  // The rename in progress is discarded however the rule ends.
  struct TDiscard {
    std::unique_ptr<TRenameObj>& Entry;
    ~TDiscard() { Entry.reset(); }
  } discard{FCurrent};
  TQMPrefixExpert* expert = QMPrefix::QMPrefixExpert;
  if (!FCurrent || !component || !formEditor || !expert) return;

  const String className = component->GetComponentType();
  String prefix = QMPrefix::PrefixList->GetValue(className);
  // A class without a prefix is asked for here, in contrast to the batch command, which passes
  // over it. If the user gives none, the name stays.
  if (prefix.empty()) {
    QMPrefix::InputPrefixDefine(className, prefix);
    if (prefix.empty()) return;
  }
  if constexpr (QMBuild::IsIDE5) {
    IntfPtr<INTAComponent> native;
    if (!Supports(component, native)) return;
  }

  // The loop guard: the rule's own rename is reported as a rename of an existing component to
  // a name that carries the prefix.
  const String reported = FCurrent->GetNewName();
  // Setting "btnSave" on a component named "Save" is reported back with the old name "Save", so it
  // arrives as an existing component and stops here; otherwise the prefix would be added once
  // more. A new component is not tested, even if its first name happens to begin with the prefix.
  if (FExistingComponent && Qmstrlib::HasPrefix(prefix, reported)) return;

  // With prefix "btn" a new component is named from "btn" alone, dropping its default name, while
  // an existing one renamed to "Save" is named from RemoveAfterNum("btnSave"). The designer then
  // makes the result unique on the form.
  const String base = FExistingComponent ? Qmstrlib::RemoveAfterNum(prefix + reported) : prefix;
  IntfPtr<INTAFormEditor> nativeForm;
  if (!Supports(formEditor, nativeForm)) return;
  IntfPtr<IDesigner> designer = nativeForm->GetFormDesigner();
  if (!designer) return;
  String candidate = designer->UniqueName(base);

  // With the suggestion dialog switched off the unique candidate is set without asking.
  if (!expert->GetAutoPopSuggestDlg()) {
    FCurrent->SetNewName(candidate);
    component->SetPropByName(NameProperty, &candidate);
    return;
  }
  // Repeats until the user gives up, which comes back as an empty candidate, or confirms a name no
  // component of the form has. After a refusal the dialog opens again with the refused name as its
  // proposal.
  for (;;) {
    QMPrefix::ShowSuggestDlg(prefix, formEditor->GetFileName(), reported, candidate, formEditor);
    if (candidate.empty()) return;
    if (!formEditor->FindComponent(candidate)) {
      component->SetPropByName(NameProperty, &candidate);
      return;
    }
    ErrorBox(QMPrefix::SNameInUse);
  }
}

// Searches from the end and deletes at most one entry, the most recently queued with that new
// name. The entry being processed has already left the list and is not affected.
void TPreFFormNotifier::RemoveName(const String& name) {
  for (int i = FRenameList->GetCount() - 1; i >= 0; --i) {
    if (static_cast<TRenameObj*>(FRenameList->GetItem(i))->GetNewName() != name) continue;
    FRenameList->Delete(i);
    return;
  }
}

// ---------------------------------------------------------------------------------------------
TQMPrefixExpert::TQMPrefixExpert()
    : FPrefixes(std::make_unique<TStringList>()), FChgNameList(std::make_unique<TStringList>()) {
  // FAction comes from the base class; the expert only fills in its texts and its two handlers.
  FAction->SetCaption(QMPrefix::ActionCaption);
  FAction->SetName(QMPrefix::ActionName);
  FAction->SetHint(QMPrefix::ActionHint);
  FAction->SetOnExecute(TNotifyEvent(this, &TQMPrefixExpert::OnExecute));
  FAction->SetOnUpdate(TNotifyEvent(this, &TQMPrefixExpert::OnUpdate));
}

TQMPrefixExpert::~TQMPrefixExpert() = default;

String TQMPrefixExpert::GetRegPath() {
  return QMPrefix::RegSection;
}

String TQMPrefixExpert::GetIDString() {
  return QMPrefix::IDString;
}

String TQMPrefixExpert::GetName() {
  return QMPrefix::DisplayName;
}

String TQMPrefixExpert::GetIconResID() {
  return QMPrefix::IconResID;
}

// Reads the options, each true when nothing is stored, and rebuilds FPrefixes from the names under
// the prefixes key. The finished table is then copied to PrefixList, which the rename code reads.
void TQMPrefixExpert::LoadSettings() {
  TCustomQMExpert::LoadSettings();
  TQMSettingsReader ini(QMExpert::GetQMRegPath());
  FAutoPrefix = ini.ReadBool(QMPrefix::RegSection, QMPrefix::AutoPrefixValue, true);
  FAutoPopSuggestDlg = ini.ReadBool(QMPrefix::RegSection, QMPrefix::AutoPopSuggestDlgValue, true);
  FPopPrefixDefine = ini.ReadBool(QMPrefix::RegSection, QMPrefix::PopPrefixDefineValue, true);
  TStringList names;
  ini.ReadSection(QMPrefix::PrefixesKey, &names);
  // Emptied first, so that loading again does not add each class a second time.
  FPrefixes->Clear();
  for (int i = 0; i < names.GetCount(); ++i) {
    const String& name = names.Get(i);
    // An entry whose value is no text counts as absent: the class has no prefix.
    String prefix;
    if (!ini.TryReadString(QMPrefix::PrefixesKey, name, prefix)) continue;
    FPrefixes->Add(SysUtils::Format("%s=%s", {name, prefix}));
  }
  if (QMPrefix::PrefixList) QMPrefix::PrefixList->Assign(FPrefixes.get());
}

// Makes FPrefixes the table in use by copying it over PrefixList, then writes the options and one
// value per class: the line "TButton=btn" becomes the value TButton with the text btn.
void TQMPrefixExpert::SaveSettings() {
  TCustomQMExpert::SaveSettings();
  if (QMPrefix::PrefixList) QMPrefix::PrefixList->Assign(FPrefixes.get());
  TRegIniFile ini(QMExpert::GetQMRegPath());
  ini.WriteBool(QMPrefix::RegSection, QMPrefix::AutoPrefixValue, FAutoPrefix);
  ini.WriteBool(QMPrefix::RegSection, QMPrefix::AutoPopSuggestDlgValue, FAutoPopSuggestDlg);
  ini.WriteBool(QMPrefix::RegSection, QMPrefix::PopPrefixDefineValue, FPopPrefixDefine);
  for (int i = 0; i < FPrefixes->GetCount(); ++i)
    ini.WriteString(QMPrefix::PrefixesKey, FPrefixes->GetName(i), FPrefixes->GetValueFromIndex(i));
}

// The dialog works on its own copy of PrefixList, so leaving it without OK changes neither the
// options nor the table.
void TQMPrefixExpert::Configure() {
  std::unique_ptr<TFormConfigPrefix> dialog(new TFormConfigPrefix(Application));
  dialog->SetAutoPopSuggestDlg(FAutoPopSuggestDlg);
  dialog->SetAutoPrefix(FAutoPrefix);
  dialog->SetPopPrefixDefine(FPopPrefixDefine);
  dialog->SetPrefixList(QMPrefix::PrefixList);
  if (dialog->ShowModal() != mrOk) return;
  FAutoPopSuggestDlg = dialog->GetAutoPopSuggestDlg();
  FAutoPrefix = dialog->GetAutoPrefix();
  FPopPrefixDefine = dialog->GetPopPrefixDefine();
  // The accepted table goes to FPrefixes only; SaveSettings is what copies it to PrefixList and
  // stores it.
  FPrefixes->Assign(dialog->GetPrefixList());
}

void TQMPrefixExpert::OnUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // A project or a form is enough, since the range dialog offers both.
  action->SetEnabled(GetActive() &&
                     (QMOTALib::GetCurrentProject() || QMOTALib::GetCurrentForm() != nullptr));
}

void TQMPrefixExpert::OnExecute(TObject*) {
  // The inner scope destroys the range dialog before the first rename dialog opens.
  TPrefixRange range;
  {
    std::unique_ptr<TFormPrefix> dialog(new TFormPrefix(nullptr));
    if (dialog->ShowModal() != mrOk) return;
    range = dialog->GetRange();
  }
  // The list collects the renames of one run, so those of an earlier run must go before PrefixForm
  // adds new ones.
  FChgNameList->Clear();
  if (range == prCurrent)
    PrefixForm(QMOTALib::GetCurrentFormEditor());
  else
    PrefixAllForms();
  SaveChgNameList();
}

// Offers a prefixed name for each component the root lists whose class has a prefix and whose name
// lacks it. The root itself, the form, is not renamed.
void TQMPrefixExpert::PrefixForm(const IntfPtr<IOTAFormEditor>& formEditor) {
  if (!formEditor || !QMPrefix::PrefixList) return;
  IntfPtr<IOTAComponent> root = formEditor->GetRootComponent();
  if (!root) return;
  for (int i = 0; i < root->GetComponentCount(); ++i) {
    IntfPtr<IOTAComponent> component = root->GetComponent(i);
    if (!component) continue;
    const String prefix = QMPrefix::PrefixList->GetValue(component->GetComponentType());
    if (prefix.empty()) continue;
    IntfPtr<INTAComponent> native;
    TComponent* object = Supports(component, native) ? native->GetComponent() : nullptr;
    // A component that gives no native object ends the work on this form, not just on this
    // component.
    if (!object) return;
    const String name = object->GetName();
    if (Qmstrlib::HasPrefix(prefix, name)) continue;

    const String fileName = formEditor->GetFileName();
    // The old name is kept whole: "btn" and "Button1" give "btnButton1". No unique name is asked
    // of the designer here, so a clash is settled by the loop below.
    String candidate = prefix + name;
    for (;;) {
      QMPrefix::ShowSuggestDlg(prefix, fileName, name, candidate, formEditor);
      if (candidate.empty() || !formEditor->FindComponent(candidate)) break;
      ErrorBox(QMPrefix::SBatchNameInUse);
    }
    // An empty name skips this component only; the run goes on with the next one.
    if (candidate.empty()) continue;
    // Only a name the designer took goes into the rename list. The designer raises for a name
    // it refuses: one refusal must not end the run and lose the renames made before it.
    try {
      if (!component->SetPropByName(NameProperty, &candidate)) continue;
    } catch (const Exception& e) {
      TOTA::AddTitleMessage(
          SysUtils::Format(QMPrefix::SRenameRefused, {name, fileName, e.Message()}));
      continue;
    }
    // Three strings per rename, in the order file, old name, new name; SaveChgNameList relies on
    // that order and on complete groups.
    FChgNameList->Add(fileName);
    FChgNameList->Add(name);
    FChgNameList->Add(candidate);
  }
}

// Opens each module the project lists, so forms that were not open in the IDE are covered too.
// Entries without a file name, and modules that do not open, are passed over.
void TQMPrefixExpert::PrefixAllForms() {
  IntfPtr<IOTAProject> project = QMOTALib::GetCurrentProject();
  if (!project) {
    ErrorBox(QMPrefix::SNoProject);
    return;
  }
  for (int i = 0; i < project->GetModuleCount(); ++i) {
    IntfPtr<IOTAModuleInfo> entry = project->GetModule(i);
    Assert(entry != nullptr, QMPrefix::UnitName, QMPrefix::NoProjectLine);
    if (SysUtils::Trim(entry->GetFileName()).empty()) continue;
    IntfPtr<IOTAModule> module = entry->OpenModule();
    if (!module) continue;
    // A module can consist of several files, such as a source file and its form; only those that
    // are form editors are handled.
    for (int k = 0; k < module->GetModuleFileCount(); ++k) {
      IntfPtr<IOTAFormEditor> form;
      if (Supports(QMOTALib::GetFileEditorForModule(module, k), form)) PrefixForm(form);
    }
  }
}

void TQMPrefixExpert::SaveChgNameList() {
  // A run that renamed nothing ends without asking for a file.
  if (FChgNameList->GetCount() == 0) return;
  std::unique_ptr<TSaveDialog> dialog(new TSaveDialog(nullptr));
  dialog->SetDefaultExt(QMPrefix::SaveListExt);
  dialog->SetFilter(QMPrefix::SaveListFilter);
  dialog->SetTitle(QMPrefix::SaveListTitle);
  if (!dialog->Execute()) return;
  // The whole new list is made in memory and written once, replacing the file whole: a form
  // file name that a section cannot hold (one with "]") raises before anything is written, and
  // no section is erased before its replacement is ready.
  TMemIniFile ini(dialog->GetFileName());
  TStringList sections;
  ini.ReadSections(&sections);
  for (int i = 0; i < sections.GetCount(); ++i) ini.EraseSection(sections.Get(i));
  // Steps through the groups of three: six strings give i = 0 and 3. Each group becomes a line
  // "old=new" in the section named after the form's file.
  for (int i = 0; i + 2 < FChgNameList->GetCount(); i += 3)
    ini.WriteString(FChgNameList->Get(i), FChgNameList->Get(i + 1), FChgNameList->Get(i + 2));
  // The changes above are in memory only; this call writes them to the file.
  ini.UpdateFile();
}

// ---------------------------------------------------------------------------------------------
namespace QMPrefix {
// Packs a registration index into a string list's object slot. The result is a number in pointer
// form and must not be dereferenced; ObjectToIndex turns it back.
TObject* IndexToObject(int index) {
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(index));
}

int ObjectToIndex(TObject* object) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(object));
}

// Registers one notifier twice, with the form editor for component renames and with the module for
// file renames. The file is listed only if both registrations succeed.
void AttachForm(const String& fileName) {
  // A file already watched keeps its one notifier: a second could never be detached, as the
  // lists take one line per name.
  if (!FormNotifierList || !ModNotifierList || FormNotifierList->IndexOf(fileName) >= 0) return;
  IntfPtr<IOTAFormEditor> form =
      QMOTALib::GetFormEditorFromModule(TQMOTAModuleServices::FindModule(fileName));
  if (!form) return;
  // This reference keeps the notifier alive through both registrations and lets go of it on
  // return, so after a failed attempt it does not linger.
  IntfPtr<TPreFFormNotifier> notifier(new TPreFFormNotifier(fileName));
  const int formIndex =
      form->AddNotifier(IntfPtr<IOTANotifier>(static_cast<IOTAFormNotifier*>(notifier.get())));
  IntfPtr<IOTAModule> module = form->GetModule();
  const int moduleIndex =
      module ? module->AddNotifier(IntfPtr<IOTAModuleNotifier>(notifier.get())) : -1;
  // Takes back whichever half succeeded, so that no registration remains without a line to detach
  // it by. A module index of 0 or more implies that there is a module.
  if (formIndex < 0 || moduleIndex < 0) {
    if (formIndex >= 0) form->RemoveNotifier(formIndex);
    if (moduleIndex >= 0) module->RemoveNotifier(moduleIndex);
    return;
  }
  FormNotifierList->AddObject(fileName, IndexToObject(formIndex));
  ModNotifierList->AddObject(fileName, IndexToObject(moduleIndex));
}

// Reverses AttachForm: finds both indexes by file name, removes the lines and unregisters the
// notifier from form and module. When the form editor can no longer be found, the lines stay as
// they are; Finalize depends on recognizing that case.
void DetachForm(const String& fileName) {
  if (!FormNotifierList || !ModNotifierList) return;
  const int i = FormNotifierList->IndexOf(fileName);
  if (i < 0) return;
  IntfPtr<IOTAFormEditor> form =
      QMOTALib::GetFormEditorFromModule(TQMOTAModuleServices::FindModule(fileName));
  if (!form) return;
  // Read before the line is deleted, as the list is the only place that keeps the index.
  const int formIndex = ObjectToIndex(FormNotifierList->GetObject(i));
  FormNotifierList->Delete(i);
  form->RemoveNotifier(formIndex);
  const int k = ModNotifierList->IndexOf(fileName);
  if (k < 0) return;
  const int moduleIndex = ObjectToIndex(ModNotifierList->GetObject(k));
  ModNotifierList->Delete(k);
  if (IntfPtr<IOTAModule> module = form->GetModule()) module->RemoveNotifier(moduleIndex);
}

// Asks for the prefix of a class that has none. `prefix` comes back empty when asking is switched
// off, the dialog is cancelled or nothing was entered.
void InputPrefixDefine(const String& className, String& prefix) {
  prefix.clear();
  TQMPrefixExpert* expert = QMPrefixExpert;
  if (!expert || !expert->GetPopPrefixDefine()) return;
  bool showAgain;
  {
    std::unique_ptr<TFormInput> dialog(new TFormInput(Application));
    dialog->SetPrompt(SysUtils::Format(SInputPrompt, {className}));
    if (dialog->ShowModal() == mrOk) prefix = dialog->GetPrefix();
    // Read whatever button closed the dialog, so ticking the box counts even with Cancel.
    showAgain = dialog->GetShowAgain();
  }
  // Both the running expert and the stored setting change at once, without waiting for
  // SaveSettings.
  expert->SetPopPrefixDefine(showAgain);
  SavePopPrefixDefine(showAgain);
  if (prefix.empty()) return;
  SavePrefix(className, prefix);
  // With the prefix in the table as well, the next rename of a component of this class finds it
  // without asking.
  if (PrefixList) PrefixList->SetValue(className, prefix);
}

// `newName` carries the proposal in and the confirmed name out. It is empty after a cancel as well
// as after a confirmed empty name, and callers treat both as giving up.
void ShowSuggestDlg(const String& prefix, const String& fileName, const String& oldName,
                    String& newName, const IntfPtr<IOTAFormEditor>& formEditor) {
  std::unique_ptr<TFormSuggest> dialog(new TFormSuggest(Application));
  dialog->SetNewName(newName);
  dialog->SetOldName(oldName);
  dialog->SetPrefix(prefix);
  dialog->SetFileName(SysUtils::ExtractFileName(fileName));
  dialog->SetFormEditor(formEditor);
  // Must follow the setters, as it fills the edit and its selection from the stored name and
  // prefix.
  dialog->UpdateEdit();
  newName = dialog->ShowModal() == mrOk ? dialog->GetNewName() : String();
}

void SavePopPrefixDefine(bool value) {
  TRegIniFile ini(QMExpert::GetQMRegPath());
  ini.WriteBool(RegSection, PopPrefixDefineValue, value);
}

void SavePrefix(const String& className, const String& prefix) {
  TRegIniFile ini(QMExpert::GetQMRegPath());
  ini.WriteString(PrefixesKey, className, prefix);
}

// Creates everything only when the expert is switched on; otherwise PrefixList stays null and
// Finalize does nothing. The lists come before the IDE notifier and the expert, which use them.
void Initialize() {
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  FormNotifierList = NewWatchList();
  ModNotifierList = NewWatchList();
  // Created last of the three lists, so a PrefixList that is not null means the two watch lists
  // exist; Finalize rests on this.
  PrefixList = new TStringList;
  try {
    IdeNotifierIndex = TQMOTAServices::AddNotifier(IntfPtr<IOTAIDENotifier>(new TPreFIdeNotifier));
    QMPrefixExpert = new TQMPrefixExpert;
    // Takes a reference before registration, so the expert stays alive even if the registry lets
    // go of its own.
    ExpertRef = IntfPtr<IQMEWizard>(static_cast<IQMEWizard*>(QMPrefixExpert));
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(ExpertRef));
  } catch (...) {
    // A unit whose initialization fails is not finalized: nothing of it may stay in the IDE.
    Finalize();
    throw;
  }
}

// Undoes Initialize, also after it failed halfway. A second call returns at once, because
// PrefixList is null by then.
void Finalize() {
  if (!PrefixList) return;
  // The IDE notifier goes first, so that no file opened meanwhile attaches a new form while the
  // list is being emptied.
  if (IdeNotifierIndex >= 0) TQMOTAServices::RemoveNotifier(IdeNotifierIndex);
  IdeNotifierIndex = -1;
  // Works from the end and shortens the list by one each time. With three lines, last is 2: if
  // DetachForm succeeds two remain, and if it leaves the line, the count of 3 exceeds 2 and the
  // line is deleted here, so the loop ends.
  while (FormNotifierList->GetCount() > 0) {
    const int last = FormNotifierList->GetCount() - 1;
    DetachForm(FormNotifierList->Get(last));
    // A file whose module has no form editor now cannot be detached; its line goes all the same.
    if (FormNotifierList->GetCount() > last) FormNotifierList->Delete(last);
  }
  // What could not be detached must not reach into the library once it is gone.
  for (TPreFFormNotifier* notifier : std::vector<TPreFFormNotifier*>(LiveNotifiers))
    notifier->Disarm();
  // Cleared before the reference is released, as that may destroy the expert and the plain pointer
  // would then dangle.
  QMPrefixExpert = nullptr;
  ExpertRef.reset();
  delete PrefixList;
  PrefixList = nullptr;
  delete FormNotifierList;
  FormNotifierList = nullptr;
  delete ModNotifierList;
  ModNotifierList = nullptr;
}
}  // namespace QMPrefix
