// The Open Tools API of modules and their editors: positions, modules and their notifiers, the
// file editors of a module (source editors with their views, edit positions, blocks, readers and
// writers; form editors with their components and native form), and the notifiers of those.
//
// Including ToolsAPI.h brings in this header and the other parts of the API; this header brings
// in ToolsAPI.h. The inclusion guard therefore stands after the include of ToolsAPI.h rather
// than at the top: whichever of the two is included first, the body of each part is read once,
// after everything it builds on.
#include "ota/ToolsAPI.h"

#ifndef QM_OTA_TOOLSAPIMODULES_H
#define QM_OTA_TOOLSAPIMODULES_H

#include "ota/DesignIntf.h"
#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "win/Windows.h"

#include <cstdint>

class TCustomForm;
class TPersistent;
class TStream;
struct TSize;

class IOTAEditView;
class IOTAEditBuffer;
class IOTAFormEditor;
class IOTAComponent;

// ---------------------------------------------------------------------------------------------
// Per-version identifiers.
namespace ToolsAPI {
inline constexpr TGUID IID_INTAFormEditor60 =
    TGUID::Parse("{56931EB9-329A-D411-87C6-9B2730412200}");
inline constexpr TGUID IID_INTAFormEditor50 =
    TGUID::Parse("{34B2E2CF-E36F-11D1-AB0E-00C04FB16FB3}");
}  // namespace ToolsAPI

// ---------------------------------------------------------------------------------------------
// Positions. All three kinds are plain values.
//
// A character position: CharIndex counts the bytes of the line from 0 (tabs are not expanded),
// Line counts from 1.
struct TOTACharPos {
  std::int16_t CharIndex = 0;
  std::int32_t Line = 0;
  friend constexpr bool operator==(const TOTACharPos&, const TOTACharPos&) = default;
};

// An edit position (what the user sees): Col counts from 1, Line from 1.
struct TOTAEditPos {
  std::int16_t Col = 0;
  std::int32_t Line = 0;
  friend constexpr bool operator==(const TOTAEditPos&, const TOTAEditPos&) = default;
};

// A linear position is a byte offset from 0 into the buffer; a CR LF line break counts two.
// Writers take this value for "the end of the buffer".
inline constexpr std::int32_t OTAEndOfBuffer = 2147483647;

// Block (selection) kinds, with the values the add-in stores and compares.
enum TOTABlockType { btInclusive, btLine, btColumn, btNonInclusive, btUnknown };

enum TOTASyntaxHighlighter { shNone, shQuery, shPascal, shC, shSQL, shIDL };

enum TSearchDirection { sdForward, sdBackward };

// The element kinds that GetAttributeAtPos reports.
enum TOTAElement {
  atWhiteSpace,
  atComment,
  atReservedWord,
  atIdentifier,
  atSymbol,
  atString,
  atNumber,
  atFloat,
  atOctal,
  atHex,
  atCharacter,
  atPreproc,
  atIllegal,
  atAssembler,
  atSyntaxOff,
  atMarkedBlock,
  atSearchMatch
};

// The design-time identity of a component on a form (the component itself, for the model).
using TOTAHandle = void*;

// ---------------------------------------------------------------------------------------------
// Modules.
class IOTAModuleNotifier : public virtual IOTANotifier {
  QM_INTERFACE(IOTANotifier, "{C0E66146-AECC-4DC5-BEE1-CAF5CE6F546D}")
  // Asked before the module is saved over an existing file; false cancels the save.
  virtual bool CheckOverwrite() = 0;
  // The module was saved under a new file name.
  virtual void ModuleRenamed(const String& newName) = 0;
};

// A file editor of a module: a source editor, a form editor, a project resource, ...
class IOTAEditor : public virtual IInterface {
  QM_INTERFACE(IInterface, "{C32260A7-349F-4734-B559-30AA7D92CB4D}")
  // Registers a notifier; the editor asks it for the notifier interfaces it calls (editor
  // notifiers on a source editor, form notifiers on a form editor). The index under which it is
  // registered, or -1 when the editor refuses it.
  virtual int AddNotifier(const IntfPtr<IOTANotifier>& notifier) = 0;
  // Removes the notifier of that index; an index not registered is ignored.
  virtual void RemoveNotifier(int index) = 0;
  virtual String GetFileName() = 0;
  virtual bool GetModified() = 0;
  // The module the editor belongs to.
  virtual IntfPtr<IOTAModule> GetModule() = 0;
  // Marks the editor modified; false when it cannot be.
  virtual bool MarkModified() = 0;
  // Brings the editor's page to the front (it becomes the current page of its module).
  virtual void Show() = 0;
};

class IOTAModule : public virtual IInterface {
  QM_INTERFACE(IInterface, "{D51CB91E-1DEB-4955-8AAA-168934214AF7}")
  // The index under which the notifier is registered, or -1.
  virtual int AddNotifier(const IntfPtr<IOTAModuleNotifier>& notifier) = 0;
  virtual void RemoveNotifier(int index) = 0;
  // Adds the module's class to its project's type library interface; false when nothing was
  // done (a module without a type library).
  virtual bool AddToInterface() = 0;
  // Closes the module and its editors; false when it stays open.
  virtual bool Close() = 0;
  // Saves the module; childrenOnly saves only its file editors' files, forceSave saves
  // unmodified files too. False when nothing was saved.
  virtual bool Save(bool childrenOnly, bool forceSave) = 0;
  virtual String GetFileName() = 0;
  virtual void SetFileName(const String& fileName) = 0;
  // The name of the file system the module's files are read and written through; "" for the
  // ordinary file system.
  virtual String GetFileSystem() = 0;
  virtual void SetFileSystem(const String& fileSystem) = 0;
  // The module's file editors, from 0 (unit, form, header for a C++ unit). An index out of
  // range gives null.
  virtual int GetModuleFileCount() = 0;
  virtual IntfPtr<IOTAEditor> GetModuleFileEditor(int index) = 0;
  // The projects the module belongs to. An index out of range gives null.
  virtual int GetOwnerCount() = 0;
  virtual IntfPtr<IOTAProject> GetOwner(int index) = 0;
  // True when the module declares co-classes (automation objects).
  virtual bool HasCoClasses() = 0;
};

// ---------------------------------------------------------------------------------------------
// Source editors: a buffer of text, its views, readers and writers.

// Reads the buffer's bytes.
class IOTAEditReader : public virtual IInterface {
  QM_INTERFACE(IInterface, "{341DDE6A-9644-43CF-8001-B606C6E55C51}")
  // Copies up to `count` bytes from linear position `position` into `buffer` and returns how
  // many it copied: fewer than count (0 included) at the end of the buffer. Never reads past
  // the end; adds no terminating zero.
  virtual int GetText(int position, char* buffer, int count) = 0;
};

// Changes the buffer by walking it once from its start. CopyTo and DeleteTo take positions of
// the buffer as it was when the writer was made, never behind the writer's position;
// OTAEndOfBuffer (or any position past the end) means the end. An undoable writer's changes
// form one undo step, closed when it is released.
class IOTAEditWriter : public virtual IInterface {
  QM_INTERFACE(IInterface, "{AC4CB27C-B09D-4C1E-A32E-701F1E0724AD}")
  // Keeps the text up to `position` and moves the writer there.
  virtual void CopyTo(int position) = 0;
  // Removes the text from the writer's position up to `position`.
  virtual void DeleteTo(int position) = 0;
  // Inserts the zero-terminated text at the writer's position, exactly as given (its line
  // breaks are not converted).
  virtual void Insert(const char* text) = 0;
  // The writer's position in the buffer as it was when the writer was made.
  virtual int GetPosition() = 0;
  // The character position the writer stands at in the buffer as it is now.
  virtual TOTACharPos GetCurrentPos() = 0;
};

class IOTAEditorNotifier : public virtual IOTANotifier {
  QM_INTERFACE(IOTANotifier, "{82EAFB09-6BDC-47C2-8513-550534D5FC98}")
  // A view of the editor was made (opInsert) or is going (opRemove).
  virtual void ViewNotification(const IntfPtr<IOTAEditView>& view, TOperation operation) = 0;
  // A view of the editor came to the front.
  virtual void ViewActivated(const IntfPtr<IOTAEditView>& view) = 0;
};

class IOTASourceEditor : public virtual IOTAEditor {
  QM_INTERFACE(IOTAEditor, "{F17A7BD1-E07D-11D1-AB0B-00C04FB16FB3}")
  // New readers and writers on the buffer; null when the editor cannot give one.
  virtual IntfPtr<IOTAEditReader> CreateReader() = 0;
  // Changes through this writer cannot be undone; they also discard the undo history.
  virtual IntfPtr<IOTAEditWriter> CreateWriter() = 0;
  virtual IntfPtr<IOTAEditWriter> CreateUndoableWriter() = 0;
  // The views, from 0. An index out of range gives null.
  virtual int GetEditViewCount() = 0;
  virtual IntfPtr<IOTAEditView> GetEditView(int index) = 0;
  // The number of lines: line breaks + 1 (an empty buffer has one line).
  virtual int GetLinesInBuffer() = 0;
  // The block (selection). Stream blocks report 0-based character indexes; a column block's
  // BlockStart.CharIndex is the 1-based column of its first character and BlockAfter.CharIndex
  // the 1-based column just after its last; a line block runs from character 0 of its first
  // line to the end of its last. With nothing selected BlockVisible is false and type and
  // positions keep the last block's values.
  virtual TOTACharPos GetBlockAfter() = 0;
  virtual void SetBlockAfter(const TOTACharPos& value) = 0;
  virtual TOTACharPos GetBlockStart() = 0;
  virtual void SetBlockStart(const TOTACharPos& value) = 0;
  virtual TOTABlockType GetBlockType() = 0;
  virtual void SetBlockType(TOTABlockType value) = 0;
  virtual bool GetBlockVisible() = 0;
  virtual void SetBlockVisible(bool value) = 0;
  // Sets the highlighter; returns the one it had.
  virtual TOTASyntaxHighlighter SetSyntaxHighlighter(TOTASyntaxHighlighter value) = 0;
};

// The options of an edit position's searches. Matching is byte by byte; whole words are runs of
// letters, digits and '_'.
class IOTASearchOptions : public virtual IInterface {
  QM_INTERFACE(IInterface, "{281EF772-2C5F-41E7-907A-7B1ABC42250B}")
  virtual bool GetCaseSensitive() = 0;
  virtual void SetCaseSensitive(bool value) = 0;
  virtual TSearchDirection GetDirection() = 0;
  virtual void SetDirection(TSearchDirection value) = 0;
  // True: the search starts at the edit position; false: at the start (or, backward, the end).
  virtual bool GetFromCursor() = 0;
  virtual void SetFromCursor(bool value) = 0;
  virtual bool GetRegularExpression() = 0;
  virtual void SetRegularExpression(bool value) = 0;
  virtual String GetSearchText() = 0;
  virtual void SetSearchText(const String& value) = 0;
  // True: the whole buffer; false: the block only.
  virtual bool GetWholeFile() = 0;
  virtual void SetWholeFile(bool value) = 0;
  virtual bool GetWordBoundary() = 0;
  virtual void SetWordBoundary(bool value) = 0;
};

// A view's edit position: the caret, which reads and changes the text where it stands. Rows and
// columns count from 1; columns count bytes (tabs are not expanded).
class IOTAEditPosition : public virtual IInterface {
  QM_INTERFACE(IInterface, "{C6401742-3D00-40AD-9FC5-84DCE28DA89B}")
  // Remembers the position (a stack: each Restore takes back the last Save).
  virtual void Save() = 0;
  virtual void Restore() = 0;
  // Moves to column 1 of that line; false when the line does not exist.
  virtual bool GotoLine(int lineNumber) = 0;
  virtual bool Move(int row, int col) = 0;
  virtual bool MoveRelative(int row, int col) = 0;
  virtual bool MoveBOL() = 0;
  virtual bool MoveEOL() = 0;
  virtual bool MoveBOF() = 0;
  virtual bool MoveEOF() = 0;
  // Removes that many bytes forward from the position (a line break counts as one).
  virtual void Delete(int numberOfCharacters) = 0;
  // Removes that many bytes behind the position and moves back over them.
  virtual void BackspaceDelete(int numberOfCharacters) = 0;
  // Inserts the text at the position and moves behind it.
  virtual void InsertText(const String& text) = 0;
  virtual void InsertCharacter(char character) = 0;
  // The byte at the position (0 at the end of the buffer).
  virtual char GetCharacter() = 0;
  virtual int GetRow() = 0;
  virtual int GetColumn() = 0;
  // The number of the last line.
  virtual int GetLastRow() = 0;
  virtual IntfPtr<IOTASearchOptions> GetSearchOptions() = 0;
  // Searches with the search options; on a hit the position moves behind it and the result is
  // true, otherwise the position stays and the result is false.
  virtual bool SearchAgain() = 0;
};

// A view's block: the selection made with the edit position.
class IOTAEditBlock : public virtual IInterface {
  QM_INTERFACE(IInterface, "{0BB0F9A8-39A8-44B8-B4F8-261F6806AA28}")
  virtual void Save() = 0;
  virtual void Restore() = 0;
  // Anchors the block at the edit position / extends it to the edit position.
  virtual void BeginBlock() = 0;
  virtual void EndBlock() = 0;
  // Hides the block (nothing selected).
  virtual void Reset() = 0;
  virtual TOTABlockType GetStyle() = 0;
  virtual void SetStyle(TOTABlockType value) = 0;
  virtual bool GetVisible() = 0;
  virtual void SetVisible(bool value) = 0;
  // The selected text ("" with nothing selected) and its length in bytes.
  virtual String GetText() = 0;
  virtual int GetSize() = 0;
  virtual int GetStartingRow() = 0;
  virtual int GetStartingColumn() = 0;
  virtual int GetEndingRow() = 0;
  virtual int GetEndingColumn() = 0;
  // Puts the text on the clipboard (after what it holds when `append`); false with nothing
  // selected.
  virtual bool Copy(bool append) = 0;
  virtual bool Cut(bool append) = 0;
  // Removes the selected text; false with nothing selected.
  virtual bool Delete() = 0;
};

// The window that shows a view, as a class-library form.
class INTAEditWindow : public virtual IInterface {
  QM_INTERFACE(IInterface, "{302ED532-4EFA-41BB-864E-839BEEB00277}")
  virtual TCustomForm* GetForm() = 0;
};

// The edit window's commands, answered by its views.
class IOTAEditActions : public virtual IInterface {
  QM_INTERFACE(IInterface, "{E1AE20E5-C22C-4132-840A-76AD1D947730}")
  // Closes the page in front.
  virtual void ClosePage() = 0;
  virtual void NextPage() = 0;
  virtual void PreviousPage() = 0;
  // Switches the module's page between its form and its unit.
  virtual void ToggleFormUnit() = 0;
  // Opens the file whose name stands at the caret.
  virtual void OpenFileAtCursor() = 0;
};

// One view of a source editor's buffer.
class IOTAEditView : public virtual IInterface {
  QM_INTERFACE(IInterface, "{2C37AB5E-6BD7-4AB8-B756-C12EFE3C1B3A}")
  // The caret and the view's first shown position.
  virtual TOTAEditPos GetCursorPos() = 0;
  virtual void SetCursorPos(const TOTAEditPos& value) = 0;
  virtual TOTAEditPos GetTopPos() = 0;
  virtual void SetTopPos(const TOTAEditPos& value) = 0;
  // The view's size in columns (cx) and lines (cy).
  virtual TSize GetViewSize() = 0;
  // Conversions. A position beyond its line's end converts to the line's end; a line beyond the
  // last converts to the end of the buffer.
  virtual int CharPosToPos(const TOTACharPos& charPos) = 0;
  virtual TOTACharPos PosToCharPos(int pos) = 0;
  // editPosToCharPos: charPos := editPos converted; otherwise editPos := charPos converted.
  virtual void ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) = 0;
  // The syntax element at that position (a TOTAElement) and the line's flags.
  virtual void GetAttributeAtPos(const TOTAEditPos& editPos, bool isMouseMove, int& element,
                                 int& lineFlag) = 0;
  virtual bool SameView(const IntfPtr<IOTAEditView>& editView) = 0;
  // Scrolls the view so that the caret shows / puts the caret into the shown part.
  virtual void MoveViewToCursor() = 0;
  virtual void MoveCursorToView() = 0;
  // Centres the view on that row and column.
  virtual void Center(int row, int col) = 0;
  // Repaints the view.
  virtual void Paint() = 0;
  // Bookmarks 0 to 19: the position of bookmark n ((0, 0) when it is not set); setting it at the
  // caret, toggling it there, going to it.
  virtual TOTACharPos GetBookmarkPos(int bookmarkId) = 0;
  virtual void BookmarkRecord(int bookmarkId) = 0;
  virtual void BookmarkToggle(int bookmarkId) = 0;
  virtual bool BookmarkGoto(int bookmarkId) = 0;
  virtual IntfPtr<IOTAEditBuffer> GetBuffer() = 0;
  virtual IntfPtr<IOTAEditBlock> GetBlock() = 0;
  virtual IntfPtr<IOTAEditPosition> GetPosition() = 0;
  virtual IntfPtr<INTAEditWindow> GetEditWindow() = 0;
};

// A source editor seen as the buffer of its views.
class IOTAEditBuffer : public virtual IOTASourceEditor {
  QM_INTERFACE(IOTASourceEditor, "{1A7AF30D-8F40-4880-9190-D075BB9E7C89}")
  // The block and edit position of the top view.
  virtual IntfPtr<IOTAEditBlock> GetEditBlock() = 0;
  virtual IntfPtr<IOTAEditPosition> GetEditPosition() = 0;
  virtual IntfPtr<IOTAEditView> GetTopView() = 0;
  virtual bool GetIsReadOnly() = 0;
  virtual void SetIsReadOnly(bool value) = 0;
  // Takes back (puts again) the last undo step; false when there is none.
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
  virtual void ClearUndo() = 0;
};

// ---------------------------------------------------------------------------------------------
// Form editors.

// A stream of the component object model, through which a form editor writes its form
// resource.
class IStream : public virtual IInterface {
  QM_INTERFACE(IInterface, "{0000000C-0000-0000-C000-000000000046}")
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* done) = 0;
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* done) = 0;
  // origin: 0 from the start, 1 from the current position, 2 from the end.
  virtual HRESULT Seek(Int64 offset, DWORD origin, std::uint64_t* newPosition) = 0;
};

// Receives each child of a component (GetChildren); setting `result` false stops the walk.
using TOTAGetChildCallback = void (*)(void* param, const IntfPtr<IOTAComponent>& component,
                                      bool& result);

// A component of a form as the form editor shows it.
//
// Property values travel as untyped pointers to a value of the property's own C++ type: int
// for tkInteger, tkChar and tkEnumeration, Set<E>'s bits as std::uint64_t for tkSet, double for
// tkFloat, Int64 for tkInt64, String for the string kinds, TObject* for tkClass, TMethod for
// tkMethod, Variant for tkVariant. A property index counts the published properties in
// declaration order from 0.
class IOTAComponent : public virtual IInterface {
  QM_INTERFACE(IInterface, "{3C43DA32-3688-41B4-8CBA-BFB1A0B236F3}")
  // The component's class name ("TButton").
  virtual String GetComponentType() = 0;
  virtual TOTAHandle GetComponentHandle() = 0;
  // The component's parent control, or null (the root component has none).
  virtual IntfPtr<IOTAComponent> GetParent() = 0;
  virtual bool IsTControl() = 0;
  virtual int GetPropCount() = 0;
  virtual String GetPropName(int index) = 0;
  virtual TTypeKind GetPropType(int index) = 0;
  // tkUnknown when there is no property of that name.
  virtual TTypeKind GetPropTypeByName(const String& name) = 0;
  // False when there is no such property (and `value` is left alone).
  virtual bool GetPropValue(int index, void* value) = 0;
  virtual bool GetPropValueByName(const String& name, void* value) = 0;
  virtual bool SetProp(int index, const void* value) = 0;
  virtual bool SetPropByName(const String& name, const void* value) = 0;
  // Calls `proc` for each child component; false when the walk was stopped.
  virtual bool GetChildren(void* param, TOTAGetChildCallback proc) = 0;
  // The child controls of a windowed control, from 0.
  virtual int GetControlCount() = 0;
  virtual IntfPtr<IOTAComponent> GetControl(int index) = 0;
  // The components the component owns (the root: the form's components), from 0.
  virtual int GetComponentCount() = 0;
  virtual IntfPtr<IOTAComponent> GetComponent(int index) = 0;
  // Selects the component in the designer, alone or in addition to the selection.
  virtual bool Select(bool addToSelection) = 0;
  virtual bool Focus(bool addToSelection) = 0;
  // Removes the component from the form.
  virtual bool Delete() = 0;
};

// The class-library component behind a form editor's component.
class INTAComponent : public virtual IInterface {
  QM_INTERFACE(IInterface, "{1728EB62-C772-45D3-83B0-DF00B43688F2}")
  virtual TPersistent* GetPersistent() = 0;
  virtual TComponent* GetComponent() = 0;
};

class IOTAFormNotifier : public virtual IOTANotifier {
  QM_INTERFACE(IOTANotifier, "{1E76B6F0-0CAC-45BA-B8A8-586A5DB49A61}")
  // The form's designer came to the front.
  virtual void FormActivated() = 0;
  // The form is about to be written to its file.
  virtual void FormSaving() = 0;
  // A component was renamed, inside the rename that caused it; a new component comes with an
  // empty old name, a deleted one with an empty new name.
  virtual void ComponentRenamed(TOTAHandle componentHandle, const String& oldName,
                                const String& newName) = 0;
};

class IOTAFormEditor : public virtual IOTAEditor {
  QM_INTERFACE(IOTAEditor, "{F17A7BD2-E07D-11D1-AB0B-00C04FB16FB3}")
  // The form itself.
  virtual IntfPtr<IOTAComponent> GetRootComponent() = 0;
  // The form's component of that name (the root included, ignoring case), or null.
  virtual IntfPtr<IOTAComponent> FindComponent(const String& name) = 0;
  virtual IntfPtr<IOTAComponent> GetComponentFromHandle(TOTAHandle componentHandle) = 0;
  // The selected components, in selection order.
  virtual int GetSelCount() = 0;
  virtual IntfPtr<IOTAComponent> GetSelComponent(int index) = 0;
  // The component a new component would be placed on (the selected container, else the form).
  virtual IntfPtr<IOTAComponent> GetCreateParent() = 0;
  // A new component of that class name on `container` (null: the create parent), with those
  // bounds; null when the class is not registered.
  virtual IntfPtr<IOTAComponent> CreateComponent(const IntfPtr<IOTAComponent>& container,
                                                 const String& typeName, int x, int y, int w,
                                                 int h) = 0;
  // Writes the form as a binary form resource into the stream.
  virtual void GetFormResource(const IntfPtr<IStream>& stream) = 0;
};

// The form editor's class-library side. Its identifier differs in IDE 5.
class INTAFormEditor : public virtual IInterface {
#if QM_IDE_VERSION == 5
  QM_INTERFACE(IInterface, "{34B2E2CF-E36F-11D1-AB0E-00C04FB16FB3}")
#else
  QM_INTERFACE(IInterface, "{56931EB9-329A-D411-87C6-9B2730412200}")
#endif
  // The designer of the form; null while the form has none.
  virtual IntfPtr<IDesigner> GetFormDesigner() = 0;
  // Writes the form as a binary form resource into the class-library stream.
  virtual void GetFormResource(TStream* stream) = 0;
};

#endif  // QM_OTA_TOOLSAPIMODULES_H
