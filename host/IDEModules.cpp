/*
 * Keeps the open modules, the edit windows and their pages, and runs the opening, showing, saving
 * and closing of files. A THostModule holds its file editors in slots and points back to its
 * TIDEModules, a pointer that Detach sets to null. TIDEModules holds the modules by counted
 * reference and the windows as raw pointers that it deletes itself. Opening goes from OpenFile to
 * OpenUnit, OpenProject or OpenProjectGroup; closing goes through CloseModule, which asks the
 * notifiers, removes the pages and then calls Remove and Detach. Notifiers run in the middle of
 * these steps and may change the lists, so the code holds local references and looks state up
 * again after calling them.
 */
#include "IDEModules.h"

#include "IDEDebugger.h"
#include "IDEDesigner.h"
#include "IDEEditors.h"
#include "IDEForms.h"
#include "IDEModel.h"
#include "IDEProjects.h"
#include "IDEServices.h"

#include "rtl/IniFiles.h"
#include "rtl/SysUtils.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

#include <algorithm>

using namespace SysUtils;

QM_DEFINE_CLASS(THostModule)

bool IDEModules::SameFileName(const String& a, const String& b) {
  return SameText(a, b);
}

String IDEModules::LowerExt(const String& fileName) {
  return LowerCase(ExtractFileExt(fileName));
}

namespace {
// An empty slot gives null here, since dynamic_cast passes null through, so loops over the slots
// need no separate test for it.
THostSourceEditor* AsSourceEditor(IOTAEditor* editor) {
  return dynamic_cast<THostSourceEditor*>(editor);
}
}  // namespace

// =============================================================================================
// THostModule

THostModule::THostModule(TIDEModules* ide, const String& fileName)
    : FIDE(ide), FFileName(fileName) {}

THostModule::~THostModule() = default;

// The index handed out is the position in FNotifiers, and -1 means that nothing was registered.
int THostModule::AddNotifier(const IntfPtr<IOTAModuleNotifier>& notifier) {
  if (!notifier || !IsOpen()) return -1;
  FNotifiers.push_back(notifier);
  return static_cast<int>(FNotifiers.size()) - 1;
}

void THostModule::RemoveNotifier(int index) {
  if (index < 0 || index >= static_cast<int>(FNotifiers.size())) return;
  // Moving the reference out empties the slot but keeps its place, so the indexes of the later
  // notifiers stay valid. The notifier is released when the local goes out of scope, after the
  // slot has been emptied.
  IntfPtr<IOTAModuleNotifier> gone = std::move(FNotifiers[static_cast<std::size_t>(index)]);
}

bool THostModule::Close() {
  return FIDE && FIDE->CloseModule(this);
}

// BeforeSave and AfterSave are sent even when no editor turns out to need writing; only the result
// tells the difference.
bool THostModule::Save(bool childrenOnly, bool forceSave) {
  (void)childrenOnly;
  if (!IsOpen()) return false;
  ForEachNotifier([](IOTAModuleNotifier& n) { n.BeforeSave(); });
  IntfPtr<IOTAFileSystem> fileSystem;
  // If no file system is found under the name, the pointer stays null and the source editors below
  // write ordinary files.
  if (!FFileSystem.empty()) fileSystem = FIDE->GetIDE().GetServicesObject().GetModuleServices()
                                             .FindFileSystem(FFileSystem);
  bool wrote = false;
  for (const auto& slot : FSlots) {
    if (THostSourceEditor* source = AsSourceEditor(slot.get())) {
      if (!forceSave && !source->GetModified()) continue;
      if (fileSystem) {
        std::unique_ptr<TStream> stream(fileSystem->GetFileStream(source->GetFileName(), fmCreate));
        // Without a stream the buffer keeps its modified flag, so a later Save tries this editor
        // again.
        if (!stream) continue;
        source->GetBuffer().SaveToStream(*stream);
        // SaveToStream is followed by clearing the flag here; otherwise the next unforced Save
        // would write the same text again.
        source->GetBuffer().SetModified(false);
      } else {
        source->SaveToFile(source->GetFileName());
      }
      wrote = true;
    } else if (auto* form = dynamic_cast<THostFormEditor*>(slot.get())) {
      if (!forceSave && !form->GetModified()) continue;
      // The form is written by its own SaveToFile, whether or not a file system was found for the
      // module.
      form->SaveToFile(form->GetFileName());
      wrote = true;
    }
  }
  ForEachNotifier([](IOTAModuleNotifier& n) { n.AfterSave(); });
  return wrote;
}

void THostModule::SetFileName(const String& fileName) {
  if (!IsOpen()) return;
  const String oldName = FFileName;
  // Names are stored as full paths, so the new one is expanded before it is compared or kept.
  const String newName = ExpandFileName(fileName);
  if (newName == oldName) return;
  FFileName = newName;
  // The files of the module that share its name follow it, keeping their extensions.
  auto renamed = [&](const String& name) {
    // The exact match is tested first so that the module's own file takes the new name whole,
    // extension included. Renaming Unit1.cpp to Main.cpp gives Main.cpp here, and Unit1.h becomes
    // Main.h by the next test, which compares the names without their extensions. A file with
    // another base name is left as it is.
    if (IDEModules::SameFileName(name, oldName)) return newName;
    if (IDEModules::SameFileName(ChangeFileExt(name, ""), ChangeFileExt(oldName, "")))
      return ChangeFileExt(newName, ExtractFileExt(name));
    return name;
  };
  for (const auto& slot : FSlots) {
    if (THostSourceEditor* source = AsSourceEditor(slot.get()))
      source->SetFileName(renamed(source->GetFileName()));
    else if (auto* form = dynamic_cast<THostFormEditor*>(slot.get()))
      form->SetFileName(renamed(form->GetFileName()));
    else if (auto* resource = dynamic_cast<THostProjectResource*>(slot.get()))
      resource->SetFileName(renamed(resource->GetFileName()));
  }
  // The tabs are refreshed in every edit window, as the module can have a page in several of them,
  // and before the notifiers hear of the new name.
  for (int i = 0; i < FIDE->GetEditWindowCount(); ++i) FIDE->GetEditWindow(i)->UpdateTabs();
  ForEachNotifier([&](IOTAModuleNotifier& n) { n.ModuleRenamed(newName); });
}

// The reported count is kept apart from the number of slots: an IDE 5 unit with a header and no
// form has three slots but reports two files.
int THostModule::GetModuleFileCount() {
  return IsOpen() ? FFileCount : 0;
}

IntfPtr<IOTAEditor> THostModule::GetModuleFileEditor(int index) {
  // The limit is the slot count, not the reported count, so that the header at index 2 can be
  // reached when only two files are reported. An empty slot gives null, just as a bad index does.
  if (!IsOpen() || index < 0 || index >= GetSlotCount()) return nullptr;
  return FSlots[static_cast<std::size_t>(index)];
}

namespace {
// Owners are worked out from the open projects on each call and not stored, so the answer follows
// projects as they open and close. A project is never counted as its own owner, and a module that
// has been let go has none.
std::vector<THostProject*> OwnersOf(TIDEModules* ide, THostModule& module) {
  std::vector<THostProject*> owners;
  if (!ide) return owners;
  for (THostProject* project : ide->GetProjects())
    if (static_cast<THostModule*>(project) != &module && project->HasUnit(module.GetFileName()))
      owners.push_back(project);
  return owners;
}
}  // namespace

int THostModule::GetOwnerCount() {
  return static_cast<int>(OwnersOf(FIDE, *this).size());
}

// The index refers to the list as it is at this call; opening or closing a project between
// GetOwnerCount and GetOwner can shift it.
IntfPtr<IOTAProject> THostModule::GetOwner(int index) {
  const std::vector<THostProject*> owners = OwnersOf(FIDE, *this);
  if (index < 0 || index >= static_cast<int>(owners.size())) return nullptr;
  return IntfPtr<IOTAProject>(owners[static_cast<std::size_t>(index)]);
}

void THostModule::AddFileEditor(const IntfPtr<IOTAEditor>& editor) {
  FSlots.push_back(editor);
  // Each added slot, even an empty one, resets the reported count, so SetModuleFileCount has to be
  // called after the last AddFileEditor.
  FFileCount = static_cast<int>(FSlots.size());
}

// Slots up to the index are created empty when they are missing, and the reported file count is
// left unchanged.
void THostModule::SetFileEditor(int index, const IntfPtr<IOTAEditor>& editor) {
  if (index < 0) return;
  if (index >= GetSlotCount()) FSlots.resize(static_cast<std::size_t>(index) + 1);
  FSlots[static_cast<std::size_t>(index)] = editor;
}

std::vector<THostSourceEditor*> THostModule::GetSourceEditors() const {
  std::vector<THostSourceEditor*> editors;
  for (const auto& slot : FSlots)
    if (THostSourceEditor* source = AsSourceEditor(slot.get())) editors.push_back(source);
  return editors;
}

THostSourceEditor* THostModule::FindSourceEditor(const String& fileName) const {
  for (THostSourceEditor* editor : GetSourceEditors())
    if (IDEModules::SameFileName(editor->GetFileName(), fileName)) return editor;
  return nullptr;
}

bool THostModule::HasFile(const String& fileName) const {
  if (IDEModules::SameFileName(FFileName, fileName)) return true;
  for (const auto& slot : FSlots)
    if (slot && IDEModules::SameFileName(slot->GetFileName(), fileName)) return true;
  return false;
}

// The count is taken before the first call, so a notifier added during the round is not visited in
// it. The second bound matters when a call empties the list, as Detach does.
void THostModule::ForEachNotifier(const std::function<void(IOTAModuleNotifier&)>& visit) {
  const std::size_t count = FNotifiers.size();
  for (std::size_t i = 0; i < count && i < FNotifiers.size(); ++i) {
    // The local reference keeps the notifier alive while it runs, even if it removes itself during
    // the call.
    IntfPtr<IOTAModuleNotifier> n = FNotifiers[i];
    if (n) visit(*n);
  }
}

void THostModule::NotifyModified() {
  ForEachNotifier([](IOTAModuleNotifier& n) { n.Modified(); });
}

// Ends the module's life in the list while others may still hold references to it. The order is:
// detach the editors, tell and release the notifiers, drop the slots and clear FIDE.
void THostModule::Detach() {
  // The quiet state is read before FIDE is cleared, as it cannot be asked for afterwards.
  const bool quiet = FIDE && FIDE->IsQuiet();
  for (const auto& slot : FSlots) {
    if (THostSourceEditor* source = AsSourceEditor(slot.get()))
      source->Detach();
    else if (auto* form = dynamic_cast<THostFormEditor*>(slot.get()))
      form->Detach();
    else if (auto* resource = dynamic_cast<THostProjectResource*>(slot.get()))
      resource->Detach();
  }
  // The list is taken out before Destroyed is sent, so a notifier that calls RemoveNotifier in
  // response finds no such index and cannot disturb the loop. The references are then released
  // from last to first.
  std::vector<IntfPtr<IOTAModuleNotifier>> notifiers = std::move(FNotifiers);
  FNotifiers.clear();
  if (!quiet)
    for (auto& n : notifiers)
      if (n) n->Destroyed();
  while (!notifiers.empty()) notifiers.pop_back();
  // The slots go last, so that an editor released here finds its module's state consistent.
  std::vector<IntfPtr<IOTAEditor>> slots = std::move(FSlots);
  FSlots.clear();
  // This is a plain pointer into an editor that the slots held, so it must be cleared before they
  // are released.
  FFormEditor = nullptr;
  // From here IsOpen is false, and calls such as Save, SetFileName and AddNotifier do nothing.
  FIDE = nullptr;
  while (!slots.empty()) slots.pop_back();
}

// =============================================================================================
// TIDEModules

TIDEModules::TIDEModules(TIDEModel& ide) : FIDE(ide) {}

TIDEModules::~TIDEModules() {
  // Set before anything is taken apart: NotifyFile and FrontChanged then return at once, and
  // Detach skips Destroyed.
  FQuiet = true;
  while (!FModules.empty()) {
    // The local reference keeps the module alive between leaving the list and Detach.
    IntfPtr<THostModule> module = FModules.back();
    RemovePages(module.get());
    FModules.pop_back();
    module->Detach();
  }
  // The last reported view is released while the edit windows still exist.
  FLastFrontView.reset();
  while (!FWindows.empty()) {
    TEditWindow* window = FWindows.back();
    // The window leaves the list first, so that the list does not hold it while its destructor
    // runs.
    FWindows.pop_back();
    delete window;
  }
}

int TIDEModules::GetVersion() const noexcept {
  return FIDE.GetVersion();
}

// ---- Edit windows ---------------------------------------------------------------------------

TEditWindow* TIDEModules::NewEditWindow() {
  // Takes the first free number: with EditWindow_0 and EditWindow_2 present, the new window
  // becomes EditWindow_1.
  int number = 0;
  while (Application->FindComponent("EditWindow_" + IntToStr(number))) ++number;
  // The current module and the editor it shows are read before the new window exists, because once
  // that window is in front it has no page and there would be no current module to copy.
  THostModule* current = GetCurrentModule();
  THostSourceEditor* shown = nullptr;
  if (current)
    if (TEditWindow* front = GetFrontWindow()) {
      const int page = front->IndexOfModule(current);
      if (page >= 0) shown = front->GetPage(page).Shown;
    }

  auto* window = new TEditWindow(Application);
  window->SetName("EditWindow_" + IntToStr(number));
  window->SetCaption("");
  window->SetIDE(this);
  FWindows.push_back(window);
  window->Show();
  if (current) OpenPage(window, current, shown);
  FrontChanged();
  return window;
}

TEditWindow* TIDEModules::GetEditWindow(int index) const {
  if (index < 0 || index >= GetEditWindowCount()) return nullptr;
  return FWindows[static_cast<std::size_t>(index)];
}

TEditWindow* TIDEModules::GetFrontWindow() const {
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i) {
    TCustomForm* form = Screen->GetCustomForm(i);
    for (TEditWindow* window : FWindows)
      if (form == window) return window;
  }
  // With none of the windows in the screen's form list, the oldest one stands in, so the result is
  // null only when there are no edit windows.
  return FWindows.empty() ? nullptr : FWindows.front();
}

void TIDEModules::BringToFront(TEditWindow* window) {
  if (!window) return;
  window->Show();
  FrontChanged();
}

void TIDEModules::ActivatePage(TEditWindow* window, int index) {
  if (!window || index < 0 || index >= window->GetPageCount()) return;
  window->SelectPage(index);
  BringToFront(window);
}

void TIDEModules::ClosePage(TEditWindow* window, int index) {
  if (!window || index < 0 || index >= window->GetPageCount()) return;
  THostModule* module = window->GetPage(index).Module;
  bool elsewhere = false;
  for (TEditWindow* other : FWindows)
    if (other != window && other->IndexOfModule(module) >= 0) elsewhere = true;
  if (!elsewhere) {
    // A notifier may refuse the closing, and then the page stays; CloseEditWindow relies on this
    // to see that it was stopped.
    CloseModule(module);
    return;
  }
  IntfPtr<THostModule> keep(module);
  // The module stays open in another window, so only the views belonging to this window are
  // removed, and before the page goes.
  for (THostSourceEditor* editor : module->GetSourceEditors())
    if (THostEditView* view = editor->ViewIn(window)) editor->RemoveView(view);
  window->RemovePage(window->IndexOfModule(module));
  FrontChanged();
}

// Pages close from the last to the first. A refusal stops the loop, but pages closed before it
// stay closed.
bool TIDEModules::CloseEditWindow(TEditWindow* window) {
  const auto at = std::find(FWindows.begin(), FWindows.end(), window);
  if (at == FWindows.end()) return false;
  while (window->GetPageCount() > 0) {
    const int before = window->GetPageCount();
    ClosePage(window, before - 1);
    // ClosePage returns nothing, so an unchanged page count is the sign that the closing was
    // refused; without this test the loop would not end.
    if (window->GetPageCount() == before) return false;
  }
  // The window is searched for again because notifiers ran during the closings and may have
  // changed FWindows, which would make the earlier iterator invalid.
  FWindows.erase(std::find(FWindows.begin(), FWindows.end(), window));
  delete window;
  FrontChanged();
  return true;
}

void TIDEModules::CyclePage(TEditWindow* window, int step) {
  if (!window || window->GetPageCount() == 0) return;
  const int count = window->GetPageCount();
  const int front = std::max(window->GetFrontPage(), 0);
  // The second addition and remainder make a negative step wrap, as % keeps the sign in C++. With
  // 3 pages, page 0 in front and step -1: -1 % 3 is -1, plus 3 is 2, so page 2 comes to the front.
  ActivatePage(window, ((front + step) % count + count) % count);
}

// Both window and module must be non-null. With no editor given, the first source editor is shown;
// a module without source editors gets a page that shows none.
void TIDEModules::OpenPage(TEditWindow* window, THostModule* module, THostSourceEditor* shown) {
  std::vector<THostSourceEditor*> editors = module->GetSourceEditors();
  if (!shown && !editors.empty()) shown = editors.front();
  window->AddPage(module, shown);
  window->SelectPage(window->GetPageCount() - 1);
  for (THostSourceEditor* editor : editors) editor->AddView(window);
  window->Show();
}

// Takes the module out of each window that shows it but leaves it in FModules. It has to run
// before Detach, which empties the slots that GetSourceEditors reads.
void TIDEModules::RemovePages(THostModule* module) {
  for (TEditWindow* window : FWindows) {
    const int index = window->IndexOfModule(module);
    if (index < 0) continue;
    for (THostSourceEditor* editor : module->GetSourceEditors())
      if (THostEditView* view = editor->ViewIn(window)) editor->RemoveView(view);
    window->RemovePage(window->IndexOfModule(module));
  }
}

// ---- Modules --------------------------------------------------------------------------------

THostModule* TIDEModules::GetModule(int index) const {
  if (index < 0 || index >= GetModuleCount()) return nullptr;
  return FModules[static_cast<std::size_t>(index)].get();
}

THostModule* TIDEModules::FindModule(const String& fileName) const {
  if (Trim(fileName).empty()) return nullptr;
  const String full = ExpandFileName(fileName);
  // Both the full path and the name as given are tried, so a module whose stored name is not a
  // full path can still be found.
  for (const auto& module : FModules)
    if (module->HasFile(full) || module->HasFile(fileName)) return module.get();
  return nullptr;
}

THostModule* TIDEModules::FindFormModule(const String& formName) const {
  for (const auto& module : FModules)
    if (THostFormEditor* form = module->GetFormEditor())
      if (form->GetRoot() && SameText(form->GetRoot()->GetName(), formName)) return module.get();
  return nullptr;
}

THostModule* TIDEModules::GetCurrentModule() const {
  TEditWindow* window = GetFrontWindow();
  if (!window) return nullptr;
  const int index = window->GetFrontPage();
  return index >= 0 ? window->GetPage(index).Module : nullptr;
}

THostEditView* TIDEModules::GetTopView() const {
  TEditWindow* window = GetFrontWindow();
  return window ? window->GetFrontView() : nullptr;
}

// Only windows that belong to this TIDEModules count, and the first one in screen order with a
// view of the editor wins.
THostEditView* TIDEModules::FrontmostView(const THostSourceEditor& editor) const {
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i) {
    auto* window = dynamic_cast<TEditWindow*>(Screen->GetCustomForm(i));
    if (window && window->GetIDE() == this)
      if (THostEditView* view = editor.ViewIn(window)) return view;
  }
  return nullptr;
}

String TIDEModules::GetCurrentFile() const {
  TEditWindow* window = GetFrontWindow();
  if (!window || window->GetFrontPage() < 0) return String();
  const TEditWindow::TPage& page = window->GetPage(window->GetFrontPage());
  // The designer takes precedence over the shown source editor; a page with neither answers with
  // the module's own file name.
  if (page.Module->GetDesignerFront() && page.Module->GetFormEditor())
    return page.Module->GetFormEditor()->GetFileName();
  return page.Shown ? page.Shown->GetFileName() : page.Module->GetFileName();
}

THostProjectGroup* TIDEModules::GetProjectGroup() const {
  for (const auto& module : FModules)
    if (auto* group = dynamic_cast<THostProjectGroup*>(module.get())) return group;
  return nullptr;
}

std::vector<THostProject*> TIDEModules::GetProjects() const {
  std::vector<THostProject*> projects;
  for (const auto& module : FModules)
    if (auto* project = dynamic_cast<THostProject*>(module.get())) projects.push_back(project);
  return projects;
}

THostModule* TIDEModules::OpenFile(const String& fileName) {
  const String full = ExpandFileName(fileName);
  const String ext = IDEModules::LowerExt(full);
  // Projects and groups branch off before the search for an open module, because opening one that
  // is already open means more, or other, than showing a page.
  if (ext == ".bpr" || ext == ".bpk") return OpenProject(full, true);
  if (ext == ".bpg") return OpenProjectGroup(full);
  // Open modules are looked for before the disk is checked, so a module whose file does not exist
  // yet can still be brought to the front.
  if (THostModule* open = FindModule(full)) {
    if (open->GetFormEditor() && IDEModules::SameFileName(open->GetFormEditor()->GetFileName(), full))
      ShowDesigner(open);
    else
      ShowSourceEditor(open, open->FindSourceEditor(full));
    return open;
  }
  if (!FileExists(full)) throw EFOpenError(Format(RtlConsts::SFOpenError, {full}));
  return OpenUnit(full);
}

// Works in two stages: first it finds the unit that a header or form belongs to, then it opens
// that unit with its companion files. The module joins FModules only after its editors have
// loaded, so a read that raises leaves the list as it was.
THostModule* TIDEModules::OpenUnit(const String& fileName) {
  const String ext = IDEModules::LowerExt(fileName);
  String unit = fileName;
  bool showHeader = false, showForm = false;
  if (ext == ".h" || ext == ".hpp") {
    const String cpp = ChangeFileExt(fileName, ".cpp");
    if (FileExists(cpp)) {
      unit = cpp;
      showHeader = true;
    }
  } else if (ext == ".dfm") {
    // The C++ unit is tried before the Pascal one. If neither exists, the form file itself stays
    // the unit and gets a source editor.
    for (const char* unitExt : {".cpp", ".pas"}) {
      const String candidate = ChangeFileExt(fileName, unitExt);
      if (FileExists(candidate)) {
        unit = candidate;
        showForm = true;
        break;
      }
    }
  }
  // The unit can be open although the requested file was not found in it: a Unit1.h created after
  // Unit1.cpp was opened has no editor in that module. FindSourceEditor then gives null and
  // ShowSourceEditor falls back to the first source editor.
  if (THostModule* open = FindModule(unit)) {
    if (showForm)
      ShowDesigner(open);
    else
      ShowSourceEditor(open, open->FindSourceEditor(fileName));
    return open;
  }

  if (NotifyFile(ofnFileOpening, unit)) return nullptr;
  IntfPtr<THostModule> module(new THostModule(this, unit));
  IntfPtr<THostSourceEditor> unitEditor(new THostSourceEditor(this, module.get(), unit));
  unitEditor->LoadFromFile(unit);
  module->AddFileEditor(IntfPtr<IOTAEditor>(unitEditor.get()));
  IntfPtr<THostSourceEditor> headerEditor;
  const String unitExt = IDEModules::LowerExt(unit);
  if (unitExt == ".cpp" || unitExt == ".pas") {
    const String form = ChangeFileExt(unit, ".dfm");
    if (FileExists(form)) {
      IntfPtr<THostFormEditor> formEditor(new THostFormEditor(this, module.get(), form));
      module->AddFileEditor(IntfPtr<IOTAEditor>(formEditor.get()));
      // The slot holds the reference; this pointer only gives quick access to the same editor.
      module->SetFormEditor(formEditor.get());
    }
    const String header = ChangeFileExt(unit, ".h");
    if (unitExt == ".cpp" && FileExists(header)) {
      headerEditor = new THostSourceEditor(this, module.get(), header);
      headerEditor->LoadFromFile(header);
      // For Unit1.cpp and Unit1.h without a form, version 5 gives the slots unit, empty, header,
      // and other versions give unit, header.
      if (GetVersion() == 5 && !module->GetFormEditor()) {
        // IDE 5: the header stands at index 2, index 1 (the form's place) stays empty, and the
        // module reports two files.
        module->AddFileEditor(nullptr);
        module->AddFileEditor(IntfPtr<IOTAEditor>(headerEditor.get()));
        // Must follow the additions, since the last one has just set the count to 3.
        module->SetModuleFileCount(2);
      } else {
        module->AddFileEditor(IntfPtr<IOTAEditor>(headerEditor.get()));
      }
    }
  }
  FModules.push_back(module);
  TEditWindow* window = GetFrontWindow();
  OpenPage(window, module.get(), showHeader && headerEditor ? headerEditor.get() : unitEditor.get());
  module->SetDesignerFront(showForm && module->GetFormEditor());
  NotifyFile(ofnFileOpened, unit);
  FrontChanged();
  // A notifier may have closed the module while hearing that it was opened, in which case the
  // caller gets null.
  return module->IsOpen() ? module.get() : nullptr;
}

THostProject* TIDEModules::OpenProject(const String& fileName, bool newProjectGroup) {
  const String full = ExpandFileName(fileName);
  if (THostModule* open = FindModule(full))
    if (auto* project = dynamic_cast<THostProject*>(open)) {
      // A project that is already open only becomes the active one; newProjectGroup has no effect
      // on this path.
      if (THostProjectGroup* group = GetProjectGroup())
        group->SetActiveProject(IntfPtr<IOTAProject>(project));
      return project;
    }
  // A file that is no project is refused before anything open is closed.
  IDEProjects::CheckProjectFile(full, false);
  THostProjectGroup* group = GetProjectGroup();
  if (newProjectGroup && group) {
    // CloseModule also closes the projects of the group, and a refusal ends the opening.
    if (!CloseModule(group)) return nullptr;
    group = nullptr;
  }
  if (NotifyFile(ofnFileOpening, full)) return nullptr;
  IntfPtr<THostProject> project(new THostProject(this, full));
  FModules.push_back(project);
  IntfPtr<THostProjectGroup> made;
  if (!group) {
    made = new THostProjectGroup(this, IncludeTrailingPathDelimiter(ExtractFileDir(full)) +
                                           "ProjectGroup1.bpg");
    group = made.get();
  }
  group->AddProject(project.get());
  // The project just added is the last one, so its index is the count less one: the third project
  // gets index 2.
  group->SetActiveIndex(group->GetProjectCount() - 1);
  NotifyFile(ofnFileOpened, full);
  // A newly made group joins the list after the project and is announced after it; the change of
  // active project and the desktop follow once both are in place.
  if (made) {
    FModules.push_back(made);
    NotifyFile(ofnFileOpened, made->GetFileName());
  }
  NotifyFile(ofnActiveProjectChanged, full);
  LoadDesktop(project.get());
  return project->IsOpen() ? project.get() : nullptr;
}

THostProjectGroup* TIDEModules::OpenProjectGroup(const String& fileName) {
  const String full = ExpandFileName(fileName);
  if (THostModule* open = FindModule(full))
    if (auto* group = dynamic_cast<THostProjectGroup*>(open)) return group;
  // The file is read (and refused when it is no project group) before the open group closes.
  int active = 0;
  const std::vector<String> files = THostProjectGroup::ReadGroupFile(full, active);
  if (THostProjectGroup* old = GetProjectGroup())
    if (!CloseModule(old)) return nullptr;
  if (NotifyFile(ofnFileOpening, full)) return nullptr;
  IntfPtr<THostProjectGroup> group(new THostProjectGroup(this, full));
  // The group's "Active" counts the projects of its file; the project it names stays the active
  // one when others before it are left out.
  int activeKept = -1;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const String& file = files[i];
    // A path that starts with a slash is used as it is; any other is taken relative to the group
    // file's directory.
    const String path = ExpandFileName(file.size() > 0 && file[0] == '/'
                                           ? file
                                           : IncludeTrailingPathDelimiter(ExtractFileDir(full)) +
                                                 file);
    // Each project has its own try block, so one that fails does not keep the rest from opening.
    try {
      if (!FileExists(path)) throw EFOpenError(Format(RtlConsts::SFOpenError, {path}));
      if (NotifyFile(ofnFileOpening, path)) continue;
      IntfPtr<THostProject> project(new THostProject(this, path));
      FModules.push_back(project);
      group->AddProject(project.get());
      // The index in the file is turned into the index in the group. With active 2 and the first
      // of three files left out, the third file is the second one added, so activeKept becomes 1.
      if (static_cast<int>(i) == active) activeKept = group->GetProjectCount() - 1;
      NotifyFile(ofnFileOpened, path);
    } catch (Exception&) {
      // A project that cannot be read is left out of the group, as the IDE does after its
      // error box.
      FIDE.ShowCurrentException();
    }
  }
  // The empty group is handled first because std::clamp needs an upper bound not below the lower
  // one. If the active project itself was left out, the old index is limited to the range: active
  // 2 with two projects left gives 1.
  group->SetActiveIndex(group->GetProjectCount() == 0 ? -1
                        : activeKept >= 0 ? activeKept
                                          : std::clamp(active, 0, group->GetProjectCount() - 1));
  // The group joins the list after its projects, so GetProjectGroup does not return it while they
  // are being opened.
  FModules.push_back(group);
  NotifyFile(ofnFileOpened, full);
  if (THostProject* project = group->GetActiveHostProject()) {
    NotifyFile(ofnActiveProjectChanged, project->GetFileName());
    LoadDesktop(project);
  }
  return group->IsOpen() ? group.get() : nullptr;
}

void TIDEModules::AddModule(THostModule* module, bool withPage) {
  // Taken first so that the module is held by a reference throughout the calls below.
  IntfPtr<THostModule> keep(module);
  FModules.push_back(keep);
  if (withPage) OpenPage(GetFrontWindow(), module, nullptr);
  NotifyFile(ofnFileOpened, module->GetFileName());
  FrontChanged();
}

void TIDEModules::Remove(THostModule* module) {
  // Serves both as the value to erase and as the reference that keeps the module alive until
  // Detach has finished.
  IntfPtr<THostModule> keep(module);
  FModules.erase(std::remove(FModules.begin(), FModules.end(), keep), FModules.end());
  // This is a plain pointer, so it must not outlive the module; a later module at the same address
  // would otherwise pass for one already reported.
  if (FLastDesigner == module) FLastDesigner = nullptr;
  module->Detach();
}

// Calls itself for whatever depends on the module: a group closes its projects first, and a
// project closes its units. A refusal at any depth gives false, and what had closed by then stays
// closed.
bool TIDEModules::CloseModule(THostModule* module) {
  if (!module || !module->IsOpen()) return false;
  IntfPtr<THostModule> keep(module);
  if (auto* group = dynamic_cast<THostProjectGroup*>(module)) {
    // The count falls because closing a project also removes it from the group, further down in
    // this method.
    while (group->GetProjectCount() > 0)
      if (!CloseModule(group->GetHostProject(group->GetProjectCount() - 1))) return false;
  } else if (auto* project = dynamic_cast<THostProject*>(module)) {
    // Written before the units close, so that the desktop still lists them.
    SaveDesktop(project);
    // The units that only this project owns close with it.
    std::vector<THostModule*> units;
    // The units are collected first, since closing them changes FModules. A unit shared by two
    // open projects has two owners and stays when the first closes; when the second closes it has
    // one owner and goes too.
    for (const auto& other : FModules)
      if (!dynamic_cast<THostProject*>(other.get()) &&
          !dynamic_cast<THostProjectGroup*>(other.get()) && other->GetOwnerCount() == 1 &&
          project->HasUnit(other->GetFileName()))
        units.push_back(other.get());
    for (THostModule* unit : units)
      if (!CloseModule(unit)) return false;
  }
  if (NotifyFile(ofnFileClosing, module->GetFileName())) return false;
  // A notifier may have closed the module itself during the call; the goal is reached, so this
  // counts as success and the steps below are not repeated.
  if (!module->IsOpen()) return true;
  RemovePages(module);
  if (auto* project = dynamic_cast<THostProject*>(module))
    if (THostProjectGroup* group = GetProjectGroup())
      group->RemoveProject(IntfPtr<IOTAProject>(project));
  Remove(module);
  FrontChanged();
  return true;
}

bool TIDEModules::CloseAll() {
  // Groups go first and take their projects and units along; the second loop closes what is left,
  // newest first.
  while (THostProjectGroup* group = GetProjectGroup())
    if (!CloseModule(group)) return false;
  while (!FModules.empty())
    if (!CloseModule(FModules.back().get())) return false;
  return true;
}

bool TIDEModules::SaveAll() {
  // Works on a copy, as save notifiers may open or close modules. A module closed meanwhile is
  // still held by the copy, and its Save returns false.
  std::vector<IntfPtr<THostModule>> modules = FModules;
  for (const auto& module : modules) module->Save(false, false);
  return true;
}

void TIDEModules::ShowSourceEditor(THostModule* module, THostSourceEditor* editor) {
  if (!module || !module->IsOpen()) return;
  if (!editor) {
    std::vector<THostSourceEditor*> editors = module->GetSourceEditors();
    if (editors.empty()) return;
    editor = editors.front();
  }
  // The front window is preferred when it has a page of the module, then the first other window
  // that has one. A new page is opened in the front window only when no window shows the module.
  TEditWindow* window = GetFrontWindow();
  if (window && window->IndexOfModule(module) < 0)
    for (TEditWindow* other : FWindows)
      if (other->IndexOfModule(module) >= 0) {
        window = other;
        break;
      }
  if (!window) return;
  if (window->IndexOfModule(module) < 0) OpenPage(window, module, editor);
  const int index = window->IndexOfModule(module);
  window->SetShown(index, editor);
  // Set before ActivatePage, which ends in FrontChanged, where this flag decides whether a
  // designer is in front.
  module->SetDesignerFront(false);
  ActivatePage(window, index);
}

void TIDEModules::ShowDesigner(THostModule* module) {
  if (!module || !module->IsOpen() || !module->GetFormEditor()) return;
  TEditWindow* window = GetFrontWindow();
  if (window && window->IndexOfModule(module) < 0)
    for (TEditWindow* other : FWindows)
      if (other->IndexOfModule(module) >= 0) {
        window = other;
        break;
      }
  if (!window) return;
  if (window->IndexOfModule(module) < 0) OpenPage(window, module, nullptr);
  // The flag has to be true before ActivatePage, or FrontChanged would see no designer and send no
  // FormActivated.
  module->SetDesignerFront(true);
  ActivatePage(window, window->IndexOfModule(module));
}

void TIDEModules::ToggleFormUnit(THostModule* module) {
  if (!module || !module->IsOpen() || !module->GetFormEditor()) return;
  if (module->GetDesignerFront()) {
    // The page stays in front here, so FrontChanged is enough; it clears FLastDesigner, and the
    // next switch to the form is reported again.
    module->SetDesignerFront(false);
    FrontChanged();
  } else {
    ShowDesigner(module);
  }
}

// ---- Notifications --------------------------------------------------------------------------

bool TIDEModules::NotifyFile(TOTAFileNotification code, const String& fileName) {
  if (FQuiet) return false;
  bool cancelled = false;
  FIDE.GetServicesObject().ForEachNotifier([&](IOTAIDENotifier& notifier) {
    // Each notifier starts with a fresh flag and is called even after an earlier one cancelled,
    // and none can take back another's cancel. The answer counts only for opening and closing; for
    // other codes the result is false.
    bool cancel = false;
    notifier.FileNotification(code, fileName, cancel);
    cancelled = cancelled || cancel;
  });
  return (code == ofnFileOpening || code == ofnFileClosing) && cancelled;
}

void TIDEModules::FrontChanged() {
  if (FQuiet) return;
  THostEditView* top = GetTopView();
  if (top != FLastFrontView.get()) {
    // Remembered before the notifiers are told, so that a FrontChanged called from inside them
    // does not report the same view twice.
    FLastFrontView = top;
    if (top && top->GetEditor()) top->GetEditor()->NotifyViewActivated(top);
  }
  // Read only after ViewActivated has been sent, as its receivers may have changed what is in
  // front.
  THostModule* current = GetCurrentModule();
  THostModule* designer =
      current && current->GetDesignerFront() && current->GetFormEditor() ? current : nullptr;
  if (designer != FLastDesigner) {
    FLastDesigner = designer;
    if (designer) designer->GetFormEditor()->NotifyFormActivated();
  }
}

void TIDEModules::TakeBackNotifiers(const std::function<void(const String& what)>& warn) {
  auto takeBack = [&](const auto& slots, const String& kind, const String& file, auto remove) {
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i]) {
        // The warning goes out before the removal and names the kind, the index and the file, as
        // in "module notifier 0 of" followed by the file name.
        warn(kind + " " + IntToStr(static_cast<int>(i)) + " of " + file);
        remove(static_cast<int>(i));
      }
  };
  // The copied list keeps the modules alive and the loop valid if releasing a notifier closes one
  // of them.
  const std::vector<IntfPtr<THostModule>> modules = FModules;
  for (const auto& module : modules) {
    takeBack(module->GetNotifiers(), "module notifier", module->GetFileName(),
             [&](int i) { module->RemoveNotifier(i); });
    for (int k = 0; k < module->GetSlotCount(); ++k) {
      IntfPtr<IOTAEditor> editor = module->GetModuleFileEditor(k);
      if (auto* source = dynamic_cast<THostSourceEditor*>(editor.get()))
        takeBack(source->GetNotifiers(), "editor notifier", source->GetFileName(),
                 [&](int i) { source->RemoveNotifier(i); });
      else if (auto* form = dynamic_cast<THostFormEditor*>(editor.get()))
        takeBack(form->GetNotifiers(), "form notifier", form->GetFileName(),
                 [&](int i) { form->RemoveNotifier(i); });
    }
  }
}

// ---- Project desktops -----------------------------------------------------------------------

bool TIDEModules::GetAutoSaveDesktop() const {
  return FIDE.GetServicesObject().GetEnvironment().GetText("AutoSaveDesktop") == "-1";
}

String TIDEModules::DesktopFileName(const String& projectFile) {
  return ChangeFileExt(projectFile, ".dsk");
}

void TIDEModules::SaveDesktop(THostProject* project) {
  if (!project || !GetAutoSaveDesktop() || FQuiet) return;
  const String desktop = DesktopFileName(project->GetFileName());
  {
    TMemIniFile ini(desktop);
    // The section is emptied before it is rewritten; otherwise going from five modules to three
    // would leave the old Module3 and Module4 behind.
    ini.EraseSection("Modules");
    int count = 0;
    for (const auto& module : FModules) {
      // Projects and groups are left out and do not use up a number, so the entries run without
      // gaps from Module0.
      if (dynamic_cast<THostProject*>(module.get()) ||
          dynamic_cast<THostProjectGroup*>(module.get()))
        continue;
      ini.WriteString("Modules", "Module" + IntToStr(count++), module->GetFileName());
    }
    ini.WriteInteger("Modules", "Count", count);
    ini.EraseSection("Breakpoints");
    THostDebugger& debugger = FIDE.GetServicesObject().GetDebugger();
    const int breakpoints = debugger.GetSourceBkptCount();
    ini.WriteInteger("Breakpoints", "Count", breakpoints);
    for (int i = 0; i < breakpoints; ++i) {
      IntfPtr<IOTASourceBreakpoint> b = debugger.GetSourceBkpt(i);
      // Each entry is the file name in double quotes, a comma and the line number.
      ini.WriteString("Breakpoints", "Breakpoint" + IntToStr(i),
                      "\"" + b->GetFileName() + "\"," + IntToStr(b->GetLineNumber()));
    }
    ini.UpdateFile();
  }
  // Sent after the block has ended and the ini object is gone, so a notifier that writes its own
  // sections to the file is not overwritten by this one.
  NotifyFile(ofnProjectDesktopSave, desktop);
}

void TIDEModules::LoadDesktop(THostProject* project) {
  if (!project || !GetAutoSaveDesktop()) return;
  const String desktop = DesktopFileName(project->GetFileName());
  // The file is only announced here; the module and breakpoint entries that SaveDesktop wrote are
  // not read back by this method.
  if (FileExists(desktop)) NotifyFile(ofnProjectDesktopLoad, desktop);
}
