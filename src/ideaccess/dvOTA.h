// Unit dvOTA: the static facade TOTA over the Open Tools API, class operations only.
//
// Two layers:
// - Getters fetch one IDE object (a service, the current module, the current source editor, a
//   view, a reader or writer, the form designer, the debugger's current process ...). A getter
//   that cannot supply a required object raises Exception with a fixed message naming it (the
//   texts of namespace dvOTA below); the project group, the active project, the project
//   builder, FindModule and GetToolBar report absence by an empty result instead.
// - Operations fetch their object through one getter and make one API call on it, passing
//   their arguments through in order and returning the call's result unchanged.
//
// Nothing is cached: every member resolves the objects it needs anew, at the moment it is
// called, and holds them only for its own call (counted references, released on every way out,
// an exception included). No member catches an exception: errors of the IDE or of the class
// library pass to the caller unchanged. A service the IDE does not offer makes its getter raise
// the class library's EIntfCastError.
//
// The current objects: the current module is the one the module services name as current; the
// current source editor is the module's file that the top edit view shows, and without such a
// view the first of its file editors, in index order, that answers the source-editor interface;
// the current form editor is the first that answers the form-editor interface; the view of the
// view members is view 0 of the current source editor; the current process and thread are the
// debugger's.
//
// Members missing from the first interfaces of ToolsAPI.h live on their extensions
// (IOTAModuleServices70, IOTAServices70, INTAServices70): the facade asks the service under its
// own identifier, then converts the answer to the extension.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/Menus.h"
#include "win/Windows.h"

#include <cstdint>
#include <vector>

class TBitmap;
class TComponent;
class TCustomActionList;
class TCustomImageList;
class TMainMenu;
class TMemoryStream;
class TMenuItem;
class TPersistent;
class TStream;
class TStringList;
class TToolBar;

namespace dvOTA {
// The facade's own messages, the only texts it produces.
inline constexpr const char* SNoModule = "Sorry, no Module available";
inline constexpr const char* SNoFileModule = "Sorry, no file module available";
inline constexpr const char* SNoModuleFileEditor = "Sorry, no ModuleFileEditor available";
inline constexpr const char* SNoSourceEditor = "Sorry, no SourceEditor available";
inline constexpr const char* SNoFormEditor = "Sorry, no FormEditor available";
inline constexpr const char* SNoFormDesigner = "Sorry, no FormDesigner available";
inline constexpr const char* SNoEditView = "Sorry, no EditView available";
inline constexpr const char* SNoReader = "Sorry, creation of reader failed";
inline constexpr const char* SNoWriter = "Sorry, creation of writer failed";
inline constexpr const char* SNoUndoableWriter = "Sorry, creation of undoable writer failed";
inline constexpr const char* SNoProcess = "Sorry, no process available";
inline constexpr const char* SNoThread = "Sorry, no thread available";
inline constexpr const char* SNoFileSystemFound = "Sorry, the desired file system does not exist";
inline constexpr const char* SNoFileSystemName = "Sorry, no alternative FileSystem is associated";
inline constexpr const char* SNoEditWindow = "Sorry, no EditWindow available";

// The IDE editor control's published properties that the facade reads by name.
inline constexpr const char* PropCaretX = "CaretX";
inline constexpr const char* PropCaretY = "CaretY";
inline constexpr const char* PropCharXIndex = "CharXIndex";
inline constexpr const char* PropLineText = "LineText";
inline constexpr const char* PropHotlinkText = "HotlinkText";
inline constexpr const char* PropLineCount = "LineCount";
inline constexpr const char* PropLinesInWindow = "LinesInWindow";
inline constexpr const char* PropSearchAfter = "SearchAfter";
inline constexpr const char* PropSearchBegin = "SearchBegin";
inline constexpr const char* PropTopLine = "TopLine";

// Component names of an edit window and of the editor control in it.
inline constexpr const char* EditWindowPrefix = "EditWindow_";
inline constexpr const char* EditorName = "Editor";

// The size of each chunk the whole-buffer members read, and of the buffer they read it into.
inline constexpr int TextChunk = 16383;
inline constexpr int TextBufferSize = 16384;
}  // namespace dvOTA

// Derives from the class library's root class, declares no fields and is never instantiated.
class TOTA : public TObject {
  QM_CLASS(TOTA, TObject)
 public:
  TOTA() = delete;

  // ---- 1. Service getters (from BorlandIDEServices) -------------------------------------------
  static IntfPtr<IOTAActionServices> GetActionServices();
  static IntfPtr<IOTADebuggerServices> GetDebuggerServices();
  // Asked under the message services' identifier of the IDE version the add-in is built for.
  static IntfPtr<IOTAMessageServices> GetMessageServices();
  static IntfPtr<IOTAModuleServices> GetModuleServices();
  static IntfPtr<INTAServices> GetNTAServices();
  static IntfPtr<IOTAPackageServices> GetPackageServices();
  // The general IDE services, under the identifier of the IDE version the add-in is built for.
  static IntfPtr<IOTAServices> GetServices();
  static IntfPtr<IOTAWizardServices> GetWizardServices();

  // ---- 2. Action services ---------------------------------------------------------------------
  static bool CloseFile(const String& fileName);
  static bool OpenFile(const String& fileName);
  static bool OpenProject(const String& projName, bool newProjGroup);
  static bool ReloadFile(const String& fileName);
  static bool SaveFile(const String& fileName);

  // ---- 3. Message services --------------------------------------------------------------------
  static void AddCustomMessage(const IntfPtr<IOTACustomMessage>& customMsg);
  static void AddTitleMessage(const String& messageStr);
  static void AddToolMessage(const String& fileName, const String& messageStr,
                             const String& prefixStr, int lineNumber, int columnNumber);
  static void ClearAllMessages();
  static void ClearCompilerMessages();
  static void ClearSearchMessages();
  static void ClearToolMessages();

  // ---- 4. Module services ---------------------------------------------------------------------
  static int AddFileSystem(const IntfPtr<IOTAFileSystem>& fileSystem);
  static bool CloseAll();
  static IntfPtr<IOTAModule> CreateModule(const IntfPtr<IOTACreator>& creator);
  // The file system registered under that name; raises SNoFileSystemFound when there is none.
  static IntfPtr<IOTAFileSystem> FindFileSystem(const String& name);
  static IntfPtr<IOTAModule> FindFormModule(const String& formName);
  // The open module of that file, or an empty reference; never raises of its own.
  static IntfPtr<IOTAModule> FindModule(const String& fileName);
  // The current module; raises SNoModule when the IDE names none.
  static IntfPtr<IOTAModule> GetCurrentModule();
  static IntfPtr<IOTAModule> GetModule(int index);
  static int GetModuleCount();
  static void GetNewModuleAndClassName(const String& prefix, String& unitIdent, String& className,
                                       String& fileName);
  static void NewModule();
  static void RemoveFileSystem(int index);
  static bool SaveAll();

  // ---- 5. Debugger services -------------------------------------------------------------------
  static int AddNotifier(const IntfPtr<IOTADebuggerNotifier>& notifier);
  static void AttachProcess(int pid, const String& remoteHost);
  static void CreateProcess(const String& exeName, const String& args, const String& hostName);
  static void EnumerateRunningProcesses(TEnumerateProcessesCallback callback, void* param,
                                        const String& hostName);
  static IntfPtr<IOTAAddressBreakpoint> GetAddressBkpt(int index);
  static int GetAddressBkptCount();
  // The debugger's current process; raises SNoProcess when there is none.
  static IntfPtr<IOTAProcess> GetCurrentProcess();
  static IntfPtr<IOTAProcess> GetProcess(int index);
  static int GetProcessCount();
  static IntfPtr<IOTASourceBreakpoint> GetSourceBkpt(int index);
  static int GetSourceBkptCount();
  static void LogString(const String& logStr);
  static IntfPtr<IOTABreakpoint> NewAddressBreakpoint(LongWord address, LongWord length,
                                                      TOTAAccessType accessType,
                                                      const IntfPtr<IOTAProcess>& process);
  static IntfPtr<IOTABreakpoint> NewModuleBreakpoint(const String& moduleName,
                                                     const IntfPtr<IOTAProcess>& process);
  static IntfPtr<IOTABreakpoint> NewSourceBreakpoint(const String& fileName, int lineNumber,
                                                     const IntfPtr<IOTAProcess>& process);
  static void RemoveDebuggerNotifier(int index);
  static void SetCurrentProcess(const IntfPtr<IOTAProcess>& process);

  // ---- 6. General IDE services ----------------------------------------------------------------
  static int AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier);
  static String GetBaseRegistryKey();
  static IntfPtr<IOTAEnvironmentOptions> GetEnvironmentOptions();
  static void* GetParentHandle();
  static String GetProductIdentifier();
  static void RemoveIDENotifier(int index);

  // ---- 7. Wizard services ---------------------------------------------------------------------
  static int AddWizard(const IntfPtr<IOTAWizard>& wizard);
  static void RemoveWizard(int index);

  // ---- 8. Package services --------------------------------------------------------------------
  static int GetComponentCount(int pkgIndex);
  static String GetComponentName(int pkgIndex, int compIndex);
  static int GetPackageCount();
  static String GetPackageName(int index);

  // ---- 9. Native services ---------------------------------------------------------------------
  static int AddMasked(TBitmap* image, Integer maskColor, const String& ident);
  // The IDE's main action list, main image list and main menu.
  static TCustomActionList* GetActionList();
  static TCustomImageList* GetImageList();
  static TMainMenu* GetMainMenu();
  // The IDE toolbar of that component name, or null; never raises of its own.
  static TToolBar* GetToolBar(const String& toolBarName);

  // ---- 10. Current module ---------------------------------------------------------------------
  static int AddNotifier(const IntfPtr<IOTAModuleNotifier>& notifier);
  static bool AddToInterface();
  static bool Close();
  static String GetFileName();
  // The name of the current module's file system; raises SNoFileSystemName when it is empty.
  static String GetFileSystem();
  static int GetModuleFileCount();
  // The current module's file editor at that index as the IDE gives it (an empty reference is
  // passed on); raises SNoFileModule when the module has no module files.
  static IntfPtr<IOTAEditor> GetModuleFileEditor(int index);
  static IntfPtr<IOTAProject> GetOwner(int index);
  static int GetOwnerCount();
  static bool HasCoClasses();
  static void RemoveModuleNotifier(int index);
  static bool Save(bool childrenOnly, bool forceSave);
  static void SetFileName(const String& fileName);
  static void SetFileSystem(const String& fileSystem);
  // The current source editor: the one the top edit view shows when it is a file of the current
  // module, else the module's first. SNoModule, SNoFileModule (no module files),
  // SNoModuleFileEditor (an empty file editor met before one answers), SNoSourceEditor (none
  // answers).
  static IntfPtr<IOTASourceEditor> GetSourceEditor();
  // The current form editor: SNoModule, SNoModuleFileEditor, SNoFormEditor. A module without
  // module files gives SNoFormEditor.
  static IntfPtr<IOTAFormEditor> GetFormEditor();

  // ---- 11. Project group (the first open module that is one) -----------------------------------
  // Each does nothing when no group is open: procedures return at once, counts are 0 and
  // references empty.
  static IntfPtr<IOTAProjectGroup> GetProjectGroup();
  static void AddExistingProject();
  static void AddNewProject();
  static IntfPtr<IOTAProject> GetActiveProject();
  static IntfPtr<IOTAProject> GetProject(int index);
  static int GetProjectCount();
  static void RemoveProject(const IntfPtr<IOTAProject>& project);
  static void SetActiveProject(const IntfPtr<IOTAProject>& project);

  // ---- 12. Active project ---------------------------------------------------------------------
  // Without an active project: 0 and empty references.
  static IntfPtr<IOTAModuleInfo> GetModuleInfo(int index);
  static IntfPtr<IOTAProjectBuilder> GetProjectBuilder();
  static int GetProjectModuleCount();
  static IntfPtr<IOTAProjectOptions> GetProjectOptions();

  // ---- 13. Project builder --------------------------------------------------------------------
  // Without a builder (no active project) they do nothing and answer false.
  static bool BuildProject(TOTACompileMode compileMode, bool wait);
  static bool GetShouldBuild();

  // ---- 14. Current source editor --------------------------------------------------------------
  static int AddSourceNotifier(const IntfPtr<IOTAEditorNotifier>& notifier);
  static void RemoveSourceNotifier(int index);
  // New readers and writers; each raises its message when the source editor gives none.
  static IntfPtr<IOTAEditReader> CreateReader();
  static IntfPtr<IOTAEditWriter> CreateUndoableWriter();
  static IntfPtr<IOTAEditWriter> CreateWriter();
  static TOTACharPos GetBlockAfter();
  static TOTACharPos GetBlockStart();
  static TOTABlockType GetBlockType();
  static bool GetBlockVisible();
  // The source editor's view at that index; raises SNoEditView when it has no views. Only a
  // count of 0 is tested: another index is passed to the IDE unchanged.
  static IntfPtr<IOTAEditView> GetEditView(int index);
  static int GetEditViewCount();
  static int GetLinesInBuffer();
  static String GetSourceFileName();
  static bool GetSourceModified();
  static IntfPtr<IOTAModule> GetSourceModule();
  static bool MarkSourceModified();
  static void SetBlockAfter(const TOTACharPos& value);
  static void SetBlockStart(const TOTACharPos& value);
  static void SetBlockType(TOTABlockType value);
  static void SetBlockVisible(bool value);
  static TOTASyntaxHighlighter SetSyntaxHighlighter(TOTASyntaxHighlighter value);
  static void SourceEditorShow();

  // ---- 15. View 0 of the current source editor ------------------------------------------------
  static int CharPosToPos(const TOTACharPos& charPos);
  static void ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos);
  static void GetAttributeAtPos(const TOTAEditPos& editPos, bool isMouseMove, int& element,
                                int& lineFlag);
  static TOTAEditPos GetCursorPos();
  static TOTAEditPos GetTopPos();
  static TSize GetViewSize();
  static TOTACharPos PosToCharPos(int pos);
  static bool SameView(const IntfPtr<IOTAEditView>& editView);
  static void SetCursorPos(const TOTAEditPos& value);
  static void SetTopPos(const TOTAEditPos& value);

  // ---- 16. A new reader -----------------------------------------------------------------------
  // Copies up to count bytes from that position into the buffer; the number copied.
  static int GetText(int position, char* buffer, int count);

  // ---- 17. A new (not undoable) writer each, starting at the beginning of the buffer ----------
  static void CopyTo(int position);
  static void DeleteTo(int position);
  static TOTACharPos GetCurrentPos();
  static void Insert(const char* text);
  static int Position();

  // ---- 18. Current form editor ----------------------------------------------------------------
  static int AddFormNotifier(const IntfPtr<IOTAFormNotifier>& notifier);
  static void RemoveFormNotifier(int index);
  static IntfPtr<IOTAComponent> CreateComponent(const IntfPtr<IOTAComponent>& container,
                                                const String& typeName, int x, int y, int w,
                                                int h);
  static IntfPtr<IOTAComponent> FindComponent(const String& name);
  static void FormEditorShow();
  static IntfPtr<IOTAComponent> GetComponentFromHandle(TOTAHandle componentHandle);
  static IntfPtr<IOTAComponent> GetCreateParent();
  static String GetFormFileName();
  static bool GetFormModified();
  static IntfPtr<IOTAModule> GetFormModule();
  static void GetFormResource(const IntfPtr<IStream>& stream);
  static IntfPtr<IOTAComponent> GetRootComponent();
  static IntfPtr<IOTAComponent> GetSelComponent(int index);
  static int GetSelCount();
  static bool MarkFormModified();
  // The current form editor's native interface, asked under the identifier of the IDE version
  // the add-in is built for; EIntfCastError when the form editor does not answer it.
  static IntfPtr<INTAFormEditor> GetNTAFormEditor();

  // ---- 19. Native form editor -----------------------------------------------------------------
  // The form designer of the current form; raises SNoFormDesigner when there is none.
  static IntfPtr<IFormDesigner> GetFormDesigner();
  static void GetNTAFormResource(TStream* stream);

  // ---- 20. Form designer ----------------------------------------------------------------------
  static TComponent* CreateComponent(TClass componentClass, TComponent* parent, int left, int top,
                                     int width, int height);
  static TMethod CreateMethod(const String& name, const TTypeData* typeData);
  static IntfPtr<IDesigner> GetAncestorDesigner();
  static TComponent* GetComponent(const String& name);
  static void GetComponentNames(const TTypeData* typeData, const TGetStrProc& proc);
  static bool GetIsDormant();
  static String GetMethodName(const TMethod& method);
  static void GetMethods(const TTypeData* typeData, const TGetStrProc& proc);
  static String GetNameOfComponent(TComponent* component);
  static TPersistent* GetObject(const String& name);
  static String GetObjectName(TPersistent* instance);
  static void GetObjectNames(const TTypeData* typeData, const TGetStrProc& proc);
  static String GetPrivateDirectory();
  static void GetProjectModules(const TGetModuleProc& proc);
  static TComponent* GetRoot();
  static void GetSelections(const IntfPtr<IDesignerSelections>& list);
  static bool IsComponentLinkable(TComponent* component);
  static bool IsSourceReadOnly();
  static void MakeComponentLinkable(TComponent* component);
  static bool MethodExists(const String& name);
  static bool MethodFromAncestor(const TMethod& method);
  static void RenameMethod(const String& curName, const String& newName);
  static void Revert(TPersistent* instance, const TPropInfo* propInfo);
  static void SelectComponent(TPersistent* instance);
  static void SetSelections(const IntfPtr<IDesignerSelections>& list);
  static void ShowMethod(const String& name);
  static String UniqueName(const String& base);
  // Empty bodies: they fetch nothing and call nothing; the two tests answer false.
  static void AddToInterface(int invKind, const String& name, Word vt, const String& typeInfo);
  static bool HasInterface();
  static bool HasInterfaceMember(const String& name);

  // ---- 21. Current process --------------------------------------------------------------------
  static int AddNotifier(const IntfPtr<IOTAProcessNotifier>& notifier);
  // The current process's current thread; raises SNoThread when it has none.
  static IntfPtr<IOTAThread> GetCurrentThread();
  static LongWord GetProcessId();
  static IntfPtr<IOTAThread> GetThread(int index);
  static int GetThreadCount();
  static void Pause();
  static int ReadProcessMemory(LongWord address, int count, void* buffer);
  static void RemoveProcessNotifier(int index);
  static void Run(TOTARunMode runMode);
  static void SetCurrentThread(const IntfPtr<IOTAThread>& thread);
  static void Terminate();
  static int WriteProcessMemory(LongWord address, int count, const void* buffer);

  // ---- 22. Current thread ---------------------------------------------------------------------
  static int AddNotifier(const IntfPtr<IOTAThreadNotifier>& notifier);
  static TOTAEvaluateResult Evaluate(const String& exprStr, char* resultStr,
                                     LongWord resultStrSize, bool& canModify,
                                     bool allowSideEffects, const char* formatSpecifiers,
                                     LongWord& resultAddr, LongWord& resultSize,
                                     LongWord& resultVal);
  static int GetCallCount();
  static String GetCallHeader(int index);
  static void GetCallPos(int index, String& fileName, int& lineNum);
  static TContext GetContext();
  static String GetCurrentFile();
  static LongWord GetCurrentLine();
  static HANDLE GetHandle();
  static LongWord GetOSThreadID();
  static TOTAThreadState GetState();
  static TOTAEvaluateResult Modify(const String& valueStr, char* resultStr, LongWord resultSize,
                                   int& resultVal);
  static void RemoveThreadNotifier(int index);

  // ---- 23. The current module's file system (FindFileSystem(GetFileSystem())) -----------------
  static bool DeleteFile(const String& fileName);
  static int FileAge(const String& fileName);
  static bool FileExists(const String& fileName);
  static String GetBackupFileName(const String& fileName);
  static TStream* GetFileStream(const String& fileName, int mode);
  static String GetIDString();
  static String GetTempFileName(const String& fileName);
  static bool IsFileBased();
  static bool IsReadonly(const String& fileName);
  static bool RenameFile(const String& oldName, const String& newName);

  // ---- 24. The IDE's main menu ----------------------------------------------------------------
  static bool DispatchCommand(Word command);
  static bool DispatchPopup(HMENU handle);
  // The menu's own item search, anywhere in the tree.
  static TMenuItem* FindMenuItem(std::uintptr_t value, TFindItemKind kind);
  static TCustomImageList* GetMenuImages();
  // The main menu's root item.
  static TMenuItem* GetMenuItems();
  static void GetOle2AcceleratorTable(HANDLE& accelTable, int& accelCount,
                                      const std::vector<int>& groups);
  // The first top-level item of the main menu whose component name equals `name` ignoring
  // case; null when none does. Items below the top level are not searched.
  static TMenuItem* FindMenuItem(const String& name);
  // The root item's add, delete by index, index of, insert at index and remove.
  static void MenuAdd(TMenuItem* item);
  static void MenuDelete(int index);
  static int MenuIndexOf(TMenuItem* item);
  static void MenuInsert(int index, TMenuItem* item);
  static void MenuRemove(TMenuItem* item);

  // ---- 25. Components by name -----------------------------------------------------------------
  // found := the component `root` owns directly under that name (ignoring case), or null; then,
  // while found is still null, the same search in each component `root` owns, in index order.
  // So a direct child wins over any match deeper down, and the first subtree (in index order)
  // that holds a match supplies it. A null root finds nothing.
  static void ScanForComponents(TComponent* root, const String& name, TComponent*& found);
  // ScanForComponents from the application object.
  static TComponent* GetIdeObjectByName(const String& name);
  static TComponent* GetObjectByName(TComponent* root, const String& name);

  // ---- 26. The IDE's editor control and the whole editor buffer -------------------------------
  // The editor control ("Editor") of the edit window that shows the editor services' top view,
  // the window in front; raises SNoEditWindow when there is no top view or its window owns no
  // editor control. (Taking the first "EditWindow_" of the application would read another
  // window's caret and line whenever a second edit window is in front.)
  static TComponent* GetEditor();
  // The editor control of the edit window that shows `view`; SNoEditWindow as above.
  static TComponent* GetEditor(const IntfPtr<IOTAEditView>& view);
  // The editor control's properties, read by name. A control without a published property of
  // that name raises EPropertyError ("Property %s does not exist").
  static int GetCaretX();
  static int GetCaretY();
  static int GetCharXIndex();
  // The text of the line that holds the control's caret, without its line break.
  static String GetLineText();
  // The same, read from the edit window of `view`.
  static String GetLineText(const IntfPtr<IOTAEditView>& view);
  static String GetHotlinkText();
  static int GetLineCount();
  static int GetLinesInWindow();
  static int GetSearchAfter();
  static int GetSearchBegin();
  static int GetTopLine();
  // The word (a run of 0-9, A-Z, a-z, '_') holding the character at the caret; "".
  static String GetWordAtCaret();
  // The word holding the character left of the caret (right of it in the first column); "".
  static String GetWordNearCaret();
  // The whole text of the current source editor, read in chunks of 16383 bytes, each through a
  // reader of its own. The stream is cleared first and holds the bytes exactly, no terminating
  // zero; the list gets one item per line.
  static void GetText(TMemoryStream* stream);
  static void GetText(TStringList* list);
  // The number of bytes in the current source editor's buffer.
  static int GetTextLen();
  // Puts the text in place of the whole buffer: the buffer's length is read, then the text up to
  // its end is deleted and the new text inserted, each step through a writer of its own.
  static void ReplaceText(const char* text);
};
