#include "enhancements/EditorEnh/QMEditorEnh.h"

#include "core/QMBuild.h"
#include "core/QMExperts.h"
#include "core/QMSettings.h"
#include "core/QMUILib.h"
#include "enhancements/EditorEnh/QMEditEnhCfg.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmshelllib.h"
#include "ideaccess/Qmstrlib.h"
#include "ideaccess/dvOTA.h"
#include "rtl/IniFiles.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <vector>

// Tells the enhancement that a hooked tab control goes (forgotten with its kept handler).
class TQMEditorEnhWatcher : public TComponent {
  QM_CLASS(TQMEditorEnhWatcher, TComponent)
 public:
  explicit TQMEditorEnhWatcher(TClosure<void(TComponent*)> gone = nullptr)
      : TComponent(nullptr), FGone(gone) {}

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // The closure is tested because the constructor's default argument allows a watcher without
    // one.
    if (operation == opRemove && FGone) FGone(component);
  }

 private:
  TClosure<void(TComponent*)> FGone;
};

QM_DEFINE_CLASS(TBookmarkObj, QM_PUBLISHED(TBookmarkObj, FileName, GetFileName, SetFileName),
                QM_PUBLISHED(TBookmarkObj, BookID, GetBookID, SetBookID),
                QM_PUBLISHED(TBookmarkObj, CharIndex, GetCharIndex, SetCharIndex),
                QM_PUBLISHED(TBookmarkObj, Line, GetLine, SetLine),
                QM_PUBLISHED(TBookmarkObj, Text, GetText, SetText))
QM_DEFINE_CLASS(TIDENotify)
QM_DEFINE_CLASS(TModuleNotfier)
QM_DEFINE_CLASS(TQMEditorEnhWatcher)
QM_DEFINE_CLASS(TQMEditorEnhExpert, QM_PUBLISHED_METHOD(TQMEditorEnhExpert, OnMouseDown))

using namespace QMEditorEnh;

namespace QMEditorEnh {
TQMEditorEnhExpert* EditorEnh = nullptr;
// Made as an owning list, so Delete and Clear also free the entries. It is null before Initialize
// and after FreeLists, which is why the bookmark methods test it first.
TObjectList* BookmarkList = nullptr;
// Tells which desktop step is running: bsSaving keeps a closing file from being collected again,
// and bsLoading keeps ViewNotification from setting bookmarks that LoadProjectDesktop sets itself
// once the list is read.
TBookmarkState BookmarkState = TBookmarkState::bsNone;
// One line per registration: the file name with the index that AddNotifier returned. Editors and
// modules hand out their indexes separately, so each kind has its own list.
TStringList* EditorNotifierList = nullptr;
TStringList* ModuleNotifierList = nullptr;
}  // namespace QMEditorEnh

namespace {
// The unit's own references: the enhancement (so that it outlives the finalization's last
// call into it) and the index of the IDE notifier.
IntfPtr<IInterface> EnhancementRef;
// -1 means not registered; 0 counts as a real index, so the tests are for >= 0.
int IDENotifyIndex = -1;

// A notifier list keeps each line's registration index as the line's object, as the class
// library's string lists carry an integer.
TObject* IndexObject(int index) {
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(index));
}

// The desktop files whose "Bookmarks" section this run has read or written: for those an empty
// list is written as "Count" 0, so that bookmarks the user removed stay removed. Any other
// desktop keeps its section when the list is empty (persistent bookmarks switched on while the
// IDE runs have an empty list that speaks for nothing).
std::vector<String> OwnedDesktops;

bool OwnsDesktop(const String& desktopFile) {
  return std::any_of(OwnedDesktops.begin(), OwnedDesktops.end(),
                     [&](const String& owned) { return Qmstrlib::SameString(owned, desktopFile); });
}

void TakeDesktop(const String& desktopFile) {
  if (!OwnsDesktop(desktopFile)) OwnedDesktops.push_back(desktopFile);
}

// The cast is unchecked, so the list must exist and hold nothing but TBookmarkObj entries.
TBookmarkObj* Entry(int index) {
  return static_cast<TBookmarkObj*>(BookmarkList->GetItem(index));
}

// Deletes (and frees) every entry of the file, last first.
void DeleteEntriesOf(const String& fileName) {
  for (int i = BookmarkList->GetCount() - 1; i >= 0; --i)
    if (BookmarkFileMatches(Entry(i)->GetFileName(), fileName)) BookmarkList->Delete(i);
}

// A source editor of a module with its view 0: where a file's bookmarks are read and recorded.
struct TSourceView {
  String FileName;
  IntfPtr<IOTAEditView> View;
};

// Every source editor of the module that has a view (the unit, its header, ...), in the
// module's order. An editor without a view has nothing to give or take: its entries stay.
std::vector<TSourceView> SourceViewsOf(const IntfPtr<IOTAModule>& module) {
  std::vector<TSourceView> views;
  if (!module) return views;
  for (int i = 0; i < module->GetModuleFileCount(); ++i) {
    IntfPtr<IOTASourceEditor> editor;
    if (!Supports(QMOTALib::GetFileEditorForModule(module, i), editor)) continue;
    if (IntfPtr<IOTAEditView> view = QMOTALib::GetTopMostEditView(editor))
      views.push_back({editor->GetFileName(), view});
  }
  return views;
}

// Replaces the entries of every file of these modules that has a view by the bookmarks the
// views hold now. All such entries go first, so that two open files matched by one entry (of
// a moved folder) both keep theirs.
void CollectFrom(TQMEditorEnhExpert& enh, const std::vector<IntfPtr<IOTAModule>>& modules) {
  for (const IntfPtr<IOTAModule>& module : modules)
    for (const TSourceView& source : SourceViewsOf(module)) DeleteEntriesOf(source.FileName);
  for (const IntfPtr<IOTAModule>& module : modules) enh.GetBookmarkFromModule(module);
}

// Whether another project than the one of that file is open.
bool OtherProjectOpen(const String& fileName) {
  for (int i = 0; i < TOTA::GetModuleCount(); ++i) {
    IntfPtr<IOTAProject> project;
    if (Supports(TOTA::GetModule(i), project) &&
        !Qmstrlib::SameString(project->GetFileName(), fileName))
      return true;
  }
  return false;
}

// The first line of that name (ignoring case), or -1.
int FindLine(TStringList* list, const String& name) {
  for (int i = 0; i < list->GetCount(); ++i)
    if (Qmstrlib::SameString(list->Get(i), name)) return i;
  return -1;
}

// A character index of an entry as the editor's position holds it (a signed 16-bit number):
// values outside that range are clamped, not wrapped.
std::int16_t CharIndexOf(int value) {
  // For example 40000 becomes 32767, where a plain cast would give -25536.
  return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}
}  // namespace

// =============================================================================================
// TBookmarkObj

String TBookmarkObj::GetText() const {
  // Quotes in the file name are doubled, which is how comma text writes a quote inside a quoted
  // item, so that SetText reads the same name back.
  return SysUtils::Format(BookmarkTextFormat,
                          {SysUtils::StringReplace(FFileName, "\"", "\"\"", {rfReplaceAll}),
                           FBookID, FCharIndex, FLine});
}

void TBookmarkObj::SetText(const String& value) {
  TStringList items;
  items.SetCommaText(value);
  // The items stand in the order file name, bookmark number, character index, line. All four are
  // read and converted before the first field is assigned, so a number that does not convert
  // raises and leaves the entry as it was.
  const String fileName = items.Get(0);
  const int bookID = SysUtils::StrToInt(items.Get(1));
  const int charIndex = SysUtils::StrToInt(items.Get(2));
  const int line = SysUtils::StrToInt(items.Get(3));
  FFileName = fileName;
  FBookID = bookID;
  FCharIndex = charIndex;
  FLine = line;
}

// =============================================================================================
// TIDENotify and TModuleNotfier

TIDENotify::TIDENotify() : FList(new TInterfaceList) {}

TIDENotify::~TIDENotify() {
  FList->Clear();
  delete FList;
}

void TIDENotify::AddIDENotify(const IntfPtr<IOTAIDENotifier>& notifier) {
  FList->Add(notifier.get());
}

void TIDENotify::FileNotification(TOTAFileNotification notifyCode, const String& fileName,
                                  bool& cancel) {
  // The same cancel flag is passed by reference to one notifier after the other, so a later one
  // sees what an earlier one has set. An element that does not support the notifier interface is
  // skipped.
  for (int i = 0; i < FList->GetCount(); ++i) {
    IntfPtr<IOTAIDENotifier> notifier;
    if (Supports(FList->Get(i), notifier)) notifier->FileNotification(notifyCode, fileName, cancel);
  }
}

void TModuleNotfier::ModuleRenamed(const String& newName) {
  // The lists are searched for the old name, so this has to happen before FFileName changes.
  // Afterwards RemoveFileNotifier finds the registrations under the new name.
  RenNotifierFile(FFileName, newName);
  FFileName = newName;
}

namespace QMEditorEnh {
// Reverses IndexObject: the object slot holds a number, not a pointer, and must never be
// dereferenced or freed.
int NotifierIndex(TStringList* list, int line) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(list->GetObject(line)));
}

void RenNotifierFile(const String& oldName, const String& newName) {
  // Both lists are renamed together, because RemoveFileNotifier looks the file up in each of them
  // by its current name.
  for (TStringList* list : {EditorNotifierList, ModuleNotifierList}) {
    if (!list) continue;
    for (int i = 0; i < list->GetCount(); ++i)
      if (Qmstrlib::SameString(list->Get(i), oldName)) list->Put(i, newName);
  }
}

bool BookmarkFileMatches(const String& stored, const String& fileName) {
  if (Qmstrlib::SameString(stored, fileName)) return true;
  return !SysUtils::FileExists(stored) && Qmstrlib::SameString(SysUtils::ExtractFileName(stored),
                                                               SysUtils::ExtractFileName(fileName));
}

// Only the keys present are visited, so a huge "Count" or key index costs nothing: the absent
// keys between two present ones are one skipped run.
std::vector<String> ReadBookmarks(TCustomIniFile* ini, TObjectList* list) {
  std::vector<String> skipped;
  if (!ini->SectionExists(BookmarkSection)) return skipped;
  // "Count" absent reads as 0 (no entries); present but no number, it bounds nothing and the
  // keys present decide.
  int count = std::numeric_limits<int>::max();
  const String countText = SysUtils::Trim(ini->ReadString(BookmarkSection, CountKey, "0"));
  if (int value = 0; SysUtils::TryStrToInt(countText, value)) count = std::max(value, 0);
  TStringList keys;
  ini->ReadSection(BookmarkSection, &keys);
  std::set<int> present;
  for (int i = 0; i < keys.GetCount(); ++i)
    if (const int index = QMSettings::NumberAfter(keys.Get(i), EntryKeyPrefix);
        index >= 0 && index < count)
      present.insert(index);
  auto keyOf = [](int index) { return EntryKeyPrefix + SysUtils::IntToStr(index); };
  int next = 0;
  for (const int index : present) {
    if (index > next)
      skipped.push_back(index - 1 == next ? keyOf(next) : keyOf(next) + " .. " + keyOf(index - 1));
    next = index + 1;
    const String text = ini->ReadString(BookmarkSection, keyOf(index), String());
    if (SysUtils::Trim(text).empty()) {
      skipped.push_back(keyOf(index));
      continue;
    }
    auto entry = std::make_unique<TBookmarkObj>();
    try {
      entry->SetText(text);
    } catch (Exception&) {
      skipped.push_back(keyOf(index));
      continue;
    }
    list->Add(entry.release());
  }
  return skipped;
}

void WriteBookmarks(TCustomIniFile* ini, TObjectList* list) {
  ini->WriteInteger(BookmarkSection, CountKey, list->GetCount());
  for (int i = 0; i < list->GetCount(); ++i)
    ini->WriteString(BookmarkSection, EntryKeyPrefix + SysUtils::IntToStr(i),
                     static_cast<TBookmarkObj*>(list->GetItem(i))->GetText());
}
}  // namespace QMEditorEnh

// =============================================================================================
// TQMEditorEnhExpert

TQMEditorEnhExpert::TQMEditorEnhExpert() {
  try {
    FHookTimer = new TTimer(nullptr);
    // Both timers start switched off. A file being opened or SaveSettings starts this one;
    // OnEnvOptions starts the other.
    FHookTimer->SetEnabled(false);
    FHookTimer->SetInterval(TimerInterval);
    FHookTimer->SetOnTimer(TNotifyEvent(this, &TQMEditorEnhExpert::OnTimer));
    FLastTabIndex = -1;
    FEnvTimer = new TTimer(nullptr);
    FEnvTimer->SetEnabled(false);
    FEnvTimer->SetInterval(TimerInterval);
    FEnvTimer->SetOnTimer(TNotifyEvent(this, &TQMEditorEnhExpert::TimeCheckEnv));
    FWatcher = new TQMEditorEnhWatcher(
        TClosure<void(TComponent*)>(this, &TQMEditorEnhExpert::ForgetControl));
    // Comes last because it points an IDE action at this object: a failure in a later step would
    // leave the action calling an object that was never completed.
    HookEnvOptions();
  } catch (...) {
    // The destructor does not run when the constructor throws, so what has been made so far is
    // freed here; the members not reached yet are deleted as null.
    delete std::exchange(FHookTimer, nullptr);
    delete std::exchange(FEnvTimer, nullptr);
    delete std::exchange(FWatcher, nullptr);
    throw;
  }
}

TQMEditorEnhExpert::~TQMEditorEnhExpert() {
  // Must come before FWatcher is deleted, since it takes the watcher off each tab control. The
  // menu actions and the options action are not given back here: ReleaseIDE has to run before the
  // last reference goes.
  UnInstallDoubleClick();
  delete std::exchange(FHookTimer, nullptr);
  delete std::exchange(FEnvTimer, nullptr);
  delete std::exchange(FWatcher, nullptr);
}

String TQMEditorEnhExpert::GetPageCaption() {
  return PageCaption;
}

String TQMEditorEnhExpert::GetIDString() {
  return IDString;
}

String TQMEditorEnhExpert::GetName() {
  return DisplayName;
}

TWizardState TQMEditorEnhExpert::GetState() {
  return TWizardState{wsEnabled};
}

String TQMEditorEnhExpert::GetRegPath() {
  return QMExpert::GetQMRegPath() + RegSection;
}

void TQMEditorEnhExpert::LoadSettings() {
  {
    TQMSettingsReader ini(QMExpert::GetQMRegPath());
    FBreakpointMenu = ini.ReadBool(RegSection, RegBreakpointMenu, false);
    FSelectAllMenu = ini.ReadBool(RegSection, RegSelectAllMenu, false);
    FDblClickClose = ini.ReadBool(RegSection, RegDblClickClose, false);
    FExploreFile = ini.ReadBool(RegSection, RegExploreFile, false);
    FPersistBookmark = ini.ReadBool(RegSection, RegPersistBookmark, false);
  }
  if (FSelectAllMenu) InstallSelectMenu();
  if (FBreakpointMenu) InstallBreakpointMenu();
  if (FExploreFile) InstallExploreFile();
}

void TQMEditorEnhExpert::SaveSettings() {
  // Without a page the settings in force stay as they are, and are applied and written once more.
  if (FConfigPage) {
    FBreakpointMenu = FConfigPage->GetBreakpointMenu();
    FSelectAllMenu = FConfigPage->GetSelectAllMenu();
    FDblClickClose = FConfigPage->GetDblClickClose();
    FExploreFile = FConfigPage->GetExploreFile();
    FPersistBookmark = FConfigPage->GetPersistBookmark();
  }
  // Switching on only starts the timer; OnTimer does the hooking as soon as there is a current
  // source editor with a tab control.
  if (FDblClickClose)
    FHookTimer->SetEnabled(true);
  else
    UnInstallDoubleClick();
  if (FSelectAllMenu)
    InstallSelectMenu();
  else
    UnInstallSelectMenu();
  if (FBreakpointMenu)
    InstallBreakpointMenu();
  else
    UnInstallBreakPointMenu();
  if (FExploreFile)
    InstallExploreFile();
  else
    UnInstallExploreFile();
  TRegIniFile ini(QMExpert::GetQMRegPath());
  ini.WriteBool(RegSection, RegBreakpointMenu, FBreakpointMenu);
  ini.WriteBool(RegSection, RegSelectAllMenu, FSelectAllMenu);
  ini.WriteBool(RegSection, RegDblClickClose, FDblClickClose);
  ini.WriteBool(RegSection, RegExploreFile, FExploreFile);
  ini.WriteBool(RegSection, RegPersistBookmark, FPersistBookmark);
}

TForm* TQMEditorEnhExpert::GetConfigPage(TComponent* owner) {
  auto* page = new TFormEditorCfg(owner);
  // Kept so that SaveSettings can read the boxes back; the page itself belongs to the owner passed
  // in.
  FConfigPage = page;
  page->SetBreakpointMenu(FBreakpointMenu);
  page->SetSelectAllMenu(FSelectAllMenu);
  page->SetDblClickClose(FDblClickClose);
  page->SetExploreFile(FExploreFile);
  // Setting this box runs its click handler, so with the option on and the IDE's desktop auto-save
  // off the question appears while the page is being made.
  page->SetPersistBookmark(FPersistBookmark);
  return page;
}

void TQMEditorEnhExpert::ForgetControl(TComponent* component) {
  // Only addresses are compared, because the control is already being destroyed when this is
  // called and must not be used any more.
  std::erase_if(FSavedMouseDown, [component](const THookedTab& hooked) {
    return static_cast<TComponent*>(hooked.Control) == component;
  });
}

// ---- The commands ----------------------------------------------------------------------------

TAction* TQMEditorEnhExpert::NewAction(const String& name, const String& caption,
                                       const String& category) {
  // Made without an owner, so freeing it is up to ReleaseIDE; a name that is refused frees it at
  // once.
  auto* action = new TAction(nullptr);
  try {
    action->SetName(name);
    action->SetCaption(caption);
    action->SetCategory(category);
  } catch (...) {
    delete action;
    throw;
  }
  // The token lets ReleaseIDE see whether the action has been freed by someone else in the
  // meantime.
  FActions.push_back({action, action->AliveToken()});
  return action;
}

void TQMEditorEnhExpert::InstallSelectMenu() {
  // An action made earlier has only been hidden, so it is shown again and no second one of the
  // same name is made.
  if (TCustomAction* made = QMOTALib::FindEditorActionByName(ClipboardListName, SelectAllAction)) {
    made->SetVisible(true);
    return;
  }
  // Caption, handler and shortcut are taken from the IDE's own command; when the IDE has no such
  // command, nothing is installed.
  TCustomAction* ide = QMUILib::GetActionByName(TOTA::GetActionList(), SelectAllCommand);
  if (!ide) return;
  TAction* action = NewAction(SelectAllAction, ide->GetCaption(), String());
  action->SetOnExecute(ide->GetOnExecute());
  action->SetShortCut(ide->GetShortCut());
  action->SetOnUpdate(TNotifyEvent(this, &TQMEditorEnhExpert::SelectAllUpdate));
  QMOTALib::AddEditorLocalMenu(ClipboardListName, action, SelectAllAfter);
  // Enters the shortcut under the action's name, where SelectAllUpdate looks it up, so that a
  // change made in that list reaches the action.
  if (TQMExperts* experts = QMExperts::GlobalExperts)
    experts->GetActionManager()->GetShortCuts()->Add(
        SysUtils::Format(QMExperts::ShortCutLineFormat,
                         {action->GetName(), static_cast<int>(action->GetShortCut())}));
}

void TQMEditorEnhExpert::UnInstallSelectMenu() {
  // Hides the action instead of freeing it: it stays in FActions until ReleaseIDE, and
  // InstallSelectMenu can bring it back.
  if (TCustomAction* made = QMOTALib::FindEditorActionByName(ClipboardListName, SelectAllAction))
    made->SetVisible(false);
}

void TQMEditorEnhExpert::InstallBreakpointMenu() {
  if (TCustomAction* made = QMOTALib::FindEditorActionByName(BookmarkListName, BreakpointAction)) {
    made->SetVisible(true);
    return;
  }
  TAction* root = NewAction(BreakpointAction, BreakpointCaption, BreakpointCategory);
  root->SetOnExecute(TNotifyEvent(this, &TQMEditorEnhExpert::OnBreakPoint));
  QMOTALib::AddEditorLocalMenu(BookmarkListName, root, BreakpointAfter);
  // The anchor moves along with the loop: item 0 goes behind the root entry, item 1 behind item 0
  // and so on, which keeps the items in ascending order.
  String after = BreakpointAction;
  for (int n = 0; n < BreakpointCount; ++n) {
    TAction* action = NewAction(SysUtils::Format(BreakpointNameFormat, {n}),
                                SysUtils::Format(BreakpointItemCaption, {n}),
                                SysUtils::Format(BreakpointItemCategory, {n}));
    // Carries the breakpoint's index, so that the single handler GotoBreakpoint can serve all the
    // items.
    action->SetHelpContext(n);
    action->SetOnExecute(TNotifyEvent(this, &TQMEditorEnhExpert::GotoBreakpoint));
    QMOTALib::AddEditorLocalMenu(BookmarkListName, action, after);
    after = action->GetName();
  }
}

void TQMEditorEnhExpert::UnInstallBreakPointMenu() {
  if (TCustomAction* made = QMOTALib::FindEditorActionByName(BookmarkListName, BreakpointAction))
    made->SetVisible(false);
}

void TQMEditorEnhExpert::InstallExploreFile() {
  if (TCustomAction* made = QMOTALib::FindEditorActionByName(BaseListName, ExploreAction)) {
    made->SetVisible(true);
    return;
  }
  TAction* action = NewAction(ExploreAction, ExploreCaption, String());
  action->SetOnExecute(TNotifyEvent(this, &TQMEditorEnhExpert::ExploreFileExec));
  action->SetOnUpdate(TNotifyEvent(this, &TQMEditorEnhExpert::ExploreFileUpdate));
  QMOTALib::AddEditorLocalMenu(BaseListName, action, ExploreAfter);
}

void TQMEditorEnhExpert::UnInstallExploreFile() {
  if (TCustomAction* made = QMOTALib::FindEditorActionByName(BaseListName, ExploreAction))
    made->SetVisible(false);
}

// Empty on purpose of the menu: the class library disables an action that has no execute handler,
// so the root entry needs one to stay enabled.
void TQMEditorEnhExpert::OnBreakPoint(TObject*) {}

void TQMEditorEnhExpert::GotoBreakpoint(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  const int n = action->GetHelpContext();
  // The number of items is fixed while the number of breakpoints changes: with 3 breakpoints set,
  // item 7 does nothing.
  if (n < 0 || n >= TOTA::GetSourceBkptCount()) return;
  IntfPtr<IOTASourceBreakpoint> breakpoint = TOTA::GetDebuggerServices()->GetSourceBkpt(n);
  if (!breakpoint) return;
  IntfPtr<IOTAModule> module = QMOTALib::GetModuleFromFile(breakpoint->GetFileName());
  if (!module) return;
  IntfPtr<IOTASourceEditor> editor = QMOTALib::GetSourceEditorFromModule(module);
  if (!editor) return;
  editor->Show();
  IntfPtr<IOTAEditView> view = QMOTALib::GetTopMostEditView(editor);
  if (!view) return;
  IntfPtr<IOTAEditPosition> position = view->GetPosition();
  position->GotoLine(breakpoint->GetLineNumber());
  position->MoveBOL();
  TOTA::SetBlockAfter(TOTA::GetBlockStart());
}

void TQMEditorEnhExpert::ExploreFileExec(TObject*) {
  const String file = QMOTALib::GetCurrentFile();
  // A new unit that has not been saved has a name but no file on disk, so the user gets a message
  // instead.
  if (SysUtils::FileExists(file))
    Qmshelllib::ExploreFile(file);
  else
    Application->MessageBox(SysUtils::Format(SNotExists, {file}), SErrorCaption, MB_OK);
}

void TQMEditorEnhExpert::ExploreFileUpdate(TObject* sender) {
  // The caption is made anew at each update, so it follows the file in the current editor.
  if (auto* action = dynamic_cast<TCustomAction*>(sender))
    action->SetCaption(SysUtils::Format(ExploreCaptionFormat,
                                        {SysUtils::ExtractFileName(QMOTALib::GetCurrentFile())}));
}

void TQMEditorEnhExpert::SelectAllUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // Done before the shortcut lookup, which can return early, so the command is enabled in either
  // case.
  action->SetEnabled(true);
  TQMExperts* experts = QMExperts::GlobalExperts;
  if (!experts || !experts->GetActionManager()) return;
  // A line that is gone, or holds no number, leaves the shortcut as it is: a conversion error
  // here would be raised again on every idle pass.
  int shortCut = 0;
  if (SysUtils::TryStrToInt(experts->GetActionManager()->GetShortCuts()->GetValue(SelectAllAction),
                            shortCut))
    action->SetShortCut(static_cast<TShortCut>(shortCut));
}

// ---- Closing a page by a double click on its tab -----------------------------------------------

void TQMEditorEnhExpert::OnTimer(TObject*) {
  if (!FDblClickClose) return;
  InstallDoubleClick();
  // A pass that only places new hooks leaves FTabHooked false. A following pass that finds the
  // handler still in place sets it, and only then does the timer stop.
  if (FTabHooked) FHookTimer->SetEnabled(false);
}

// Every view's tab control is visited: a control hooked before marks the pass as having met its
// hook, and the pass goes on, so that a second edit window showing the file is hooked too
// (stopping at the first hooked control would leave it unhooked for good).
void TQMEditorEnhExpert::InstallDoubleClick() {
  FTabHooked = false;
  IntfPtr<IOTASourceEditor> editor = QMOTALib::GetCurrentSourceEditor();
  if (!editor) return;
  const TMouseEvent ours(this, &TQMEditorEnhExpert::OnMouseDown);
  for (int i = 0; i < editor->GetEditViewCount(); ++i) {
    IntfPtr<IOTAEditView> view = editor->GetEditView(i);
    IntfPtr<INTAEditWindow> window = view ? view->GetEditWindow() : nullptr;
    TCustomForm* form = window ? window->GetForm() : nullptr;
    auto* tabs = form ? dynamic_cast<TControl*>(form->FindComponent(TabControlName)) : nullptr;
    if (!tabs) continue;
    // Equal means the same object and the same method. Saving this handler as the earlier one
    // would make OnMouseDown call itself.
    if (tabs->GetOnMouseDown() == ours) {
      FTabHooked = true;
      continue;
    }
    auto kept = std::find_if(FSavedMouseDown.begin(), FSavedMouseDown.end(),
                             [tabs](const THookedTab& hooked) { return hooked.Control == tabs; });
    if (kept != FSavedMouseDown.end()) {
      // The control is known, but its handler has been replaced since. The newer handler is now
      // the one to call and to restore; a second entry for the same control would confuse both.
      kept->Saved = tabs->GetOnMouseDown();
    } else {
      FSavedMouseDown.push_back({tabs, tabs->GetOnMouseDown()});
      // Asked for once per control, so that ForgetControl drops the entry before
      // UnInstallDoubleClick could reach a control that is gone.
      tabs->FreeNotification(FWatcher);
    }
    tabs->SetOnMouseDown(ours);
  }
}

void TQMEditorEnhExpert::UnInstallDoubleClick() {
  // The table is taken over and emptied first, so nothing that looks into FSavedMouseDown while
  // the handlers are being restored finds an entry.
  std::vector<THookedTab> hooked = std::move(FSavedMouseDown);
  FSavedMouseDown.clear();
  for (const THookedTab& tab : hooked) {
    tab.Control->SetOnMouseDown(tab.Saved);
    if (FWatcher) tab.Control->RemoveFreeNotification(FWatcher);
  }
}

void TQMEditorEnhExpert::OnMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                                     int y) {
  auto* control = dynamic_cast<TControl*>(sender);
  for (const THookedTab& hooked : FSavedMouseDown)
    if (hooked.Control == control) {
      // Copied before the call, because the earlier handler may bring about the control's end, and
      // ForgetControl would then erase this entry. For the same reason the loop ends right after
      // the call.
      const TMouseEvent saved = hooked.Saved;
      if (saved) saved(sender, button, shift, x, y);
      break;
    }
  if (button != mbLeft) {
    // Another button breaks the sequence: left, right, left is not a double click.
    FLastClickTime = 0;
    return;
  }
  auto* tabs = dynamic_cast<TCustomTabControl*>(sender);
  const int tabIndex = tabs ? tabs->GetTabIndex() : -1;
  const Cardinal now = Windows::GetMessageTime();
  // Zero stands for no click pending.
  if (FLastClickTime == 0) {
    FLastClickTime = now;
    FLastTabIndex = tabIndex;
    return;
  }
  // The unsigned difference stays right when the message clock wraps: a first click at 4294967200
  // and a second at 104 are 200 ms apart. Both clicks must also hit the same tab; otherwise the
  // second counts as a new first click.
  if (static_cast<Cardinal>(now - FLastClickTime) < Windows::GetDoubleClickTime() &&
      tabIndex == FLastTabIndex) {
    // Cleared before the page is closed, so a third quick click starts a new sequence and does not
    // close the next page as well.
    FLastClickTime = 0;
    FLastTabIndex = -1;
    if constexpr (!QMBuild::IsIDE5) {
      // The press may have begun dragging the tab; the drag is cancelled without a drop before its
      // page goes.
      if (control && control->Dragging()) control->EndDrag(false);
    }
    CloseTabPage(sender);
    return;
  }
  FLastClickTime = now;
  FLastTabIndex = tabIndex;
}

// The page closed is the one in front of the edit window whose tabs were clicked: among the
// current source editor's views, the one shown in that window; view 0 when none is (closing
// through view 0 alone would close the front page of another window showing the same file).
void TQMEditorEnhExpert::CloseTabPage(TObject* sender) {
  IntfPtr<IOTASourceEditor> editor = TOTA::GetSourceEditor();
  auto* control = dynamic_cast<TControl*>(sender);
  TCustomForm* form = control ? dynamic_cast<TCustomForm*>(control->GetOwner()) : nullptr;
  IntfPtr<IOTAEditView> view;
  // Without a form the loop is not entered, and the fallback to view 0 applies.
  for (int i = 0; form && i < editor->GetEditViewCount(); ++i) {
    IntfPtr<IOTAEditView> candidate = editor->GetEditView(i);
    IntfPtr<INTAEditWindow> window = candidate ? candidate->GetEditWindow() : nullptr;
    if (window && window->GetForm() == form) {
      view = candidate;
      break;
    }
  }
  if (!view) view = TOTA::GetEditView(0);
  IntfCast<IOTAEditActions>(view)->ClosePage();
}

// ---- Desktop auto-save ----------------------------------------------------------------------

void TQMEditorEnhExpert::HookEnvOptions() {
  TCustomAction* action = QMUILib::GetActionByName(TOTA::GetActionList(), OptionsCommand);
  if (!action) return;
  FOptionsAction = action;
  // ReleaseIDE checks this token before it touches the action, which belongs to the IDE and may be
  // gone by then.
  FOptionsActionAlive = action->AliveToken();
  // Has to be read before the handler is replaced, or OnEnvOptions would find itself as the saved
  // handler and call itself without end.
  FSavedOptionsExecute = action->GetOnExecute();
  action->SetOnExecute(TNotifyEvent(this, &TQMEditorEnhExpert::OnEnvOptions));
}

void TQMEditorEnhExpert::OnEnvOptions(TObject* sender) {
  // Started before the saved handler runs, because a modal dialog opened there returns only after
  // it has been closed, and the timer has to tick while it is open.
  FEnvTimer->SetEnabled(true);
  if (FSavedOptionsExecute) FSavedOptionsExecute(sender);
}

void TQMEditorEnhExpert::TimeCheckEnv(TObject*) {
  if (!FPersistBookmark) {
    FEnvTimer->SetEnabled(false);
    return;
  }
  TForm* form = Screen->GetActiveForm();
  // Until the options dialog is the active form the timer keeps running and looks again at the
  // next tick.
  if (!form || form->ClassName() != EnvDialogClass) return;
  FEnvTimer->SetEnabled(false);
  TWinControl* found = FindControlByName(form, DesktopCheckBox);
  if (!found) return;
  // Ticks the desktop option and then locks it, so that it cannot be switched off in this dialog
  // while bookmarks depend on it.
  if (auto* box = dynamic_cast<TCustomCheckBox*>(found)) box->SetChecked(true);
  found->SetEnabled(false);
}

TWinControl* TQMEditorEnhExpert::FindControlByName(TWinControl* control, const String& name) {
  if (!control) return nullptr;
  // The control itself is tested first, then its children depth first. Only windowed controls are
  // visited, so a graphic control of that name is not found.
  if (control->GetName() == name) return control;
  for (int i = 0; i < control->GetControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(control->GetControl(i)))
      if (TWinControl* found = FindControlByName(child, name)) return found;
  return nullptr;
}

// Gives back what the enhancement has changed in the IDE: tab handlers, the options action, the
// timers and the menu actions. A second call finds empty tables and a null FOptionsAction and
// changes nothing.
void TQMEditorEnhExpert::ReleaseIDE() {
  UnInstallDoubleClick();
  if (FOptionsAction && FOptionsActionAlive && *FOptionsActionAlive)
    FOptionsAction->SetOnExecute(FSavedOptionsExecute);
  FOptionsAction = nullptr;
  FSavedOptionsExecute = nullptr;
  if (FHookTimer) FHookTimer->SetEnabled(false);
  if (FEnvTimer) FEnvTimer->SetEnabled(false);
  // The menu items the IDE made for an action go with it (it makes them anew each time its
  // popup menu shows), so that no item is left running code of the library.
  for (TOwnedAction& owned : FActions) {
    if (!*owned.Alive) continue;
    std::vector<TMenuItem*> items;
    for (int i = 0; i < owned.Action->GetClientCount(); ++i)
      if (auto* item = dynamic_cast<TMenuItem*>(owned.Action->GetClient(i)->GetClient()))
        items.push_back(item);
    // Deleted from a separate list, because freeing a menu item removes it from the action's
    // clients and would shift the indexes of the loop above.
    for (TMenuItem* item : items) delete item;
    delete owned.Action;
  }
  FActions.clear();
}

// ---- Bookmarks ------------------------------------------------------------------------------

void TQMEditorEnhExpert::FileNotification(TOTAFileNotification notifyCode, const String& fileName,
                                          bool&) {
  switch (notifyCode) {
    case ofnFileOpened:
      if (FDblClickClose) FHookTimer->SetEnabled(true);
      if (FPersistBookmark && BookmarkList && BookmarkList->GetCount() > 0) BookmarkFile(fileName);
      AddFileNotifier(fileName);
      break;
    case ofnFileClosing: {
      if (FPersistBookmark && BookmarkState != TBookmarkState::bsSaving) UpdateBookmark(fileName);
      RemoveFileNotifier(fileName);
      // The last project goes (its desktop saved, its files closed before): the next project
      // starts with its own bookmarks, not with these.
      IntfPtr<IOTAProject> project;
      if (BookmarkList && Supports(QMOTALib::GetModuleFromFile(fileName), project) &&
          !OtherProjectOpen(fileName))
        BookmarkList->Clear();
      break;
    }
    case ofnProjectDesktopLoad:
      if (!FPersistBookmark) break;
      BookmarkState = TBookmarkState::bsLoading;
      LoadProjectDesktop(fileName);
      BookmarkState = TBookmarkState::bsLoaded;
      break;
    case ofnProjectDesktopSave:
      if (!FPersistBookmark) break;
      BookmarkState = TBookmarkState::bsSaving;
      SaveProjectDesktop(fileName);
      BookmarkState = TBookmarkState::bsSaved;
      break;
    default:
      break;
  }
}

void TQMEditorEnhExpert::AddFileNotifier(const String& fileName) {
  if (!EditorNotifierList || !ModuleNotifierList) return;
  IntfPtr<IOTAModule> module = QMOTALib::GetModuleFromFile(fileName);
  if (!module) return;
  IntfPtr<IOTASourceEditor> editor = QMOTALib::GetSourceEditorFromModule(module);
  if (!editor) return;
  // The enhancement itself listens to the editor, which brings it ViewNotification. Renames are
  // heard by a separate TModuleNotfier for each file, because that object has to remember the
  // file's name.
  const int editorIndex =
      editor->AddNotifier(IntfPtr<IOTANotifier>(static_cast<IOTAEditorNotifier*>(this)));
  EditorNotifierList->AddObject(fileName, IndexObject(editorIndex));
  IntfPtr<IOTAModuleNotifier> notifier(new TModuleNotfier(fileName));
  const int moduleIndex = editor->GetModule()->AddNotifier(notifier);
  ModuleNotifierList->AddObject(fileName, IndexObject(moduleIndex));
}

void TQMEditorEnhExpert::RemoveFileNotifier(const String& fileName) {
  if (!EditorNotifierList || !ModuleNotifierList) return;
  IntfPtr<IOTAModule> module = QMOTALib::GetModuleFromFile(fileName);
  if (!module) return;
  IntfPtr<IOTASourceEditor> editor = QMOTALib::GetSourceEditorFromModule(module, fileName);
  if (!editor) return;
  const int moduleLine = FindLine(ModuleNotifierList, fileName);
  if (moduleLine < 0) return;
  editor->GetModule()->RemoveNotifier(NotifierIndex(ModuleNotifierList, moduleLine));
  // The line goes together with its registration, so the same index is not handed to the IDE a
  // second time.
  ModuleNotifierList->Delete(moduleLine);
  const int editorLine = FindLine(EditorNotifierList, fileName);
  if (editorLine < 0) return;
  editor->RemoveNotifier(NotifierIndex(EditorNotifierList, editorLine));
  EditorNotifierList->Delete(editorLine);
}

void TQMEditorEnhExpert::ClearNotifiers() {
  // RemoveFileNotifier needs both lists and the open modules, so Finalize calls this before
  // FreeLists.
  for (int i = 0; i < TOTA::GetModuleCount(); ++i)
    if (IntfPtr<IOTAModule> module = TOTA::GetModule(i)) RemoveFileNotifier(module->GetFileName());
}

void TQMEditorEnhExpert::ViewNotification(const IntfPtr<IOTAEditView>& view, TOperation operation) {
  if (!view || operation != opInsert) return;
  IntfPtr<IOTAEditBuffer> buffer = view->GetBuffer();
  if (!buffer) return;
  const String fileName = buffer->GetFileName();
  IntfPtr<IOTAModule> module = QMOTALib::GetModuleFromFile(fileName);
  if (!module) return;
  IntfPtr<IOTASourceEditor> editor = QMOTALib::GetSourceEditorFromModule(module, fileName);
  if (!editor) return;
  if (editor->GetEditViewCount() == 1 && BookmarkState != TBookmarkState::bsLoading &&
      BookmarkList && BookmarkList->GetCount() > 0 && FPersistBookmark) {
    RecordBookmarks(editor->GetFileName(), editor->GetEditView(0));
    if (QMOTALib::GetCurrentSourceEditor()) QMOTALib::RefreshViews();
  }
}

void TQMEditorEnhExpert::BookmarkFile(const String& fileName) {
  if (!BookmarkList) return;
  IntfPtr<IOTAModule> module = QMOTALib::GetModuleFromFile(fileName);
  if (!module) return;
  for (const TSourceView& source : SourceViewsOf(module))
    RecordBookmarks(source.FileName, source.View);
  if (QMOTALib::GetCurrentSourceEditor()) QMOTALib::RefreshViews();
}

// A bookmark number outside the editor's 0 .. 19 (a desktop file may hold any number) is not
// handed to the editor: the entry stays in the list, unrecorded.
void TQMEditorEnhExpert::RecordBookmarks(const String& fileName,
                                         const IntfPtr<IOTAEditView>& view) {
  if (!BookmarkList || !view) return;
  for (int i = BookmarkList->GetCount() - 1; i >= 0; --i) {
    TBookmarkObj* entry = Entry(i);
    if (!BookmarkFileMatches(entry->GetFileName(), fileName)) continue;
    if (entry->GetBookID() < 0 || entry->GetBookID() >= BookmarkIDCount) continue;
    IntfPtr<IOTAEditPosition> position = view->GetPosition();
    position->Save();
    try {
      TOTACharPos at;
      at.CharIndex = CharIndexOf(entry->GetCharIndex());
      at.Line = entry->GetLine();
      QMOTALib::GotoCharPos(at, view, true);
      view->BookmarkRecord(entry->GetBookID());
    } catch (...) {
      position->Restore();
      throw;
    }
    position->Restore();
  }
}

void TQMEditorEnhExpert::GetBookmarkFromModule(const IntfPtr<IOTAModule>& module) {
  if (!BookmarkList) return;
  for (const TSourceView& source : SourceViewsOf(module)) {
    for (int n = 0; n < BookmarkIDCount; ++n) {
      const TOTACharPos pos = source.View->GetBookmarkPos(n);
      if (pos.CharIndex == 0 && pos.Line == 0) continue;
      auto entry = std::make_unique<TBookmarkObj>();
      entry->SetFileName(source.FileName);
      entry->SetBookID(n);
      entry->SetCharIndex(pos.CharIndex);
      entry->SetLine(pos.Line);
      BookmarkList->Add(entry.release());
    }
  }
}

void TQMEditorEnhExpert::UpdateBookmark(const String& fileName) {
  if (!BookmarkList) return;
  if (IntfPtr<IOTAModule> module = QMOTALib::GetModuleFromFile(fileName))
    CollectFrom(*this, {module});
  else
    DeleteEntriesOf(fileName);
}

void TQMEditorEnhExpert::LoadProjectDesktop(const String& desktopFile) {
  if (!BookmarkList) return;
  BookmarkList->Clear();
  std::vector<String> skipped;
  {
    TMemIniFile ini(desktopFile);
    skipped = ReadBookmarks(&ini, BookmarkList);
  }
  TakeDesktop(desktopFile);
  for (const String& key : skipped)
    TOTA::AddTitleMessage(String(SNoBookmarkRecord) + ": " + desktopFile + " " + key);
  for (int i = 0; i < TOTA::GetModuleCount(); ++i)
    if (IntfPtr<IOTAModule> module = TOTA::GetModule(i)) BookmarkFile(module->GetFileName());
}

// The bookmarks of the files still open are collected first: the IDE saves the desktop before
// it closes the project's files, so without this a bookmark set since a file's opening would
// never reach the desktop.
//
// A desktop this run has not read speaks for files the list may know nothing of (the other
// projects of a group, whose desktops are not loaded; a desktop saved before persistent
// bookmarks were switched on in this run): its entries of files that have no entry in the list
// are written again after the list's, so that saving the list over it loses nothing. Such a
// desktop is taken as this run's own only once it holds the list alone.
void TQMEditorEnhExpert::SaveProjectDesktop(const String& desktopFile) {
  if (!BookmarkList) return;
  std::vector<IntfPtr<IOTAModule>> open;
  for (int i = 0; i < TOTA::GetModuleCount(); ++i)
    if (IntfPtr<IOTAModule> module = TOTA::GetModule(i); !SourceViewsOf(module).empty())
      open.push_back(module);
  CollectFrom(*this, open);
  const bool owned = OwnsDesktop(desktopFile);
  if (BookmarkList->GetCount() == 0 && !owned) return;
  TMemIniFile ini(desktopFile);
  TObjectList stored(true);
  if (!owned) ReadBookmarks(&ini, &stored);
  TObjectList written(false);
  for (int i = 0; i < BookmarkList->GetCount(); ++i) written.Add(Entry(i));
  bool kept = false;
  for (int i = 0; i < stored.GetCount(); ++i) {
    auto* entry = static_cast<TBookmarkObj*>(stored.GetItem(i));
    bool known = false;
    for (int k = 0; k < BookmarkList->GetCount() && !known; ++k)
      known = BookmarkFileMatches(entry->GetFileName(), Entry(k)->GetFileName());
    if (known) continue;
    written.Add(entry);
    kept = true;
  }
  WriteBookmarks(&ini, &written);
  ini.UpdateFile();
  if (!kept) TakeDesktop(desktopFile);
}

// =============================================================================================
// The unit

namespace QMEditorEnh {
namespace {
void FreeLists() noexcept {
  delete std::exchange(BookmarkList, nullptr);
  delete std::exchange(EditorNotifierList, nullptr);
  delete std::exchange(ModuleNotifierList, nullptr);
  BookmarkState = TBookmarkState::bsNone;
  OwnedDesktops.clear();
}

TStringList* NewNotifierList() {
  auto* list = new TStringList;
  list->SetCaseSensitive(false);
  // A file name may appear more than once, since each registration has an index of its own that is
  // needed to remove it.
  list->SetDuplicates(dupAccept);
  return list;
}
}  // namespace

void Initialize() {
  // With the switch off nothing is created: the unit's pointers stay null, and Finalize has
  // nothing to detach.
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  try {
    BookmarkState = TBookmarkState::bsNone;
    BookmarkList = new TObjectList(true);
    EditorNotifierList = NewNotifierList();
    ModuleNotifierList = NewNotifierList();
    auto* expert = new TQMEditorEnhExpert;
    // Takes a counted reference at once, before the enhancement is handed to anyone else;
    // EditorEnh beside it is a plain pointer that keeps nothing alive.
    EnhancementRef = IntfPtr<IInterface>(static_cast<IQMEWizard*>(expert));
    EditorEnh = expert;
    QMExpert::RegisterQMIDEEnh(EnhancementRef);
    IntfPtr<TIDENotify> notify(new TIDENotify);
    IDENotifyIndex = TQMOTAServices::AddNotifier(IntfPtr<IOTAIDENotifier>(notify.get()));
    notify->AddIDENotify(IntfPtr<IOTAIDENotifier>(static_cast<IOTAIDENotifier*>(expert)));
  } catch (...) {
    // Undone in this order so that no file event reaches the enhancement while ReleaseIDE takes it
    // out of the IDE.
    if (IDENotifyIndex >= 0) TQMOTAServices::RemoveNotifier(std::exchange(IDENotifyIndex, -1));
    if (EditorEnh) EditorEnh->ReleaseIDE();
    EditorEnh = nullptr;
    EnhancementRef.reset();
    FreeLists();
    throw;
  }
}

// Every step that reaches into the IDE is taken on its own: a failure of one (the IDE has gone
// already, say) leaves the others to be done, and nothing leaves the finalization.
void Finalize() {
  if (!EditorEnh) {
    FreeLists();
    return;
  }
  auto attempt = [](auto&& step) {
    try {
      step();
    } catch (...) {
    }
  };
  if (IDENotifyIndex >= 0)
    attempt([] { TQMOTAServices::RemoveNotifier(std::exchange(IDENotifyIndex, -1)); });
  IDENotifyIndex = -1;
  attempt([] { EditorEnh->ClearNotifiers(); });
  attempt([] { EditorEnh->ReleaseIDE(); });
  // Only after ClearNotifiers, which reads the registration indexes from these lists.
  FreeLists();
  EditorEnh = nullptr;
  // Last, because letting go of this reference can destroy the enhancement, which the steps above
  // still call.
  EnhancementRef.reset();
}
}  // namespace QMEditorEnh
