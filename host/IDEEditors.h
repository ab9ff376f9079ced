// The IDE model's source editors: the text of one file of a module (a TEditBuffer), its views in
// the edit windows, each view's edit position and block, and the readers and writers an add-in
// makes on the buffer.
//
// Ownership. A module owns its source editors (counted references); a source editor owns its
// views; an edit window owns its window interface. Going the other way every object keeps a
// plain pointer that its owner clears when it lets the object go (Detach), so an add-in that
// still holds an editor or a view after its module closed talks to an object that answers
// "nothing": no module, no views, no window. Readers, writers, edit positions and blocks hold
// their editor or view counted, so they stay usable as long as the add-in holds them.
//
// The model's choices (see also EditorBuffer.h):
// - One block per source editor, shared by its views; the edit position of a view begins and
//   ends it. The block is kept as two edit positions; how they are reported depends on its type:
//   a stream block (inclusive, non-inclusive) reports CharIndex = Col - 1; a column block reports
//   CharIndex = Col, the 1-based column of its first character and the column just after its
//   last; a line block reports character 0 of its first line and the end of its last. Changing
//   the type keeps the edit positions. With nothing selected BlockVisible is false and type and
//   positions stay those of the last block (character 0 of line 1 twice before any block, type
//   non-inclusive).
// - A view's cursor may stand beyond its line's end (the editor's virtual space); text typed or
//   inserted there goes to the line's end. Rows are kept within the buffer's lines.
// - Changes of the text move neither cursors, nor the block, nor bookmarks.
// - Views are 80 columns wide and 40 lines high unless the model sets another size.
#pragma once

#include "EditorBuffer.h"

#include "ota/ToolsAPI.h"
#include "rtl/System.h"

#include <functional>
#include <memory>
#include <vector>

class TEditWindow;
class THostEditView;
class THostModule;
class TIDEModules;

// A source editor's block.
struct THostBlock {
  TOTABlockType Type = btNonInclusive;
  TOTAEditPos Start{1, 1};
  TOTAEditPos End{1, 1};
  bool Visible = false;
};

// ---------------------------------------------------------------------------------------------
class THostSourceEditor : public TInterfacedObject, public virtual IOTAEditBuffer {
  QM_CLASS(THostSourceEditor, TInterfacedObject)
  QM_INTERFACES(IOTAEditBuffer)
 public:
  THostSourceEditor(TIDEModules* ide, THostModule* module, const String& fileName);
  ~THostSourceEditor() override;

  // IOTAEditor. Notifiers: indexes count from 0 and are never reused; a null notifier is
  // refused with -1. The editor calls the IOTAEditorNotifier of each notifier that has one.
  int AddNotifier(const IntfPtr<IOTANotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  String GetFileName() override { return FFileName; }
  bool GetModified() override { return FBuffer.GetModified(); }
  IntfPtr<IOTAModule> GetModule() override;
  bool MarkModified() override;
  // Shows the editor in its module's page of the edit window in front (opening the page there
  // when the module has none) and brings that window and page to the front.
  void Show() override;

  // IOTASourceEditor
  IntfPtr<IOTAEditReader> CreateReader() override;
  IntfPtr<IOTAEditWriter> CreateWriter() override;
  IntfPtr<IOTAEditWriter> CreateUndoableWriter() override;
  int GetEditViewCount() override { return static_cast<int>(FViews.size()); }
  IntfPtr<IOTAEditView> GetEditView(int index) override;
  int GetLinesInBuffer() override { return FBuffer.GetLineCount(); }
  TOTACharPos GetBlockAfter() override;
  void SetBlockAfter(const TOTACharPos& value) override;
  TOTACharPos GetBlockStart() override;
  void SetBlockStart(const TOTACharPos& value) override;
  TOTABlockType GetBlockType() override { return FBlock.Type; }
  void SetBlockType(TOTABlockType value) override;
  bool GetBlockVisible() override { return FBlock.Visible; }
  void SetBlockVisible(bool value) override { FBlock.Visible = value; }
  TOTASyntaxHighlighter SetSyntaxHighlighter(TOTASyntaxHighlighter value) override;

  // IOTAEditBuffer: the block and edit position of the top view (the view in the edit window
  // nearest the front, or view 0); null without views.
  IntfPtr<IOTAEditBlock> GetEditBlock() override;
  IntfPtr<IOTAEditPosition> GetEditPosition() override;
  IntfPtr<IOTAEditView> GetTopView() override;
  bool GetIsReadOnly() override { return FReadOnly; }
  void SetIsReadOnly(bool value) override { FReadOnly = value; }
  bool Undo() override;
  bool Redo() override;
  void ClearUndo() override { FBuffer.ClearUndo(); }

  // --- The model's side ---------------------------------------------------------------------
  TEditBuffer& GetBuffer() noexcept { return FBuffer; }
  THostModule* GetHostModule() const noexcept { return FModule; }
  TOTASyntaxHighlighter GetSyntaxHighlighter() const noexcept { return FHighlighter; }
  void SetFileName(const String& fileName) { FFileName = fileName; }
  // Reads the file into the buffer (EditorBuffer.h: line breaks, undo cleared, not modified).
  // Raises EFOpenError when it cannot be read.
  void LoadFromFile(const String& fileName);
  // Writes the buffer to the file, replacing it whole or not at all, and clears the modified
  // flag. Raises EFCreateError "Cannot create file <name>: <reason>", the flag kept.
  void SaveToFile(const String& fileName);

  // Views: the one in that window, or null; a new one in that window (the editor's notifiers
  // hear of it), removing one (they hear of it before it goes).
  THostEditView* ViewIn(const TEditWindow* window) const;
  THostEditView* AddView(TEditWindow* window);
  void RemoveView(THostEditView* view);
  // Tells the notifiers that the view came to the front.
  void NotifyViewActivated(THostEditView* view);
  // The module lets the editor go: its views are removed (and their notifications sent), its
  // notifiers are told Destroyed and released, and it no longer belongs to a module or an IDE.
  void Detach();

  // The block: its state, its linear extent on the buffer (stream and line blocks), its text
  // and its removal (one undo step; false with nothing selected).
  THostBlock& Block() noexcept { return FBlock; }
  String GetBlockText();
  bool DeleteBlock();

  const std::vector<IntfPtr<IOTANotifier>>& GetNotifiers() const noexcept { return FNotifiers; }
  // Registered notifiers' IOTAEditorNotifier, in registration order (see TIDEServices).
  void ForEachEditorNotifier(const std::function<void(IOTAEditorNotifier&)>& visit);

 private:
  TOTAEditPos ToEditPos(const TOTACharPos& pos) const;
  // The normalized block: start before end (by line, then column; for column blocks each
  // coordinate on its own).
  void NormalizedBlock(TOTAEditPos& start, TOTAEditPos& end) const;
  // The linear range [from, to) of a stream or line block.
  void StreamRange(int& from, int& to) const;

  TIDEModules* FIDE;
  THostModule* FModule;
  String FFileName;
  TEditBuffer FBuffer;
  std::vector<IntfPtr<THostEditView>> FViews;
  std::vector<IntfPtr<IOTANotifier>> FNotifiers;  // by index; removed ones are null
  THostBlock FBlock;
  TOTASyntaxHighlighter FHighlighter;
  bool FReadOnly = false;
};

// ---------------------------------------------------------------------------------------------
// The options of a view's searches. Defaults: case-insensitive, forward, from the cursor, plain
// text, the whole file, no word boundary, no text.
class THostSearchOptions : public TInterfacedObject, public virtual IOTASearchOptions {
  QM_CLASS(THostSearchOptions, TInterfacedObject)
  QM_INTERFACES(IOTASearchOptions)
 public:
  bool GetCaseSensitive() override { return FCaseSensitive; }
  void SetCaseSensitive(bool value) override { FCaseSensitive = value; }
  TSearchDirection GetDirection() override { return FDirection; }
  void SetDirection(TSearchDirection value) override { FDirection = value; }
  bool GetFromCursor() override { return FFromCursor; }
  void SetFromCursor(bool value) override { FFromCursor = value; }
  bool GetRegularExpression() override { return FRegularExpression; }
  void SetRegularExpression(bool value) override { FRegularExpression = value; }
  String GetSearchText() override { return FSearchText; }
  void SetSearchText(const String& value) override { FSearchText = value; }
  bool GetWholeFile() override { return FWholeFile; }
  void SetWholeFile(bool value) override { FWholeFile = value; }
  bool GetWordBoundary() override { return FWordBoundary; }
  void SetWordBoundary(bool value) override { FWordBoundary = value; }

 private:
  bool FCaseSensitive = false;
  TSearchDirection FDirection = sdForward;
  bool FFromCursor = true;
  bool FRegularExpression = false;
  String FSearchText;
  bool FWholeFile = true;
  bool FWordBoundary = false;
};

// ---------------------------------------------------------------------------------------------
// One view of a source editor in an edit window. It answers the window's commands too
// (IOTAEditActions).
class THostEditView : public TInterfacedObject,
                      public virtual IOTAEditView,
                      public virtual IOTAEditActions {
  QM_CLASS(THostEditView, TInterfacedObject)
  QM_INTERFACES(IOTAEditView, IOTAEditActions)
 public:
  static constexpr int BookmarkCount = 20;

  THostEditView(THostSourceEditor* editor, TEditWindow* window);

  // IOTAEditView. The cursor's row is kept within the buffer's lines and its column within
  // 1 .. 32767; the top position's line within 1 .. the last line, its column from 1.
  TOTAEditPos GetCursorPos() override { return FCursor; }
  void SetCursorPos(const TOTAEditPos& value) override;
  TOTAEditPos GetTopPos() override { return FTop; }
  void SetTopPos(const TOTAEditPos& value) override;
  TSize GetViewSize() override;
  int CharPosToPos(const TOTACharPos& charPos) override;
  TOTACharPos PosToCharPos(int pos) override;
  void ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) override;
  // The element under the position, found from its line alone: a comment ("//" before it, or
  // inside "/* */" on the line), a string or character literal, a number, a reserved word of
  // C++, an identifier, a preprocessor line, white space or a symbol. lineFlag is 0.
  void GetAttributeAtPos(const TOTAEditPos& editPos, bool isMouseMove, int& element,
                         int& lineFlag) override;
  bool SameView(const IntfPtr<IOTAEditView>& editView) override;
  void MoveViewToCursor() override;
  void MoveCursorToView() override;
  void Center(int row, int col) override;
  // Repaints: counted (GetPaintCount), nothing is drawn.
  void Paint() override { ++FPaintCount; }
  TOTACharPos GetBookmarkPos(int bookmarkId) override;
  void BookmarkRecord(int bookmarkId) override;
  void BookmarkToggle(int bookmarkId) override;
  bool BookmarkGoto(int bookmarkId) override;
  IntfPtr<IOTAEditBuffer> GetBuffer() override;
  IntfPtr<IOTAEditBlock> GetBlock() override;
  IntfPtr<IOTAEditPosition> GetPosition() override;
  IntfPtr<INTAEditWindow> GetEditWindow() override;

  // IOTAEditActions, on the view's edit window: closing its page in front (the module closes
  // when no other window shows it), the next or previous page, switching the module between its
  // form and its unit, opening the file whose name stands at the cursor (a name between quotes or
  // angle brackets, or the run of name characters there; looked for beside the editor's file,
  // then as given).
  void ClosePage() override;
  void NextPage() override;
  void PreviousPage() override;
  void ToggleFormUnit() override;
  void OpenFileAtCursor() override;

  // --- The model's side ---------------------------------------------------------------------
  THostSourceEditor* GetEditor() const noexcept { return FEditor; }
  TEditWindow* GetWindow() const noexcept { return FWindow; }
  void Detach() noexcept {
    FEditor = nullptr;
    FWindow = nullptr;
  }
  int GetPaintCount() const noexcept { return FPaintCount; }
  void SetViewSize(int columns, int lines);
  // The cursor as a linear position (a column beyond the line's end gives the line's end).
  int GetCursorLinear();

  // The edit position's state, kept here so that every IOTAEditPosition of the view shares it.
  std::vector<TOTAEditPos> SavedPositions;
  std::vector<THostBlock> SavedBlocks;
  IntfPtr<THostSearchOptions> SearchOptions;
  int SearchBegin = -1;
  int SearchAfter = -1;

 private:
  THostSourceEditor* FEditor;
  TEditWindow* FWindow;
  TOTAEditPos FCursor{1, 1};
  TOTAEditPos FTop{1, 1};
  int FColumns = 80;
  int FLines = 40;
  int FPaintCount = 0;
  TOTACharPos FBookmarks[BookmarkCount] = {};
};

// ---------------------------------------------------------------------------------------------
// A view's edit position (a new object on each GetPosition, sharing the view's state).
class THostEditPosition : public TInterfacedObject, public virtual IOTAEditPosition {
  QM_CLASS(THostEditPosition, TInterfacedObject)
  QM_INTERFACES(IOTAEditPosition)
 public:
  explicit THostEditPosition(THostEditView* view) : FView(view) {}

  void Save() override;
  // Takes back the last saved position; nothing when none is saved.
  void Restore() override;
  bool GotoLine(int lineNumber) override { return Move(lineNumber, 1); }
  // False, without moving, for a row outside the buffer's lines or a column below 1.
  bool Move(int row, int col) override;
  bool MoveRelative(int row, int col) override;
  bool MoveBOL() override;
  bool MoveEOL() override;
  bool MoveBOF() override { return Move(1, 1); }
  bool MoveEOF() override;
  void Delete(int numberOfCharacters) override;
  void BackspaceDelete(int numberOfCharacters) override;
  void InsertText(const String& text) override;
  void InsertCharacter(char character) override { InsertText(String(1, character)); }
  char GetCharacter() override;
  int GetRow() override;
  int GetColumn() override;
  int GetLastRow() override;
  IntfPtr<IOTASearchOptions> GetSearchOptions() override;
  // Finds the search text (byte by byte, ignoring ASCII case unless case-sensitive; as whole
  // words when asked; as an ECMAScript regular expression when asked) from the cursor (or the
  // start, or backward the end), within the block when not the whole file. A hit forward puts
  // the cursor behind it, backward at its start, and becomes the view's search hit.
  bool SearchAgain() override;

 private:
  bool Alive() const;
  IntfPtr<THostEditView> FView;
};

// A view's block (a new object on each GetBlock, working on the source editor's block).
class THostEditBlock : public TInterfacedObject, public virtual IOTAEditBlock {
  QM_CLASS(THostEditBlock, TInterfacedObject)
  QM_INTERFACES(IOTAEditBlock)
 public:
  explicit THostEditBlock(THostEditView* view) : FView(view) {}

  void Save() override;
  void Restore() override;
  void BeginBlock() override;
  void EndBlock() override;
  void Reset() override;
  TOTABlockType GetStyle() override;
  void SetStyle(TOTABlockType value) override;
  bool GetVisible() override;
  void SetVisible(bool value) override;
  String GetText() override;
  int GetSize() override { return static_cast<int>(GetText().size()); }
  int GetStartingRow() override;
  int GetStartingColumn() override;
  int GetEndingRow() override;
  int GetEndingColumn() override;
  bool Copy(bool append) override;
  bool Cut(bool append) override;
  bool Delete() override;

 private:
  THostSourceEditor* Editor() const;
  IntfPtr<THostEditView> FView;
};

// ---------------------------------------------------------------------------------------------
// Readers and writers. A writer's Insert takes its text as it is; a null text inserts nothing.
class THostEditReader : public TInterfacedObject, public virtual IOTAEditReader {
  QM_CLASS(THostEditReader, TInterfacedObject)
  QM_INTERFACES(IOTAEditReader)
 public:
  explicit THostEditReader(THostSourceEditor* editor) : FEditor(editor) {}
  int GetText(int position, char* buffer, int count) override;

 private:
  IntfPtr<THostSourceEditor> FEditor;
};

class THostEditWriter : public TInterfacedObject, public virtual IOTAEditWriter {
  QM_CLASS(THostEditWriter, TInterfacedObject)
  QM_INTERFACES(IOTAEditWriter)
 public:
  THostEditWriter(THostSourceEditor* editor, bool undoable);
  // Releasing the writer closes its undo step; the module's notifiers hear Modified when the
  // writer changed the text.
  ~THostEditWriter() override;
  void CopyTo(int position) override;
  void DeleteTo(int position) override;
  void Insert(const char* text) override;
  int GetPosition() override { return FCursor->GetPosition(); }
  TOTACharPos GetCurrentPos() override { return FCursor->GetCurrentPos(); }

 private:
  IntfPtr<THostSourceEditor> FEditor;
  std::unique_ptr<TEditBufferCursor> FCursor;
  bool FChanged = false;
};

// ---------------------------------------------------------------------------------------------
// An edit window's INTAEditWindow: its form, or null once the window is gone.
class THostEditWindowIntf : public TInterfacedObject, public virtual INTAEditWindow {
  QM_CLASS(THostEditWindowIntf, TInterfacedObject)
  QM_INTERFACES(INTAEditWindow)
 public:
  explicit THostEditWindowIntf(TEditWindow* window) : FWindow(window) {}
  TCustomForm* GetForm() override;
  void Detach() noexcept { FWindow = nullptr; }

 private:
  TEditWindow* FWindow;
};
