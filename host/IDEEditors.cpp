/*
 * Backs the Open Tools API's view of a source file: a source editor holds the text buffer, the
 * marked block, the views and the notifiers, and each view holds a cursor, a scroll position and
 * bookmarks. Position and block objects are made on request and keep nothing of their own: they
 * act through their view on the editor's buffer, and saved cursors, saved blocks and search
 * options live on the view. Detaching an editor removes its views first, then tells the notifiers.
 * A view without an editor answers empty values or does nothing, so objects still held elsewhere
 * can be called. Edit positions count columns from 1, character positions from 0 except in column
 * blocks, and linear positions are offsets into the buffer.
 */
#include "IDEEditors.h"

#include "IDEForms.h"
#include "IDEModules.h"

#include "rtl/SettingsIO.h"
#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"
#include "vcl/Graphics.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

using namespace SysUtils;

QM_DEFINE_CLASS(THostSourceEditor)
QM_DEFINE_CLASS(THostSearchOptions)
QM_DEFINE_CLASS(THostEditView)
QM_DEFINE_CLASS(THostEditPosition)
QM_DEFINE_CLASS(THostEditBlock)
QM_DEFINE_CLASS(THostEditReader)
QM_DEFINE_CLASS(THostEditWriter)
QM_DEFINE_CLASS(THostEditWindowIntf)

namespace {
// The largest value the 16-bit column and character index fields can hold. Columns are clamped to
// it before they are narrowed.
constexpr int MaxColumn = 32767;

// One extension and its highlighter. The extension includes the dot and must be in lower case, as
// it is compared exactly with what LowerExt returns.
struct THighlighterRule {
  const char* Ext;
  TOTASyntaxHighlighter Highlighter;
};
constexpr THighlighterRule Highlighters[] = {
    {".cpp", shC}, {".c", shC},       {".h", shC},     {".hpp", shC},    {".cc", shC},
    {".pas", shPascal}, {".dpr", shPascal}, {".sql", shSQL}, {".idl", shIDL},
};

// Takes the first rule whose extension matches; an extension outside the table gives shNone. The
// source editor asks once, in its constructor, and SetSyntaxHighlighter can replace the answer
// later.
TOTASyntaxHighlighter HighlighterFor(const String& fileName) {
  const String ext = IDEModules::LowerExt(fileName);
  for (const THighlighterRule& rule : Highlighters)
    if (ext == rule.Ext) return rule.Highlighter;
  return shNone;
}

// Clamps before narrowing, so that 40000 becomes 32767 instead of wrapping to a negative index,
// and -1 becomes 0.
std::int16_t ToCharIndex(int value) {
  return static_cast<std::int16_t>(std::clamp(value, 0, MaxColumn));
}

// The cast is needed because std::isalnum is undefined for negative values, which a plain char
// above 127 can be.
bool IsWordChar(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return std::isalnum(c) || c == '_';
}

bool EditPosLess(const TOTAEditPos& a, const TOTAEditPos& b) {
  return a.Line != b.Line ? a.Line < b.Line : a.Col < b.Col;
}

// The reserved words GetAttributeAtPos knows (C++).
constexpr const char* ReservedWords[] = {
    "asm",      "auto",      "bool",     "break",    "case",      "catch",    "char",
    "class",    "const",     "continue", "default",  "delete",    "do",       "double",
    "else",     "enum",      "extern",   "false",    "float",     "for",      "friend",
    "goto",     "if",        "inline",   "int",      "long",      "namespace", "new",
    "operator", "private",   "protected", "public",  "register",  "return",   "short",
    "signed",   "sizeof",    "static",   "struct",   "switch",    "template", "this",
    "throw",    "true",      "try",      "typedef",  "typename",  "union",    "unsigned",
    "using",    "virtual",   "void",     "volatile", "while",     "__fastcall", "__property",
    "__published", "__closure",
};

bool IsReservedWord(const String& word) {
  for (const char* w : ReservedWords)
    if (word == w) return true;
  return false;
}

// Reads in binary mode, so that line breaks arrive as the file has them. Failing to open raises
// EFOpenError.
String ReadFileBytes(const String& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFOpenError(Format(RtlConsts::SFOpenError, {fileName}));
  std::ostringstream data;
  // For an empty file this sets the fail state of `data`, not of `in`, so an empty file gives an
  // empty string and no exception.
  data << in.rdbuf();
  if (in.bad()) throw EFOpenError(Format(RtlConsts::SFOpenError, {fileName}));
  return data.str();
}
}  // namespace

// =============================================================================================
// THostSourceEditor

THostSourceEditor::THostSourceEditor(TIDEModules* ide, THostModule* module,
                                     const String& fileName)
    : FIDE(ide), FModule(module), FFileName(fileName), FHighlighter(HighlighterFor(fileName)) {}

// Views are reference counted and may outlive the editor in someone else's hands; detaching them
// keeps them from using it afterwards.
THostSourceEditor::~THostSourceEditor() {
  for (auto& view : FViews) view->Detach();
}

// The index returned is the notifier's place in the list and stays valid until it is removed,
// because RemoveNotifier empties a slot instead of closing the gap. A null notifier is refused
// with -1.
int THostSourceEditor::AddNotifier(const IntfPtr<IOTANotifier>& notifier) {
  if (!notifier) return -1;
  FNotifiers.push_back(notifier);
  return static_cast<int>(FNotifiers.size()) - 1;
}

void THostSourceEditor::RemoveNotifier(int index) {
  if (index < 0 || index >= static_cast<int>(FNotifiers.size())) return;
  // The slot stays, empty, so that the indexes given to other notifiers do not shift. The
  // reference is released when `gone` leaves scope, after the list is already up to date.
  IntfPtr<IOTANotifier> gone = std::move(FNotifiers[static_cast<std::size_t>(index)]);
}

IntfPtr<IOTAModule> THostSourceEditor::GetModule() {
  return FModule ? IntfPtr<IOTAModule>(FModule) : IntfPtr<IOTAModule>();
}

bool THostSourceEditor::MarkModified() {
  FBuffer.SetModified(true);
  if (FModule) FModule->NotifyModified();
  return true;
}

void THostSourceEditor::Show() {
  if (FIDE && FModule) FIDE->ShowSourceEditor(FModule, this);
}

IntfPtr<IOTAEditReader> THostSourceEditor::CreateReader() {
  return IntfPtr<IOTAEditReader>(new THostEditReader(this));
}

// A read-only editor gives no writer, so callers must be ready for null. This writer and the
// undoable one differ only in the flag passed to the buffer cursor.
IntfPtr<IOTAEditWriter> THostSourceEditor::CreateWriter() {
  if (FReadOnly) return nullptr;
  return IntfPtr<IOTAEditWriter>(new THostEditWriter(this, false));
}

IntfPtr<IOTAEditWriter> THostSourceEditor::CreateUndoableWriter() {
  if (FReadOnly) return nullptr;
  return IntfPtr<IOTAEditWriter>(new THostEditWriter(this, true));
}

IntfPtr<IOTAEditView> THostSourceEditor::GetEditView(int index) {
  if (index < 0 || index >= GetEditViewCount()) return nullptr;
  return IntfPtr<IOTAEditView>(FViews[static_cast<std::size_t>(index)].get());
}

void THostSourceEditor::NormalizedBlock(TOTAEditPos& start, TOTAEditPos& end) const {
  start = FBlock.Start;
  end = FBlock.End;
  if (FBlock.Type == btColumn) {
    if (start.Line > end.Line) std::swap(start.Line, end.Line);
    if (start.Col > end.Col) std::swap(start.Col, end.Col);
  } else if (EditPosLess(end, start)) {
    std::swap(start, end);
  }
}

// The meaning of the index depends on the block type: a column block reports the column itself,
// counted from 1, a line block 0, and the others the column less one. ToEditPos must mirror this.
TOTACharPos THostSourceEditor::GetBlockStart() {
  TOTAEditPos start, end;
  NormalizedBlock(start, end);
  switch (FBlock.Type) {
    case btColumn:
      return {ToCharIndex(start.Col), start.Line};
    case btLine:
      return {0, start.Line};
    default:
      return {ToCharIndex(start.Col - 1), start.Line};
  }
}

// Same index rules as GetBlockStart, except that a line block ends at the length of its last line,
// whatever column was marked.
TOTACharPos THostSourceEditor::GetBlockAfter() {
  TOTAEditPos start, end;
  NormalizedBlock(start, end);
  switch (FBlock.Type) {
    case btColumn:
      return {ToCharIndex(end.Col), end.Line};
    case btLine:
      return {ToCharIndex(FBuffer.GetLineLength(end.Line)), end.Line};
    default:
      return {ToCharIndex(end.Col - 1), end.Line};
  }
}

// The way back from GetBlockStart and GetBlockAfter. It goes by the block type at the time of the
// call, so set the type before the start and the end: index 4 becomes column 4 in a column block,
// column 5 in a stream block and column 1 in a line block.
TOTAEditPos THostSourceEditor::ToEditPos(const TOTACharPos& pos) const {
  switch (FBlock.Type) {
    case btColumn:
      return {static_cast<std::int16_t>(std::clamp<int>(pos.CharIndex, 1, MaxColumn)), pos.Line};
    case btLine:
      return {1, pos.Line};
    default:
      return {static_cast<std::int16_t>(std::clamp<int>(pos.CharIndex + 1, 1, MaxColumn)),
              pos.Line};
  }
}

void THostSourceEditor::SetBlockStart(const TOTACharPos& value) {
  FBlock.Start = ToEditPos(value);
}

void THostSourceEditor::SetBlockAfter(const TOTACharPos& value) {
  FBlock.End = ToEditPos(value);
}

// The stored edit positions are kept, so the same two corners then mark text by the new type's
// rules.
void THostSourceEditor::SetBlockType(TOTABlockType value) {
  FBlock.Type = value;
}

// Returns the highlighter that was in use before the call.
TOTASyntaxHighlighter THostSourceEditor::SetSyntaxHighlighter(TOTASyntaxHighlighter value) {
  return std::exchange(FHighlighter, value);
}

// Prefers the view the IDE reports as frontmost and falls back to the oldest one when it names
// none. Null only when the editor has no view.
IntfPtr<IOTAEditView> THostSourceEditor::GetTopView() {
  if (FViews.empty()) return nullptr;
  if (FIDE)
    if (THostEditView* view = FIDE->FrontmostView(*this)) return IntfPtr<IOTAEditView>(view);
  return IntfPtr<IOTAEditView>(FViews.front().get());
}

IntfPtr<IOTAEditBlock> THostSourceEditor::GetEditBlock() {
  IntfPtr<IOTAEditView> top = GetTopView();
  return top ? top->GetBlock() : nullptr;
}

IntfPtr<IOTAEditPosition> THostSourceEditor::GetEditPosition() {
  IntfPtr<IOTAEditView> top = GetTopView();
  return top ? top->GetPosition() : nullptr;
}

bool THostSourceEditor::Undo() {
  if (FReadOnly) return false;
  return FBuffer.Undo();
}

bool THostSourceEditor::Redo() {
  if (FReadOnly) return false;
  return FBuffer.Redo();
}

void THostSourceEditor::LoadFromFile(const String& fileName) {
  // Read completely before the buffer is touched: if the file cannot be opened, the old text
  // stays.
  const String data = ReadFileBytes(fileName);
  FBuffer.Load(data);
}

// The modified flag is cleared only after the write; an exception from it leaves the text marked
// as modified.
void THostSourceEditor::SaveToFile(const String& fileName) {
  SettingsIO::WriteFileOrRaise(fileName, FBuffer.Save());
  FBuffer.SetModified(false);
}

THostEditView* THostSourceEditor::ViewIn(const TEditWindow* window) const {
  for (const auto& view : FViews)
    if (view->GetWindow() == window) return view.get();
  return nullptr;
}

// The view is in the list before the notifiers hear of it, so one that asks the editor for its
// views finds the new one.
THostEditView* THostSourceEditor::AddView(TEditWindow* window) {
  IntfPtr<THostEditView> view(new THostEditView(this, window));
  FViews.push_back(view);
  IntfPtr<IOTAEditView> intf(view.get());
  ForEachEditorNotifier([&](IOTAEditorNotifier& n) { n.ViewNotification(intf, opInsert); });
  return view.get();
}

// The order matters: notifiers run while the view is still listed and attached, then it leaves the
// list, and only then loses its editor. A view that is not listed is ignored, and a quiet IDE
// skips the notification.
void THostSourceEditor::RemoveView(THostEditView* view) {
  auto it = std::find_if(FViews.begin(), FViews.end(),
                         [view](const auto& v) { return v.get() == view; });
  if (it == FViews.end()) return;
  // Holds the view through the notifiers and the erase, which may drop the last other reference;
  // Detach below still needs it.
  IntfPtr<THostEditView> keep = *it;
  if (!FIDE || !FIDE->IsQuiet()) {
    IntfPtr<IOTAEditView> intf(view);
    ForEachEditorNotifier([&](IOTAEditorNotifier& n) { n.ViewNotification(intf, opRemove); });
  }
  // The notifiers may have changed the list.
  FViews.erase(std::remove_if(FViews.begin(), FViews.end(),
                              [view](const auto& v) { return v.get() == view; }),
               FViews.end());
  view->Detach();
}

void THostSourceEditor::NotifyViewActivated(THostEditView* view) {
  IntfPtr<IOTAEditView> intf(view);
  ForEachEditorNotifier([&](IOTAEditorNotifier& n) { n.ViewActivated(intf); });
}

// The views go first, while the IDE pointer and the notifiers are still there for RemoveView to
// use. In a quiet IDE the notifiers are released without being told Destroyed.
void THostSourceEditor::Detach() {
  while (!FViews.empty()) RemoveView(FViews.back().get());
  const bool quiet = FIDE && FIDE->IsQuiet();
  // Taken out of the member first, so that a notifier calling RemoveNotifier from its Destroyed
  // finds an empty list and cannot disturb the loop. They are released from the last to the first.
  std::vector<IntfPtr<IOTANotifier>> notifiers = std::move(FNotifiers);
  FNotifiers.clear();
  if (!quiet)
    for (auto& n : notifiers)
      if (n) n->Destroyed();
  while (!notifiers.empty()) notifiers.pop_back();
  FModule = nullptr;
  FIDE = nullptr;
}

// Visits the registered notifiers that support IOTAEditorNotifier and passes over emptied slots
// and plain notifiers.
void THostSourceEditor::ForEachEditorNotifier(
    const std::function<void(IOTAEditorNotifier&)>& visit) {
  // The count is fixed at the start, so a notifier added during a visit waits for the next round.
  // The second bound in the loop covers a list that shrinks meanwhile.
  const std::size_t count = FNotifiers.size();
  for (std::size_t i = 0; i < count && i < FNotifiers.size(); ++i) {
    // A reference of its own, so that a notifier which removes itself during the visit lives until
    // the visit returns.
    IntfPtr<IOTANotifier> n = FNotifiers[i];
    IntfPtr<IOTAEditorNotifier> editorNotifier;
    if (n && Supports(n, editorNotifier)) visit(*editorNotifier);
  }
}

// Turns a stream or line block into the buffer range [from, to). With "abcd" on the first line,
// columns 2 to 4 give "bc" in a non-inclusive block and "bcd" in an inclusive one. Column blocks
// are no single range, so callers handle them line by line.
void THostSourceEditor::StreamRange(int& from, int& to) const {
  TOTAEditPos start, end;
  NormalizedBlock(start, end);
  if (FBlock.Type == btLine) {
    from = FBuffer.GetLineStart(start.Line);
    // The range runs to the start of the following line, so the last line's break belongs to the
    // block.
    to = FBuffer.GetLineStart(end.Line + 1);
    return;
  }
  from = FBuffer.EditPosToPos(start);
  to = FBuffer.EditPosToPos(end);
  if (FBlock.Type == btInclusive && to < FBuffer.GetLength()) {
    // The character at the end is part of the block; a line break counts as one character.
    if (FBuffer.GetChar(to) == '\r' && FBuffer.GetChar(to + 1) == '\n')
      to += 2;
    else
      ++to;
  }
}

// A hidden block has no text, even though its positions are kept. Column blocks are joined from
// their lines with CR LF, without a break after the last.
String THostSourceEditor::GetBlockText() {
  if (!FBlock.Visible) return String();
  switch (FBlock.Type) {
    case btInclusive:
    case btNonInclusive:
    case btLine: {
      int from = 0, to = 0;
      StreamRange(from, to);
      return FBuffer.GetText(from, to - from);
    }
    case btColumn: {
      TOTAEditPos start, end;
      NormalizedBlock(start, end);
      String text;
      for (int line = start.Line; line <= end.Line && line <= FBuffer.GetLineCount(); ++line) {
        if (line > start.Line) text += "\r\n";
        const String lineText = FBuffer.GetLineText(line);
        // Both ends are cut to the line's length, so short lines give less or nothing: columns 3
        // to 6 take "cde" from "abcdefg", "cd" from "abcd" and nothing from "a". Such a line still
        // gets its break.
        const int from = std::min<int>(start.Col - 1, static_cast<int>(lineText.size()));
        const int to = std::min<int>(end.Col - 1, static_cast<int>(lineText.size()));
        if (to > from) text += lineText.substr(static_cast<std::size_t>(from),
                                               static_cast<std::size_t>(to - from));
      }
      return text;
    }
    default:
      return String();
  }
}

// Deletes the marked text and hides the block, as its positions no longer match the text. The
// cursor is left alone here; THostEditBlock::Delete moves it. Returns false for a hidden block or
// a read-only editor.
bool THostSourceEditor::DeleteBlock() {
  if (!FBlock.Visible || FReadOnly) return false;
  switch (FBlock.Type) {
    case btInclusive:
    case btNonInclusive:
    case btLine: {
      int from = 0, to = 0;
      StreamRange(from, to);
      FBuffer.Delete(from, to - from);
      break;
    }
    case btColumn: {
      TOTAEditPos start, end;
      NormalizedBlock(start, end);
      // Groups the deletions of the separate lines into one step for undo.
      FBuffer.BeginUndoGroup();
      // Goes from the bottom up, so that a deletion does not move the text of lines still to come.
      // Lines past the end of the buffer are skipped.
      for (int line = std::min(end.Line, FBuffer.GetLineCount()); line >= start.Line; --line) {
        const int lineStart = FBuffer.GetLineStart(line);
        const int length = FBuffer.GetLineLength(line);
        const int from = std::min<int>(start.Col - 1, length);
        const int to = std::min<int>(end.Col - 1, length);
        if (to > from) FBuffer.Delete(lineStart + from, to - from);
      }
      FBuffer.EndUndoGroup();
      break;
    }
    default:
      return false;
  }
  FBlock.Visible = false;
  if (FModule) FModule->NotifyModified();
  return true;
}

// =============================================================================================
// THostEditView

THostEditView::THostEditView(THostSourceEditor* editor, TEditWindow* window)
    : FEditor(editor), FWindow(window) {}

// The line is held to lines that exist, but the column may lie beyond the end of its line.
// std::clamp needs an upper bound of at least 1, so the buffer must report one line even when it
// is empty.
void THostEditView::SetCursorPos(const TOTAEditPos& value) {
  if (!FEditor) return;
  const int lines = FEditor->GetBuffer().GetLineCount();
  FCursor.Line = std::clamp(value.Line, 1, lines);
  FCursor.Col = static_cast<std::int16_t>(std::clamp<int>(value.Col, 1, MaxColumn));
}

void THostEditView::SetTopPos(const TOTAEditPos& value) {
  if (!FEditor) return;
  const int lines = FEditor->GetBuffer().GetLineCount();
  FTop.Line = std::clamp(value.Line, 1, lines);
  FTop.Col = static_cast<std::int16_t>(std::clamp<int>(value.Col, 1, MaxColumn));
}

TSize THostEditView::GetViewSize() {
  return TSize{FColumns, FLines};
}

// At least one column and one line: MoveCursorToView clamps between the top and the top plus size
// less one, which would be an inverted range for a size of 0.
void THostEditView::SetViewSize(int columns, int lines) {
  FColumns = std::max(columns, 1);
  FLines = std::max(lines, 1);
}

int THostEditView::CharPosToPos(const TOTACharPos& charPos) {
  return FEditor ? FEditor->GetBuffer().CharPosToPos(charPos) : 0;
}

TOTACharPos THostEditView::PosToCharPos(int pos) {
  return FEditor ? FEditor->GetBuffer().PosToCharPos(pos) : TOTACharPos{};
}

// The flag says which argument is the input; the other is overwritten. Without an editor neither
// is changed.
void THostEditView::ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos,
                               TOTACharPos& charPos) {
  if (!FEditor) return;
  if (editPosToCharPos)
    charPos = FEditor->GetBuffer().EditPosToCharPos(editPos);
  else
    editPos = FEditor->GetBuffer().CharPosToEditPos(charPos);
}

// Splits the position's line into runs from its first character, since an earlier quote or comment
// mark decides what later text is. In "int x = 42; // n" column 9 falls in the run "42" and gives
// atNumber, and column 13 gives atComment. A position outside the line's text counts as white
// space, and lineFlag is 0 in every case.
void THostEditView::GetAttributeAtPos(const TOTAEditPos& editPos, bool isMouseMove,
                                      int& element, int& lineFlag) {
  (void)isMouseMove;
  lineFlag = 0;
  element = atWhiteSpace;
  if (!FEditor) return;
  const String line = FEditor->GetBuffer().GetLineText(editPos.Line);
  const int at = editPos.Col - 1;
  if (at < 0 || at >= static_cast<int>(line.size())) return;
  // Tested before the scan: when the first character that is not blank is '#', the whole line is
  // atPreproc, its indentation, strings and comments included.
  const std::size_t firstText = line.find_first_not_of(" \t");
  if (firstText != String::npos && line[firstText] == '#') {
    element = atPreproc;
    return;
  }
  // Walk the line up to the position, keeping the kind of each run.
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t begin = i;
    int kind = atSymbol;
    const char ch = line[i];
    if (ch == ' ' || ch == '\t') {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      kind = atWhiteSpace;
    } else if (ch == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      i = line.size();
      kind = atComment;
    } else if (ch == '/' && i + 1 < line.size() && line[i + 1] == '*') {
      const std::size_t close = line.find("*/", i + 2);
      i = close == String::npos ? line.size() : close + 2;
      kind = atComment;
    } else if (ch == '"' || ch == '\'') {
      // Skips the opening quote, then looks for the same quote; a backslash takes the next
      // character with it. An unclosed literal runs to the end of the line.
      ++i;
      while (i < line.size() && line[i] != ch) i += line[i] == '\\' ? 2 : 1;
      // Steps over the closing quote. A backslash as the last character has already moved i past
      // the end, so the result is cut to the line's length.
      i = std::min(i + 1, line.size());
      kind = ch == '"' ? atString : atCharacter;
    } else if (std::isdigit(static_cast<unsigned char>(ch))) {
      while (i < line.size() && (IsWordChar(line[i]) || line[i] == '.')) ++i;
      kind = atNumber;
    } else if (IsWordChar(ch)) {
      while (i < line.size() && IsWordChar(line[i])) ++i;
      kind = IsReservedWord(line.substr(begin, i - begin)) ? atReservedWord : atIdentifier;
    } else {
      ++i;
    }
    // The first run that ends beyond the position contains it. Each pass moves i forward by at
    // least one character, so the loop ends.
    if (static_cast<std::size_t>(at) < i) {
      element = kind;
      return;
    }
  }
}

bool THostEditView::SameView(const IntfPtr<IOTAEditView>& editView) {
  // The cast picks the same base subobject that the interface pointer refers to, so the two
  // addresses can be compared.
  return editView.get() == static_cast<IOTAEditView*>(this);
}

void THostEditView::MoveViewToCursor() {
  if (!FEditor) return;
  TOTAEditPos top = FTop;
  if (FCursor.Line < top.Line) top.Line = FCursor.Line;
  if (FCursor.Line >= top.Line + FLines) top.Line = FCursor.Line - FLines + 1;
  if (FCursor.Col < top.Col) top.Col = FCursor.Col;
  if (FCursor.Col >= top.Col + FColumns)
    top.Col = static_cast<std::int16_t>(FCursor.Col - FColumns + 1);
  SetTopPos(top);
}

// The counterpart of MoveViewToCursor: the scroll position stays and the cursor is pulled to the
// nearest visible place. SetCursorPos then holds it to the existing lines when the view reaches
// past the text.
void THostEditView::MoveCursorToView() {
  if (!FEditor) return;
  TOTAEditPos cursor = FCursor;
  cursor.Line = std::clamp(cursor.Line, FTop.Line, FTop.Line + FLines - 1);
  cursor.Col = static_cast<std::int16_t>(
      std::clamp<int>(cursor.Col, FTop.Col, FTop.Col + FColumns - 1));
  SetCursorPos(cursor);
}

// Uses the cursor's line after SetCursorPos has clamped it, not the row passed in. For row 50 in a
// view of 20 lines the top becomes 50 - 10 + 1 = 41, and the view returns to column 1.
void THostEditView::Center(int row, int col) {
  if (!FEditor) return;
  SetCursorPos({static_cast<std::int16_t>(std::clamp(col, 1, MaxColumn)), row});
  SetTopPos({1, std::max(1, FCursor.Line - FLines / 2 + 1)});
}

TOTACharPos THostEditView::GetBookmarkPos(int bookmarkId) {
  if (bookmarkId < 0 || bookmarkId >= BookmarkCount) return {};
  return FBookmarks[bookmarkId];
}

void THostEditView::BookmarkRecord(int bookmarkId) {
  if (!FEditor || bookmarkId < 0 || bookmarkId >= BookmarkCount) return;
  FBookmarks[bookmarkId] = {ToCharIndex(FCursor.Col - 1), FCursor.Line};
}

// Compares lines only: a bookmark on the cursor's line is cleared whatever its column, and one set
// elsewhere moves to the cursor.
void THostEditView::BookmarkToggle(int bookmarkId) {
  if (!FEditor || bookmarkId < 0 || bookmarkId >= BookmarkCount) return;
  if (FBookmarks[bookmarkId].Line == FCursor.Line)
    FBookmarks[bookmarkId] = {};
  else
    BookmarkRecord(bookmarkId);
}

// Adds back the one that BookmarkRecord took off the column. A bookmark on a line beyond the end
// of the text leads to the last line, as SetCursorPos clamps it.
bool THostEditView::BookmarkGoto(int bookmarkId) {
  const TOTACharPos pos = GetBookmarkPos(bookmarkId);
  if (!FEditor || (pos.CharIndex == 0 && pos.Line == 0)) return false;
  SetCursorPos({static_cast<std::int16_t>(pos.CharIndex + 1), pos.Line});
  MoveViewToCursor();
  return true;
}

IntfPtr<IOTAEditBuffer> THostEditView::GetBuffer() {
  return FEditor ? IntfPtr<IOTAEditBuffer>(FEditor) : IntfPtr<IOTAEditBuffer>();
}

// Makes a new object for each call. Blocks saved through one are kept on the view, so another can
// restore them.
IntfPtr<IOTAEditBlock> THostEditView::GetBlock() {
  if (!FEditor) return nullptr;
  return IntfPtr<IOTAEditBlock>(new THostEditBlock(this));
}

IntfPtr<IOTAEditPosition> THostEditView::GetPosition() {
  if (!FEditor) return nullptr;
  return IntfPtr<IOTAEditPosition>(new THostEditPosition(this));
}

IntfPtr<INTAEditWindow> THostEditView::GetEditWindow() {
  if (!FWindow) return nullptr;
  return IntfPtr<INTAEditWindow>(FWindow->GetWindowInterface());
}

int THostEditView::GetCursorLinear() {
  return FEditor ? FEditor->GetBuffer().EditPosToPos(FCursor) : 0;
}

// Closes the front page of the view's window, whichever page that is.
void THostEditView::ClosePage() {
  if (FWindow && FWindow->GetIDE() && FWindow->GetFrontPage() >= 0)
    FWindow->GetIDE()->ClosePage(FWindow, FWindow->GetFrontPage());
}

void THostEditView::NextPage() {
  if (FWindow && FWindow->GetIDE()) FWindow->GetIDE()->CyclePage(FWindow, 1);
}

void THostEditView::PreviousPage() {
  if (FWindow && FWindow->GetIDE()) FWindow->GetIDE()->CyclePage(FWindow, -1);
}

void THostEditView::ToggleFormUnit() {
  if (!FWindow || !FWindow->GetIDE() || FWindow->GetFrontPage() < 0) return;
  FWindow->GetIDE()->ToggleFormUnit(FWindow->GetPage(FWindow->GetFrontPage()).Module);
}

// Finds a file name around the cursor: first text between quotes or angle brackets, otherwise the
// run of file name characters touching the cursor. Nothing is opened when neither gives a name.
void THostEditView::OpenFileAtCursor() {
  if (!FEditor || !FWindow || !FWindow->GetIDE()) return;
  const String line = FEditor->GetBuffer().GetLineText(FCursor.Line);
  const int at = std::min<int>(FCursor.Col - 1, static_cast<int>(line.size()));
  String name;
  // Between quotes or angle brackets around the cursor.
  for (const auto& [open, close] : {std::pair<char, char>{'"', '"'}, {'<', '>'}}) {
    // The opening mark must lie left of the cursor and the closing one at or after it. In
    // "#include <vector>" with the cursor in column 12, the marks are at 9 and 16, which gives
    // "vector".
    const std::size_t before = line.rfind(open, at > 0 ? static_cast<std::size_t>(at - 1) : 0);
    if (before == String::npos || static_cast<int>(before) >= at) continue;
    const std::size_t after = line.find(close, before + 1);
    if (after == String::npos || static_cast<int>(after) < at) continue;
    name = line.substr(before + 1, after - before - 1);
    break;
  }
  if (name.empty()) {
    auto isNameChar = [](char ch) {
      return IsWordChar(ch) || ch == '.' || ch == '/' || ch == '\\' || ch == '-';
    };
    int from = at, to = at;
    while (from > 0 && isNameChar(line[static_cast<std::size_t>(from - 1)])) --from;
    while (to < static_cast<int>(line.size()) && isNameChar(line[static_cast<std::size_t>(to)]))
      ++to;
    name = line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  }
  if (Trim(name).empty()) return;
  // The folder of the edited file is tried first. If nothing is there, the name is passed on as
  // written, which also serves full paths.
  String path = ExtractFilePath(FEditor->GetFileName()) + name;
  if (!FileExists(path)) path = name;
  FWindow->GetIDE()->OpenFile(path);
}

// =============================================================================================
// THostEditPosition

bool THostEditPosition::Alive() const {
  // The position object keeps its view, but the view may have lost its editor; methods that need
  // the buffer check this first.
  return FView->GetEditor() != nullptr;
}

// Saved cursors form a stack on the view, so calls may be nested and the last one saved is
// restored first. All position objects of the view share it.
void THostEditPosition::Save() {
  FView->SavedPositions.push_back(FView->GetCursorPos());
}

void THostEditPosition::Restore() {
  if (FView->SavedPositions.empty()) return;
  const TOTAEditPos pos = FView->SavedPositions.back();
  FView->SavedPositions.pop_back();
  FView->SetCursorPos(pos);
}

// Refuses a target outside the rows or column range and leaves the cursor where it is, where
// SetCursorPos would clamp. A column past the end of the line's text is accepted.
bool THostEditPosition::Move(int row, int col) {
  if (!Alive() || row < 1 || row > GetLastRow() || col < 1 || col > MaxColumn) return false;
  FView->SetCursorPos({static_cast<std::int16_t>(col), row});
  return true;
}

bool THostEditPosition::MoveRelative(int row, int col) {
  const TOTAEditPos cursor = FView->GetCursorPos();
  return Move(cursor.Line + row, cursor.Col + col);
}

bool THostEditPosition::MoveBOL() {
  return Move(FView->GetCursorPos().Line, 1);
}

bool THostEditPosition::MoveEOL() {
  if (!Alive()) return false;
  const int row = FView->GetCursorPos().Line;
  // The column after the last character: a line of 5 characters gives column 6.
  return Move(row, FView->GetEditor()->GetBuffer().GetLineLength(row) + 1);
}

bool THostEditPosition::MoveEOF() {
  if (!Alive()) return false;
  const int last = GetLastRow();
  return Move(last, FView->GetEditor()->GetBuffer().GetLineLength(last) + 1);
}

// A CR LF pair counts as one character. In "ab\r\ncd" with the cursor after "b", deleting 2
// removes the break and "c" and leaves "abd". It stops at the end of the buffer, and a count of 0
// or less deletes nothing.
void THostEditPosition::Delete(int numberOfCharacters) {
  if (!Alive() || FView->GetEditor()->GetIsReadOnly()) return;
  TEditBuffer& buffer = FView->GetEditor()->GetBuffer();
  const int pos = FView->GetCursorLinear();
  int end = pos;
  for (int n = 0; n < numberOfCharacters && end < buffer.GetLength(); ++n)
    end += buffer.GetChar(end) == '\r' && buffer.GetChar(end + 1) == '\n' ? 2 : 1;
  if (end > pos) buffer.Delete(pos, end - pos);
}

// Mirrors Delete towards the start of the buffer, with CR LF again one character; testing for two
// characters first keeps the look back inside the buffer. The cursor goes to `from`, which lies
// before the removed text and so still names the same place.
void THostEditPosition::BackspaceDelete(int numberOfCharacters) {
  if (!Alive() || FView->GetEditor()->GetIsReadOnly()) return;
  TEditBuffer& buffer = FView->GetEditor()->GetBuffer();
  const int pos = FView->GetCursorLinear();
  int from = pos;
  for (int n = 0; n < numberOfCharacters && from > 0; ++n)
    from -= from >= 2 && buffer.GetChar(from - 1) == '\n' && buffer.GetChar(from - 2) == '\r' ? 2
                                                                                               : 1;
  if (from < pos) buffer.Delete(from, pos - from);
  FView->SetCursorPos(buffer.PosToEditPos(from));
}

void THostEditPosition::InsertText(const String& text) {
  if (!Alive() || FView->GetEditor()->GetIsReadOnly() || text.empty()) return;
  TEditBuffer& buffer = FView->GetEditor()->GetBuffer();
  const int pos = FView->GetCursorLinear();
  buffer.Insert(pos, text);
  // Worked out from the linear position, because the inserted text may hold line breaks and so
  // change the cursor's line as well as its column.
  FView->SetCursorPos(buffer.PosToEditPos(pos + static_cast<int>(text.size())));
}

char THostEditPosition::GetCharacter() {
  if (!Alive()) return 0;
  return FView->GetEditor()->GetBuffer().GetChar(FView->GetCursorLinear());
}

int THostEditPosition::GetRow() {
  return FView->GetCursorPos().Line;
}

int THostEditPosition::GetColumn() {
  return FView->GetCursorPos().Col;
}

int THostEditPosition::GetLastRow() {
  return Alive() ? FView->GetEditor()->GetBuffer().GetLineCount() : 0;
}

// Created on first use and kept on the view, so the options last longer than this object and are
// shared by the view's other position objects.
IntfPtr<IOTASearchOptions> THostEditPosition::GetSearchOptions() {
  if (!FView->SearchOptions) FView->SearchOptions = new THostSearchOptions;
  return IntfPtr<IOTASearchOptions>(FView->SearchOptions.get());
}

namespace {
// Works byte by byte and keeps the length, so an offset found in the lowered text is valid in the
// original.
String LowerAscii(String text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}
}  // namespace

// Collects every hit in the search range, then picks the nearest in the search direction. An empty
// search text, a bad regular expression or no hit answers false and leaves the cursor where it
// was.
bool THostEditPosition::SearchAgain() {
  if (!Alive()) return false;
  // Called to make sure the options exist before they are dereferenced.
  GetSearchOptions();
  THostSearchOptions& options = *FView->SearchOptions;
  const String pattern = options.GetSearchText();
  if (pattern.empty()) return false;
  THostSourceEditor* editor = FView->GetEditor();
  TEditBuffer& buffer = editor->GetBuffer();

  int from = 0, to = buffer.GetLength();
  // The search keeps to the block only when the whole file is not asked for and a block is
  // visible; otherwise it covers the whole buffer.
  if (!options.GetWholeFile() && editor->GetBlockVisible()) {
    const TOTACharPos start = editor->GetBlockStart();
    const TOTACharPos after = editor->GetBlockAfter();
    from = buffer.CharPosToPos(start);
    to = std::max(from, buffer.CharPosToPos(after));
  }
  const bool forward = options.GetDirection() == sdForward;
  const int cursor = FView->GetCursorLinear();
  // A cursor outside the range starts at its nearer edge. When the search is not from the cursor,
  // it begins at the range's start going forward and at its end going backward.
  const int start = options.GetFromCursor() ? std::clamp(cursor, from, to) : (forward ? from : to);

  const String text = buffer.GetText(from, to - from);
  const bool caseSensitive = options.GetCaseSensitive();
  const String haystack = caseSensitive ? text : LowerAscii(text);
  const String needle = caseSensitive ? pattern : LowerAscii(pattern);
  // Accepts a hit with no word character on either side: "cat" in "concat" fails because of the
  // "n" before it. Only the range's text is looked at, so an edge of the range counts as a word
  // boundary.
  auto wholeWord = [&](std::size_t begin, std::size_t end) {
    if (!options.GetWordBoundary()) return true;
    const bool before = begin > 0 && IsWordChar(text[begin - 1]);
    const bool after = end < text.size() && IsWordChar(text[end]);
    return !before && !after;
  };

  // Every hit, in order, as [begin, end) within the range.
  std::vector<std::pair<std::size_t, std::size_t>> hits;
  if (options.GetRegularExpression()) {
    auto flags = std::regex::ECMAScript;
    if (!caseSensitive) flags |= std::regex::icase;
    std::regex re;
    try {
      re = std::regex(pattern, flags);
    } catch (std::regex_error&) {
      return false;
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re);
         it != std::sregex_iterator(); ++it) {
      const auto begin = static_cast<std::size_t>(it->position());
      const auto end = begin + static_cast<std::size_t>(it->length());
      // Empty matches, which a pattern such as "x*" gives, are dropped because they would select
      // nothing.
      if (end > begin && wholeWord(begin, end)) hits.emplace_back(begin, end);
    }
  } else {
    // Steps on by one character, so overlapping hits count: "aa" is found in "aaaa" at 0, 1 and 2.
    // Matches of a regular expression do not overlap.
    for (std::size_t at = haystack.find(needle); at != String::npos;
         at = haystack.find(needle, at + 1))
      if (wholeWord(at, at + needle.size())) hits.emplace_back(at, at + needle.size());
  }

  // Hits are offsets within the range, so the starting point is made relative to it here and
  // `from` is added back to the chosen hit.
  const std::size_t local = static_cast<std::size_t>(start - from);
  const std::pair<std::size_t, std::size_t>* hit = nullptr;
  if (forward) {
    for (const auto& h : hits)
      if (h.first >= local) {
        hit = &h;
        break;
      }
  } else {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
      if (it->first < local) {
        hit = &*it;
        break;
      }
  }
  if (!hit) return false;
  const int begin = from + static_cast<int>(hit->first);
  const int end = from + static_cast<int>(hit->second);
  FView->SearchBegin = begin;
  FView->SearchAfter = end;
  // The cursor goes to the far end of the hit in the search direction. With the comparisons above,
  // a repeated search from the cursor then goes on to another hit instead of finding this one
  // again.
  FView->SetCursorPos(buffer.PosToEditPos(forward ? end : begin));
  FView->MoveViewToCursor();
  return true;
}

// =============================================================================================
// THostEditBlock

THostSourceEditor* THostEditBlock::Editor() const {
  return FView->GetEditor();
}

// Copies the whole block: positions, type and visibility. The stack belongs to the view, but the
// block itself is the editor's, so Restore changes it for every view of that editor.
void THostEditBlock::Save() {
  if (Editor()) FView->SavedBlocks.push_back(Editor()->Block());
}

void THostEditBlock::Restore() {
  if (!Editor() || FView->SavedBlocks.empty()) return;
  Editor()->Block() = FView->SavedBlocks.back();
  FView->SavedBlocks.pop_back();
}

// Starts a block of no extent at the cursor, hidden until EndBlock decides whether it marks
// anything.
void THostEditBlock::BeginBlock() {
  if (!Editor()) return;
  THostBlock& block = Editor()->Block();
  block.Start = block.End = FView->GetCursorPos();
  block.Visible = false;
}

void THostEditBlock::EndBlock() {
  if (!Editor()) return;
  THostBlock& block = Editor()->Block();
  block.End = FView->GetCursorPos();
  switch (block.Type) {
    case btLine:
    case btInclusive:
      block.Visible = true;
      break;
    case btColumn:
      block.Visible = block.Start.Col != block.End.Col;
      break;
    default:
      block.Visible = !(block.Start == block.End);
  }
}

void THostEditBlock::Reset() {
  if (Editor()) Editor()->Block().Visible = false;
}

TOTABlockType THostEditBlock::GetStyle() {
  return Editor() ? Editor()->Block().Type : btNonInclusive;
}

void THostEditBlock::SetStyle(TOTABlockType value) {
  if (Editor()) Editor()->Block().Type = value;
}

bool THostEditBlock::GetVisible() {
  return Editor() && Editor()->Block().Visible;
}

void THostEditBlock::SetVisible(bool value) {
  if (Editor()) Editor()->Block().Visible = value;
}

String THostEditBlock::GetText() {
  return Editor() ? Editor()->GetBlockText() : String();
}

int THostEditBlock::GetStartingRow() {
  return Editor() ? Editor()->GetBlockStart().Line : 0;
}

int THostEditBlock::GetStartingColumn() {
  if (!Editor()) return 0;
  const TOTABlockType type = Editor()->Block().Type;
  const int index = Editor()->GetBlockStart().CharIndex;
  // Columns are reported from 1 for every type: a column block's index already counts that way,
  // the others count from 0.
  return type == btColumn ? index : index + 1;
}

int THostEditBlock::GetEndingRow() {
  return Editor() ? Editor()->GetBlockAfter().Line : 0;
}

int THostEditBlock::GetEndingColumn() {
  if (!Editor()) return 0;
  const TOTABlockType type = Editor()->Block().Type;
  const int index = Editor()->GetBlockAfter().CharIndex;
  // The same correction as for the starting column; a line block therefore ends at its last line's
  // length plus one.
  return type == btColumn ? index : index + 1;
}

bool THostEditBlock::Copy(bool append) {
  if (!GetVisible()) return false;
  const String text = GetText();
  // Appending reads the clipboard's text and puts it back with the block's text after it.
  Clipbrd::Clipboard()->SetAsText(append ? Clipbrd::Clipboard()->GetAsText() + text : text);
  return true;
}

bool THostEditBlock::Cut(bool append) {
  return Copy(append) && Delete();
}

bool THostEditBlock::Delete() {
  THostSourceEditor* editor = Editor();
  if (!editor || !editor->GetBlockVisible()) return false;
  // Start and type are read before the deletion and used after it. The start precedes the removed
  // text, so it still names the right place, and the type tells how to turn its index into a
  // column.
  const TOTACharPos start = editor->GetBlockStart();
  const TOTABlockType type = editor->Block().Type;
  if (!editor->DeleteBlock()) return false;
  FView->SetCursorPos(
      {static_cast<std::int16_t>(type == btColumn ? start.CharIndex : start.CharIndex + 1),
       start.Line});
  return true;
}

// =============================================================================================
// Readers, writers, the window interface

int THostEditReader::GetText(int position, char* buffer, int count) {
  return FEditor->GetBuffer().GetText(position, buffer, count);
}

THostEditWriter::THostEditWriter(THostSourceEditor* editor, bool undoable)
    : FEditor(editor),
      FCursor(std::make_unique<TEditBufferCursor>(editor->GetBuffer(), undoable)) {}

// Reports the change once for the writer's lifetime, however many edits it made.
THostEditWriter::~THostEditWriter() {
  // Destroyed first, so that whatever the buffer cursor does at its end is done before the module
  // is told.
  FCursor.reset();
  if (FChanged && FEditor->GetHostModule()) FEditor->GetHostModule()->NotifyModified();
}

void THostEditWriter::CopyTo(int position) {
  FCursor->CopyTo(position);
}

void THostEditWriter::DeleteTo(int position) {
  const int before = FCursor->GetBufferPos();
  const int length = FEditor->GetBuffer().GetLength();
  FCursor->DeleteTo(position);
  // The cursor's DeleteTo returns nothing used here, so a change is seen by comparing the length
  // and the cursor's position before and after. Once set, the flag stays set.
  FChanged = FChanged || FEditor->GetBuffer().GetLength() != length ||
             FCursor->GetBufferPos() != before;
}

void THostEditWriter::Insert(const char* text) {
  // Null or empty text is no change, so a writer that gets nothing else does not report the module
  // as modified.
  if (!text || !*text) return;
  FCursor->Insert(text, static_cast<int>(std::strlen(text)));
  FChanged = true;
}

TCustomForm* THostEditWindowIntf::GetForm() {
  return FWindow;
}
