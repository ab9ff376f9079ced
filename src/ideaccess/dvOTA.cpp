#include "ideaccess/dvOTA.h"

#include "ideaccess/QMOTALib.h"
#include "ideaccess/dvProp.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

#include <memory>

using namespace dvOTA;

QM_DEFINE_CLASS(TOTA)

namespace {
// Being noreturn, this lets GetSourceEditor and GetFormEditor end on a Raise without a return
// statement after it.
[[noreturn]] void Raise(const char* message) { throw Exception(message); }

// The service of interface T from the global services object; EIntfCastError when the IDE does
// not offer it.
template <class T>
IntfPtr<T> Service() {
  // A failed cast leaves through the exception rather than as null, which is why the forwarding
  // methods can apply -> to the result without testing it.
  return IntfCast<T>(BorlandIDEServices);
}

// A word character: 0-9, A-Z, a-z and '_', byte by byte.
bool IsWordChar(char c) {
  // A byte of 128 or above fails all the ranges, so in a multi-byte encoding an accented letter
  // ends a word.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The word of `line` holding character p (counted from 1), or "" when p lies outside the line
// or on a character that is no word character.
String WordAt(const String& line, int p) {
  // The length is made signed first, so the comparison with p also works when p is zero or
  // negative.
  const int length = static_cast<int>(line.size());
  if (p < 1 || p > length) return String();
  // Positions here count from 1 like the caret column, string indexes from 0; this lambda makes
  // that shift for the character tests.
  auto at = [&](int i) { return line[static_cast<std::size_t>(i - 1)]; };
  if (!IsWordChar(at(p))) return String();
  // s walks left until the character before it is no word character or the line begins, so it
  // stops on the first character of the word.
  int s = p;
  while (s > 1 && IsWordChar(at(s - 1))) --s;
  // e walks right and stops one past the last word character, which may be length + 1 at the end
  // of the line. The bound is tested before at(e), so that position is never read.
  int e = p;
  while (e <= length && IsWordChar(at(e))) ++e;
  // For "int foo = 1;" and p = 6, s goes back to 5 and e runs on to 8, giving substr(4, 3), which
  // is "foo".
  return line.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(e - s));
}

// Resolves a published property by name at run time, since the editor control is known here only
// as a TComponent. An unknown name raises EPropertyError with that name in the text, so the
// callers never hand a null property to TypInfo.
PPropInfo EditorProp(TComponent* editor, const char* name) {
  PPropInfo prop = TdProp::GetPropByName(editor, name);
  if (!prop) throw EPropertyError(SysUtils::Format(RtlConsts::SUnknownProperty, {name}));
  return prop;
}

// Finds the top editor anew for each read, so two reads in a row may see different editors if the
// top view changes between them. The ordinal is narrowed to int.
int OrdOfEditor(const char* name) {
  TComponent* editor = TOTA::GetEditor();
  return static_cast<int>(TypInfo::GetOrdProp(editor, EditorProp(editor, name)));
}

// Takes the editor as a parameter, unlike OrdOfEditor, because GetLineText can also be asked about
// a view that is not the top one.
String StrOfEditor(TComponent* editor, const char* name) {
  return TypInfo::GetStrProp(editor, EditorProp(editor, name));
}

// The chunked read of the whole buffer: calls sink(bytes, n) for every chunk, each read through
// a reader of its own, until a chunk comes back short (a buffer whose length is a multiple of
// the chunk ends with one read of 0).
template <class Sink>
void ReadWholeBuffer(Sink sink) {
  // TextBufferSize must not be smaller than TextChunk, because each read below may fill up to
  // TextChunk bytes. The unique_ptr frees the buffer even when a read or the sink throws.
  auto buffer = std::make_unique<char[]>(TextBufferSize);
  int position = 0;
  int n;
  do {
    // The position is passed explicitly because GetText asks for a new reader each time. With a
    // chunk of C bytes and a buffer of 2C + 5, the reads start at 0, C and 2C and return C, C and
    // 5; the 5 ends the loop.
    n = TOTA::GetText(position, buffer.get(), TextChunk);
    // A negative count is taken as nothing read: it must not move the position backwards or reach
    // the sink as a size, and as 0 it also ends the loop.
    if (n < 0) n = 0;
    // The sink can be called with n = 0, for an empty buffer or after a last full chunk, and has
    // to cope with that. The bytes are valid only during the call, as the next read overwrites
    // them.
    sink(buffer.get(), n);
    position += n;
  } while (n >= TextChunk);
}
}  // namespace

// ---- 1. Service getters -------------------------------------------------------------------------
IntfPtr<IOTAActionServices> TOTA::GetActionServices() { return Service<IOTAActionServices>(); }
IntfPtr<IOTADebuggerServices> TOTA::GetDebuggerServices() {
  return Service<IOTADebuggerServices>();
}
IntfPtr<IOTAMessageServices> TOTA::GetMessageServices() { return Service<IOTAMessageServices>(); }
IntfPtr<IOTAModuleServices> TOTA::GetModuleServices() { return Service<IOTAModuleServices>(); }
IntfPtr<INTAServices> TOTA::GetNTAServices() { return Service<INTAServices>(); }
IntfPtr<IOTAPackageServices> TOTA::GetPackageServices() { return Service<IOTAPackageServices>(); }
IntfPtr<IOTAServices> TOTA::GetServices() { return Service<IOTAServices>(); }
IntfPtr<IOTAWizardServices> TOTA::GetWizardServices() { return Service<IOTAWizardServices>(); }

namespace {
// Most module calls go through this wider interface, obtained by a second cast from the basic
// module services. An IDE that lacks it makes those calls fail with EIntfCastError.
IntfPtr<IOTAModuleServices70> ModuleServices() {
  return IntfCast<IOTAModuleServices70>(TOTA::GetModuleServices());
}
}  // namespace

// ---- 2. Action services -------------------------------------------------------------------------
bool TOTA::CloseFile(const String& fileName) { return GetActionServices()->CloseFile(fileName); }
bool TOTA::OpenFile(const String& fileName) { return GetActionServices()->OpenFile(fileName); }
bool TOTA::OpenProject(const String& projName, bool newProjGroup) {
  return GetActionServices()->OpenProject(projName, newProjGroup);
}
bool TOTA::ReloadFile(const String& fileName) { return GetActionServices()->ReloadFile(fileName); }
bool TOTA::SaveFile(const String& fileName) { return GetActionServices()->SaveFile(fileName); }

// ---- 3. Message services ------------------------------------------------------------------------
void TOTA::AddCustomMessage(const IntfPtr<IOTACustomMessage>& customMsg) {
  GetMessageServices()->AddCustomMessage(customMsg);
}
void TOTA::AddTitleMessage(const String& messageStr) {
  GetMessageServices()->AddTitleMessage(messageStr);
}
void TOTA::AddToolMessage(const String& fileName, const String& messageStr,
                          const String& prefixStr, int lineNumber, int columnNumber) {
  GetMessageServices()->AddToolMessage(fileName, messageStr, prefixStr, lineNumber, columnNumber);
}
void TOTA::ClearAllMessages() { GetMessageServices()->ClearAllMessages(); }
void TOTA::ClearCompilerMessages() { GetMessageServices()->ClearCompilerMessages(); }
void TOTA::ClearSearchMessages() { GetMessageServices()->ClearSearchMessages(); }
void TOTA::ClearToolMessages() { GetMessageServices()->ClearToolMessages(); }

// ---- 4. Module services -------------------------------------------------------------------------
int TOTA::AddFileSystem(const IntfPtr<IOTAFileSystem>& fileSystem) {
  // The returned index is what RemoveFileSystem expects, so a caller that wants to unregister
  // later has to keep it.
  return ModuleServices()->AddFileSystem(fileSystem);
}
bool TOTA::CloseAll() { return ModuleServices()->CloseAll(); }
IntfPtr<IOTAModule> TOTA::CreateModule(const IntfPtr<IOTACreator>& creator) {
  return ModuleServices()->CreateModule(creator);
}
IntfPtr<IOTAFileSystem> TOTA::FindFileSystem(const String& name) {
  IntfPtr<IOTAFileSystem> result = ModuleServices()->FindFileSystem(name);
  // Turns a null result into an exception, so that CurrentFileSystem and the file methods built on
  // it can use the pointer directly.
  if (!result) Raise(SNoFileSystemFound);
  return result;
}
IntfPtr<IOTAModule> TOTA::FindFormModule(const String& formName) {
  return ModuleServices()->FindFormModule(formName);
}
IntfPtr<IOTAModule> TOTA::FindModule(const String& fileName) {
  // Uses the basic interface from GetModuleServices, so this lookup works without the cast that
  // ModuleServices makes. The result is handed on untested, and callers have to check it for null.
  return GetModuleServices()->FindModule(fileName);
}
IntfPtr<IOTAModule> TOTA::GetCurrentModule() {
  IntfPtr<IOTAModule> result = ModuleServices()->GetCurrentModule();
  // The methods that work on the current module rely on this: they dereference the result at once,
  // and with no module open they end in this exception.
  if (!result) Raise(SNoModule);
  return result;
}
IntfPtr<IOTAModule> TOTA::GetModule(int index) { return ModuleServices()->GetModule(index); }
int TOTA::GetModuleCount() { return ModuleServices()->GetModuleCount(); }
// Only prefix is input; unitIdent, className and fileName are references through which the service
// hands back its proposal.
void TOTA::GetNewModuleAndClassName(const String& prefix, String& unitIdent, String& className,
                                    String& fileName) {
  ModuleServices()->GetNewModuleAndClassName(prefix, unitIdent, className, fileName);
}
void TOTA::NewModule() { ModuleServices()->NewModule(); }
void TOTA::RemoveFileSystem(int index) { ModuleServices()->RemoveFileSystem(index); }
bool TOTA::SaveAll() { return ModuleServices()->SaveAll(); }

// ---- 5. Debugger services -----------------------------------------------------------------------
int TOTA::AddNotifier(const IntfPtr<IOTADebuggerNotifier>& notifier) {
  // AddNotifier is overloaded on the notifier's interface, and that type alone decides which
  // service or object gets it. The index returned has meaning only there, so one from this
  // overload goes to RemoveDebuggerNotifier and not to another Remove method.
  return GetDebuggerServices()->AddNotifier(notifier);
}
void TOTA::AttachProcess(int pid, const String& remoteHost) {
  GetDebuggerServices()->AttachProcess(pid, remoteHost);
}
void TOTA::CreateProcess(const String& exeName, const String& args, const String& hostName) {
  GetDebuggerServices()->CreateProcess(exeName, args, hostName);
}
void TOTA::EnumerateRunningProcesses(TEnumerateProcessesCallback callback, void* param,
                                     const String& hostName) {
  GetDebuggerServices()->EnumerateRunningProcesses(callback, param, hostName);
}
IntfPtr<IOTAAddressBreakpoint> TOTA::GetAddressBkpt(int index) {
  return GetDebuggerServices()->GetAddressBkpt(index);
}
int TOTA::GetAddressBkptCount() { return GetDebuggerServices()->GetAddressBkptCount(); }
IntfPtr<IOTAProcess> TOTA::GetCurrentProcess() {
  IntfPtr<IOTAProcess> result = GetDebuggerServices()->GetCurrentProcess();
  // With no process being debugged, the calls on the current process and its threads stop here
  // with an exception instead of using a null pointer.
  if (!result) Raise(SNoProcess);
  return result;
}
IntfPtr<IOTAProcess> TOTA::GetProcess(int index) {
  return GetDebuggerServices()->GetProcess(index);
}
int TOTA::GetProcessCount() { return GetDebuggerServices()->GetProcessCount(); }
IntfPtr<IOTASourceBreakpoint> TOTA::GetSourceBkpt(int index) {
  return GetDebuggerServices()->GetSourceBkpt(index);
}
int TOTA::GetSourceBkptCount() { return GetDebuggerServices()->GetSourceBkptCount(); }
void TOTA::LogString(const String& logStr) { GetDebuggerServices()->LogString(logStr); }
IntfPtr<IOTABreakpoint> TOTA::NewAddressBreakpoint(LongWord address, LongWord length,
                                                   TOTAAccessType accessType,
                                                   const IntfPtr<IOTAProcess>& process) {
  return GetDebuggerServices()->NewAddressBreakpoint(address, length, accessType, process);
}
IntfPtr<IOTABreakpoint> TOTA::NewModuleBreakpoint(const String& moduleName,
                                                  const IntfPtr<IOTAProcess>& process) {
  return GetDebuggerServices()->NewModuleBreakpoint(moduleName, process);
}
IntfPtr<IOTABreakpoint> TOTA::NewSourceBreakpoint(const String& fileName, int lineNumber,
                                                  const IntfPtr<IOTAProcess>& process) {
  return GetDebuggerServices()->NewSourceBreakpoint(fileName, lineNumber, process);
}
void TOTA::RemoveDebuggerNotifier(int index) { GetDebuggerServices()->RemoveNotifier(index); }
void TOTA::SetCurrentProcess(const IntfPtr<IOTAProcess>& process) {
  GetDebuggerServices()->SetCurrentProcess(process);
}

// ---- 6. General IDE services --------------------------------------------------------------------
int TOTA::AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) {
  // The counterpart is RemoveIDENotifier, which takes the index returned here.
  return GetServices()->AddNotifier(notifier);
}
String TOTA::GetBaseRegistryKey() { return GetServices()->GetBaseRegistryKey(); }
IntfPtr<IOTAEnvironmentOptions> TOTA::GetEnvironmentOptions() {
  // The environment options are reached through the wider IOTAServices70, so this call needs one
  // more cast than its neighbours and can raise EIntfCastError where they succeed.
  return IntfCast<IOTAServices70>(GetServices())->GetEnvironmentOptions();
}
void* TOTA::GetParentHandle() { return GetServices()->GetParentHandle(); }
String TOTA::GetProductIdentifier() { return GetServices()->GetProductIdentifier(); }
void TOTA::RemoveIDENotifier(int index) { GetServices()->RemoveNotifier(index); }

// ---- 7. Wizard services -------------------------------------------------------------------------
int TOTA::AddWizard(const IntfPtr<IOTAWizard>& wizard) {
  // Keep the returned index: RemoveWizard identifies the wizard by it and not by the interface
  // pointer.
  return GetWizardServices()->AddWizard(wizard);
}
void TOTA::RemoveWizard(int index) { GetWizardServices()->RemoveWizard(index); }

// ---- 8. Package services ------------------------------------------------------------------------
int TOTA::GetComponentCount(int pkgIndex) {
  // Packages and components are both addressed by index; this count bounds compIndex in
  // GetComponentName, as GetPackageCount bounds pkgIndex.
  return GetPackageServices()->GetComponentCount(pkgIndex);
}
String TOTA::GetComponentName(int pkgIndex, int compIndex) {
  return GetPackageServices()->GetComponentName(pkgIndex, compIndex);
}
int TOTA::GetPackageCount() { return GetPackageServices()->GetPackageCount(); }
String TOTA::GetPackageName(int index) { return GetPackageServices()->GetPackageName(index); }

// ---- 9. Native services -------------------------------------------------------------------------
int TOTA::AddMasked(TBitmap* image, Integer maskColor, const String& ident) {
  // AddMasked is taken from INTAServices70, so a second cast follows the one in GetNTAServices,
  // and either can raise EIntfCastError.
  return IntfCast<INTAServices70>(GetNTAServices())->AddMasked(image, maskColor, ident);
}
TCustomActionList* TOTA::GetActionList() { return GetNTAServices()->GetActionList(); }
TCustomImageList* TOTA::GetImageList() { return GetNTAServices()->GetImageList(); }
TMainMenu* TOTA::GetMainMenu() { return GetNTAServices()->GetMainMenu(); }
TToolBar* TOTA::GetToolBar(const String& toolBarName) {
  return GetNTAServices()->GetToolBar(toolBarName);
}

// ---- 10. Current module -------------------------------------------------------------------------
int TOTA::AddNotifier(const IntfPtr<IOTAModuleNotifier>& notifier) {
  // The index belongs to the module that is current now. RemoveModuleNotifier looks the current
  // module up again, so it must be called while this same module is current.
  return GetCurrentModule()->AddNotifier(notifier);
}
bool TOTA::AddToInterface() { return GetCurrentModule()->AddToInterface(); }
bool TOTA::Close() { return GetCurrentModule()->Close(); }
String TOTA::GetFileName() { return GetCurrentModule()->GetFileName(); }
String TOTA::GetFileSystem() {
  String result = GetCurrentModule()->GetFileSystem();
  // An empty name is refused here because CurrentFileSystem uses the result as the key for
  // FindFileSystem.
  if (result.empty()) Raise(SNoFileSystemName);
  return result;
}
int TOTA::GetModuleFileCount() { return GetCurrentModule()->GetModuleFileCount(); }
IntfPtr<IOTAEditor> TOTA::GetModuleFileEditor(int index) {
  // Only a module without any file is caught here. For other modules the index, counted from 0,
  // must be below GetModuleFileCount.
  if (GetCurrentModule()->GetModuleFileCount() == 0) Raise(SNoFileModule);
  return GetCurrentModule()->GetModuleFileEditor(index);
}
IntfPtr<IOTAProject> TOTA::GetOwner(int index) { return GetCurrentModule()->GetOwner(index); }
int TOTA::GetOwnerCount() { return GetCurrentModule()->GetOwnerCount(); }
bool TOTA::HasCoClasses() { return GetCurrentModule()->HasCoClasses(); }
void TOTA::RemoveModuleNotifier(int index) { GetCurrentModule()->RemoveNotifier(index); }
bool TOTA::Save(bool childrenOnly, bool forceSave) {
  return GetCurrentModule()->Save(childrenOnly, forceSave);
}
void TOTA::SetFileName(const String& fileName) { GetCurrentModule()->SetFileName(fileName); }
void TOTA::SetFileSystem(const String& fileSystem) {
  GetCurrentModule()->SetFileSystem(fileSystem);
}

IntfPtr<IOTASourceEditor> TOTA::GetSourceEditor() {
  IntfPtr<IOTAModule> module = GetCurrentModule();
  const int count = module->GetModuleFileCount();
  if (count == 0) Raise(SNoFileModule);
  IntfPtr<IOTASourceEditor> result;
  for (int i = 0; i < count; ++i) {
    IntfPtr<IOTAEditor> editor = module->GetModuleFileEditor(i);
    if (!editor) Raise(SNoModuleFileEditor);
    if (Supports(editor, result)) break;
  }
  if (!result) Raise(SNoSourceEditor);
  // The editor in front, when the top view shows one of the module's files: the members built on
  // this one then read and change the file the user sees.
  if (IntfPtr<IOTASourceEditor> front = QMOTALib::GetFrontSourceEditor(module)) return front;
  return result;
}

IntfPtr<IOTAFormEditor> TOTA::GetFormEditor() {
  IntfPtr<IOTAModule> module = GetCurrentModule();
  // There is no separate test for 0 as in GetSourceEditor: an empty module skips the loop and ends
  // in SNoFormEditor like one that has only source files.
  const int count = module->GetModuleFileCount();
  IntfPtr<IOTAFormEditor> result;
  for (int i = 0; i < count; ++i) {
    IntfPtr<IOTAEditor> editor = module->GetModuleFileEditor(i);
    if (!editor) Raise(SNoModuleFileEditor);
    if (Supports(editor, result)) return result;
  }
  Raise(SNoFormEditor);
}

// ---- 11. Project group --------------------------------------------------------------------------
IntfPtr<IOTAProjectGroup> TOTA::GetProjectGroup() {
  // The project group is itself one of the open modules, so it is found by asking each module for
  // the interface; the first that supports it is returned.
  IntfPtr<IOTAModuleServices70> services = ModuleServices();
  const int count = services->GetModuleCount();
  IntfPtr<IOTAProjectGroup> result;
  for (int i = 0; i < count; ++i)
    if (Supports(services->GetModule(i), result)) return result;
  // No group is an ordinary state here and not an error, so null is returned, and the methods of
  // this section test for it before they go on.
  return nullptr;
}
void TOTA::AddExistingProject() {
  // Without a project group the request is dropped silently; a caller that needs to know must test
  // GetProjectGroup itself. The same holds for adding a new project, removing one and setting the
  // active one.
  if (GetProjectGroup()) GetProjectGroup()->AddExistingProject();
}
void TOTA::AddNewProject() {
  if (GetProjectGroup()) GetProjectGroup()->AddNewProject();
}
IntfPtr<IOTAProject> TOTA::GetActiveProject() {
  // Starts as null and stays so without a group. The methods on the active project pass that null
  // on or turn it into 0 or false.
  IntfPtr<IOTAProject> result;
  if (GetProjectGroup()) result = GetProjectGroup()->GetActiveProject();
  return result;
}
IntfPtr<IOTAProject> TOTA::GetProject(int index) {
  if (!GetProjectGroup()) return nullptr;
  return GetProjectGroup()->GetProject(index);
}
int TOTA::GetProjectCount() {
  // A count of 0 can mean an empty group or no group at all; GetProject returns null in the second
  // case, whatever the index.
  if (!GetProjectGroup()) return 0;
  return GetProjectGroup()->GetProjectCount();
}
void TOTA::RemoveProject(const IntfPtr<IOTAProject>& project) {
  if (GetProjectGroup()) GetProjectGroup()->RemoveProject(project);
}
void TOTA::SetActiveProject(const IntfPtr<IOTAProject>& project) {
  if (GetProjectGroup()) GetProjectGroup()->SetActiveProject(project);
}

// ---- 12. Active project -------------------------------------------------------------------------
IntfPtr<IOTAModuleInfo> TOTA::GetModuleInfo(int index) {
  // The project is held in a local, so the test and the use see the same object even if the active
  // project changes between them.
  IntfPtr<IOTAProject> project = GetActiveProject();
  if (!project) return nullptr;
  return project->GetModule(index);
}
IntfPtr<IOTAProjectBuilder> TOTA::GetProjectBuilder() {
  IntfPtr<IOTAProject> project = GetActiveProject();
  if (!project) return nullptr;
  return project->GetProjectBuilder();
}
int TOTA::GetProjectModuleCount() {
  IntfPtr<IOTAProject> project = GetActiveProject();
  // Counts the modules listed in the active project, whereas GetModuleCount counts the modules
  // open in the IDE. The two need not agree, and an index for one list does not fit the other.
  if (!project) return 0;
  return project->GetModuleCount();
}
IntfPtr<IOTAProjectOptions> TOTA::GetProjectOptions() {
  IntfPtr<IOTAProject> project = GetActiveProject();
  if (!project) return nullptr;
  return project->GetProjectOptions();
}

// ---- 13. Project builder ------------------------------------------------------------------------
bool TOTA::BuildProject(TOTACompileMode compileMode, bool wait) {
  IntfPtr<IOTAProjectBuilder> builder = GetProjectBuilder();
  // The && guards the call when there is no active project or no builder. False therefore covers
  // both "nothing to build" and a false answer from the builder itself.
  return builder && builder->BuildProject(compileMode, wait);
}
bool TOTA::GetShouldBuild() {
  IntfPtr<IOTAProjectBuilder> builder = GetProjectBuilder();
  return builder && builder->GetShouldBuild();
}

// ---- 14. Current source editor ------------------------------------------------------------------
int TOTA::AddSourceNotifier(const IntfPtr<IOTAEditorNotifier>& notifier) {
  // The source editor takes notifiers as plain IOTANotifier, so the more specific pointer is
  // converted first. The index is valid for this editor only, and RemoveSourceNotifier has to be
  // called while it is again the one GetSourceEditor finds.
  return GetSourceEditor()->AddNotifier(IntfPtr<IOTANotifier>(notifier));
}
void TOTA::RemoveSourceNotifier(int index) { GetSourceEditor()->RemoveNotifier(index); }
IntfPtr<IOTAEditReader> TOTA::CreateReader() {
  IntfPtr<IOTAEditReader> result = GetSourceEditor()->CreateReader();
  // Checked here so that GetText, and through it every chunk of a whole-buffer read, can use the
  // reader without a test of its own.
  if (!result) Raise(SNoReader);
  return result;
}
IntfPtr<IOTAEditWriter> TOTA::CreateUndoableWriter() {
  IntfPtr<IOTAEditWriter> result = GetSourceEditor()->CreateUndoableWriter();
  // This writer is for callers that edit on their own; the shortcuts CopyTo, DeleteTo and Insert
  // take theirs from CreateWriter.
  if (!result) Raise(SNoUndoableWriter);
  return result;
}
IntfPtr<IOTAEditWriter> TOTA::CreateWriter() {
  IntfPtr<IOTAEditWriter> result = GetSourceEditor()->CreateWriter();
  if (!result) Raise(SNoWriter);
  return result;
}
TOTACharPos TOTA::GetBlockAfter() { return GetSourceEditor()->GetBlockAfter(); }
TOTACharPos TOTA::GetBlockStart() { return GetSourceEditor()->GetBlockStart(); }
TOTABlockType TOTA::GetBlockType() { return GetSourceEditor()->GetBlockType(); }
bool TOTA::GetBlockVisible() { return GetSourceEditor()->GetBlockVisible(); }
IntfPtr<IOTAEditView> TOTA::GetEditView(int index) {
  // Raised when the source is open but shown in no view. Otherwise the index is passed on as it is
  // and must lie between 0 and GetEditViewCount() - 1.
  if (GetEditViewCount() == 0) Raise(SNoEditView);
  return GetSourceEditor()->GetEditView(index);
}
int TOTA::GetEditViewCount() { return GetSourceEditor()->GetEditViewCount(); }
int TOTA::GetLinesInBuffer() { return GetSourceEditor()->GetLinesInBuffer(); }
// Asks the source editor for its file, whereas GetFileName asks the module. For a module with
// several files, such as a unit with a form, the two are separate questions.
String TOTA::GetSourceFileName() { return GetSourceEditor()->GetFileName(); }
bool TOTA::GetSourceModified() { return GetSourceEditor()->GetModified(); }
IntfPtr<IOTAModule> TOTA::GetSourceModule() { return GetSourceEditor()->GetModule(); }
bool TOTA::MarkSourceModified() { return GetSourceEditor()->MarkModified(); }
void TOTA::SetBlockAfter(const TOTACharPos& value) { GetSourceEditor()->SetBlockAfter(value); }
void TOTA::SetBlockStart(const TOTACharPos& value) { GetSourceEditor()->SetBlockStart(value); }
void TOTA::SetBlockType(TOTABlockType value) { GetSourceEditor()->SetBlockType(value); }
void TOTA::SetBlockVisible(bool value) { GetSourceEditor()->SetBlockVisible(value); }
TOTASyntaxHighlighter TOTA::SetSyntaxHighlighter(TOTASyntaxHighlighter value) {
  return GetSourceEditor()->SetSyntaxHighlighter(value);
}
void TOTA::SourceEditorShow() { GetSourceEditor()->Show(); }

// ---- 15. View 0 ---------------------------------------------------------------------------------
int TOTA::CharPosToPos(const TOTACharPos& charPos) { return GetEditView(0)->CharPosToPos(charPos); }
void TOTA::ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) {
  GetEditView(0)->ConvertPos(editPosToCharPos, editPos, charPos);
}
void TOTA::GetAttributeAtPos(const TOTAEditPos& editPos, bool isMouseMove, int& element,
                             int& lineFlag) {
  GetEditView(0)->GetAttributeAtPos(editPos, isMouseMove, element, lineFlag);
}
// Like the other calls of this section, this works on view 0 of the current source editor, which
// need not be the view the user sees on top; GetEditor goes by the top view instead.
TOTAEditPos TOTA::GetCursorPos() { return GetEditView(0)->GetCursorPos(); }
TOTAEditPos TOTA::GetTopPos() { return GetEditView(0)->GetTopPos(); }
TSize TOTA::GetViewSize() { return GetEditView(0)->GetViewSize(); }
TOTACharPos TOTA::PosToCharPos(int pos) { return GetEditView(0)->PosToCharPos(pos); }
bool TOTA::SameView(const IntfPtr<IOTAEditView>& editView) {
  return GetEditView(0)->SameView(editView);
}
void TOTA::SetCursorPos(const TOTAEditPos& value) { GetEditView(0)->SetCursorPos(value); }
void TOTA::SetTopPos(const TOTAEditPos& value) { GetEditView(0)->SetTopPos(value); }

// ---- 16. Reader ---------------------------------------------------------------------------------
int TOTA::GetText(int position, char* buffer, int count) {
  // Takes a reader for this one call and drops it afterwards, so nothing about the position is
  // remembered. The buffer must have room for count bytes.
  return CreateReader()->GetText(position, buffer, count);
}

// ---- 17. Writer ---------------------------------------------------------------------------------
void TOTA::CopyTo(int position) { CreateWriter()->CopyTo(position); }
// Each of these shortcuts asks for a writer of its own and holds it only for the one statement.
// Code that needs several steps on one writer should keep the result of CreateWriter or
// CreateUndoableWriter.
void TOTA::DeleteTo(int position) { CreateWriter()->DeleteTo(position); }
TOTACharPos TOTA::GetCurrentPos() { return CreateWriter()->GetCurrentPos(); }
void TOTA::Insert(const char* text) { CreateWriter()->Insert(text); }
int TOTA::Position() { return CreateWriter()->GetPosition(); }

// ---- 18. Current form editor --------------------------------------------------------------------
int TOTA::AddFormNotifier(const IntfPtr<IOTAFormNotifier>& notifier) {
  // Converted to the base notifier type as for the source editor. RemoveFormNotifier looks the
  // form editor up again, so the index fits only while the same form's module is current.
  return GetFormEditor()->AddNotifier(IntfPtr<IOTANotifier>(notifier));
}
void TOTA::RemoveFormNotifier(int index) { GetFormEditor()->RemoveNotifier(index); }
IntfPtr<IOTAComponent> TOTA::CreateComponent(const IntfPtr<IOTAComponent>& container,
                                             const String& typeName, int x, int y, int w, int h) {
  // This overload names the class by string and deals in IOTAComponent wrappers; the one taking a
  // TClass goes through the form designer and returns the TComponent itself.
  return GetFormEditor()->CreateComponent(container, typeName, x, y, w, h);
}
IntfPtr<IOTAComponent> TOTA::FindComponent(const String& name) {
  return GetFormEditor()->FindComponent(name);
}
void TOTA::FormEditorShow() { GetFormEditor()->Show(); }
IntfPtr<IOTAComponent> TOTA::GetComponentFromHandle(TOTAHandle componentHandle) {
  return GetFormEditor()->GetComponentFromHandle(componentHandle);
}
IntfPtr<IOTAComponent> TOTA::GetCreateParent() { return GetFormEditor()->GetCreateParent(); }
String TOTA::GetFormFileName() { return GetFormEditor()->GetFileName(); }
bool TOTA::GetFormModified() { return GetFormEditor()->GetModified(); }
IntfPtr<IOTAModule> TOTA::GetFormModule() { return GetFormEditor()->GetModule(); }
void TOTA::GetFormResource(const IntfPtr<IStream>& stream) {
  GetFormEditor()->GetFormResource(stream);
}
IntfPtr<IOTAComponent> TOTA::GetRootComponent() { return GetFormEditor()->GetRootComponent(); }
IntfPtr<IOTAComponent> TOTA::GetSelComponent(int index) {
  return GetFormEditor()->GetSelComponent(index);
}
int TOTA::GetSelCount() { return GetFormEditor()->GetSelCount(); }
bool TOTA::MarkFormModified() { return GetFormEditor()->MarkModified(); }
IntfPtr<INTAFormEditor> TOTA::GetNTAFormEditor() {
  // Crosses from the interface-based form editor to the native one, which hands out real VCL
  // objects. The cast raises if the editor does not support it.
  return IntfCast<INTAFormEditor>(GetFormEditor());
}

// ---- 19. Native form editor ---------------------------------------------------------------------
IntfPtr<IFormDesigner> TOTA::GetFormDesigner() {
  IntfPtr<IFormDesigner> result = GetNTAFormEditor()->GetFormDesigner();
  // The designer calls depend on this test. Before it, the chain can already have failed with no
  // module, no form editor or a failed cast, so the exception tells which link was missing.
  if (!result) Raise(SNoFormDesigner);
  return result;
}
void TOTA::GetNTAFormResource(TStream* stream) { GetNTAFormEditor()->GetFormResource(stream); }

// ---- 20. Form designer --------------------------------------------------------------------------
TComponent* TOTA::CreateComponent(TClass componentClass, TComponent* parent, int left, int top,
                                  int width, int height) {
  // Here the component class and the parent are live VCL objects, so the caller needs the class
  // itself and not just its name.
  return GetFormDesigner()->CreateComponent(componentClass, parent, left, top, width, height);
}
TMethod TOTA::CreateMethod(const String& name, const TTypeData* typeData) {
  return GetFormDesigner()->CreateMethod(name, typeData);
}
IntfPtr<IDesigner> TOTA::GetAncestorDesigner() { return GetFormDesigner()->GetAncestorDesigner(); }
TComponent* TOTA::GetComponent(const String& name) { return GetFormDesigner()->GetComponent(name); }
void TOTA::GetComponentNames(const TTypeData* typeData, const TGetStrProc& proc) {
  GetFormDesigner()->GetComponentNames(typeData, proc);
}
bool TOTA::GetIsDormant() { return GetFormDesigner()->GetIsDormant(); }
String TOTA::GetMethodName(const TMethod& method) {
  return GetFormDesigner()->GetMethodName(method);
}
void TOTA::GetMethods(const TTypeData* typeData, const TGetStrProc& proc) {
  GetFormDesigner()->GetMethods(typeData, proc);
}
String TOTA::GetNameOfComponent(TComponent* component) {
  // Forwards to the designer's GetComponentName; in this class that name belongs to the package
  // lookup by two indexes.
  return GetFormDesigner()->GetComponentName(component);
}
TPersistent* TOTA::GetObject(const String& name) { return GetFormDesigner()->GetObject(name); }
String TOTA::GetObjectName(TPersistent* instance) {
  return GetFormDesigner()->GetObjectName(instance);
}
void TOTA::GetObjectNames(const TTypeData* typeData, const TGetStrProc& proc) {
  GetFormDesigner()->GetObjectNames(typeData, proc);
}
String TOTA::GetPrivateDirectory() { return GetFormDesigner()->GetPrivateDirectory(); }
void TOTA::GetProjectModules(const TGetModuleProc& proc) {
  GetFormDesigner()->GetProjectModules(proc);
}
TComponent* TOTA::GetRoot() { return GetFormDesigner()->GetRoot(); }
void TOTA::GetSelections(const IntfPtr<IDesignerSelections>& list) {
  GetFormDesigner()->GetSelections(list);
}
bool TOTA::IsComponentLinkable(TComponent* component) {
  return GetFormDesigner()->IsComponentLinkable(component);
}
bool TOTA::IsSourceReadOnly() { return GetFormDesigner()->IsSourceReadOnly(); }
void TOTA::MakeComponentLinkable(TComponent* component) {
  GetFormDesigner()->MakeComponentLinkable(component);
}
bool TOTA::MethodExists(const String& name) { return GetFormDesigner()->MethodExists(name); }
bool TOTA::MethodFromAncestor(const TMethod& method) {
  return GetFormDesigner()->MethodFromAncestor(method);
}
void TOTA::RenameMethod(const String& curName, const String& newName) {
  GetFormDesigner()->RenameMethod(curName, newName);
}
void TOTA::Revert(TPersistent* instance, const TPropInfo* propInfo) {
  GetFormDesigner()->Revert(instance, propInfo);
}
void TOTA::SelectComponent(TPersistent* instance) { GetFormDesigner()->SelectComponent(instance); }
void TOTA::SetSelections(const IntfPtr<IDesignerSelections>& list) {
  GetFormDesigner()->SetSelections(list);
}
void TOTA::ShowMethod(const String& name) { GetFormDesigner()->ShowMethod(name); }
String TOTA::UniqueName(const String& base) { return GetFormDesigner()->UniqueName(base); }
void TOTA::AddToInterface(int, const String&, Word, const String&) {}
bool TOTA::HasInterface() { return false; }
bool TOTA::HasInterfaceMember(const String&) { return false; }

// ---- 21. Current process ------------------------------------------------------------------------
int TOTA::AddNotifier(const IntfPtr<IOTAProcessNotifier>& notifier) {
  // The index belongs to the process that is current now; RemoveProcessNotifier acts on the
  // process current at its own call.
  return GetCurrentProcess()->AddNotifier(notifier);
}
IntfPtr<IOTAThread> TOTA::GetCurrentThread() {
  // Two things can be missing here, with a different exception for each: GetCurrentProcess raises
  // when there is no process, the test below when the process has no current thread.
  IntfPtr<IOTAThread> result = GetCurrentProcess()->GetCurrentThread();
  if (!result) Raise(SNoThread);
  return result;
}
LongWord TOTA::GetProcessId() { return GetCurrentProcess()->GetProcessId(); }
IntfPtr<IOTAThread> TOTA::GetThread(int index) { return GetCurrentProcess()->GetThread(index); }
int TOTA::GetThreadCount() { return GetCurrentProcess()->GetThreadCount(); }
void TOTA::Pause() { GetCurrentProcess()->Pause(); }
int TOTA::ReadProcessMemory(LongWord address, int count, void* buffer) {
  // The buffer belongs to the caller and must hold count bytes; the address is one in the debugged
  // process, not in the IDE. The return value is the debugger's own and is not checked here.
  return GetCurrentProcess()->ReadProcessMemory(address, count, buffer);
}
void TOTA::RemoveProcessNotifier(int index) { GetCurrentProcess()->RemoveNotifier(index); }
void TOTA::Run(TOTARunMode runMode) { GetCurrentProcess()->Run(runMode); }
void TOTA::SetCurrentThread(const IntfPtr<IOTAThread>& thread) {
  GetCurrentProcess()->SetCurrentThread(thread);
}
void TOTA::Terminate() { GetCurrentProcess()->Terminate(); }
int TOTA::WriteProcessMemory(LongWord address, int count, const void* buffer) {
  return GetCurrentProcess()->WriteProcessMemory(address, count, buffer);
}

// ---- 22. Current thread -------------------------------------------------------------------------
int TOTA::AddNotifier(const IntfPtr<IOTAThreadNotifier>& notifier) {
  // Bound to the thread that is current now. While debugging the current thread can change between
  // two calls, so RemoveThreadNotifier must run when this thread is current again.
  return GetCurrentThread()->AddNotifier(notifier);
}
TOTAEvaluateResult TOTA::Evaluate(const String& exprStr, char* resultStr, LongWord resultStrSize,
                                  bool& canModify, bool allowSideEffects,
                                  const char* formatSpecifiers, LongWord& resultAddr,
                                  LongWord& resultSize, LongWord& resultVal) {
  // The text of the result goes into the caller's resultStr, which must have room for
  // resultStrSize bytes; canModify, resultAddr, resultSize and resultVal are filled by reference.
  // Check the returned status before using any of them.
  return GetCurrentThread()->Evaluate(exprStr, resultStr, resultStrSize, canModify,
                                      allowSideEffects, formatSpecifiers, resultAddr, resultSize,
                                      resultVal);
}
int TOTA::GetCallCount() { return GetCurrentThread()->GetCallCount(); }
String TOTA::GetCallHeader(int index) { return GetCurrentThread()->GetCallHeader(index); }
void TOTA::GetCallPos(int index, String& fileName, int& lineNum) {
  GetCurrentThread()->GetCallPos(index, fileName, lineNum);
}
TContext TOTA::GetContext() { return GetCurrentThread()->GetContext(); }
String TOTA::GetCurrentFile() { return GetCurrentThread()->GetCurrentFile(); }
LongWord TOTA::GetCurrentLine() { return GetCurrentThread()->GetCurrentLine(); }
HANDLE TOTA::GetHandle() { return GetCurrentThread()->GetHandle(); }
LongWord TOTA::GetOSThreadID() { return GetCurrentThread()->GetOSThreadID(); }
TOTAThreadState TOTA::GetState() { return GetCurrentThread()->GetState(); }
TOTAEvaluateResult TOTA::Modify(const String& valueStr, char* resultStr, LongWord resultSize,
                                int& resultVal) {
  // Takes no expression, only the new value, so it depends on an Evaluate made just before on the
  // same thread.
  return GetCurrentThread()->Modify(valueStr, resultStr, resultSize, resultVal);
}
void TOTA::RemoveThreadNotifier(int index) { GetCurrentThread()->RemoveNotifier(index); }

// ---- 23. File system ----------------------------------------------------------------------------
namespace {
// Goes from the current module to the name of its file system and from there to the registered
// object. It raises when there is no module, when the module's name for it is empty, or when no
// file system has that name, so the file methods below work only with a module that passes all
// three.
IntfPtr<IOTAFileSystem> CurrentFileSystem() {
  return TOTA::FindFileSystem(TOTA::GetFileSystem());
}
}  // namespace

bool TOTA::DeleteFile(const String& fileName) { return CurrentFileSystem()->DeleteFile(fileName); }
int TOTA::FileAge(const String& fileName) { return CurrentFileSystem()->FileAge(fileName); }
bool TOTA::FileExists(const String& fileName) { return CurrentFileSystem()->FileExists(fileName); }
String TOTA::GetBackupFileName(const String& fileName) {
  return CurrentFileSystem()->GetBackupFileName(fileName);
}
TStream* TOTA::GetFileStream(const String& fileName, int mode) {
  return CurrentFileSystem()->GetFileStream(fileName, mode);
}
String TOTA::GetIDString() { return CurrentFileSystem()->GetIDString(); }
String TOTA::GetTempFileName(const String& fileName) {
  return CurrentFileSystem()->GetTempFileName(fileName);
}
bool TOTA::IsFileBased() { return CurrentFileSystem()->IsFileBased(); }
bool TOTA::IsReadonly(const String& fileName) { return CurrentFileSystem()->IsReadonly(fileName); }
bool TOTA::RenameFile(const String& oldName, const String& newName) {
  return CurrentFileSystem()->RenameFile(oldName, newName);
}

// ---- 24. Main menu ------------------------------------------------------------------------------
bool TOTA::DispatchCommand(Word command) { return GetMainMenu()->DispatchCommand(command); }
bool TOTA::DispatchPopup(HMENU handle) { return GetMainMenu()->DispatchPopup(handle); }
TMenuItem* TOTA::FindMenuItem(std::uintptr_t value, TFindItemKind kind) {
  // Looks an item up by a value whose meaning is given by kind; the overload taking a String
  // compares component names instead.
  return GetMainMenu()->FindItem(value, kind);
}
TCustomImageList* TOTA::GetMenuImages() { return GetMainMenu()->GetImages(); }
TMenuItem* TOTA::GetMenuItems() { return GetMainMenu()->GetItems(); }
void TOTA::GetOle2AcceleratorTable(HANDLE& accelTable, int& accelCount,
                                   const std::vector<int>& groups) {
  GetMainMenu()->GetOle2AcceleratorTable(accelTable, accelCount, groups);
}
TMenuItem* TOTA::FindMenuItem(const String& name) {
  // The root is the invisible item that holds the menu bar, so its children are the top-level
  // menus.
  TMenuItem* root = GetMenuItems();
  for (int i = 0; i < root->GetCount(); ++i) {
    TMenuItem* item = root->GetItem(i);
    // Compares the component name, not the caption, and ignores case. Submenus are not entered, so
    // an item inside a top-level menu is not found and the result is null.
    if (SysUtils::CompareText(item->GetName(), name) == 0) return item;
  }
  return nullptr;
}
void TOTA::MenuAdd(TMenuItem* item) { GetMenuItems()->Add(item); }
// Like its neighbours, works on the top level of the menu bar. An index stays right only until
// another item is added or removed before it, so get it from MenuIndexOf just before use.
void TOTA::MenuDelete(int index) { GetMenuItems()->Delete(index); }
int TOTA::MenuIndexOf(TMenuItem* item) { return GetMenuItems()->IndexOf(item); }
void TOTA::MenuInsert(int index, TMenuItem* item) { GetMenuItems()->Insert(index, item); }
void TOTA::MenuRemove(TMenuItem* item) { GetMenuItems()->Remove(item); }

// ---- 25. Components by name ---------------------------------------------------------------------
void TOTA::ScanForComponents(TComponent* root, const String& name, TComponent*& found) {
  // Leaves found untouched, so the first caller has to set it to null, as GetObjectByName does.
  if (!root) return;
  // The components that root owns directly are tried before any of them is entered, so a match
  // close to the root wins over a deeper one under the same root.
  found = root->FindComponent(name);
  // Goes depth first and stops at the first match. If root owns A and B, and each of them owns an
  // X, a search for X enters A, sets found, and never reaches B.
  for (int i = 0; i < root->GetComponentCount() && !found; ++i)
    ScanForComponents(root->GetComponent(i), name, found);
}
TComponent* TOTA::GetIdeObjectByName(const String& name) {
  // Starts at Application, so it covers the forms it owns and, by recursion, what those forms own.
  return GetObjectByName(Application, name);
}
TComponent* TOTA::GetObjectByName(TComponent* root, const String& name) {
  TComponent* found = nullptr;
  ScanForComponents(root, name, found);
  return found;
}

// ---- 26. Editor control and whole buffer --------------------------------------------------------
TComponent* TOTA::GetEditor() {
  // The top view may be null when no source is open; the overload below turns that into its
  // exception.
  return GetEditor(Service<IOTAEditorServices>()->GetTopView());
}

TComponent* TOTA::GetEditor(const IntfPtr<IOTAEditView>& view) {
  // Each step is taken only if the one before gave something, so a missing view, window, form or
  // control all lead to the same SNoEditWindow.
  IntfPtr<INTAEditWindow> window = view ? view->GetEditWindow() : nullptr;
  TCustomForm* form = window ? window->GetForm() : nullptr;
  // The editor control has no interface of its own here, so it is picked out of the edit window's
  // form by its component name.
  TComponent* editor = form ? form->FindComponent(EditorName) : nullptr;
  if (!editor) Raise(SNoEditWindow);
  return editor;
}

// The caret, line and search getters read properties of the editor control by name, so they raise
// when no editor is open or when the control lacks the property.
int TOTA::GetCaretX() { return OrdOfEditor(PropCaretX); }
int TOTA::GetCaretY() { return OrdOfEditor(PropCaretY); }
int TOTA::GetCharXIndex() { return OrdOfEditor(PropCharXIndex); }
String TOTA::GetLineText() { return StrOfEditor(GetEditor(), PropLineText); }
String TOTA::GetLineText(const IntfPtr<IOTAEditView>& view) {
  return StrOfEditor(GetEditor(view), PropLineText);
}
String TOTA::GetHotlinkText() { return StrOfEditor(GetEditor(), PropHotlinkText); }
int TOTA::GetLineCount() { return OrdOfEditor(PropLineCount); }
int TOTA::GetLinesInWindow() { return OrdOfEditor(PropLinesInWindow); }
int TOTA::GetSearchAfter() { return OrdOfEditor(PropSearchAfter); }
int TOTA::GetSearchBegin() { return OrdOfEditor(PropSearchBegin); }
int TOTA::GetTopLine() { return OrdOfEditor(PropTopLine); }

// The column counts from 1, as WordAt expects. A caret beyond the end of the line or on a blank
// gives an empty string.
String TOTA::GetWordAtCaret() { return WordAt(GetLineText(), GetCaretX()); }

String TOTA::GetWordNearCaret() {
  const String line = GetLineText();
  // Looks at the character before the caret, so a word just typed is found: with "foo" and the
  // caret in column 4, p is 3 and the result is "foo". In column 1 there is nothing before it, so
  // column 2 is taken.
  const int p = GetCaretX() > 1 ? GetCaretX() - 1 : GetCaretX() + 1;
  return WordAt(line, p);
}

void TOTA::GetText(TMemoryStream* stream) {
  // Whatever the stream held is dropped first; afterwards it contains the buffer's bytes and its
  // position stands at the end, so a caller that wants to read must rewind it.
  stream->Clear();
  ReadWholeBuffer([stream](const char* bytes, int n) {
    // Skips the empty chunk that can end the read.
    if (n > 0) stream->WriteBuffer(bytes, n);
  });
}

void TOTA::GetText(TStringList* list) {
  // Collects the bytes first and splits them once at the end, because a chunk can end in the
  // middle of a line.
  TMemoryStream stream;
  GetText(&stream);
  // The size is passed along because the stream's memory has no terminating zero. SetText replaces
  // the old lines of the list.
  list->SetText(String(reinterpret_cast<const char*>(stream.GetMemory()),
                       static_cast<std::size_t>(stream.GetSize())));
}

int TOTA::GetTextLen() {
  // The length is found by reading the whole buffer and adding up the chunks, so it costs as much
  // as a full read; keep the result instead of calling this in a loop. It counts bytes, not
  // characters.
  int length = 0;
  ReadWholeBuffer([&length](const char*, int n) { length += n; });
  return length;
}

// Deleting up to the length itself (not one short of it) removes the whole old text, so the
// buffer ends up holding exactly the new text; an empty buffer deletes nothing.
void TOTA::ReplaceText(const char* text) {
  // Measured before any change, since after the first edit the buffer would no longer give the
  // length of the old text.
  const int length = GetTextLen();
  CopyTo(0);
  DeleteTo(length);
  // A null text counts as empty, so passing null clears the buffer.
  Insert(text ? text : "");
}
