#include "EditorBuffer.h"

#include "rtl/Classes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr int ChunkSize = 65536;

int Clamp(int value, int low, int high) noexcept {
  return std::min(std::max(value, low), high);
}

std::int16_t Saturate16(int value) noexcept {
  return static_cast<std::int16_t>(std::min(value, int{std::numeric_limits<std::int16_t>::max()}));
}

bool IsBreakByte(char c) noexcept {
  return c == '\r' || c == '\n';
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TLineStarts

void TLineStarts::Reset(std::vector<int>&& starts) {
  FStarts.Assign(std::move(starts));
  FStepLine = 0;
  FStepLength = 0;
}

int TLineStarts::LineOf(int pos) const noexcept {
  int low = 0;
  int high = Lines() - 1;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (Start(middle) <= pos)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

// Moves the step boundary up to `upTo`, applying the pending shift to the entries it passes.
void TLineStarts::ApplyStep(int upTo) noexcept {
  if (FStepLength != 0) FStarts.AddDelta(FStepLine + 1, upTo - FStepLine, FStepLength);
  FStepLine = upTo;
  if (FStepLine >= Lines()) {
    FStepLine = Lines();
    FStepLength = 0;
  }
}

// Moves the step boundary down to `downTo`, taking the pending shift out of the entries it
// passes (they now lie after the boundary).
void TLineStarts::BackStep(int downTo) noexcept {
  if (FStepLength != 0) FStarts.AddDelta(downTo + 1, FStepLine - downTo, -FStepLength);
  FStepLine = downTo;
}

void TLineStarts::Shift(int line, int delta) noexcept {
  if (delta == 0) return;
  if (FStepLength == 0) {
    FStepLine = line;
    FStepLength = delta;
  } else if (line >= FStepLine) {
    ApplyStep(line);
    FStepLength += delta;
  } else if (line >= FStepLine - Lines() / 10) {
    // Close below the boundary: moving it back costs less than applying it everywhere.
    BackStep(line);
    FStepLength += delta;
  } else {
    ApplyStep(Lines());
    FStepLine = line;
    FStepLength = delta;
  }
}

void TLineStarts::InsertLine(int line, int start) {
  if (FStepLine < line) ApplyStep(line);
  FStarts.Insert(line, start);
  ++FStepLine;
}

void TLineStarts::RemoveLines(int line, int count) noexcept {
  if (count <= 0) return;
  if (FStepLine < line + count - 1) ApplyStep(line + count - 1);
  FStarts.Delete(line, count);
  FStepLine -= count;
}

// ---------------------------------------------------------------------------------------------
// TEditBuffer: files

void TEditBuffer::Load(const char* data, std::size_t size) {
  std::size_t crlf = 0, lf = 0, cr = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\r') {
      if (i + 1 < size && data[i + 1] == '\n') {
        ++crlf;
        ++i;
      } else {
        ++cr;
      }
    } else if (data[i] == '\n') {
      ++lf;
    }
  }
  TLineBreak style = lbCRLF;
  if (crlf == 0 && cr == 0 && lf > 0) style = lbLF;
  if (crlf == 0 && lf == 0 && cr > 0) style = lbCR;
  const bool convert = style != lbCRLF;
  const std::size_t newSize = size + (convert ? lf + cr : 0);
  if (newSize > static_cast<std::size_t>(EditorBuffer::MaxLength))
    throw EOutOfMemory(EditorBuffer::STextTooLarge);

  std::vector<char> text;
  text.reserve(newSize);
  std::vector<int> starts;
  starts.reserve(crlf + lf + cr + 2);
  starts.push_back(0);
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (convert && IsBreakByte(c)) {
      text.push_back('\r');
      text.push_back('\n');
      starts.push_back(static_cast<int>(text.size()));
      continue;
    }
    text.push_back(c);
    if (c == '\n' || (c == '\r' && (i + 1 == size || data[i + 1] != '\n')))
      starts.push_back(static_cast<int>(text.size()));
  }
  starts.push_back(static_cast<int>(text.size()));

  FText.Assign(std::move(text));
  FLines.Reset(std::move(starts));
  FLineBreak = style;
  ClearUndo();
  FModified = false;
  ++FChangeCount;
}

void TEditBuffer::LoadFromStream(TStream& stream) {
  String data;
  std::vector<char> chunk(ChunkSize);
  for (;;) {
    const int n = stream.Read(chunk.data(), ChunkSize);
    if (n <= 0) break;
    if (data.size() + static_cast<std::size_t>(n) >
        static_cast<std::size_t>(EditorBuffer::MaxLength))
      throw EOutOfMemory(EditorBuffer::STextTooLarge);
    data.append(chunk.data(), static_cast<std::size_t>(n));
  }
  Load(data);
}

// Writes the text, each CR LF as the line break style says: with CR LF the buffer's two halves
// go out as they are; a conversion gathers the pieces between dropped bytes into chunks.
void TEditBuffer::WriteFile(void (*write)(void* sink, const char* data, int count),
                            void* sink) const {
  const int length = GetLength();
  if (FLineBreak == lbCRLF) {
    FText.ForEachPiece(0, length, [&](const char* p, int n) { write(sink, p, n); });
    return;
  }
  std::vector<char> chunk(ChunkSize);
  int filled = 0;
  auto emit = [&](int from, int to) {
    FText.ForEachPiece(from, to - from, [&](const char* p, int n) {
      while (n > 0) {
        const int room = std::min(n, ChunkSize - filled);
        std::memcpy(chunk.data() + filled, p, static_cast<std::size_t>(room));
        filled += room;
        p += room;
        n -= room;
        if (filled == ChunkSize) {
          write(sink, chunk.data(), filled);
          filled = 0;
        }
      }
    });
  };
  int written = 0;  // the text before this position is written (or dropped)
  int pos = 0;
  while (pos < length) {
    const int cr = FText.Find('\r', pos);
    if (cr + 1 >= length) break;
    if (FText[cr + 1] == '\n') {
      // lbLF drops the CR of the pair, lbCR its LF.
      const int drop = FLineBreak == lbLF ? cr : cr + 1;
      emit(written, drop);
      written = drop + 1;
      pos = cr + 2;
    } else {
      pos = cr + 1;
    }
  }
  emit(written, length);
  if (filled > 0) write(sink, chunk.data(), filled);
}

String TEditBuffer::Save() const {
  String result;
  result.reserve(static_cast<std::size_t>(GetLength()));
  WriteFile(
      [](void* sink, const char* data, int count) {
        static_cast<String*>(sink)->append(data, static_cast<std::size_t>(count));
      },
      &result);
  return result;
}

void TEditBuffer::SaveToStream(TStream& stream) const {
  WriteFile([](void* sink, const char* data,
               int count) { static_cast<TStream*>(sink)->WriteBuffer(data, count); },
            &stream);
}

// ---------------------------------------------------------------------------------------------
// TEditBuffer: reading and lines

char TEditBuffer::GetChar(int pos) const noexcept {
  return pos >= 0 && pos < GetLength() ? FText[pos] : '\0';
}

int TEditBuffer::GetText(int pos, char* buffer, int count) const noexcept {
  if (!buffer || count <= 0) return 0;
  pos = Clamp(pos, 0, GetLength());
  const int n = std::min(count, GetLength() - pos);
  FText.Copy(pos, n, buffer);
  return n;
}

String TEditBuffer::GetText() const {
  return GetText(0, GetLength());
}

String TEditBuffer::GetText(int pos, int count) const {
  pos = Clamp(pos, 0, GetLength());
  count = Clamp(count, 0, GetLength() - pos);
  String result(static_cast<std::size_t>(count), '\0');
  FText.Copy(pos, count, result.data());
  return result;
}

bool TEditBuffer::StartsLine(int pos) const noexcept {
  const char before = FText[pos - 1];
  return before == '\n' || (before == '\r' && (pos == GetLength() || FText[pos] != '\n'));
}

int TEditBuffer::LineEnd0(int line) const noexcept {
  if (line >= FLines.Lines() - 1) return GetLength();
  const int next = FLines.Start(line + 1);
  const bool crlf = next >= 2 && FText[next - 1] == '\n' && FText[next - 2] == '\r';
  return next - (crlf ? 2 : 1);
}

int TEditBuffer::GetLineStart(int line) const noexcept {
  if (line < 1) return 0;
  if (line > GetLineCount()) return GetLength();
  return FLines.Start(line - 1);
}

int TEditBuffer::GetLineEnd(int line) const noexcept {
  if (line < 1) return 0;
  if (line > GetLineCount()) return GetLength();
  return LineEnd0(line - 1);
}

String TEditBuffer::GetLineText(int line) const {
  if (line < 1 || line > GetLineCount()) return String();
  const int start = FLines.Start(line - 1);
  return GetText(start, LineEnd0(line - 1) - start);
}

int TEditBuffer::GetLineFromPos(int pos) const noexcept {
  return FLines.LineOf(Clamp(pos, 0, GetLength())) + 1;
}

// ---------------------------------------------------------------------------------------------
// TEditBuffer: conversions

int TEditBuffer::CharPosToPos(const TOTACharPos& charPos) const noexcept {
  if (charPos.Line < 1) return 0;
  if (charPos.Line > GetLineCount()) return GetLength();
  const int start = FLines.Start(charPos.Line - 1);
  const int end = LineEnd0(charPos.Line - 1);
  return start + Clamp(charPos.CharIndex, 0, end - start);
}

TOTACharPos TEditBuffer::PosToCharPos(int pos) const noexcept {
  pos = Clamp(pos, 0, GetLength());
  const int line = FLines.LineOf(pos);
  const int start = FLines.Start(line);
  // A position on the line's break belongs to the line's end.
  const int index = std::min(pos, LineEnd0(line)) - start;
  return TOTACharPos{Saturate16(index), line + 1};
}

TOTACharPos TEditBuffer::EditPosToCharPos(const TOTAEditPos& editPos) const noexcept {
  if (editPos.Line < 1) return TOTACharPos{0, 1};
  if (editPos.Line > GetLineCount()) return PosToCharPos(GetLength());
  const int length = GetLineLength(editPos.Line);
  return TOTACharPos{Saturate16(Clamp(editPos.Col - 1, 0, length)), editPos.Line};
}

TOTAEditPos TEditBuffer::CharPosToEditPos(const TOTACharPos& charPos) const noexcept {
  if (charPos.Line < 1) return TOTAEditPos{1, 1};
  if (charPos.Line > GetLineCount()) return CharPosToEditPos(PosToCharPos(GetLength()));
  const int length = GetLineLength(charPos.Line);
  return TOTAEditPos{Saturate16(Clamp(charPos.CharIndex, 0, length) + 1), charPos.Line};
}

// ---------------------------------------------------------------------------------------------
// TEditBuffer: changes

void TEditBuffer::Insert(int pos, const char* text, int count) {
  if (!text || count <= 0) return;
  if (count > EditorBuffer::MaxLength - GetLength())
    throw EOutOfMemory(EditorBuffer::STextTooLarge);
  InsertBytes(Clamp(pos, 0, GetLength()), text, count);
}

void TEditBuffer::Insert(int pos, const String& text) {
  if (text.size() > static_cast<std::size_t>(EditorBuffer::MaxLength))
    throw EOutOfMemory(EditorBuffer::STextTooLarge);
  Insert(pos, text.data(), static_cast<int>(text.size()));
}

void TEditBuffer::Delete(int pos, int count) {
  pos = Clamp(pos, 0, GetLength());
  count = Clamp(count, 0, GetLength() - pos);
  if (count > 0) DeleteBytes(pos, count);
}

void TEditBuffer::InsertBytes(int pos, const char* text, int count) {
  // Everything that can fail (room for the bytes and the new lines, the undo record) comes
  // before the first change, so a failure leaves buffer, index and history as they were.
  const int breaks = static_cast<int>(std::count_if(text, text + count, IsBreakByte));
  FText.Reserve(count);
  FLines.Reserve(breaks + 1);
  if (!FReplaying) {
    if (FCollectUndo)
      Record(true, pos, String(text, static_cast<std::size_t>(count)));
    else
      ClearUndo();
  }

  const int line = FLines.LineOf(pos);
  FText.Insert(pos, text, count);
  FLines.Shift(line, count);
  // The start at pos depends on the byte before it and the first inserted byte: inserting
  // between the CR and the LF of a pair makes the CR a break of its own; inserting an LF behind
  // a lone CR joins them into a pair.
  int at = line;
  if (pos > 0) {
    const bool had = FLines.Start(line) == pos;
    const bool is = StartsLine(pos);
    if (had && !is) {
      FLines.RemoveLines(line, 1);
      at = line - 1;
    } else if (!had && is) {
      FLines.InsertLine(line + 1, pos);
      at = line + 1;
    }
  }
  // The breaks inside the text; its last CR pairs with an LF that follows it in the buffer. The
  // starts behind the text are those of the bytes behind it, which keep their neighbours.
  const int end = pos + count;
  for (int i = 0; i < count; ++i) {
    const char c = text[i];
    const bool pairs =
        i + 1 < count ? text[i + 1] == '\n' : end < GetLength() && FText[end] == '\n';
    if (c == '\n' || (c == '\r' && !pairs)) FLines.InsertLine(++at, pos + i + 1);
  }
  FModified = true;
  ++FChangeCount;
}

void TEditBuffer::DeleteBytes(int pos, int count) {
  FLines.Reserve(1);
  if (!FReplaying) {
    if (FCollectUndo)
      Record(false, pos, GetText(pos, count));
    else
      ClearUndo();
  }

  // The lines that start inside the deleted bytes or right behind them join the line of pos.
  const int first = FLines.LineOf(pos);
  const int last = FLines.LineOf(pos + count);
  FLines.RemoveLines(first + 1, last - first);
  FLines.Shift(first, -count);
  FText.Delete(pos, count);
  // The start at pos depends on the byte before it and the one that now follows it.
  if (pos > 0) {
    const bool had = FLines.Start(first) == pos;
    const bool is = StartsLine(pos);
    if (had && !is)
      FLines.RemoveLines(first, 1);
    else if (!had && is)
      FLines.InsertLine(first + 1, pos);
  }
  FModified = true;
  ++FChangeCount;
}

// ---------------------------------------------------------------------------------------------
// TEditBuffer: undo

void TEditBuffer::Record(bool isInsert, int pos, String text) {
  if (FDone < FSteps.size())
    FSteps.erase(FSteps.begin() + static_cast<std::ptrdiff_t>(FDone), FSteps.end());
  TUndoAction action{isInsert, pos, std::move(text)};
  if (FGroupDepth > 0 && FGroupHasStep) {
    FSteps.back().Actions.push_back(std::move(action));
  } else {
    FSteps.emplace_back();
    FSteps.back().Actions.push_back(std::move(action));
    FGroupHasStep = FGroupDepth > 0;
  }
  FDone = FSteps.size();
}

void TEditBuffer::BeginUndoGroup() noexcept {
  if (FGroupDepth++ == 0) FGroupHasStep = false;
}

void TEditBuffer::EndUndoGroup() {
  if (FGroupDepth == 0) throw EInvalidOperation(EditorBuffer::SNoUndoGroup);
  if (--FGroupDepth == 0) FGroupHasStep = false;
}

void TEditBuffer::ClearUndo() noexcept {
  FSteps.clear();
  FDone = 0;
  FGroupHasStep = false;
}

namespace {
// Marks the buffer as replaying its history for the duration of one undo or redo.
class TReplay {
 public:
  explicit TReplay(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TReplay() { FFlag = false; }
  TReplay(const TReplay&) = delete;
  TReplay& operator=(const TReplay&) = delete;

 private:
  bool& FFlag;
};
}  // namespace

bool TEditBuffer::Undo() {
  if (FGroupDepth > 0) throw EInvalidOperation(EditorBuffer::SUndoInGroup);
  if (FDone == 0) return false;
  const TUndoStep& step = FSteps[FDone - 1];
  TReplay replay(FReplaying);
  for (auto it = step.Actions.rbegin(); it != step.Actions.rend(); ++it) {
    const int size = static_cast<int>(it->Text.size());
    if (it->IsInsert)
      DeleteBytes(it->Pos, size);
    else
      InsertBytes(it->Pos, it->Text.data(), size);
  }
  --FDone;
  return true;
}

bool TEditBuffer::Redo() {
  if (FGroupDepth > 0) throw EInvalidOperation(EditorBuffer::SUndoInGroup);
  if (FDone == FSteps.size()) return false;
  const TUndoStep& step = FSteps[FDone];
  TReplay replay(FReplaying);
  for (const TUndoAction& action : step.Actions) {
    const int size = static_cast<int>(action.Text.size());
    if (action.IsInsert)
      InsertBytes(action.Pos, action.Text.data(), size);
    else
      DeleteBytes(action.Pos, size);
  }
  ++FDone;
  return true;
}

// ---------------------------------------------------------------------------------------------
// TEditBufferCursor

TEditBufferCursor::TEditBufferCursor(TEditBuffer& buffer, bool undoable)
    : FBuffer(buffer),
      FUndoable(undoable),
      FOriginalLength(buffer.GetLength()),
      FChangeCount(buffer.GetChangeCount()) {
  if (FUndoable) FBuffer.BeginUndoGroup();
}

TEditBufferCursor::~TEditBufferCursor() {
  // The group is this cursor's own; the check keeps a stray EndUndoGroup elsewhere from making
  // the destructor raise.
  if (FUndoable && FBuffer.GetUndoGroupDepth() > 0) FBuffer.EndUndoGroup();
}

void TEditBufferCursor::Check() const {
  if (FBuffer.GetChangeCount() != FChangeCount)
    throw EInvalidOperation(EditorBuffer::SWriterOutdated);
}

int TEditBufferCursor::Target(int pos) const {
  Check();
  const int target = Clamp(pos, 0, FOriginalLength);
  if (target < FPosition) throw EInvalidOperation(EditorBuffer::SWriterBackwards);
  return target;
}

namespace {
// Turns the buffer's undo collection off for one change of a cursor that is not undoable.
class TNoUndo {
 public:
  TNoUndo(TEditBuffer& buffer, bool active) : FBuffer(buffer), FSaved(buffer.GetUndoCollection()) {
    if (active) FBuffer.SetUndoCollection(false);
  }
  ~TNoUndo() { FBuffer.SetUndoCollection(FSaved); }
  TNoUndo(const TNoUndo&) = delete;
  TNoUndo& operator=(const TNoUndo&) = delete;

 private:
  TEditBuffer& FBuffer;
  bool FSaved;
};
}  // namespace

void TEditBufferCursor::CopyTo(int pos) {
  FPosition = Target(pos);
}

void TEditBufferCursor::DeleteTo(int pos) {
  const int target = Target(pos);
  if (target == FPosition) return;
  {
    TNoUndo noUndo(FBuffer, !FUndoable);
    FBuffer.Delete(GetBufferPos(), target - FPosition);
  }
  FDelta -= target - FPosition;
  FPosition = target;
  FChangeCount = FBuffer.GetChangeCount();
}

void TEditBufferCursor::Insert(const char* text, int count) {
  Check();
  if (!text || count <= 0) return;
  {
    TNoUndo noUndo(FBuffer, !FUndoable);
    FBuffer.Insert(GetBufferPos(), text, count);
  }
  FDelta += count;
  FChangeCount = FBuffer.GetChangeCount();
}
