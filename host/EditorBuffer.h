// The text of one source editor in the IDE model: a gap buffer of bytes with a line-start index,
// undo and redo, the conversions between linear, character and edit positions, and the cursor
// through which the editor's writers walk and change the buffer.
//
// The buffer holds bytes, exactly as they were written into it: writers insert text as given,
// whatever its line breaks. Only loading a file converts: a file whose line breaks are all LF
// (or all CR) is held with CR LF and remembers to save its own breaks back. A line ends at
// CR LF, at a lone CR and at a lone LF; a linear position counts every byte from 0, both bytes of
// CR LF included. Lines count from 1; a character position's CharIndex counts the bytes of its
// line from 0 and an edit position's Col from 1 (tabs are not expanded).
//
// Every change goes through one insert and one delete routine, which record it for undo. The
// gap of the buffer and of the line index stays where the last change was, so changes near each
// other cost what they change, not the length of the buffer; line <-> position conversions are
// logarithmic in the number of lines.
#pragma once

#include "ota/ToolsAPIModules.h"
#include "rtl/System.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class TStream;

namespace EditorBuffer {
// The largest length a buffer may reach: every position, and every position + 1, stays a
// 32-bit integer below the writers' "end of buffer" value.
inline constexpr int MaxLength = 2147483647 - 2;

inline constexpr const char* STextTooLarge = "Text too large for the editor buffer";
inline constexpr const char* SWriterBackwards = "Edit writer cannot move backwards";
inline constexpr const char* SWriterOutdated = "Editor buffer changed outside the edit writer";
inline constexpr const char* SUndoInGroup = "Cannot undo or redo while an undo group is open";
inline constexpr const char* SNoUndoGroup = "No undo group is open";
}  // namespace EditorBuffer

// ---------------------------------------------------------------------------------------------
// A sequence of trivially copyable values in one array with a gap at the last edit point.
template <class T>
class TSplitVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  int Length() const noexcept { return static_cast<int>(FBody.size()) - FGap; }
  T operator[](int index) const noexcept {
    return index < FPart1 ? FBody[Idx(index)] : FBody[Idx(index) + Idx(FGap)];
  }
  void SetValue(int index, T value) noexcept {
    (index < FPart1 ? FBody[Idx(index)] : FBody[Idx(index) + Idx(FGap)]) = value;
  }

  // Takes over `values` as the whole content, the gap at the end.
  void Assign(std::vector<T>&& values) noexcept {
    FBody = std::move(values);
    FPart1 = static_cast<int>(FBody.size());
    FGap = 0;
  }
  // Makes room for `count` more values, so that inserting them cannot fail. The array grows by
  // a quarter at least, so that a run of insertions costs amortized constant time per value.
  void Reserve(int count) {
    if (FGap >= count) return;
    const std::size_t oldSize = FBody.size();
    const std::size_t part2 = oldSize - Idx(FPart1) - Idx(FGap);
    const std::size_t newSize = oldSize + Idx(count) + oldSize / 4 + 64;
    FBody.resize(newSize);
    T* b = FBody.data();
    std::memmove(b + newSize - part2, b + FPart1 + FGap, part2 * sizeof(T));
    FGap = static_cast<int>(newSize - part2) - FPart1;
  }
  void Insert(int index, const T* values, int count) {
    if (count <= 0) return;
    Reserve(count);
    GapTo(index);
    std::memcpy(FBody.data() + FPart1, values, Idx(count) * sizeof(T));
    FPart1 += count;
    FGap -= count;
  }
  void Insert(int index, T value) { Insert(index, &value, 1); }
  void Delete(int index, int count) noexcept {
    if (count <= 0) return;
    GapTo(index);
    FGap += count;
  }
  // Copies `count` values from `index` on into `out`; the gap does not move.
  void Copy(int index, int count, T* out) const noexcept {
    if (count <= 0) return;
    const int first = index < FPart1 ? (index + count <= FPart1 ? count : FPart1 - index) : 0;
    if (first > 0) std::memcpy(out, FBody.data() + index, Idx(first) * sizeof(T));
    if (count > first)
      std::memcpy(out + first, FBody.data() + Idx(index + first) + Idx(FGap),
                  Idx(count - first) * sizeof(T));
  }
  // Calls f(pointer, count) for the contiguous pieces of [index, index + count), in order.
  template <class F>
  void ForEachPiece(int index, int count, F&& f) const {
    if (count <= 0) return;
    if (index < FPart1) {
      const int n = index + count <= FPart1 ? count : FPart1 - index;
      f(FBody.data() + index, n);
      index += n;
      count -= n;
    }
    if (count > 0) f(FBody.data() + Idx(index) + Idx(FGap), count);
  }
  // The index of the first `value` at or after `from`, or Length().
  int Find(T value, int from) const noexcept {
    const int length = Length();
    if (from < FPart1) {
      const T* b = FBody.data();
      const T* hit = std::find(b + from, b + FPart1, value);
      if (hit != b + FPart1) return static_cast<int>(hit - b);
      from = FPart1;
    }
    if (from >= length) return length;
    const T* b = FBody.data() + FGap;
    const T* hit = std::find(b + from, b + length, value);
    return static_cast<int>(hit - b);
  }
  // Adds delta to the values [index, index + count).
  void AddDelta(int index, int count, T delta) noexcept {
    const int end = index + count;
    int i = index;
    for (; i < end && i < FPart1; ++i) FBody[Idx(i)] += delta;
    for (; i < end; ++i) FBody[Idx(i) + Idx(FGap)] += delta;
  }

 private:
  static std::size_t Idx(int i) noexcept { return static_cast<std::size_t>(i); }
  // Moves the gap to `index`; costs |index - FPart1| moved values.
  void GapTo(int index) noexcept {
    T* b = FBody.data();
    if (index < FPart1)
      std::memmove(b + index + FGap, b + index, Idx(FPart1 - index) * sizeof(T));
    else if (index > FPart1)
      std::memmove(b + FPart1, b + FPart1 + FGap, Idx(index - FPart1) * sizeof(T));
    FPart1 = index;
  }

  // Invariants: FBody holds [0, FPart1) of the sequence, then FGap unused slots, then the rest;
  // 0 <= FPart1 <= Length(), FGap >= 0.
  std::vector<T> FBody;
  int FPart1 = 0;
  int FGap = 0;
};

// ---------------------------------------------------------------------------------------------
// The start positions of the lines of a text, numbered from 0, with a lazily applied shift.
class TLineStarts {
 public:
  TLineStarts() { Reset({0, 0}); }
  // `starts` holds each line's start (the first is 0, increasing), then the text's length.
  void Reset(std::vector<int>&& starts);

  int Lines() const noexcept { return FStarts.Length() - 1; }
  // The start of that line (0 <= line <= Lines(); Start(Lines()) is the text's length).
  int Start(int line) const noexcept {
    return FStarts[line] + (line > FStepLine ? FStepLength : 0);
  }
  // The line holding that position: the last line whose start is not after it.
  int LineOf(int pos) const noexcept;

  // The starts after `line` move by delta (text was inserted into or removed from it).
  void Shift(int line, int delta) noexcept;
  // A new line `line` (1 <= line <= Lines()) that starts at `start`.
  void InsertLine(int line, int start);
  // Makes room for `count` more lines, so that inserting them cannot fail.
  void Reserve(int count) { FStarts.Reserve(count); }
  // Removes `count` lines from `line` on (1 <= line, line + count <= Lines()): their text joins
  // the line before.
  void RemoveLines(int line, int count) noexcept;

 private:
  void ApplyStep(int upTo) noexcept;
  void BackStep(int downTo) noexcept;

  // Invariants: FStarts holds Lines() + 1 entries; the real value of entry i is FStarts[i], plus
  // FStepLength when i > FStepLine (a shift not yet applied to the entries after FStepLine).
  // Real values: entry 0 is 0, each line starts after the one before (the last line may start at
  // the text's length), and the last entry is the text's length. 0 <= FStepLine <= Lines().
  TSplitVector<int> FStarts;
  int FStepLine = 0;
  int FStepLength = 0;
};

// ---------------------------------------------------------------------------------------------
class TEditBuffer {
 public:
  // How line breaks are written when the buffer is saved: each CR LF held in the buffer becomes
  // that break; every other byte (lone CRs and LFs included) is written as it is.
  enum TLineBreak { lbCRLF, lbLF, lbCR };

  TEditBuffer() = default;
  TEditBuffer(const TEditBuffer&) = delete;
  TEditBuffer& operator=(const TEditBuffer&) = delete;

  // --- Files ------------------------------------------------------------------------------
  // Replaces the whole text by a file's bytes: no change of the text but a new one, so it is
  // not recorded; it clears the undo history and the modified flag. When every line break of the
  // file is LF (or every one is CR) the breaks are held as CR LF and the line break becomes lbLF
  // (lbCR), so that saving gives the file back; any other file (CR LF, mixed breaks, none) is
  // held as it is, with lbCRLF. Raises EOutOfMemory (STextTooLarge) for a text longer than
  // MaxLength.
  void Load(const char* data, std::size_t size);
  void Load(const String& data) { Load(data.data(), data.size()); }
  // Reads the stream from its position to its end.
  void LoadFromStream(TStream& stream);
  // The file's bytes: the text with its CR LF breaks written as GetLineBreak says.
  String Save() const;
  void SaveToStream(TStream& stream) const;
  TLineBreak GetLineBreak() const noexcept { return FLineBreak; }
  void SetLineBreak(TLineBreak value) noexcept { FLineBreak = value; }

  // --- Reading -----------------------------------------------------------------------------
  int GetLength() const noexcept { return FText.Length(); }
  // The byte at pos, or 0 outside the text.
  char GetChar(int pos) const noexcept;
  // Copies up to `count` bytes from pos on into `buffer`; returns how many it copied (0 at and
  // after the end, for a negative count, or a null buffer). A negative pos reads from 0. Never
  // reads past the end; adds no terminating zero.
  int GetText(int pos, char* buffer, int count) const noexcept;
  String GetText() const;
  String GetText(int pos, int count) const;

  // --- Lines (from 1) -----------------------------------------------------------------------
  // Line breaks + 1: an empty text has one line, a text ending with a break an empty last one.
  int GetLineCount() const noexcept { return FLines.Lines(); }
  // A line before the first gives the buffer's start, one after the last its end.
  int GetLineStart(int line) const noexcept;
  // The position of the line's break (the buffer's end for the last line).
  int GetLineEnd(int line) const noexcept;
  int GetLineLength(int line) const noexcept { return GetLineEnd(line) - GetLineStart(line); }
  // The line's text without its break; "" for a line that does not exist.
  String GetLineText(int line) const;
  // The line holding pos (a position on a line's break belongs to that line); positions are
  // clamped to the text.
  int GetLineFromPos(int pos) const noexcept;

  // --- Conversions --------------------------------------------------------------------------
  // A character index or column beyond its line's end converts to the line's end, a negative
  // one (a column below 1) to its start; a line after the last converts to the buffer's end and
  // one before the first to its start. A CharIndex or Col that would exceed 32767 is 32767.
  int CharPosToPos(const TOTACharPos& charPos) const noexcept;
  TOTACharPos PosToCharPos(int pos) const noexcept;
  TOTACharPos EditPosToCharPos(const TOTAEditPos& editPos) const noexcept;
  TOTAEditPos CharPosToEditPos(const TOTACharPos& charPos) const noexcept;
  int EditPosToPos(const TOTAEditPos& editPos) const noexcept {
    return CharPosToPos(EditPosToCharPos(editPos));
  }
  TOTAEditPos PosToEditPos(int pos) const noexcept { return CharPosToEditPos(PosToCharPos(pos)); }

  // --- Changes ------------------------------------------------------------------------------
  // Inserts the bytes at pos (clamped to the text), exactly as given. Raises EOutOfMemory
  // (STextTooLarge) when the text would exceed MaxLength, changing nothing.
  void Insert(int pos, const char* text, int count);
  void Insert(int pos, const String& text);
  // Deletes up to `count` bytes from pos on (both clamped to the text).
  void Delete(int pos, int count);

  // --- Undo ---------------------------------------------------------------------------------
  // The changes made between the outermost BeginUndoGroup and its EndUndoGroup form one undo
  // step (an empty group none); a change outside any group is a step of its own. Groups nest.
  // EndUndoGroup without an open group raises EInvalidOperation (SNoUndoGroup).
  void BeginUndoGroup() noexcept;
  void EndUndoGroup();
  int GetUndoGroupDepth() const noexcept { return FGroupDepth; }
  // Takes back the last step (puts back the last step taken back); false when there is none.
  // A new change discards the steps that could be put back. Both raise EInvalidOperation
  // (SUndoInGroup) while a group is open.
  bool Undo();
  bool Redo();
  bool CanUndo() const noexcept { return FDone > 0; }
  bool CanRedo() const noexcept { return FDone < FSteps.size(); }
  // The number of steps that can be taken back.
  int GetUndoCount() const noexcept { return static_cast<int>(FDone); }
  void ClearUndo() noexcept;
  // While collection is off, changes are not recorded; as the recorded steps would no longer
  // fit the text, each such change discards the whole history.
  bool GetUndoCollection() const noexcept { return FCollectUndo; }
  void SetUndoCollection(bool value) noexcept { FCollectUndo = value; }

  // --- State --------------------------------------------------------------------------------
  // Set by every change (undo and redo included), cleared by Load and SetModified(false).
  bool GetModified() const noexcept { return FModified; }
  void SetModified(bool value) noexcept { FModified = value; }
  // Counts the changes; a cursor uses it to notice changes made around it.
  std::uint64_t GetChangeCount() const noexcept { return FChangeCount; }

 private:
  struct TUndoAction {
    bool IsInsert;
    int Pos;
    String Text;
  };
  struct TUndoStep {
    std::vector<TUndoAction> Actions;
  };

  // The one insert and the one delete routine: every change of the text goes through them.
  // They record the change for undo (unless an undo or redo is being replayed), keep the line
  // index, the modified flag and the change count. Arguments are within the text.
  void InsertBytes(int pos, const char* text, int count);
  void DeleteBytes(int pos, int count);
  void Record(bool isInsert, int pos, String text);
  // True when a line starts at pos (1 <= pos <= length): the byte before ends a line.
  bool StartsLine(int pos) const noexcept;
  // The end of line `line` counted from 0 (the position of its break).
  int LineEnd0(int line) const noexcept;
  void WriteFile(void (*write)(void* sink, const char* data, int count), void* sink) const;

  // Invariants: FLines describes the line breaks of FText (FLines.Start(FLines.Lines()) ==
  // FText.Length()). FSteps[0, FDone) are the steps that can be taken back, FSteps[FDone, size)
  // those that can be put back; while a group is open and FGroupHasStep, its changes go into
  // the last step (then FDone == FSteps.size()).
  TSplitVector<char> FText;
  TLineStarts FLines;
  TLineBreak FLineBreak = lbCRLF;
  std::vector<TUndoStep> FSteps;
  std::size_t FDone = 0;
  int FGroupDepth = 0;
  bool FGroupHasStep = false;
  bool FCollectUndo = true;
  bool FReplaying = false;
  bool FModified = false;
  std::uint64_t FChangeCount = 0;
};

// ---------------------------------------------------------------------------------------------
// The cursor of an edit writer: it walks the buffer once from its start. CopyTo and DeleteTo
// take positions of the buffer as it was when the cursor was made (clamped to it, so 2147483647
// means its end), never behind the cursor; CopyTo only moves, DeleteTo deletes, Insert inserts
// at the cursor. Changes take effect at once. An undoable cursor's changes form one undo step,
// closed when the cursor goes; the other kind's changes are not recorded (and so discard the
// undo history). The buffer must outlive the cursor; a change made to it by anything else while
// the cursor lives makes the cursor's next call raise EInvalidOperation (SWriterOutdated).
class TEditBufferCursor {
 public:
  TEditBufferCursor(TEditBuffer& buffer, bool undoable);
  ~TEditBufferCursor();
  TEditBufferCursor(const TEditBufferCursor&) = delete;
  TEditBufferCursor& operator=(const TEditBufferCursor&) = delete;

  // Both raise EInvalidOperation (SWriterBackwards) for a position behind the cursor.
  void CopyTo(int pos);
  void DeleteTo(int pos);
  void Insert(const char* text, int count);
  void Insert(const String& text) { Insert(text.data(), static_cast<int>(text.size())); }
  // The cursor's position in the buffer as it was when the cursor was made.
  int GetPosition() const noexcept { return FPosition; }
  // Where the cursor stands in the buffer as it is now, as a linear and a character position.
  int GetBufferPos() const noexcept { return FPosition + FDelta; }
  TOTACharPos GetCurrentPos() const noexcept { return FBuffer.PosToCharPos(GetBufferPos()); }

 private:
  // The position given, clamped to the original text; raises when it is behind the cursor or
  // when the buffer changed around the cursor.
  int Target(int pos) const;
  void Check() const;

  // Invariants: 0 <= FPosition <= FOriginalLength; the buffer is the original text with this
  // cursor's changes, which all lie before GetBufferPos(); FDelta is their net length and
  // FChangeCount the buffer's change count after the last of them.
  TEditBuffer& FBuffer;
  bool FUndoable;
  int FOriginalLength;
  int FPosition = 0;
  int FDelta = 0;
  std::uint64_t FChangeCount;
};
