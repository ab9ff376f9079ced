/*
 * Stands in for the IDE's editors, modules, projects and services with objects in memory, so that
 * tests can set their state and read back what was done to them. A TFakeIDE holds modules and
 * windows, a module holds its source and form editors, and a source editor holds one Buffer that
 * its readers, writers, views, positions and blocks work on. The cursor lives in the view, while
 * the selected block lives in the editor and is shared by its views. AddModule and AddEditor set
 * the links back to the owner that Close and GetModule depend on. Interfaces that TFakeIDE does
 * not answer itself go to the real host, if it has one.
 */
#include "OTAFakes.h"

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Clipbrd.h"
#include "vcl/Menus.h"

#include <algorithm>
#include <cstring>

// Of these classes only the editor control lists published properties. Each is bound to a getter
// and is read-only, so a value changes only through the state behind its getter, such as the
// cursor of the shown view.
QM_DEFINE_CLASS(TFakeReader)
QM_DEFINE_CLASS(TFakeWriter)
QM_DEFINE_CLASS(TFakeSourceEditor)
QM_DEFINE_CLASS(TFakeView)
QM_DEFINE_CLASS(TFakePosition)
QM_DEFINE_CLASS(TFakeBlock)
QM_DEFINE_CLASS(TFakeEditorControl,
                QM_PUBLISHED_READONLY(TFakeEditorControl, CaretX, GetCaretX),
                QM_PUBLISHED_READONLY(TFakeEditorControl, CaretY, GetCaretY),
                QM_PUBLISHED_READONLY(TFakeEditorControl, CharXIndex, GetCharXIndex),
                QM_PUBLISHED_READONLY(TFakeEditorControl, LineText, GetLineText),
                QM_PUBLISHED_READONLY(TFakeEditorControl, HotlinkText, GetHotlinkText),
                QM_PUBLISHED_READONLY(TFakeEditorControl, LineCount, GetLineCount),
                QM_PUBLISHED_READONLY(TFakeEditorControl, LinesInWindow, GetLinesInWindow),
                QM_PUBLISHED_READONLY(TFakeEditorControl, SearchAfter, GetSearchAfter),
                QM_PUBLISHED_READONLY(TFakeEditorControl, SearchBegin, GetSearchBegin),
                QM_PUBLISHED_READONLY(TFakeEditorControl, TopLine, GetTopLine))
QM_DEFINE_CLASS(TFakeEditWindow)
QM_DEFINE_CLASS(TFakeFormEditor)
QM_DEFINE_CLASS(TFakeDesigner)
QM_DEFINE_CLASS(TFakeModule)
QM_DEFINE_CLASS(TFakeOptions)
QM_DEFINE_CLASS(TFakeProject)
QM_DEFINE_CLASS(TFakeProjectGroup)
QM_DEFINE_CLASS(TFakeDebugger)
QM_DEFINE_CLASS(TFakeFileSystem)
QM_DEFINE_CLASS(TFakeIDE)
QM_DEFINE_CLASS(TFakeToolServices)

// ---- Readers and writers --------------------------------------------------------------------
TFakeReader::TFakeReader(TFakeSourceEditor* editor) : FKeep(editor), FEditor(editor) {}

// Each call is counted and its position logged before the read, so a test can check how the text
// was fetched as well as what came back.
int TFakeReader::GetText(int position, char* buffer, int count) {
  ++FEditor->ReadCount;
  FEditor->ReadPositions.push_back(position);
  return FEditor->Buffer.GetText(position, buffer, count);
}

// The writer keeps one cursor for its whole life, so successive inserts go through the same
// cursor. The undoable flag is handed to it, and nothing else differs between the two kinds of
// writer.
TFakeWriter::TFakeWriter(TFakeSourceEditor* editor, bool undoable)
    : FKeep(editor),
      FEditor(editor),
      FCursor(std::make_unique<TEditBufferCursor>(editor->Buffer, undoable)) {}

TFakeWriter::~TFakeWriter() = default;

// The length comes from strlen, so the text must be zero-terminated and ends at its first zero
// character.
void TFakeWriter::Insert(const char* text) {
  FCursor->Insert(text, static_cast<int>(std::strlen(text)));
}

// ---- Source editor --------------------------------------------------------------------------
TFakeSourceEditor::TFakeSourceEditor(const String& fileName, const String& text)
    : FFileName(fileName) {
  Buffer.Load(text);
}

TFakeSourceEditor::~TFakeSourceEditor() = default;

// The answer is the notifier's slot in the list, which RemoveNotifier takes. Slots are not reused:
// after three registrations and one removal the next notifier gets 3.
int TFakeSourceEditor::AddNotifier(const IntfPtr<IOTANotifier>& notifier) {
  Notifiers.push_back(notifier);
  return static_cast<int>(Notifiers.size()) - 1;
}

// The slot is emptied, not erased, so the indices handed out for later notifiers stay valid. Code
// that walks Notifiers must therefore expect null entries. An index out of range is ignored.
void TFakeSourceEditor::RemoveNotifier(int index) {
  if (index >= 0 && index < static_cast<int>(Notifiers.size())) Notifiers[index].reset();
}

IntfPtr<IOTAModule> TFakeSourceEditor::GetModule() { return Module; }

void TFakeSourceEditor::Show() { ++ShowCount; }

// With GivesReader off the answer is null, which lets a test drive its caller into the path for an
// editor without a reader. GivesWriter does the same for both kinds of writer.
IntfPtr<IOTAEditReader> TFakeSourceEditor::CreateReader() {
  if (!GivesReader) return nullptr;
  return new TFakeReader(this);
}

IntfPtr<IOTAEditWriter> TFakeSourceEditor::CreateWriter() {
  if (!GivesWriter) return nullptr;
  return new TFakeWriter(this, false);
}

IntfPtr<IOTAEditWriter> TFakeSourceEditor::CreateUndoableWriter() {
  if (!GivesWriter) return nullptr;
  return new TFakeWriter(this, true);
}

IntfPtr<IOTAEditView> TFakeSourceEditor::GetEditView(int index) {
  if (index < 0 || index >= GetEditViewCount()) return nullptr;
  return Views[static_cast<std::size_t>(index)].get();
}

// Answers the highlighter that was set before, so the caller can put it back later.
TOTASyntaxHighlighter TFakeSourceEditor::SetSyntaxHighlighter(TOTASyntaxHighlighter value) {
  return std::exchange(Highlighter, value);
}

// Block, position and top view are taken from the view that was added first, whichever view a
// window shows. An editor without views answers null to all three.
IntfPtr<IOTAEditBlock> TFakeSourceEditor::GetEditBlock() {
  return Views.empty() ? nullptr : Views.front()->GetBlock();
}

IntfPtr<IOTAEditPosition> TFakeSourceEditor::GetEditPosition() {
  return Views.empty() ? nullptr : Views.front()->GetPosition();
}

IntfPtr<IOTAEditView> TFakeSourceEditor::GetTopView() {
  return Views.empty() ? nullptr : IntfPtr<IOTAEditView>(Views.front().get());
}

// Views holds the reference that keeps the new view alive, and the plain pointer returned is good
// only as long as that lasts. Adding a view also makes it the one its window shows; without a
// window it is just stored.
TFakeView* TFakeSourceEditor::AddView(TFakeEditWindow* window) {
  Views.push_back(new TFakeView(this, window));
  if (window) window->ShowView(Views.back().get());
  return Views.back().get();
}

// ---- Views, positions, blocks ---------------------------------------------------------------
TFakeView::TFakeView(TFakeSourceEditor* editor, TFakeEditWindow* window)
    : Editor(editor), Window(window) {}

int TFakeView::CharPosToPos(const TOTACharPos& charPos) {
  return Editor->Buffer.CharPosToPos(charPos);
}

TOTACharPos TFakeView::PosToCharPos(int pos) { return Editor->Buffer.PosToCharPos(pos); }

// The flag picks the direction, and only the other position is written: true reads editPos and
// sets charPos, false reads charPos and sets editPos.
void TFakeView::ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) {
  if (editPosToCharPos)
    charPos = Editor->Buffer.EditPosToCharPos(editPos);
  else
    editPos = Editor->Buffer.CharPosToEditPos(charPos);
}

IntfPtr<IOTAEditBuffer> TFakeView::GetBuffer() { return Editor; }
// Each call makes a new block object, as GetPosition does for positions. They keep no selection or
// cursor of their own, so two objects from the same view see each other's changes.
IntfPtr<IOTAEditBlock> TFakeView::GetBlock() { return new TFakeBlock(this); }
IntfPtr<IOTAEditPosition> TFakeView::GetPosition() { return new TFakePosition(this); }
IntfPtr<INTAEditWindow> TFakeView::GetEditWindow() { return Window; }
void TFakeView::ToggleFormUnit() { Actions.push_back("ToggleFormUnit"); }

TFakePosition::TFakePosition(TFakeView* view) : FKeep(view), FView(view) {}

// Saved cursors form a stack in the view, so nested saves are undone in reverse order, even
// through another position object. With nothing saved the cursor stays where it is.
void TFakePosition::Restore() {
  if (FView->SavedCursors.empty()) return;
  FView->Cursor = FView->SavedCursors.back();
  FView->SavedCursors.pop_back();
}

// The cursor is kept as line and column, so its offset is worked out from the buffer's present
// text at each call. An edit before the cursor can thus change the offset without the cursor being
// touched.
int TFakePosition::Pos() { return FView->Editor->Buffer.EditPosToPos(FView->Cursor); }

void TFakePosition::MoveTo(int pos) { FView->Cursor = FView->Editor->Buffer.PosToEditPos(pos); }

// Lines count from 1. A line outside the buffer is refused and leaves the cursor alone; a valid
// one puts it in column 1.
bool TFakePosition::GotoLine(int lineNumber) {
  if (lineNumber < 1 || lineNumber > GetLastRow()) return false;
  FView->Cursor = TOTAEditPos{1, lineNumber};
  return true;
}

// The arguments come row first, but TOTAEditPos takes the column first. The row must exist, while
// the column is only checked from below, so the cursor may stand beyond the end of its line.
bool TFakePosition::Move(int row, int col) {
  if (row < 1 || row > GetLastRow() || col < 1) return false;
  FView->Cursor = TOTAEditPos{static_cast<std::int16_t>(col), row};
  return true;
}

bool TFakePosition::MoveEOL() {
  // The end of a line is the column behind its last character: a line of length 3 gives column 4,
  // an empty one column 1.
  const int length = FView->Editor->Buffer.GetLineLength(GetRow());
  return Move(GetRow(), length + 1);
}

bool TFakePosition::MoveEOF() {
  MoveTo(FView->Editor->Buffer.GetLength());
  return true;
}

// A line break (CR LF, CR or LF) counts as one character.
void TFakePosition::Delete(int numberOfCharacters) {
  TEditBuffer& buffer = FView->Editor->Buffer;
  const int from = Pos();
  int to = from;
  // Walks forward one character at a time and stops at the end of the buffer. In "ab\r\ncd" from
  // offset 1, three characters take the end to 2, then 4 over the CR LF, then 5, so four bytes go.
  // The cursor needs no move, as the text goes from behind it.
  for (int i = 0; i < numberOfCharacters && to < buffer.GetLength(); ++i)
    to += buffer.GetChar(to) == '\r' && buffer.GetChar(to + 1) == '\n' ? 2 : 1;
  buffer.Delete(from, to - from);
}

void TFakePosition::BackspaceDelete(int numberOfCharacters) {
  const int to = Pos();
  // Cut off at the start of the buffer: at offset 2, a request for 5 characters removes 2.
  const int from = std::max(0, to - numberOfCharacters);
  FView->Editor->Buffer.Delete(from, to - from);
  // The stored line and column do not follow the edit, so the cursor is set anew to where the
  // removed text began.
  MoveTo(from);
}

void TFakePosition::InsertText(const String& text) {
  // The offset is taken before the insertion, since the line and column could mean another place
  // afterwards. Inserting 3 characters at offset 4 leaves the cursor at 7, behind the new text.
  const int at = Pos();
  FView->Editor->Buffer.Insert(at, text);
  MoveTo(at + static_cast<int>(text.size()));
}

char TFakePosition::GetCharacter() { return FView->Editor->Buffer.GetChar(Pos()); }

int TFakePosition::GetLastRow() { return FView->Editor->Buffer.GetLineCount(); }

TFakeBlock::TFakeBlock(TFakeView* view) : FKeep(view), FView(view) {}

// The saved states are stacked in the view, although the values come from the editor. The order of
// the four values must match the fields of TBlockState, which Restore reads by name.
void TFakeBlock::Save() {
  FView->SavedBlocks.push_back(
      {Ed().BlockStart, Ed().BlockAfter, Ed().BlockType, Ed().BlockVisible});
}

void TFakeBlock::Restore() {
  if (FView->SavedBlocks.empty()) return;
  const TFakeView::TBlockState s = FView->SavedBlocks.back();
  FView->SavedBlocks.pop_back();
  Ed().BlockStart = s.Start;
  Ed().BlockAfter = s.After;
  Ed().BlockType = s.Type;
  Ed().BlockVisible = s.Visible;
}

// Both ends start at the cursor, so the block is empty until EndBlock moves its second end. The
// cursor is an edit position and the block's ends are character positions, hence the conversion.
// The block's type stays as it was.
void TFakeBlock::BeginBlock() {
  const TOTACharPos at = Ed().Buffer.EditPosToCharPos(FView->Cursor);
  Ed().BlockStart = Ed().BlockAfter = at;
  Ed().BlockVisible = true;
}

void TFakeBlock::EndBlock() {
  Ed().BlockAfter = Ed().Buffer.EditPosToCharPos(FView->Cursor);
  Ed().BlockVisible = true;
}

void TFakeBlock::Range(int& first, int& last) {
  TEditBuffer& buffer = Ed().Buffer;
  switch (Ed().BlockType) {
    case btLine:
      first = buffer.GetLineStart(Ed().BlockStart.Line);
      last = buffer.GetLineStart(Ed().BlockAfter.Line + 1);
      break;
    case btInclusive:
      first = buffer.CharPosToPos(Ed().BlockStart);
      last = std::min(buffer.GetLength(), buffer.CharPosToPos(Ed().BlockAfter) + 1);
      break;
    default:
      first = buffer.CharPosToPos(Ed().BlockStart);
      last = buffer.CharPosToPos(Ed().BlockAfter);
  }
  // A block whose end lies before its start becomes an empty range, so callers never compute a
  // negative length.
  if (last < first) last = first;
}

String TFakeBlock::GetText() {
  if (!Ed().BlockVisible) return String();
  TEditBuffer& buffer = Ed().Buffer;
  // A column block has no single range of offsets, so its text is put together line by line.
  if (Ed().BlockType == btColumn) {
    String text;
    for (int line = Ed().BlockStart.Line; line <= Ed().BlockAfter.Line; ++line) {
      const String s = buffer.GetLineText(line);
      // Character indices count from 1, and both limits are cut to the line's length. With columns
      // 2 to 4 over "abcd", "x" and "efgh", the limits are 1 and 3, then 1 and 1 for the short
      // line, then 1 and 3, which gives "bc\r\n\r\nfg".
      const std::size_t from = std::min<std::size_t>(Ed().BlockStart.CharIndex - 1, s.size());
      const std::size_t to = std::min<std::size_t>(Ed().BlockAfter.CharIndex - 1, s.size());
      // The break goes before each line but the first, so the text does not end with one, and a
      // line too short for the block still counts as an empty line.
      if (line > Ed().BlockStart.Line) text += "\r\n";
      if (to > from) text += s.substr(from, to - from);
    }
    return text;
  }
  int first, last;
  Range(first, last);
  return buffer.GetText(first, last - first);
}

bool TFakeBlock::Copy(bool append) {
  if (!Ed().BlockVisible) return false;
  TClipboard* clipboard = Clipbrd::Clipboard();
  // When appending, the clipboard's present text comes first and the block's text follows
  // directly, with no separator. A hidden block never gets here and leaves the clipboard alone.
  clipboard->SetAsText((append ? clipboard->GetAsText() : String()) + GetText());
  return true;
}

// The copy must come first, since Delete removes the text and hides the block. If the copy fails,
// nothing is deleted.
bool TFakeBlock::Cut(bool append) { return Copy(append) && Delete(); }

bool TFakeBlock::Delete() {
  if (!Ed().BlockVisible) return false;
  int first, last;
  Range(first, last);
  Ed().Buffer.Delete(first, last - first);
  // Hiding the block makes a second Delete answer false instead of removing whatever text has
  // moved into the old range.
  Ed().BlockVisible = false;
  return true;
}

// ---- Edit windows ---------------------------------------------------------------------------
int TFakeEditorControl::GetCaretX() const { return Shown ? Shown->Cursor.Col : 0; }
int TFakeEditorControl::GetCaretY() const { return Shown ? Shown->Cursor.Line : 0; }
// The cursor's column counts from 1 and this index from 0, so column 5 gives 4. Without a shown
// view the answer is 0, the same as for column 1.
int TFakeEditorControl::GetCharXIndex() const { return Shown ? Shown->Cursor.Col - 1 : 0; }
String TFakeEditorControl::GetLineText() const {
  return Shown ? Shown->Editor->Buffer.GetLineText(Shown->Cursor.Line) : String();
}
int TFakeEditorControl::GetLineCount() const {
  return Shown ? Shown->Editor->Buffer.GetLineCount() : 0;
}
int TFakeEditorControl::GetLinesInWindow() const { return Shown ? Shown->Size.cy : 0; }
int TFakeEditorControl::GetTopLine() const { return Shown ? Shown->Top.Line : 0; }

TFakeEditWindow::TFakeEditWindow(bool withEditor) : Form(new TForm(Application)) {
  // Takes the lowest number whose name is free among the Application's components. The form is
  // owned by Application, so windows still alive are found there, and the number of a destroyed
  // window can come back.
  for (int n = 1;; ++n) {
    const String name = "EditWindow_" + SysUtils::IntToStr(n);
    if (!Application->FindComponent(name)) {
      Form->SetName(name);
      break;
    }
  }
  if (withEditor) {
    Control = new TFakeEditorControl(Form);
    Control->SetName("Editor");
  }
  (new TPopupMenu(Form))->SetName("EditorLocalMenu");
}

// The form owns the editor control and the popup menu, so deleting it frees them as well; Control
// must not be used after this.
TFakeEditWindow::~TFakeEditWindow() { delete Form; }

// ---- Form editors ---------------------------------------------------------------------------
int TFakeFormEditor::AddNotifier(const IntfPtr<IOTANotifier>&) { return 0; }
IntfPtr<IOTAModule> TFakeFormEditor::GetModule() { return Module; }
void TFakeFormEditor::Show() { ++ShowCount; }
IntfPtr<IDesigner> TFakeFormEditor::GetFormDesigner() { return Designer; }

// ---- Modules and projects -------------------------------------------------------------------
int TFakeModule::AddNotifier(const IntfPtr<IOTAModuleNotifier>& notifier) {
  Notifiers.push_back(notifier);
  return static_cast<int>(Notifiers.size()) - 1;
}

void TFakeModule::RemoveNotifier(int index) {
  if (index >= 0 && index < static_cast<int>(Notifiers.size())) Notifiers[index].reset();
}

// Only a module that was given to an IDE through AddModule can be closed; another one answers
// false. The module leaves the IDE's list and, if it was the current one, that place is emptied
// too.
bool TFakeModule::Close() {
  if (!IDE) return false;
  auto& modules = IDE->Modules;
  modules.erase(std::remove(modules.begin(), modules.end(), IntfPtr<IOTAModule>(this)),
                modules.end());
  if (IDE->Current == IntfPtr<IOTAModule>(this)) IDE->Current.reset();
  return true;
}

// A ReportedCount of 0 or more overrides the true number of editors, which lets a module report
// fewer files than it holds.
int TFakeModule::GetModuleFileCount() {
  return ReportedCount >= 0 ? ReportedCount : static_cast<int>(Editors.size());
}

IntfPtr<IOTAEditor> TFakeModule::GetModuleFileEditor(int index) {
  // The check is against the editors really held, not the reported count, so an editor beyond that
  // count can still be reached by its index. The entry itself may be null.
  if (index < 0 || index >= static_cast<int>(Editors.size())) return nullptr;
  return Editors[static_cast<std::size_t>(index)];
}

IntfPtr<IOTAProject> TFakeModule::GetOwner(int index) {
  if (index < 0 || index >= GetOwnerCount()) return nullptr;
  return Owners[static_cast<std::size_t>(index)];
}

// Source and form editors get a link back to this module, which their GetModule answers. Any other
// editor is stored without one.
void TFakeModule::AddEditor(const IntfPtr<IOTAEditor>& editor) {
  Editors.push_back(editor);
  if (auto* source = dynamic_cast<TFakeSourceEditor*>(editor.get())) source->Module = this;
  if (auto* form = dynamic_cast<TFakeFormEditor*>(editor.get())) form->Module = this;
}

Variant TFakeOptions::GetOptionValue(const String& valueName) {
  // Uses find so that asking for an unknown option gives an empty Variant without adding an entry
  // to Values.
  auto it = Values.find(valueName);
  return it == Values.end() ? Variant() : it->second;
}

void TFakeOptions::SetOptionValue(const String& valueName, const Variant& value) {
  Values[valueName] = value;
}

IntfPtr<IOTAModuleInfo> TFakeProject::GetModule(int index) {
  if (index < 0 || index >= GetModuleCount()) return nullptr;
  return Infos[static_cast<std::size_t>(index)];
}

IntfPtr<IOTAProject> TFakeProjectGroup::GetProject(int index) {
  if (index < 0 || index >= GetProjectCount()) return nullptr;
  return Projects[static_cast<std::size_t>(index)];
}

// ---- Services -------------------------------------------------------------------------------
TFakeIDE::TFakeIDE(const IntfPtr<IBorlandIDEServices>& host) : Host(host) {}

HRESULT TFakeIDE::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  // Refusals come before everything else, so a test can hide an interface even if this object, the
  // debugger or the host would supply it.
  if (std::find(Refused.begin(), Refused.end(), iid) != Refused.end()) return E_NOINTERFACE;
  // The debugger services are a separate object, so the request is handed on to it.
  if (iid == IOTADebuggerServices::IID) return Debugger->QueryInterface(iid, obj);
  if (QMQueryInterfaces<IBorlandIDEServices, IOTAModuleServices70, IOTAEditorServices,
                        IOTAActionServices, IOTAMessageServices, IOTAPackageServices,
                        IOTAServices70>(this, iid, obj))
    return S_OK;
  // With a host, anything not answered so far is left to it entirely; the base class is asked only
  // when there is none.
  if (Host) return Host->QueryInterface(iid, obj);
  return TInterfacedObject::QueryInterface(iid, obj);
}

// Names are compared without regard to case, first the module's own and then those of its editors,
// so a header finds the module of its unit. Editor entries may be null and are skipped. The first
// match in list order wins.
IntfPtr<IOTAModule> TFakeIDE::FindModule(const String& fileName) {
  for (const IntfPtr<IOTAModule>& module : Modules) {
    if (SysUtils::CompareText(module->GetFileName(), fileName) == 0) return module;
    // The IDE knows every file of its modules, whatever it reports through the module.
    if (auto* fake = dynamic_cast<TFakeModule*>(module.get()))
      for (const IntfPtr<IOTAEditor>& editor : fake->Editors)
        if (editor && SysUtils::CompareText(editor->GetFileName(), fileName) == 0) return module;
  }
  return nullptr;
}

IntfPtr<IOTAModule> TFakeIDE::GetModule(int index) {
  if (index < 0 || index >= GetModuleCount()) return nullptr;
  return Modules[static_cast<std::size_t>(index)];
}

void TFakeIDE::GetNewModuleAndClassName(const String& prefix, String& unitIdent,
                                        String& className, String& fileName) {
  // The number is fixed and nothing is checked for being taken: the prefix "Form" gives "Form1",
  // "TForm1" and "Form1.cpp" at each call.
  unitIdent = prefix + "1";
  className = "T" + unitIdent;
  fileName = unitIdent + ".cpp";
}

int TFakeIDE::AddFileSystem(const IntfPtr<IOTAFileSystem>& fileSystem) {
  FileSystems.push_back(fileSystem);
  return static_cast<int>(FileSystems.size()) - 1;
}

IntfPtr<IOTAFileSystem> TFakeIDE::FindFileSystem(const String& name) {
  // Looks in order of registration, so of two file systems with the same ID string the earlier one
  // is found.
  for (const IntfPtr<IOTAFileSystem>& fs : FileSystems)
    if (fs && fs->GetIDString() == name) return fs;
  return nullptr;
}

bool TFakeIDE::OpenFile(const String& fileName) {
  // The request is logged before the handler runs, so it shows in Opened even if opening fails.
  // Without an OnOpen handler the answer is false.
  Opened.push_back(fileName);
  return OnOpen && OnOpen(fileName);
}

String TFakeIDE::GetPackageName(int index) {
  if (index < 0 || index >= GetPackageCount()) return String();
  return Packages[static_cast<std::size_t>(index)].first;
}

int TFakeIDE::GetComponentCount(int pkgIndex) {
  if (pkgIndex < 0 || pkgIndex >= GetPackageCount()) return 0;
  return static_cast<int>(Packages[static_cast<std::size_t>(pkgIndex)].second.size());
}

String TFakeIDE::GetComponentName(int pkgIndex, int compIndex) {
  // GetComponentCount answers 0 for a package out of range, so this one check covers both indices.
  if (compIndex < 0 || compIndex >= GetComponentCount(pkgIndex)) return String();
  return Packages[static_cast<std::size_t>(pkgIndex)].second[static_cast<std::size_t>(compIndex)];
}

// Notifiers, registry key and product identifier come from the host, so these calls need one. The
// index is the host's own and must go back through RemoveNotifier here.
int TFakeIDE::AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) {
  return IntfCast<IOTAServices>(Host)->AddNotifier(notifier);
}
void TFakeIDE::RemoveNotifier(int index) { IntfCast<IOTAServices>(Host)->RemoveNotifier(index); }
String TFakeIDE::GetBaseRegistryKey() {
  return IntfCast<IOTAServices>(Host)->GetBaseRegistryKey();
}
String TFakeIDE::GetProductIdentifier() {
  return IntfCast<IOTAServices>(Host)->GetProductIdentifier();
}

// The link to this IDE is what lets the module's Close take it off the list again.
void TFakeIDE::AddModule(const IntfPtr<IOTAModule>& module) {
  Modules.push_back(module);
  if (auto* fake = dynamic_cast<TFakeModule*>(module.get())) fake->IDE = this;
}

TFakeEditWindow* TFakeIDE::NewWindow(bool withEditor) {
  Windows.push_back(new TFakeEditWindow(withEditor));
  return Windows.back().get();
}

// Builds a module named after the first file, with an editor for each file. The source editors
// share one window, and each new view replaces the one shown before, so the last source file ends
// up in view. The module is listed but not made current; that takes a call to Front.
IntfPtr<TFakeModule> TFakeIDE::OpenUnit(const std::vector<std::pair<String, String>>& files,
                                        TFakeEditWindow* window) {
  IntfPtr<TFakeModule> module(new TFakeModule(files.empty() ? String() : files.front().first));
  if (!window) window = NewWindow();
  for (const auto& [name, text] : files) {
    // A form file gets a form editor, which has no view, and its text is not used.
    if (SysUtils::LowerCase(SysUtils::ExtractFileExt(name)) == ".dfm") {
      module->AddEditor(IntfPtr<IOTAEditor>(new TFakeFormEditor(name)));
      continue;
    }
    IntfPtr<TFakeSourceEditor> editor(new TFakeSourceEditor(name, text));
    editor->AddView(window);
    module->AddEditor(IntfPtr<IOTAEditor>(editor));
  }
#if QM_IDE_VERSION == 5
  // That IDE keeps a unit without form as the unit, nothing, and the header, and reports two
  // module files.
  if (module->Editors.size() == 2 && SysUtils::LowerCase(SysUtils::ExtractFileExt(
                                         module->Editors[1]->GetFileName())) == ".h") {
    // The files Unit1.cpp and Unit1.h become Unit1.cpp, null, Unit1.h with a count of 2. A caller
    // that goes by the count meets the null and misses the header, which is still there at index
    // 2.
    module->Editors.insert(module->Editors.begin() + 1, nullptr);
    module->ReportedCount = 2;
  }
#endif
  AddModule(module);
  return module;
}

// Sets the current module and the top view together, and has the view's window show it. A null
// view clears the top view and leaves the windows as they are.
void TFakeIDE::Front(const IntfPtr<IOTAModule>& module, TFakeView* view) {
  Current = module;
  TopView = view;
  if (view && view->Window) view->Window->ShowView(view);
}

// Modules a test still holds lose their link to this IDE before the list is emptied, so a later
// Close answers false instead of reaching into it.
void TFakeIDE::Clear() {
  Current.reset();
  TopView.reset();
  for (const IntfPtr<IOTAModule>& module : Modules)
    if (auto* fake = dynamic_cast<TFakeModule*>(module.get())) fake->IDE = nullptr;
  Modules.clear();
  // Views point at their windows: the windows go after everything that could still show one.
  for (const IntfPtr<TFakeEditWindow>& window : Windows) window->ShowView(nullptr);
  Windows.clear();
}
