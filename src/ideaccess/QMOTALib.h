// Unit QMOTALib: the IDE access layer.
//
// - The small static facades through which the add-in registers its wizard and its IDE
//   notifiers, and the IDE's base registry key.
// - Services and current objects: the current file, module, source editor, form editor, top edit
//   view, project and project group; modules by file name and their file editors.
// - Editor text: reading through the IDE's readers, changing through a new undoable writer (one
//   per routine; a command's whole change through one, ApplyTextEdits), selections, caret moves,
//   and conversions between the three kinds of editor position.
// - IDE objects found by component name, project and environment options, the installed
//   component classes.
//
// A service is the global services object converted to the service's interface, anew on every
// call (nothing is stored): when the IDE does not offer that interface, the conversion raises the
// class library's EIntfCastError, which passes to the caller. The general IDE services and the
// message services are asked under the identifiers of the IDE version the add-in is built for.
//
// The rule of the layer: a lookup of something the IDE may simply not have (no open module, no
// form editor, no project) gives an empty reference (nil) and the caller decides; a lookup that
// cannot work at all because the caller broke a precondition fails an assertion
// (EAssertionFailed naming this unit and the line the check is known by). Only the text,
// position and main-form routines raise messages meant for the user.
//
// Editor positions: a character position (CharIndex from 0, Line from 1), an edit position (Col
// from 1, Line from 1) and a linear position (a byte offset from 0, a CR LF counting two).
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"

#include <cstdint>
#include <vector>

class TComponent;
class TContainedAction;
class TCustomAction;
class TCustomActionList;
class TCustomForm;
class TDataModule;
class TForm;
class TMemoryStream;
class TSpeedButton;
class TStream;
class TStringList;
class TStrings;
class TWinControl;

// The facades have no fields and are never instantiated: class operations only.
class TQMOTAServices {
 public:
  TQMOTAServices() = delete;
  static IntfPtr<IOTAServices> GetServices();
  // The index under which the IDE registered the notifier.
  static int AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier);
  static void RemoveNotifier(int index);
  static String GetBaseRegistryKey();
  static String GetProductIdentifier();
};

class TQMOTAModuleServices {
 public:
  TQMOTAModuleServices() = delete;
  static IntfPtr<IOTAModuleServices> GetServices();
  // The open module of that file, or an empty reference.
  static IntfPtr<IOTAModule> FindModule(const String& fileName);
};

class TQMOTAWizardServices {
 public:
  TQMOTAWizardServices() = delete;
  static IntfPtr<IOTAWizardServices> GetServices();
  // The wizard index the IDE returns.
  static int AddWizard(const IntfPtr<IOTAWizard>& wizard);
  static void RemoveWizard(int index);
};

namespace QMOTALib {
// ---- Messages and assertions --------------------------------------------------------------------
inline constexpr const char* UnitName = "QMOTALib";

inline constexpr const char* SAssertionFailure = "Assertion failure";
inline constexpr const char* SNoCharPos = "without valid editview, can not get current CharPos";
inline constexpr const char* SNoEditViewFound = "No EditView found";
inline constexpr const char* SEditWriterNotAvailable = "Edit writer not available";
inline constexpr const char* SNoMainForm = "Can not Find AppBuilder Class";
inline constexpr const char* SOptionsNull = " Options can not be null";
inline constexpr const char* SViewNumTooLarge = "Editor.EditViewCount <= passed in ViewNum";
inline constexpr const char* SNoEditViewAvailable = "No edit view available";
inline constexpr const char* SNoBlock = "No block available";
inline constexpr const char* SStartPosNegative = "StartPos < 0";
inline constexpr const char* SAfterPosNegative = "AfterPos < 0";
inline constexpr const char* SUnsupportedBlockType =
    "Unsupported block selection type for a replace operation";
inline constexpr const char* SNoCurrentSourceEditor = "Can not get current source editor";
inline constexpr const char* SEditsOverlap = "Edits overlap";

// The lines each assertion of the unit is known by.
namespace AssertLine {
inline constexpr int ModuleServices = 212;
inline constexpr int EditorServices = 226;
inline constexpr int FileEditorModule = 291;
inline constexpr int SecondFormEditor = 347;
inline constexpr int FormSourceEditor = 372;
inline constexpr int OpenFileEditor = 391;
inline constexpr int VisibleFileEditor = 464;
inline constexpr int PosToCharPosView = 512;
inline constexpr int PosToCharPosWriter = 515;
inline constexpr int GotoView = 560;
inline constexpr int GotoPositionView = 590;
inline constexpr int SelectBlockView = 610;
inline constexpr int ReaderGiven = 640;
inline constexpr int StreamGiven = 641;
inline constexpr int SourceEditorText = 668;
inline constexpr int EditWriter = 700;
inline constexpr int EditsOverlap = 720;
inline constexpr int InsertView = 736;
inline constexpr int OptionsGiven = 905;
inline constexpr int ReplaceEditor = 1012;
inline constexpr int ReplaceViewNum = 1013;
inline constexpr int ReplaceView = 1015;
inline constexpr int ReplaceBlock = 1017;
inline constexpr int ReplaceStartPos = 1058;
inline constexpr int ReplaceAfterPos = 1060;
inline constexpr int ImplPosEditor = 1120;
}  // namespace AssertLine

// Names of IDE objects found by component name.
inline constexpr const char* MainFormName = "AppBuilder";
inline constexpr const char* AlignPaletteName = "AlignPalette";
inline constexpr const char* AlignPanelName = "Panel1";
inline constexpr const char* EditorLocalMenuName = "EditorLocalMenu";
inline constexpr const char* EditorControlName = "Editor";
inline constexpr const char* EditorActionListsName = "EditorActionLists";
inline constexpr const char* MessageViewName = "MessageView";
inline constexpr const char* AutoSaveDesktopOption = "AutoSaveDesktop";
inline constexpr const char* VersionInfoKeysOption = "Keys";

// The buffer sizes of the reading routines.
inline constexpr int ReaderBufferSize = 24576;
inline constexpr int TextBufferSize = 16384;
inline constexpr int TextChunk = 16383;

// ---- Registry key -------------------------------------------------------------------------------
// The IDE's base registry key ("Software\...\6.0"), asked from the general IDE services each time.
String GetIDERegPath();

// ---- Services and the current file --------------------------------------------------------------
// The IDE's current file name as its older expert interface reports it ("" when the IDE offers
// no such interface): the file of the page in front.
String GetCurrentFile();
IntfPtr<IOTAActionServices> GetActionServices();
// True when the IDE opened the file.
bool OTAOpenFile(const String& fileName);
// The module services' current module, or nil.
IntfPtr<IOTAModule> GetCurrentModule();
int GetOpenModuleCount();
// The debugger's current process (nil when none runs) and its current thread (nil without one).
IntfPtr<IOTAProcess> GetCurrentProcess();
IntfPtr<IOTAThread> GetCurrentThread();
// True while the debugger has a process.
bool ProcessRunning();
// True when the file name's extension is ".dfm", ignoring case.
bool IsForm(const String& fileName);

// ---- Current editor objects ---------------------------------------------------------------------
// The editor in front: the source editor of the current module whose file the top edit view
// shows (the unit, its header or any other file of the module). Without such a view (the form
// designer in front, no view at all) the module's first source editor; missing (nil) file
// editors are skipped. Nil without a current module or source editor. Every reading and every
// change of one command goes to this one editor.
IntfPtr<IOTASourceEditor> GetCurrentSourceEditor();
// The source editor of `module` whose file the top edit view shows; nil when the top view shows
// none of its files, when there is no top view or the IDE has no editor services.
IntfPtr<IOTASourceEditor> GetFrontSourceEditor(const IntfPtr<IOTAModule>& module);
// The view through which a command reads the source editor: the top view when it shows that
// editor, else the editor's view 0; nil for a nil editor or one without views.
IntfPtr<IOTAEditView> GetFrontView(const IntfPtr<IOTASourceEditor>& sourceEditor);
// The first file editor of the current module that is a form editor; nil without a current
// module, and nil at the first missing file editor, even if a later one is a form editor.
IntfPtr<IOTAFormEditor> GetCurrentFormEditor();
// Nil when no module is open (the editor services are then not asked); otherwise the editor
// services' top view, the view of the edit window in front (which may be nil).
IntfPtr<IOTAEditView> GetTopMostEditView();
// Nil for a nil source editor or one without views; otherwise its view 0.
IntfPtr<IOTAEditView> GetTopMostEditView(const IntfPtr<IOTASourceEditor>& sourceEditor);
// The form of the top view's edit window; nil without a top view.
TCustomForm* GetCurrentForm();

// ---- Current project and project group ----------------------------------------------------------
// The first open module, in the module services' order, that is a project group; nil when none.
IntfPtr<IOTAProjectGroup> GetCurrentProjectGroup();
// With a project group open, its active project (a group ends the search wherever it stands);
// without one, the only open project; nil for several projects and no group, and for none.
IntfPtr<IOTAProject> GetCurrentProject();
// Owner 0 of the file's open module; nil when the file is not open or its module has no owner.
IntfPtr<IOTAProject> GetProjectFromFile(const String& fileName);

// ---- Modules and their file editors -------------------------------------------------------------
// The open module of the file, or nil.
IntfPtr<IOTAModule> GetModuleFromFile(const String& fileName);
// The module's file editor at that index (asserts a module is given). QuillmateC5 answers index
// 1 of a ".cpp" module of exactly two module files with the file editor at index 2 when index 1
// is empty (where that IDE keeps the header of a unit without form); a unit with a form and no
// header keeps its form at index 1. Any other request passes unchanged.
IntfPtr<IOTAEditor> GetFileEditorForModule(const IntfPtr<IOTAModule>& module, int index);
// The first file editor in index order that is a source editor and, for a name that is not
// empty, whose file name equals it ignoring case; nil for a nil module or when none matches.
IntfPtr<IOTASourceEditor> GetSourceEditorFromModule(const IntfPtr<IOTAModule>& module,
                                                    const String& fileName = String());
// The module's form editor, or nil (also for a nil module); asserts that no second file editor
// is a form editor too.
IntfPtr<IOTAFormEditor> GetFormEditorFromModule(const IntfPtr<IOTAModule>& module);
// The first view of the module's source editor that answers IOTAEditActions, or nil.
IntfPtr<IOTAEditActions> GetEditActionsFromModule(const IntfPtr<IOTAModule>& module);
// True when the module has exactly one module file and it is a form file (the form open as
// text); asserts that the file editor exists.
bool ModuleIsShowingFormSource(const IntfPtr<IOTAModule>& module);
// True when the file has an open module one of whose file editors carries exactly this name,
// ignoring case; asserts that every file editor visited exists.
bool IsFileOpenInIde(const String& fileName);
// For a form file: the name with the extension ".cpp" when that file is open in the IDE or
// exists on disk, else with ".pas" under the same test, else the name unchanged. Any other name
// comes back unchanged.
String GetBaseModuleFileName(const String& fileName);
// Brings the file's editor page to the front, opening the file when needed; true when a file
// editor of exactly that name (ignoring case) was found and shown.
bool MakeSourceVisible(const String& fileName);

// ---- Positions and the caret --------------------------------------------------------------------
// The top view's edit-position row / column; raise SNoCharPos without a top view.
int GetCurrentLine();
int GetCurrentColumn();
// The linear position of the view's edit position (nil: the top view); SNoCharPos without one.
int GetCurrentPos(const IntfPtr<IOTAEditView>& view = nullptr);
// The top view's conversion of the character position; SNoCharPos without a top view.
int CharPosToPos(const TOTACharPos& charPos);
// The character position a new undoable writer of the view's buffer stands at after copying up
// to the linear position (the text is not changed). Asserts a view and a writer.
TOTACharPos PosToCharPos(const IntfPtr<IOTAEditView>& view, int pos);
// Plain arithmetic: Col = CharIndex + 1 and back, Line unchanged.
TOTAEditPos CharPosToEditPos(const TOTACharPos& charPos);
TOTACharPos EditPosToCharPos(const TOTAEditPos& editPos);
// Moves the caret of the view (nil: the top view; asserts there is one) to the position, the
// target's line becoming the view's first line, or, centring, the line half a view height
// above it (never above line 1); then lets the application process its messages and repaints.
void GotoEditPos(const TOTAEditPos& editPos, const IntfPtr<IOTAEditView>& view, bool centre);
void GotoCharPos(const TOTACharPos& charPos, const IntfPtr<IOTAEditView>& view, bool centre);
void GotoPosition(int pos, const IntfPtr<IOTAEditView>& view, bool centre);
// Repaints every view of the current source editor (the TOTA facade's messages without one).
void RefreshViews();

// ---- Reading text -------------------------------------------------------------------------------
// Appends the reader's whole text to the stream, then one byte 0 (asserts both are given).
void SaveReaderToStream(const IntfPtr<IOTAEditReader>& reader, TStream* stream);
// Empties the stream and fills it with the source editor's whole text, no terminating byte.
void GetSourceEditorText(const IntfPtr<IOTASourceEditor>& sourceEditor, TMemoryStream* stream);
// The list's text becomes the source editor's text.
void GetSourceEditorText(const IntfPtr<IOTASourceEditor>& sourceEditor, TStrings* list);
// The text of that line of the top view, as its edit window's editor control reports it with
// the caret on that line; the caret comes back. SNoEditViewFound without a top view; "" for a
// line outside the buffer (nothing is read then).
String GetLineText(int line);

// One line of a buffer: its linear start and its text without the line break. Lengths are
// plain integers, so a line longer than a character index can count is measured exactly.
struct TBufferLine {
  int Start = 0;
  String Text;
  int Length() const noexcept { return static_cast<int>(Text.size()); }
  // The linear position of character `index` of the line, held to the line (0 .. its end).
  int PosOf(int index) const noexcept {
    return Start + (index < 0 ? 0 : index > Length() ? Length() : index);
  }
  int End() const noexcept { return Start + Length(); }
};
// Lines `first` to `last` (from 1; held to the buffer's lines, so none for a range outside it)
// of the source editor, read through one reader from the start of `first` to the start of the
// line after `last`. The view (any view of that editor) converts line numbers to positions. A
// line ends at CR LF, CR or LF; the buffer's bytes come as they are, a byte 0 included. Costs
// what the lines hold, not the buffer's length.
std::vector<TBufferLine> ReadBufferLines(const IntfPtr<IOTASourceEditor>& sourceEditor,
                                         const IntfPtr<IOTAEditView>& view, int first, int last);

// ---- Changing text ------------------------------------------------------------------------------
// A new undoable writer of the source editor (nil: the current one); asserts
// SEditWriterNotAvailable when there is no source editor or it gives no writer.
IntfPtr<IOTAEditWriter> GetEditWriterForSourceEditor(
    const IntfPtr<IOTASourceEditor>& sourceEditor = nullptr);
// One edit through a writer of its own: inserts the text at the linear position. An empty text
// changes nothing and takes no writer.
void InsertTextIntoEditorAtPos(const String& text, int pos,
                               const IntfPtr<IOTASourceEditor>& sourceEditor = nullptr);
// One edit: deletes `count` bytes from the linear position on.
void DeleteTextFromPos(int pos, int count,
                       const IntfPtr<IOTASourceEditor>& sourceEditor = nullptr);
// One change of a command: `Count` bytes from the linear position `Pos` on are replaced by
// `Text`. Positions count in the buffer as it was before the command's first change.
struct TTextEdit {
  int Pos = 0;
  int Count = 0;
  String Text;
};
// A command's whole change in one edit: the edits, taken in the order of their positions (edits
// at one position in the order given), go through one undoable writer of the source editor (nil:
// the current one) moving forward through the buffer, so the IDE undoes them in one step. No
// edit may reach into the next one (asserted, before anything changes). No edits: no writer.
void ApplyTextEdits(std::vector<TTextEdit> edits,
                    const IntfPtr<IOTASourceEditor>& sourceEditor = nullptr);
// Inserts the text at the top view's caret (asserts a top view), scrolls the view to its caret
// and repaints it; the caret itself does not move.
void InsertTextIntoEditor(const String& text);
// Replaces the text of that line of the top view's source editor (its line break stays) in one
// edit, one undo step; the caret stays where it was; then repaints. SNoEditViewFound without a
// top view; a line outside the buffer changes nothing.
void ReplaceLineWithText(int line, const String& text);
// Deletes the block of the source editor's first view; nothing without a view.
void DeleteSelection(const IntfPtr<IOTASourceEditor>& sourceEditor);
// Makes the non-inclusive block from start to after the source editor's visible block.
void SelectBlock(const IntfPtr<IOTASourceEditor>& sourceEditor, const TOTACharPos& start,
                 const TOTACharPos& after);
// Selects the non-inclusive block between two linear positions with the view's edit position
// and block (asserts a view), then repaints every view, also when a step fails.
void SelectBlock(const IntfPtr<IOTAEditView>& view, int start, int after);
// The same on the source editor's first view.
void SelectBlock(const IntfPtr<IOTASourceEditor>& sourceEditor, int start, int after);
// Copies the whole buffer to the clipboard; caret and selection stay as they were.
void CopyAllText(const IntfPtr<IOTASourceEditor>& sourceEditor);
// Replaces the selected block of the source editor's view `viewNum` by the text, by the block's
// type, in one edit through one writer: stream blocks and line blocks as one range (a line block
// its whole lines, however long), a column block line by line (the text goes into the first
// line, the other lines only lose their columns; every other byte stays as it is). Raises
// SUnsupportedBlockType for another type.
void ReplaceSelection(const IntfPtr<IOTASourceEditor>& sourceEditor, int viewNum,
                      const String& text);
// The linear position of the first "implementation" of the Pascal text in the source editor
// (nil: the current one; asserts there is one); false, `pos` unchanged, when there is none.
bool GetImplPos(int& pos, const IntfPtr<IOTASourceEditor>& sourceEditor = nullptr);

// ---- IDE objects by name ------------------------------------------------------------------------
// A component found by name but of another class than expected raises EInvalidCast.
// The application's "AppBuilder"; raises SNoMainForm when there is none.
TForm* GetIDEMainForm();
// The main form's "AlignPalette", or nil.
TForm* GetAlignPalette();
// The first child control of the palette's "Panel1" named exactly so, or nil.
TSpeedButton* GetAlignBtnByName(const String& name);
// "EditorLocalMenu" of the edit window of the current source editor's view of that number, or
// of the view given; nil when there is none.
TComponent* GetEditorLocalMenu(int viewNum);
TComponent* GetEditorLocalMenu(const IntfPtr<IOTAEditView>& view);
// "Editor" of the edit window of the current source editor's view of that number, or nil.
TWinControl* GetEditor(int viewNum);
// The application's "EditorActionLists", or nil.
TDataModule* GetEditorActionModule();
// The action list of that name in "EditorActionLists" (names in any case), or nil.
TCustomActionList* GetEditorActionList(const String& listName);
// Places the action into the editor action list: first when the name to follow is blank,
// behind the action of exactly that name when the list holds one, else last. Nothing happens
// when there is no such list.
void AddEditorLocalMenu(const String& listName, TContainedAction* action,
                        const String& afterName);
// The action of exactly that name in that editor action list, or nil.
TCustomAction* FindEditorActionByName(const String& listName, const String& actionName);
// Makes the screen's form named exactly "MessageView" visible when it is hidden.
void ViewMessageView();

// ---- Options and IDE settings -------------------------------------------------------------------
// The project's options; for nil, those of the project group's active project (nil without).
IntfPtr<IOTAProjectOptions> GetProjectOptions(const IntfPtr<IOTAProject>& project);
// The option's value as text / set as a text variant; both assert options are given.
String GetProjectOptionValue(const IntfPtr<IOTAProjectOptions>& options, const String& name);
void SetProjectOptionValue(const IntfPtr<IOTAProjectOptions>& options, const String& name,
                           const String& value);
#if QM_IDE_VERSION != 5
// The project option "Keys", the IDE's version-information key list handed over as an object
// reference, as a pointer-sized integer (so no bits of the reference are lost); 0 without
// options.
std::intptr_t GetVersionInfoKeys(const IntfPtr<IOTAProject>& project);
#endif
// The IDE's environment options, or nil.
IntfPtr<IOTAEnvironmentOptions> GetEnvironmentOptions();
// The environment option's value as text; "" when the IDE gives no environment options.
String GetEnvOptionValue(const String& name);
// Nothing when the IDE gives no environment options.
void SetEnvOptionValue(const String& name, const String& value);
void EnableAutoSaveDesktop();
// True when "AutoSaveDesktop" reads exactly "-1".
bool IsAutoSaveDesktop();

// ---- Installed components and packages ----------------------------------------------------------
// A new list the caller frees: the class name of every component of every installed package,
// duplicates kept.
TStringList* GetIDECompList();
// True when a known IDE package's file name contains "CODERUSH" (upper-cased).
bool IsCodeRushInstalled();
// Does nothing.
void RefreshObjInsp();
}  // namespace QMOTALib
