/*
 * Gives add-ins the IDE's services: one object answers interface queries itself or passes them to
 * the sub-objects it creates for modules, actions, messages, editors, packages and the debugger.
 * The module, action, editor and tool services mostly look up the open modules through the model
 * and hand the work on, while the message and package services keep their own lists. Notifiers,
 * wizards and file systems sit in slot lists whose index is the caller's handle for removal.
 * Detach cuts the link to the model, after which calls that need the model's modules or windows
 * raise EInvalidOperation; ReleaseAll drops what add-ins registered.
 */
#include "IDEServices.h"

#include "IDEDebugger.h"
#include "IDEDesigner.h"
#include "IDEEditors.h"
#include "IDEForms.h"
#include "IDEModel.h"
#include "IDEModules.h"
#include "IDEProjects.h"

#include "rtl/SettingsIO.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

using namespace SysUtils;

QM_DEFINE_CLASS(TIDEServices)
QM_DEFINE_CLASS(THostToolServices)
QM_DEFINE_CLASS(THostModuleServices)
QM_DEFINE_CLASS(THostActionServices)
QM_DEFINE_CLASS(THostMessageServices)
QM_DEFINE_CLASS(THostEditorServices)
QM_DEFINE_CLASS(THostPackageServices)

namespace {
// Where the IDE keeps its environment options, below its base registry key.
constexpr const char* EnvironmentOptionsKey = "\\Environment Options";

// The interfaces whose identifier depends on the IDE version: each identifier is answered only
// by the IDE version it belongs to. (The native form editor answers its own, IDEDesigner.h.)
struct TVersionedInterface {
  TGUID IID;
  int Version;
};
constexpr TVersionedInterface VersionedServices[] = {
    {ToolsAPI::IID_IOTAServices60, 6},
    {ToolsAPI::IID_IOTAServices50, 5},
};
constexpr TVersionedInterface VersionedMessageServices[] = {
    {ToolsAPI::IID_IOTAMessageServices60, 6},
    {ToolsAPI::IID_IOTAMessageServices50, 5},
};

// The design-time packages of each IDE version and the component classes they register.
struct TPackageSpec {
  const char* Name6;
  const char* Name5;
  // The list does not own its elements. Their array lives as long as the static table below,
  // because it is initialised within that table's own braces.
  std::initializer_list<const char*> Classes;
};
const TPackageSpec Packages[] = {
    {"dclstd60",
     "dclstd50",
     {"TMainMenu", "TPopupMenu", "TLabel", "TEdit", "TMemo", "TButton", "TCheckBox",
      "TRadioButton", "TListBox", "TComboBox", "TGroupBox", "TPanel", "TActionList", "TBitBtn",
      "TSpeedButton", "TBevel", "TTimer", "TOpenDialog", "TSaveDialog"}},
    {"dclwin60",
     "dclwin50",
     {"TTabControl", "TPageControl", "TImageList", "TTreeView", "TListView", "THotKey",
      "TToolBar", "TStatusBar", "TProgressBar", "TTrackBar", "TUpDown"}},
};

// The returned index stays valid for as long as the item is registered, because removal empties a
// slot and does not close the gap. After items 0, 1 and 2, removing 1 leaves 2 where it was and
// the next item gets 3. A null item takes no slot and gives -1.
template <class T>
int AddToSlots(std::vector<IntfPtr<T>>& slots, const IntfPtr<T>& item) {
  if (!item) return -1;
  slots.push_back(item);
  return static_cast<int>(slots.size()) - 1;
}

template <class T>
void RemoveFromSlots(std::vector<IntfPtr<T>>& slots, int index) {
  // An index that was never given out is ignored, including the -1 of a failed registration.
  // Removing the same index twice only moves an empty pointer the second time.
  if (index < 0 || index >= static_cast<int>(slots.size())) return;
  // Released after the slot is cleared, so that a destructor that calls back into the IDE
  // finds the registry consistent.
  IntfPtr<T> gone = std::move(slots[static_cast<std::size_t>(index)]);
}

// Removed items leave empty slots behind, so the size of the list is not the number of registered
// items.
template <class T>
int CountLive(const std::vector<IntfPtr<T>>& slots) {
  int n = 0;
  for (const auto& p : slots)
    if (p) ++n;
  return n;
}

// The common check for sub-objects that an add-in may still hold after the IDE has gone: a cleared
// model pointer raises here and is not dereferenced.
TIDEModules& ModulesOf(TIDEModel* ide) {
  if (!ide) throw EInvalidOperation("The IDE has closed");
  return ide->GetModules();
}

IntfPtr<IOTAModule> AsModule(THostModule* module) {
  return module ? IntfPtr<IOTAModule>(module) : IntfPtr<IOTAModule>();
}

// The IDE's default texts of a new unit.
String DefaultUnitSource(const String& unitIdent, bool withForm, const String& formIdent) {
  String text = "//---------------------------------------------------------------------------\r\n"
                "#include <vcl.h>\r\n#pragma hdrstop\r\n\r\n#include \"" +
                unitIdent + ".h\"\r\n";
  // The identifier comes without its leading T: "Form1" makes the line "TForm1 *Form1;". Without a
  // form, formIdent is not used, so callers may pass an empty text.
  if (withForm)
    text += "//---------------------------------------------------------------------------\r\n"
            "#pragma package(smart_init)\r\n#pragma resource \"*.dfm\"\r\nT" +
            formIdent + " *" + formIdent + ";\r\n";
  return text;
}

String DefaultHeader(const String& unitIdent, bool withForm, const String& formIdent) {
  // "Unit1" gives the guard UNIT1H.
  const String guard = UpperCase(unitIdent) + "H";
  String text = "#ifndef " + guard + "\r\n#define " + guard + "\r\n";
  if (withForm)
    text += "#include <Forms.hpp>\r\nclass T" + formIdent + " : public TForm\r\n{\r\n};\r\n";
  return text + "#endif\r\n";
}

String DefaultForm(const String& formIdent) {
  return "object " + formIdent + ": T" + formIdent + "\r\n  Caption = '" + formIdent +
         "'\r\nend\r\n";
}

void WriteText(const String& fileName, const String& text) {
  SettingsIO::WriteFileOrRaise(fileName, text);
}
}  // namespace

// =============================================================================================
// The module services

TIDEModules& THostModuleServices::Modules() const {
  return ModulesOf(FIDE);
}

IntfPtr<IOTAModule> THostModuleServices::FindModule(const String& fileName) {
  return AsModule(Modules().FindModule(fileName));
}

int THostModuleServices::GetModuleCount() {
  return Modules().GetModuleCount();
}

IntfPtr<IOTAModule> THostModuleServices::GetModule(int index) {
  return AsModule(Modules().GetModule(index));
}

IntfPtr<IOTAModule> THostModuleServices::GetCurrentModule() {
  return AsModule(Modules().GetCurrentModule());
}

IntfPtr<IOTAModule> THostModuleServices::FindFormModule(const String& formName) {
  return AsModule(Modules().FindFormModule(formName));
}

// Collects the names from the creator, filling gaps with the next free default ones, writes the
// files unless the creator says they exist, and then opens the unit like any other file. The
// result is null when the creator is no module creator or the unit does not open.
IntfPtr<IOTAModule> THostModuleServices::CreateModule(const IntfPtr<IOTACreator>& creator) {
  IntfPtr<IOTAModuleCreator> unit;
  if (!Supports(creator, unit)) return nullptr;
  TIDEModules& modules = Modules();
  const bool withForm = SameText(unit->GetCreatorType(), "Form");
  String unitIdent, className, fileName;
  // Needed even when the creator names its own file, since className also supplies the default
  // form name further down.
  GetNewModuleAndClassName("", unitIdent, className, fileName);
  // The creator's file name replaces the proposed file and unit, but not className. With the
  // proposal Unit3 and TForm3 and the file "Main.cpp", the unit is "Main" and an unnamed form
  // becomes "Form3".
  if (!Trim(unit->GetImplFileName()).empty()) {
    fileName = ExpandFileName(unit->GetImplFileName());
    unitIdent = ChangeFileExt(ExtractFileName(fileName), "");
  }
  String formIdent = Trim(unit->GetFormName());
  // Drops the leading T of the class name: "TForm3" becomes "Form3".
  if (formIdent.empty()) formIdent = className.substr(1);
  const String ancestor = unit->GetAncestorName().empty() ? String("Form") : unit->GetAncestorName();
  const String header = Trim(unit->GetIntfFileName()).empty()
                            ? ChangeFileExt(fileName, ".h")
                            : ExpandFileName(unit->GetIntfFileName());
  const bool existing = unit->GetExisting();
  // An existing module is opened as it stands: the creator is not asked for sources and nothing on
  // disk is overwritten.
  if (!existing) {
    IntfPtr<IOTAFile> source = unit->NewImplSource(unitIdent, formIdent, ancestor);
    // A creator may return no file object for any of the three texts; the default text is then
    // written in its place.
    WriteText(fileName, source ? source->GetSource() : DefaultUnitSource(unitIdent, withForm, formIdent));
    IntfPtr<IOTAFile> intf = unit->NewIntfSource(unitIdent, formIdent, ancestor);
    WriteText(header, intf ? intf->GetSource() : DefaultHeader(unitIdent, withForm, formIdent));
    if (withForm) {
      IntfPtr<IOTAFile> form = unit->NewFormFile(formIdent, ancestor);
      WriteText(ChangeFileExt(fileName, ".dfm"), form ? form->GetSource() : DefaultForm(formIdent));
    }
  }
  // OpenFile is given only the unit's name, so the header and the form file have to be on disk
  // before this call.
  THostModule* module = modules.OpenFile(fileName);
  if (!module) return nullptr;
  if (THostFormEditor* form = module->GetFormEditor())
    unit->FormCreated(IntfPtr<IOTAFormEditor>(form));
  // Only an owner that is itself a project takes the new unit. With no owner, or an owner of
  // another kind such as a project group, the module is opened without being added anywhere.
  if (IntfPtr<IOTAModule> owner = unit->GetOwner()) {
    IntfPtr<IOTAProject> project;
    if (Supports(owner, project)) project->AddFile(fileName, true);
  }
  return AsModule(module);
}

void THostModuleServices::NewModule() {
  String unitIdent, className, fileName;
  GetNewModuleAndClassName("", unitIdent, className, fileName);
  WriteText(fileName, DefaultUnitSource(unitIdent, false, String()));
  WriteText(ChangeFileExt(fileName, ".h"), DefaultHeader(unitIdent, false, String()));
  Modules().OpenFile(fileName);
}

// Tries numbers from 1 up and takes the first whose name is free both on disk and among the open
// modules. With Unit1.cpp on disk and a Unit2 open from another folder, the result is Unit3 and
// TForm3. The prefix shapes only the unit name, so "Data" can give Data1 with the class TForm1.
// Nothing is reserved: until the file is created or opened, a second call returns the same names.
void THostModuleServices::GetNewModuleAndClassName(const String& prefix, String& unitIdent,
                                                   String& className, String& fileName) {
  TIDEModules& modules = Modules();
  // The current directory serves only when there is no project group or the group has no active
  // project.
  String folder = GetCurrentDir();
  if (THostProjectGroup* group = modules.GetProjectGroup())
    if (THostProject* project = group->GetActiveHostProject())
      folder = ExtractFileDir(project->GetFileName());
  const String base = Trim(prefix).empty() ? String("Unit") : Trim(prefix);
  for (int n = 1;; ++n) {
    const String ident = base + IntToStr(n);
    const String file = IncludeTrailingPathDelimiter(folder) + ident + ".cpp";
    if (modules.FindModule(file) || FileExists(file)) continue;
    bool named = false;
    // Compares base names without folder, extension or case, so an open module of any kind blocks
    // the number, even one in another folder.
    for (int i = 0; i < modules.GetModuleCount(); ++i)
      if (SameText(ChangeFileExt(ExtractFileName(modules.GetModule(i)->GetFileName()), ""), ident))
        named = true;
    if (named) continue;
    unitIdent = ident;
    className = "TForm" + IntToStr(n);
    fileName = file;
    return;
  }
}

bool THostModuleServices::CloseAll() {
  return Modules().CloseAll();
}

bool THostModuleServices::SaveAll() {
  return Modules().SaveAll();
}

int THostModuleServices::AddFileSystem(const IntfPtr<IOTAFileSystem>& fileSystem) {
  // The null test has to come first, as the next one calls the object. An identifier already
  // registered is refused with -1; after its file system is removed it can be used again, because
  // the search skips emptied slots.
  if (!fileSystem || FindFileSystem(fileSystem->GetIDString())) return -1;
  return AddToSlots(FFileSystems, fileSystem);
}

void THostModuleServices::RemoveFileSystem(int index) {
  RemoveFromSlots(FFileSystems, index);
}

IntfPtr<IOTAFileSystem> THostModuleServices::FindFileSystem(const String& name) {
  for (const auto& fs : FFileSystems)
    if (fs && fs->GetIDString() == name) return fs;
  return nullptr;
}

// =============================================================================================
// The action services

TIDEModules& THostActionServices::Modules() const {
  return ModulesOf(FIDE);
}

bool THostActionServices::OpenFile(const String& fileName) {
  // Stays outside the try block: a closed IDE raises to the caller, and the handler below needs
  // FIDE to show the message. Failures while opening are shown to the user and reported as false.
  TIDEModules& modules = Modules();
  try {
    return modules.OpenFile(fileName) != nullptr;
  } catch (Exception&) {
    FIDE->ShowCurrentException();
    return false;
  }
}

bool THostActionServices::CloseFile(const String& fileName) {
  TIDEModules& modules = Modules();
  THostModule* module = modules.FindModule(fileName);
  // False means either that the file is not open or that CloseModule did not close it.
  return module && modules.CloseModule(module);
}

// Narrows the save to the named file where possible: first a source editor of that name, then the
// form editor, and only when neither matches the module as a whole. Naming a unit's form file
// therefore saves the form without going through the module's Save.
bool THostActionServices::SaveFile(const String& fileName) {
  THostModule* module = Modules().FindModule(fileName);
  if (!module) return false;
  if (THostSourceEditor* editor = module->FindSourceEditor(ExpandFileName(fileName))) {
    editor->SaveToFile(editor->GetFileName());
    return true;
  }
  if (THostFormEditor* form = module->GetFormEditor())
    if (IDEModules::SameFileName(form->GetFileName(), ExpandFileName(fileName))) {
      form->SaveToFile(form->GetFileName());
      return true;
    }
  // Reached, for example, for a project, whose own Save also writes the project file. The
  // arguments ask for more than the children and force the save.
  return module->Save(false, true);
}

bool THostActionServices::ReloadFile(const String& fileName) {
  THostModule* module = Modules().FindModule(fileName);
  if (!module) return false;
  THostSourceEditor* editor = module->FindSourceEditor(ExpandFileName(fileName));
  // Only source editors are reloaded, so a form file gives false. The file must still exist,
  // otherwise the editor keeps its text.
  if (!editor || !FileExists(editor->GetFileName())) return false;
  editor->LoadFromFile(editor->GetFileName());
  return true;
}

bool THostActionServices::OpenProject(const String& projName, bool newProjGroup) {
  // Outside the try block for the same reason as in OpenFile.
  TIDEModules& modules = Modules();
  try {
    return modules.OpenProject(projName, newProjGroup) != nullptr;
  } catch (Exception&) {
    FIDE->ShowCurrentException();
    return false;
  }
}

// =============================================================================================
// The message services

HRESULT THostMessageServices::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  // The object implements the interface under both identifiers, but an IDE of version 6 must look
  // as if it knew only its own. The loop therefore ends the query with E_NOINTERFACE on a version
  // mismatch and does not fall through to the inherited lookup. A detached object refuses both
  // identifiers.
  for (const TVersionedInterface& v : VersionedMessageServices) {
    if (v.IID != iid) continue;
    if (!FIDE || FIDE->GetVersion() != v.Version) return E_NOINTERFACE;
    *obj = static_cast<IOTAMessageServices*>(this);
    AddRef();
    return S_OK;
  }
  return inherited::QueryInterface(iid, obj);
}

void THostMessageServices::AddCustomMessage(const IntfPtr<IOTACustomMessage>& customMsg) {
  // GetLines calls the custom object of such a message without testing it, so a null one must not
  // enter the list.
  if (!customMsg) return;
  TMessage m{mkCustom, String(), String(), String(), 0, customMsg};
  FMessages.push_back(std::move(m));
}

void THostMessageServices::AddTitleMessage(const String& messageStr) {
  AddMessage(mkTitle, String(), messageStr, String(), 0);
}

void THostMessageServices::AddToolMessage(const String& fileName, const String& messageStr,
                                          const String& prefixStr, int lineNumber,
                                          int columnNumber) {
  (void)columnNumber;
  AddMessage(mkTool, fileName, messageStr, prefixStr, lineNumber);
}

void THostMessageServices::AddMessage(TKind kind, const String& fileName, const String& text,
                                      const String& prefix, int line) {
  FMessages.push_back({kind, fileName, text, prefix, line, nullptr});
}

std::vector<String> THostMessageServices::GetLines() {
  std::vector<String> lines;
  // GetLineText runs add-in code, which may add or clear messages. Walking a copy keeps the loop
  // valid and holds a reference to each custom message until the lines are complete.
  const std::vector<TMessage> messages = FMessages;
  for (const TMessage& m : messages) {
    switch (m.Kind) {
      case mkTitle:
        lines.push_back(m.Text);
        break;
      case mkCustom:
        lines.push_back(m.Custom->GetLineText());
        break;
      default: {
        String line = m.Prefix.empty() ? String() : "[" + m.Prefix + "] ";
        if (!m.FileName.empty()) line += m.FileName + "(" + IntToStr(m.Line) + "): ";
        lines.push_back(line + m.Text);
      }
    }
  }
  return lines;
}

int THostMessageServices::RemoveCustomMessages() {
  const int before = GetCount();
  Clear({mkCustom});
  return before - GetCount();
}

// Keeps the remaining messages in their order. The swap comes before the dropped ones are released
// at the end of the method, so a custom message whose destructor calls back finds the finished
// list.
void THostMessageServices::Clear(std::initializer_list<TKind> kinds) {
  std::vector<TMessage> kept;
  for (TMessage& m : FMessages)
    if (std::find(kinds.begin(), kinds.end(), m.Kind) == kinds.end()) kept.push_back(std::move(m));
  FMessages.swap(kept);
}

// =============================================================================================
// The editor services, the package services, the older tool services

IntfPtr<IOTAEditView> THostEditorServices::GetTopView() {
  THostEditView* view = ModulesOf(FIDE).GetTopView();
  return view ? IntfPtr<IOTAEditView>(view) : IntfPtr<IOTAEditView>();
}

IntfPtr<IOTAEditBuffer> THostEditorServices::GetTopBuffer() {
  THostEditView* view = ModulesOf(FIDE).GetTopView();
  return view ? view->GetBuffer() : IntfPtr<IOTAEditBuffer>();
}

THostPackageServices::THostPackageServices(int version) {
  for (const TPackageSpec& entry : Packages) {
    std::vector<String> classes(entry.Classes.begin(), entry.Classes.end());
    // Version 5 takes the first-named alternative here; any other version gets the names of
    // version 6.
    AddPackage(version == 5 ? entry.Name5 : entry.Name6, classes);
  }
}

String THostPackageServices::GetPackageName(int index) {
  if (index < 0 || index >= GetPackageCount()) return String();
  return FPackages[static_cast<std::size_t>(index)].Name;
}

int THostPackageServices::GetComponentCount(int pkgIndex) {
  if (pkgIndex < 0 || pkgIndex >= GetPackageCount()) return 0;
  return static_cast<int>(FPackages[static_cast<std::size_t>(pkgIndex)].Classes.size());
}

String THostPackageServices::GetComponentName(int pkgIndex, int compIndex) {
  // This covers a bad package index too: GetComponentCount then returns 0, so no component index
  // passes.
  if (compIndex < 0 || compIndex >= GetComponentCount(pkgIndex)) return String();
  return FPackages[static_cast<std::size_t>(pkgIndex)].Classes[static_cast<std::size_t>(compIndex)];
}

void THostPackageServices::AddPackage(const String& name,
                                      const std::vector<String>& componentClasses) {
  FPackages.push_back({name, componentClasses});
}

String THostToolServices::GetCurrentFile() {
  // Unlike the other services, this one answers an empty name after the IDE has closed and does
  // not raise.
  return FIDE ? FIDE->GetModules().GetCurrentFile() : String();
}

// =============================================================================================
// The services object

TIDEServices::TIDEServices(TIDEModel& ide)
    : FIDE(&ide),
      FModuleServices(new THostModuleServices(&ide)),
      FActionServices(new THostActionServices(&ide)),
      FMessageServices(new THostMessageServices(&ide)),
      FEditorServices(new THostEditorServices(&ide)),
      FPackageServices(new THostPackageServices(ide.GetVersion())),
      FDebugger(new THostDebugger),
      FEnvironment(new THostEnvironmentOptions(ide.GetBaseRegistryKey() + EnvironmentOptionsKey)) {}

// Decides in a fixed order: identifiers tied to an IDE version first, then the object's own
// interfaces, then those of the sub-objects, and last the inherited lookup.
HRESULT TIDEServices::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  for (const TVersionedInterface& v : VersionedServices) {
    if (v.IID != iid) continue;
    // Returning at once matters: a mismatch must not reach the later lookups, which could still
    // answer the identifier. In a version 5 IDE the version 6 identifier thus gets E_NOINTERFACE.
    if (!FIDE || FIDE->GetVersion() != v.Version) return E_NOINTERFACE;
    *obj = static_cast<IOTAServices*>(this);
    AddRef();
    return S_OK;
  }
  // Both message identifiers go to the message services, whose own version check gives the final
  // answer.
  for (const TVersionedInterface& v : VersionedMessageServices)
    if (v.IID == iid) return FMessageServices->QueryInterface(iid, obj);
  // IOTAServices is answered above only; the others do not depend on the version.
  if (iid == IOTAServices70::IID) {
    *obj = static_cast<IOTAServices70*>(this);
    AddRef();
    return S_OK;
  }
  if (QMQueryInterfaces<IBorlandIDEServices, IOTAWizardServices, INTAServices70>(this, iid, obj))
    return S_OK;
  // From here on the caller receives a pointer to the sub-object, not to this one. Further queries
  // made through that pointer go to the sub-object's own QueryInterface.
  if (QMQueryInterfaces<IOTAModuleServices70>(FModuleServices.get(), iid, obj)) return S_OK;
  if (QMQueryInterfaces<IOTAActionServices>(FActionServices.get(), iid, obj)) return S_OK;
  if (QMQueryInterfaces<IOTAEditorServices>(FEditorServices.get(), iid, obj)) return S_OK;
  if (QMQueryInterfaces<IOTAPackageServices>(FPackageServices.get(), iid, obj)) return S_OK;
  if (QMQueryInterfaces<IOTADebuggerServices>(FDebugger.get(), iid, obj)) return S_OK;
  return inherited::QueryInterface(iid, obj);
}

TIDEModel& TIDEServices::IDE() const {
  if (!FIDE) throw EInvalidOperation("The IDE has closed");
  return *FIDE;
}

// The sub-objects are reference counted and may outlive the model in an add-in's hands, so each
// one that holds its own model pointer must be cleared too. The package services, the debugger and
// the environment options were built without such a pointer and need no call. A new sub-object
// that keeps the model has to be added here.
void TIDEServices::Detach() noexcept {
  FIDE = nullptr;
  FModuleServices->Detach();
  FActionServices->Detach();
  FMessageServices->Detach();
  FEditorServices->Detach();
}

int TIDEServices::AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) {
  // Called only for its check, so that nothing can be registered after the IDE has closed. Removal
  // has no such check, which lets an add-in unregister late without an exception.
  IDE();
  return AddToSlots(FNotifiers, notifier);
}

void TIDEServices::RemoveNotifier(int index) {
  RemoveFromSlots(FNotifiers, index);
}

String TIDEServices::GetBaseRegistryKey() {
  return IDE().GetBaseRegistryKey();
}

String TIDEServices::GetProductIdentifier() {
  return "C++Builder";
}

void* TIDEServices::GetParentHandle() {
  return IDE().GetMainForm()->GetHandle();
}

IntfPtr<IOTAEnvironmentOptions> TIDEServices::GetEnvironmentOptions() {
  // The options object itself does not need the model; the call makes this method raise after
  // closing like its neighbours.
  IDE();
  return IntfPtr<IOTAEnvironmentOptions>(FEnvironment.get());
}

int TIDEServices::AddWizard(const IntfPtr<IOTAWizard>& wizard) {
  IDE();
  return AddToSlots(FWizards, wizard);
}

void TIDEServices::RemoveWizard(int index) {
  RemoveFromSlots(FWizards, index);
}

TCustomActionList* TIDEServices::GetActionList() {
  return IDE().GetActionList();
}

TCustomImageList* TIDEServices::GetImageList() {
  return IDE().GetImageList();
}

TMainMenu* TIDEServices::GetMainMenu() {
  return IDE().GetMainMenu();
}

TToolBar* TIDEServices::GetToolBar(const String& toolBarName) {
  // The IDE's tool bars are components of its main form (the add-in's own too: they take the
  // standard tool bar's owner).
  return dynamic_cast<TToolBar*>(IDE().GetMainForm()->FindComponent(toolBarName));
}

// Images with an identifier are added once: if "Run" was stored at index 12, a later call with
// "run" returns 12 and adds nothing. An empty identifier always adds the image.
int TIDEServices::AddMasked(TBitmap* image, Integer maskColor, const String& ident) {
  (void)maskColor;
  TImageList* images = IDE().GetImageList();
  // Tested before the identifier, so a null image gives -1 even when that identifier is already
  // known.
  if (!image) return -1;
  if (!ident.empty())
    for (const auto& [name, index] : FMaskedImages)
      if (SameText(name, ident) && index < images->GetCount()) return index;
  const int index = images->Add(image, nullptr);
  // A failed add is not remembered, so a later call with the same identifier tries again.
  if (index >= 0 && !ident.empty()) FMaskedImages.emplace_back(ident, index);
  return index;
}

int TIDEServices::GetWizardCount() const noexcept {
  return CountLive(FWizards);
}

int TIDEServices::GetNotifierCount() const noexcept {
  return CountLive(FNotifiers);
}

void TIDEServices::ForEachNotifier(const std::function<void(IOTAIDENotifier&)>& visit) {
  // Notifiers may register or remove others while they run. The count taken here leaves those
  // added during the pass for the next one: with three slots, one added at index 3 is not visited
  // now. The size is tested again at each step because ReleaseAll can shorten the list meanwhile.
  const std::size_t count = FNotifiers.size();
  for (std::size_t i = 0; i < count && i < FNotifiers.size(); ++i) {
    // The copy also matters because a registration during the visit may move the list's storage. A
    // notifier removed before its turn leaves an empty slot and is skipped.
    IntfPtr<IOTAIDENotifier> n = FNotifiers[i];  // kept alive while it runs
    if (n) visit(*n);
  }
}

// Releases the newest first, notifiers before wizards. Each item leaves its list before its
// reference is dropped at the end of the loop body, so a destructor that calls back finds a
// consistent list. A wizard that then removes its notifier by index meets an empty list and the
// call does nothing. Testing for empty on each round also catches items registered during the
// release.
void TIDEServices::ReleaseAll() {
  while (!FNotifiers.empty()) {
    IntfPtr<IOTAIDENotifier> gone = std::move(FNotifiers.back());
    FNotifiers.pop_back();
  }
  while (!FWizards.empty()) {
    IntfPtr<IOTAWizard> gone = std::move(FWizards.back());
    FWizards.pop_back();
  }
  FDebugger->ReleaseAll();
  FMessageServices->ClearAllMessages();
}
