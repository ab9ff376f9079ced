// Small fakes of the Open Tools API's modules, editors, views, projects and services for the
// access layer's tests: a module list with a current module, source editors over the IDE
// model's editor buffer (so positions and conversions behave as the IDE's), views with their edit
// position and block, edit windows (forms "EditWindow_<n>" of the application holding an editor
// control that publishes the caret and line of the view it shows), form editors with a designer,
// projects with options, project groups, the environment options, packages, messages and the
// debugger.
//
// TFakeIDE answers these services itself and hands every other service to the IDE model's own
// services object, so a test sees the model's main form, menus and action lists as well.
//
// Ownership: parents hold their children by counted reference, children point back with plain
// pointers, so nothing keeps itself alive. Block conventions are those of the IDE model.
#pragma once

#include "EditorBuffer.h"
#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/Variants.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <map>
#include <memory>
#include <vector>

class TFakeSourceEditor;
class TFakeView;
class TFakeEditWindow;
class TFakeModule;
class TFakeIDE;

// ---------------------------------------------------------------------------------------------
class TFakeReader : public TInterfacedObject, public virtual IOTAEditReader {
  QM_CLASS(TFakeReader, TInterfacedObject)
  QM_INTERFACES(IOTAEditReader)
 public:
  explicit TFakeReader(TFakeSourceEditor* editor);
  int GetText(int position, char* buffer, int count) override;

 private:
  IntfPtr<IOTASourceEditor> FKeep;
  TFakeSourceEditor* FEditor;
};

class TFakeWriter : public TInterfacedObject, public virtual IOTAEditWriter {
  QM_CLASS(TFakeWriter, TInterfacedObject)
  QM_INTERFACES(IOTAEditWriter)
 public:
  TFakeWriter(TFakeSourceEditor* editor, bool undoable);
  ~TFakeWriter() override;
  void CopyTo(int position) override { FCursor->CopyTo(position); }
  void DeleteTo(int position) override { FCursor->DeleteTo(position); }
  void Insert(const char* text) override;
  int GetPosition() override { return FCursor->GetPosition(); }
  TOTACharPos GetCurrentPos() override { return FCursor->GetCurrentPos(); }

 private:
  IntfPtr<IOTASourceEditor> FKeep;
  TFakeSourceEditor* FEditor;
  std::unique_ptr<TEditBufferCursor> FCursor;
};

// ---------------------------------------------------------------------------------------------
// A source editor: a buffer, its block, its views. Implements the buffer interface too, which
// its views hand out.
class TFakeSourceEditor : public TInterfacedObject, public virtual IOTAEditBuffer {
  QM_CLASS(TFakeSourceEditor, TInterfacedObject)
  QM_INTERFACES(IOTAEditBuffer)
 public:
  TFakeSourceEditor(const String& fileName, const String& text);
  ~TFakeSourceEditor() override;

  // IOTAEditor.
  int AddNotifier(const IntfPtr<IOTANotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  String GetFileName() override { return FFileName; }
  bool GetModified() override { return Buffer.GetModified(); }
  IntfPtr<IOTAModule> GetModule() override;
  bool MarkModified() override {
    Buffer.SetModified(true);
    return true;
  }
  void Show() override;

  // IOTASourceEditor.
  IntfPtr<IOTAEditReader> CreateReader() override;
  IntfPtr<IOTAEditWriter> CreateWriter() override;
  IntfPtr<IOTAEditWriter> CreateUndoableWriter() override;
  int GetEditViewCount() override { return static_cast<int>(Views.size()); }
  IntfPtr<IOTAEditView> GetEditView(int index) override;
  int GetLinesInBuffer() override { return Buffer.GetLineCount(); }
  TOTACharPos GetBlockAfter() override { return BlockAfter; }
  void SetBlockAfter(const TOTACharPos& value) override { BlockAfter = value; }
  TOTACharPos GetBlockStart() override { return BlockStart; }
  void SetBlockStart(const TOTACharPos& value) override { BlockStart = value; }
  TOTABlockType GetBlockType() override { return BlockType; }
  void SetBlockType(TOTABlockType value) override { BlockType = value; }
  bool GetBlockVisible() override { return BlockVisible; }
  void SetBlockVisible(bool value) override { BlockVisible = value; }
  TOTASyntaxHighlighter SetSyntaxHighlighter(TOTASyntaxHighlighter value) override;

  // IOTAEditBuffer.
  IntfPtr<IOTAEditBlock> GetEditBlock() override;
  IntfPtr<IOTAEditPosition> GetEditPosition() override;
  IntfPtr<IOTAEditView> GetTopView() override;
  bool GetIsReadOnly() override { return false; }
  void SetIsReadOnly(bool) override {}
  bool Undo() override { return Buffer.Undo(); }
  bool Redo() override { return Buffer.Redo(); }
  void ClearUndo() override { Buffer.ClearUndo(); }

  // A new view of this editor shown in `window` (and in front there).
  TFakeView* AddView(TFakeEditWindow* window);

  TEditBuffer Buffer;
  String FFileName;
  TFakeModule* Module = nullptr;
  std::vector<IntfPtr<TFakeView>> Views;
  TOTACharPos BlockStart{0, 1};
  TOTACharPos BlockAfter{0, 1};
  TOTABlockType BlockType = btNonInclusive;
  bool BlockVisible = false;
  TOTASyntaxHighlighter Highlighter = shC;
  // Whether CreateReader / the writers give one.
  bool GivesReader = true;
  bool GivesWriter = true;
  int ShowCount = 0;
  int ReadCount = 0;  // GetText calls of all its readers
  std::vector<int> ReadPositions;
  std::vector<IntfPtr<IOTANotifier>> Notifiers;
};

// ---------------------------------------------------------------------------------------------
// A view: the caret, the top line, the size, conversions through the buffer; it answers the
// edit window's commands too.
class TFakeView : public TInterfacedObject,
                  public virtual IOTAEditView,
                  public virtual IOTAEditActions {
  QM_CLASS(TFakeView, TInterfacedObject)
  QM_INTERFACES(IOTAEditView, IOTAEditActions)
 public:
  TFakeView(TFakeSourceEditor* editor, TFakeEditWindow* window);

  TOTAEditPos GetCursorPos() override { return Cursor; }
  void SetCursorPos(const TOTAEditPos& value) override { Cursor = value; }
  TOTAEditPos GetTopPos() override { return Top; }
  void SetTopPos(const TOTAEditPos& value) override { Top = value; }
  TSize GetViewSize() override { return Size; }
  int CharPosToPos(const TOTACharPos& charPos) override;
  TOTACharPos PosToCharPos(int pos) override;
  void ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) override;
  void GetAttributeAtPos(const TOTAEditPos&, bool, int& element, int& lineFlag) override {
    element = atIdentifier;
    lineFlag = 0;
  }
  bool SameView(const IntfPtr<IOTAEditView>& editView) override {
    return editView.get() == static_cast<IOTAEditView*>(this);
  }
  void MoveViewToCursor() override { ++MoveViewCount; }
  void MoveCursorToView() override {}
  void Center(int, int) override {}
  void Paint() override { ++PaintCount; }
  TOTACharPos GetBookmarkPos(int) override { return TOTACharPos{}; }
  void BookmarkRecord(int) override {}
  void BookmarkToggle(int) override {}
  bool BookmarkGoto(int) override { return false; }
  IntfPtr<IOTAEditBuffer> GetBuffer() override;
  IntfPtr<IOTAEditBlock> GetBlock() override;
  IntfPtr<IOTAEditPosition> GetPosition() override;
  IntfPtr<INTAEditWindow> GetEditWindow() override;

  // IOTAEditActions: recorded.
  void ClosePage() override { Actions.push_back("ClosePage"); }
  void NextPage() override { Actions.push_back("NextPage"); }
  void PreviousPage() override { Actions.push_back("PreviousPage"); }
  void ToggleFormUnit() override;
  void OpenFileAtCursor() override { Actions.push_back("OpenFileAtCursor"); }

  TFakeSourceEditor* Editor;
  TFakeEditWindow* Window;
  TOTAEditPos Cursor{1, 1};
  TOTAEditPos Top{1, 1};
  TSize Size{80, 40};
  int PaintCount = 0;
  int MoveViewCount = 0;
  std::vector<String> Actions;
  // The edit position's and the block's saved states.
  std::vector<TOTAEditPos> SavedCursors;
  struct TBlockState {
    TOTACharPos Start, After;
    TOTABlockType Type;
    bool Visible;
  };
  std::vector<TBlockState> SavedBlocks;
};

class TFakePosition : public TInterfacedObject, public virtual IOTAEditPosition {
  QM_CLASS(TFakePosition, TInterfacedObject)
  QM_INTERFACES(IOTAEditPosition)
 public:
  explicit TFakePosition(TFakeView* view);
  void Save() override { FView->SavedCursors.push_back(FView->Cursor); }
  void Restore() override;
  bool GotoLine(int lineNumber) override;
  bool Move(int row, int col) override;
  bool MoveRelative(int row, int col) override { return Move(GetRow() + row, GetColumn() + col); }
  bool MoveBOL() override { return Move(GetRow(), 1); }
  bool MoveEOL() override;
  bool MoveBOF() override { return Move(1, 1); }
  bool MoveEOF() override;
  void Delete(int numberOfCharacters) override;
  void BackspaceDelete(int numberOfCharacters) override;
  void InsertText(const String& text) override;
  void InsertCharacter(char character) override { InsertText(String(1, character)); }
  char GetCharacter() override;
  int GetRow() override { return FView->Cursor.Line; }
  int GetColumn() override { return FView->Cursor.Col; }
  int GetLastRow() override;
  IntfPtr<IOTASearchOptions> GetSearchOptions() override { return nullptr; }
  bool SearchAgain() override { return false; }

 private:
  int Pos();
  void MoveTo(int pos);
  IntfPtr<IOTAEditView> FKeep;
  TFakeView* FView;
};

class TFakeBlock : public TInterfacedObject, public virtual IOTAEditBlock {
  QM_CLASS(TFakeBlock, TInterfacedObject)
  QM_INTERFACES(IOTAEditBlock)
 public:
  explicit TFakeBlock(TFakeView* view);
  void Save() override;
  void Restore() override;
  void BeginBlock() override;
  void EndBlock() override;
  void Reset() override { Ed().BlockVisible = false; }
  TOTABlockType GetStyle() override { return Ed().BlockType; }
  void SetStyle(TOTABlockType value) override { Ed().BlockType = value; }
  bool GetVisible() override { return Ed().BlockVisible; }
  void SetVisible(bool value) override { Ed().BlockVisible = value; }
  String GetText() override;
  int GetSize() override { return static_cast<int>(GetText().size()); }
  int GetStartingRow() override { return Ed().BlockStart.Line; }
  int GetStartingColumn() override { return Ed().BlockStart.CharIndex + 1; }
  int GetEndingRow() override { return Ed().BlockAfter.Line; }
  int GetEndingColumn() override { return Ed().BlockAfter.CharIndex + 1; }
  bool Copy(bool append) override;
  bool Cut(bool append) override;
  bool Delete() override;

 private:
  TFakeSourceEditor& Ed() { return *FView->Editor; }
  // The stream block's linear range [first, last).
  void Range(int& first, int& last);
  IntfPtr<IOTAEditView> FKeep;
  TFakeView* FView;
};

// ---------------------------------------------------------------------------------------------
// The editor control of a fake edit window: its published properties describe the view the
// window shows.
class TFakeEditorControl : public TCustomControl {
  QM_CLASS(TFakeEditorControl, TCustomControl)
 public:
  explicit TFakeEditorControl(TComponent* owner) : TCustomControl(owner) {}
  int GetCaretX() const;
  int GetCaretY() const;
  int GetCharXIndex() const;
  String GetLineText() const;
  String GetHotlinkText() const { return String(); }
  int GetLineCount() const;
  int GetLinesInWindow() const;
  int GetSearchAfter() const { return -1; }
  int GetSearchBegin() const { return -1; }
  int GetTopLine() const;

  TFakeView* Shown = nullptr;
};

// An edit window: a form of the application named "EditWindow_<n>", with its editor control
// "Editor" and popup menu "EditorLocalMenu", showing one view at a time.
class TFakeEditWindow : public TInterfacedObject, public virtual INTAEditWindow {
  QM_CLASS(TFakeEditWindow, TInterfacedObject)
  QM_INTERFACES(INTAEditWindow)
 public:
  // A window with the first free "EditWindow_<n>" name; without an editor control when asked.
  explicit TFakeEditWindow(bool withEditor = true);
  ~TFakeEditWindow() override;
  TCustomForm* GetForm() override { return Form; }
  void ShowView(TFakeView* view) {
    if (Control) Control->Shown = view;
  }

  TForm* Form;
  TFakeEditorControl* Control = nullptr;
};

// ---------------------------------------------------------------------------------------------
class TFakeDesigner;

class TFakeFormEditor : public TInterfacedObject,
                        public virtual IOTAFormEditor,
                        public virtual INTAFormEditor {
  QM_CLASS(TFakeFormEditor, TInterfacedObject)
  QM_INTERFACES(IOTAFormEditor, INTAFormEditor)
 public:
  explicit TFakeFormEditor(const String& fileName) : FFileName(fileName) {}
  int AddNotifier(const IntfPtr<IOTANotifier>& notifier) override;
  void RemoveNotifier(int) override {}
  String GetFileName() override { return FFileName; }
  bool GetModified() override { return false; }
  IntfPtr<IOTAModule> GetModule() override;
  bool MarkModified() override { return true; }
  void Show() override;
  IntfPtr<IOTAComponent> GetRootComponent() override { return nullptr; }
  IntfPtr<IOTAComponent> FindComponent(const String&) override { return nullptr; }
  IntfPtr<IOTAComponent> GetComponentFromHandle(TOTAHandle) override { return nullptr; }
  int GetSelCount() override { return 0; }
  IntfPtr<IOTAComponent> GetSelComponent(int) override { return nullptr; }
  IntfPtr<IOTAComponent> GetCreateParent() override { return nullptr; }
  IntfPtr<IOTAComponent> CreateComponent(const IntfPtr<IOTAComponent>&, const String&, int, int,
                                         int, int) override {
    return nullptr;
  }
  void GetFormResource(const IntfPtr<IStream>&) override {}
  IntfPtr<IDesigner> GetFormDesigner() override;
  void GetFormResource(TStream*) override {}

  String FFileName;
  TFakeModule* Module = nullptr;
  IntfPtr<IDesigner> Designer;
  int ShowCount = 0;
};

// A designer that answers UniqueName as the IDE does and nothing else of note.
class TFakeDesigner : public TInterfacedObject, public virtual IDesigner {
  QM_CLASS(TFakeDesigner, TInterfacedObject)
  QM_INTERFACES(IDesigner)
 public:
  void Modified() override {}
  TMethod CreateMethod(const String&, const TTypeData*) override { return TMethod(); }
  String GetMethodName(const TMethod&) override { return String(); }
  void GetMethods(const TTypeData*, const TGetStrProc&) override {}
  bool MethodExists(const String&) override { return false; }
  bool MethodFromAncestor(const TMethod&) override { return false; }
  void RenameMethod(const String&, const String&) override {}
  void ShowMethod(const String&) override {}
  TComponent* GetComponent(const String&) override { return nullptr; }
  String GetComponentName(TComponent*) override { return String(); }
  void GetComponentNames(const TTypeData*, const TGetStrProc&) override {}
  TPersistent* GetObject(const String&) override { return nullptr; }
  String GetObjectName(TPersistent*) override { return String(); }
  void GetObjectNames(const TTypeData*, const TGetStrProc&) override {}
  TComponent* GetRoot() override { return nullptr; }
  TComponent* CreateComponent(TClass, TComponent*, int, int, int, int) override { return nullptr; }
  bool IsComponentLinkable(TComponent*) override { return false; }
  void MakeComponentLinkable(TComponent*) override {}
  void Revert(TPersistent*, const TPropInfo*) override {}
  String UniqueName(const String& base) override { return base + "1"; }
  void GetSelections(const IntfPtr<IDesignerSelections>&) override {}
  void SetSelections(const IntfPtr<IDesignerSelections>&) override {}
  void SelectComponent(TPersistent*) override {}
  IntfPtr<IDesigner> GetAncestorDesigner() override { return nullptr; }
  bool GetIsDormant() override { return false; }
  String GetPrivateDirectory() override { return String(); }
  void GetProjectModules(const TGetModuleProc&) override {}
  bool IsSourceReadOnly() override { return false; }
};

// ---------------------------------------------------------------------------------------------
// A module: its file editors in order (an entry may be empty), owners, file system.
class TFakeModule : public TInterfacedObject, public virtual IOTAModule {
  QM_CLASS(TFakeModule, TInterfacedObject)
  QM_INTERFACES(IOTAModule)
 public:
  explicit TFakeModule(const String& fileName) : FFileName(fileName) {}
  int AddNotifier(const IntfPtr<IOTAModuleNotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  bool AddToInterface() override { return false; }
  bool Close() override;
  bool Save(bool, bool) override { return true; }
  String GetFileName() override { return FFileName; }
  void SetFileName(const String& fileName) override { FFileName = fileName; }
  String GetFileSystem() override { return FileSystem; }
  void SetFileSystem(const String& fileSystem) override { FileSystem = fileSystem; }
  int GetModuleFileCount() override;
  IntfPtr<IOTAEditor> GetModuleFileEditor(int index) override;
  int GetOwnerCount() override { return static_cast<int>(Owners.size()); }
  IntfPtr<IOTAProject> GetOwner(int index) override;
  bool HasCoClasses() override { return false; }

  // Appends a file editor (or an empty entry) and ties it to this module.
  void AddEditor(const IntfPtr<IOTAEditor>& editor);

  String FFileName;
  String FileSystem;
  TFakeIDE* IDE = nullptr;
  std::vector<IntfPtr<IOTAEditor>> Editors;
  // Set to report another count than the editors held (an IDE that reports files it cannot
  // give, as IDE 5 does for a unit's header); -1 reports Editors.size().
  int ReportedCount = -1;
  std::vector<IntfPtr<IOTAProject>> Owners;
  std::vector<IntfPtr<IOTAModuleNotifier>> Notifiers;
};

class TFakeOptions : public TInterfacedObject, public virtual IOTAProjectOptions,
                     public virtual IOTAEnvironmentOptions {
  QM_CLASS(TFakeOptions, TInterfacedObject)
  QM_INTERFACES(IOTAProjectOptions, IOTAEnvironmentOptions)
 public:
  bool EditOptions() override { return false; }
  Variant GetOptionValue(const String& valueName) override;
  void SetOptionValue(const String& valueName, const Variant& value) override;
  TOTAOptionNameArray GetOptionNames() override { return {}; }
  bool GetModifiedState() override { return false; }
  void SetModifiedState(bool) override {}
  std::map<String, Variant> Values;
};

class TFakeProject : public TFakeModule, public virtual IOTAProject {
  QM_CLASS(TFakeProject, TFakeModule)
  QM_INTERFACES(IOTAProject)
 public:
  explicit TFakeProject(const String& fileName) : TFakeModule(fileName) {}
  int GetModuleCount() override { return static_cast<int>(Infos.size()); }
  IntfPtr<IOTAModuleInfo> GetModule(int index) override;
  IntfPtr<IOTAProjectOptions> GetProjectOptions() override { return Options; }
  IntfPtr<IOTAProjectBuilder> GetProjectBuilder() override { return nullptr; }
  void AddFile(const String&, bool) override {}
  void RemoveFile(const String&) override {}

  std::vector<IntfPtr<IOTAModuleInfo>> Infos;
  IntfPtr<TFakeOptions> Options{new TFakeOptions};
};

class TFakeProjectGroup : public TFakeModule, public virtual IOTAProjectGroup {
  QM_CLASS(TFakeProjectGroup, TFakeModule)
  QM_INTERFACES(IOTAProjectGroup)
 public:
  explicit TFakeProjectGroup(const String& fileName) : TFakeModule(fileName) {}
  void AddNewProject() override { ++AddNewCount; }
  void AddExistingProject() override {}
  IntfPtr<IOTAProject> GetActiveProject() override { return Active; }
  void SetActiveProject(const IntfPtr<IOTAProject>& project) override { Active = project; }
  int GetProjectCount() override { return static_cast<int>(Projects.size()); }
  IntfPtr<IOTAProject> GetProject(int index) override;
  void RemoveProject(const IntfPtr<IOTAProject>&) override {}

  std::vector<IntfPtr<IOTAProject>> Projects;
  IntfPtr<IOTAProject> Active;
  int AddNewCount = 0;
};

// ---------------------------------------------------------------------------------------------
class TFakeDebugger : public TInterfacedObject, public virtual IOTADebuggerServices {
  QM_CLASS(TFakeDebugger, TInterfacedObject)
  QM_INTERFACES(IOTADebuggerServices)
 public:
  int AddNotifier(const IntfPtr<IOTADebuggerNotifier>&) override { return 0; }
  void RemoveNotifier(int) override {}
  void CreateProcess(const String&, const String&, const String&) override {}
  void AttachProcess(int, const String&) override {}
  void EnumerateRunningProcesses(TEnumerateProcessesCallback, void*, const String&) override {}
  int GetProcessCount() override { return ProcessCount; }
  IntfPtr<IOTAProcess> GetProcess(int) override { return nullptr; }
  IntfPtr<IOTAProcess> GetCurrentProcess() override { return nullptr; }
  void SetCurrentProcess(const IntfPtr<IOTAProcess>&) override {}
  int GetSourceBkptCount() override { return SourceBreakpoints; }
  IntfPtr<IOTASourceBreakpoint> GetSourceBkpt(int) override { return nullptr; }
  int GetAddressBkptCount() override { return 0; }
  IntfPtr<IOTAAddressBreakpoint> GetAddressBkpt(int) override { return nullptr; }
  IntfPtr<IOTABreakpoint> NewSourceBreakpoint(const String&, int,
                                              const IntfPtr<IOTAProcess>&) override {
    return nullptr;
  }
  IntfPtr<IOTABreakpoint> NewAddressBreakpoint(LongWord, LongWord, TOTAAccessType,
                                               const IntfPtr<IOTAProcess>&) override {
    return nullptr;
  }
  IntfPtr<IOTABreakpoint> NewModuleBreakpoint(const String&,
                                              const IntfPtr<IOTAProcess>&) override {
    return nullptr;
  }
  void LogString(const String&) override {}
  int ProcessCount = 0;
  int SourceBreakpoints = 0;
};

class TFakeFileSystem : public TInterfacedObject, public virtual IOTAFileSystem {
  QM_CLASS(TFakeFileSystem, TInterfacedObject)
  QM_INTERFACES(IOTAFileSystem)
 public:
  explicit TFakeFileSystem(const String& id) : FID(id) {}
  TStream* GetFileStream(const String&, int) override { return nullptr; }
  int FileAge(const String&) override { return 7; }
  bool RenameFile(const String&, const String&) override { return true; }
  bool IsReadonly(const String&) override { return false; }
  bool IsFileBased() override { return false; }
  bool DeleteFile(const String&) override { return true; }
  bool FileExists(const String& fileName) override { return fileName == "inside.txt"; }
  String GetTempFileName(const String& fileName) override { return fileName + ".tmp"; }
  String GetBackupFileName(const String& fileName) override { return fileName + ".bak"; }
  String GetIDString() override { return FID; }

 private:
  String FID;
};

// The services. Every interface it does not answer goes to the IDE model's services object.
class TFakeIDE : public TInterfacedObject,
                 public virtual IBorlandIDEServices,
                 public virtual IOTAModuleServices70,
                 public virtual IOTAEditorServices,
                 public virtual IOTAActionServices,
                 public virtual IOTAMessageServices,
                 public virtual IOTAPackageServices,
                 public virtual IOTAServices70 {
  QM_CLASS(TFakeIDE, TInterfacedObject)
 public:
  explicit TFakeIDE(const IntfPtr<IBorlandIDEServices>& host);
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  // IOTAModuleServices(70).
  IntfPtr<IOTAModule> FindModule(const String& fileName) override;
  int GetModuleCount() override { return static_cast<int>(Modules.size()); }
  IntfPtr<IOTAModule> GetModule(int index) override;
  IntfPtr<IOTAModule> GetCurrentModule() override { return Current; }
  IntfPtr<IOTAModule> FindFormModule(const String&) override { return nullptr; }
  IntfPtr<IOTAModule> CreateModule(const IntfPtr<IOTACreator>&) override { return nullptr; }
  void NewModule() override {}
  void GetNewModuleAndClassName(const String& prefix, String& unitIdent, String& className,
                                String& fileName) override;
  bool CloseAll() override { return true; }
  bool SaveAll() override { return true; }
  int AddFileSystem(const IntfPtr<IOTAFileSystem>& fileSystem) override;
  void RemoveFileSystem(int) override {}
  IntfPtr<IOTAFileSystem> FindFileSystem(const String& name) override;

  // IOTAEditorServices.
  IntfPtr<IOTAEditView> GetTopView() override { return TopView; }
  IntfPtr<IOTAEditBuffer> GetTopBuffer() override { return nullptr; }

  // IOTAActionServices: OpenFile opens what OnOpen makes of the name (nothing when unset).
  bool OpenFile(const String& fileName) override;
  bool CloseFile(const String&) override { return false; }
  bool SaveFile(const String&) override { return false; }
  bool ReloadFile(const String&) override { return false; }
  bool OpenProject(const String&, bool) override { return false; }

  // IOTAMessageServices: recorded.
  void AddCustomMessage(const IntfPtr<IOTACustomMessage>&) override {}
  void AddTitleMessage(const String& messageStr) override { Messages.push_back(messageStr); }
  void AddToolMessage(const String&, const String&, const String&, int, int) override {}
  void ClearAllMessages() override { Messages.clear(); }
  void ClearCompilerMessages() override {}
  void ClearSearchMessages() override {}
  void ClearToolMessages() override {}

  // IOTAPackageServices: the packages of Packages, in order.
  int GetPackageCount() override { return static_cast<int>(Packages.size()); }
  String GetPackageName(int index) override;
  int GetComponentCount(int pkgIndex) override;
  String GetComponentName(int pkgIndex, int compIndex) override;

  // IOTAServices: the model's own; IOTAServices70: the environment options (null when unset).
  int AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  String GetBaseRegistryKey() override;
  String GetProductIdentifier() override;
  void* GetParentHandle() override { return nullptr; }
  IntfPtr<IOTAEnvironmentOptions> GetEnvironmentOptions() override { return Environment; }

  // Set-up.
  void AddModule(const IntfPtr<IOTAModule>& module);
  // A module for a unit with the given files, in order; each ".dfm" file gets a form editor,
  // every other file a source editor with one view in `window` (one new window when null). As
  // IDE 5, a ".cpp" unit with only its header gets that IDE's layout (see TFakeModule).
  IntfPtr<TFakeModule> OpenUnit(const std::vector<std::pair<String, String>>& files,
                                TFakeEditWindow* window = nullptr);
  // Makes the module current and the view the top view (its window shows it).
  void Front(const IntfPtr<IOTAModule>& module, TFakeView* view);
  // Drops every module and window (the windows' forms are freed).
  void Clear();
  TFakeEditWindow* NewWindow(bool withEditor = true);

  IntfPtr<IBorlandIDEServices> Host;
  std::vector<IntfPtr<IOTAModule>> Modules;
  IntfPtr<IOTAModule> Current;
  IntfPtr<IOTAEditView> TopView;
  std::vector<IntfPtr<TFakeEditWindow>> Windows;
  IntfPtr<TFakeDebugger> Debugger{new TFakeDebugger};
  std::vector<IntfPtr<IOTAFileSystem>> FileSystems;
  std::vector<String> Messages;
  std::vector<std::pair<String, std::vector<String>>> Packages;
  IntfPtr<IOTAEnvironmentOptions> Environment;
  std::vector<String> Opened;
  TClosure<bool(const String&)> OnOpen;
  // Services not answered, as though the IDE had none of them.
  std::vector<TGUID> Refused;
};

// The older expert interface, answering the file the test sets.
class TFakeToolServices : public TIToolServices {
  QM_CLASS(TFakeToolServices, TIToolServices)
 public:
  String GetCurrentFile() override { return CurrentFile; }
  String CurrentFile;
};
