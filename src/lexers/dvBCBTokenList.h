// Unit dvBCBTokenList: a tokenizer for C and C++ source text in the dialect of the IDE's own
// compiler (its extension keywords and predefined macro names included), with editing operations
// that keep the token boundaries in step with the text, and a name searcher.
//
// The list keeps nothing per token but the offset at which it begins; a token's kind is worked
// out from the text at that offset each time it is asked for. Texts are single bytes; every
// byte is classified as unsigned.
#pragma once

#include "rtl/System.h"
#include "rtl/TypInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace dvBCBTokenList {

// Token kinds, in a fixed order (callers may rely on the ordinals). Never produced by
// the tokenizer: ctkassign, ctkbitnegation, ctkcompdirect, ctkdotdot, ctkInteger.
QM_ENUM(TCTokenKind,
        ctkapostrophe, ctk_CHAR_UNSIGNED, ctk_CPPUNWIND, ctk_M_IX86, ctk_WCHAR_T,
        ctk_WCHAR_T_DEFINED, ctk_Windows, ctk__BCOPT__, ctk__BCPLUSPLUS__, ctk__BORLANDC__,
        ctk__CDECL__, ctk__CONSOLE__, ctk__DATE__, ctk__DLL__, ctk__FILE__, ctk__LINE__,
        ctk__MSDOS__, ctk__MT__, ctk__PASCAL__, ctk__STDC__, ctk__TCPLUSPLUS__, ctk__TEMPLATES__,
        ctk__TIME__, ctk__TLS__, ctk__TURBOC__, ctk__WIN32__, ctkansicomment, ctk__asm,
        ctk__automated, ctk__cdecl, ctk__classid, ctk__closure, ctk__cplusplus, ctk__declspec,
        ctk__dispid, ctk__except, ctk__export, ctk__fastcall, ctk__finally, ctk__import,
        ctk__int16, ctk__int32, ctk__int64, ctk__int8, ctk__pascal, ctk__property, ctk__published,
        ctk__rtti, ctk__stdcall, ctk__thread, ctk__try, ctk_asm, ctk_cdecl, ctk_export,
        ctk_fastcall, ctk_import, ctk_pascal, ctk_stdcall, ctkasm, ctkassign, ctkassignbitand,
        ctkassigndivision, ctkassignexcbitor, ctkassignincbitor, ctkassignment, ctkassignmodulus,
        ctkassignmultible, ctkassignminus, ctkassignplus, ctkassignshiftleft, ctkassignshiftright,
        ctkauto, ctkbitand, ctkbitnegation, ctkblend, ctkbool, ctkbraceclose, ctkbraceopen,
        ctkbracepair, ctkbreak, ctkcase, ctkcatch, ctkcdecl, ctkchar, ctkchartype, ctkclass,
        ctkcomma, ctkcompdirect, ctkcolon, ctkcoloncolon, ctkconditional, ctkconst, ctkconst_cast,
        ctkcontinue, ctkcrlf, ctkdefault, ctkdelete, ctkderefpointer, ctkderefpointerpointer,
        ctkdirdefine, ctkdirelif, ctkdirelse, ctkdirendif, ctkdirerror, ctkdirif, ctkdirifdef,
        ctkdirifndef, ctkdirinclude, ctkdirline, ctkdirnull, ctkdirpragma, ctkdirundef, ctkdo,
        ctkdotdot, ctkdouble, ctkdynamic_cast, ctkelse, ctkenum, ctkequal, ctkexplicit, ctkextern,
        ctkfalse, ctkfloat, ctkfor, ctkfriend, ctkgoto, ctkgreater, ctkgreaterequal, ctkif,
        ctkidentifier, ctkexcbitor, ctkincbitor, ctkinline, ctkint, ctkInteger, ctklogicand,
        ctklogicor, ctklong, ctklower, ctklowerequal, ctkminus, ctkminusminus, ctkmodulus,
        ctkmutable, ctknamespace, ctknegation, ctknew, ctknotequal, ctknull, tknumber, ctkoperator,
        ctkpascal, ctkplus, ctkplusplus, ctkpoint, ctkpointpoint, ctkprivate, ctkprotected,
        ctkpublic, ctkregister, ctkreinterpret_cast, ctkreturn, ctkroundclose, ctkroundopen,
        ctkroundpair, ctkselectelement, ctksemicolon, ctkshiftleft, ctkshiftright, ctkshort,
        ctksigned, ctksizeof, ctkslash, ctkslashescomment, ctkspace, ctksquareclose, ctksquareopen,
        ctksquarepair, ctkstar, ctkstatstar, ctkstatic, ctkstatic_cast, ctkstring, ctkstruct,
        ctkswitch, ctksymbol, ctktemplate, ctkthis, ctkthreepoint, ctkthrow, ctktrue, ctktry,
        ctktypedef, ctktypeid, ctktypename, ctkunion, ctkUnknown, ctkunsigned, ctkusing,
        ctkvirtual, ctkvoid, ctkvolatile, ctkwchar_t, ctkwhile, ctknextline)
inline constexpr int CTokenKindCount = 205;

// Which kind of comment HandleComments scans.
enum TCommentState { csAnsi, csNo, csSlashes };

// The junk kinds: comments, white space and line breaks.
constexpr bool IsJunkKind(TCTokenKind kind) noexcept {
  return kind == ctkansicomment || kind == ctkcrlf || kind == ctkslashescomment ||
         kind == ctkspace;
}

// The allocator behind the list's text buffer and its position lists, std::realloc unless
// replaced. Returns null when the block cannot be had (the block given stays valid then). Tests
// replace it to drive the out-of-memory paths; nothing else should.
using TReallocProc = void* (*)(void* block, std::size_t size);
extern TReallocProc ReallocProc;

}  // namespace dvBCBTokenList

// A growable list of 32-bit integers. Indexes run from 0 and are not checked by the element
// operations (Items, Insert, Delete, Exchange, Move, First, Last): the caller keeps them within
// 0 to count-1 (Insert: 0 to count). A negative count or capacity raises EListError; a list that
// cannot grow raises EOutOfMemory and is left as it was.
class TLongIntList {
 public:
  TLongIntList() = default;
  TLongIntList(const TLongIntList&) = delete;
  TLongIntList& operator=(const TLongIntList&) = delete;
  virtual ~TLongIntList();

  // Appends and returns the new entry's index. Grows by 1024 entries whenever count + 1 has
  // reached the capacity, so an addition never fills the last allocated entry.
  int Add(int value) {
    if (FCount + 1 >= FCapacity) Grow(std::int64_t{FCapacity} + GrowBy);
    FList[FCount] = value;
    return FCount++;
  }
  // Moves the entries from `index` on one place up and stores the value there; index = count
  // appends. Grows by 1024 entries when count equals capacity.
  void Insert(int index, int value);
  void Delete(int index);
  void Clear();  // count 0 and capacity 0
  void Exchange(int a, int b);
  void Move(int current, int target);
  int IndexOf(int value) const;  // the first index holding the value, or -1
  int Remove(int value);         // deletes the first entry holding the value: its index, or -1
  int First() const { return FList[0]; }
  int Last() const { return FList[FCount - 1]; }

  int GetItems(int index) const { return FList[index]; }
  void SetItems(int index, int value) { FList[index] = value; }
  int GetCount() const noexcept { return FCount; }
  // Raises the capacity to exactly n when n exceeds it, then sets the count; entries beyond the
  // old count are zero.
  void SetCount(int n);
  int GetCapacity() const noexcept { return FCapacity; }
  // Cuts the count to n when it is larger and reallocates to exactly n entries.
  void SetCapacity(int n);
  // Raises the capacity to at least n, 1024 entries at a time, without changing the count (so
  // that a later Insert or Add known to fit cannot fail).
  void Reserve(int n);
  // Orders the entries ascending in place (quicksort, middle entry as pivot; the smaller range
  // is sorted first, so pending ranges never exceed log2(count)).
  void Sort();

  static constexpr int GrowBy = 1024;

 private:
  void Grow(std::int64_t capacity);  // reallocates to exactly `capacity` entries, content kept

  std::int32_t FCapacity = 0;  // entries allocated
  std::int32_t FCount = 0;     // entries in use, 0 <= FCount <= FCapacity
  std::int32_t* FList = nullptr;
};

class TdrSearcher;

// The token list. Invariants between calls:
// - FTokenPositions holds count + 1 entries: entry 0 is 0, entry i is the offset where token i
//   begins and token i-1 ends, and the last entry is FTextSize, the offset of the text's
//   terminating zero. Tokenizing makes every token at least one byte long; the editing
//   operations may leave empty tokens (entries equal to their successors).
// - FOrigin holds FTextCapacity + 1 bytes; FOrigin[FTextSize] is 0 and FTextSize <=
//   FTextCapacity. The text holds no zero byte before FTextSize unless an edit wrote one (a
//   kind then reads that zero as the end of the text).
// - 0 <= FRunIndex <= count. The index equal to the count is the end: kind ctknull, empty text.
//
// Token indexes given to the queries are not otherwise checked: an index outside 0 to count
// reads as the end (ctknull, empty text, position -1). The editing operations raise EListError
// for an index outside the tokens, before changing anything.
class TBCBTokenList {
 public:
  using enum dvBCBTokenList::TCTokenKind;
  using enum dvBCBTokenList::TCommentState;
  using TCTokenKind = dvBCBTokenList::TCTokenKind;
  using TCommentState = dvBCBTokenList::TCommentState;

  TBCBTokenList();
  TBCBTokenList(const TBCBTokenList&) = delete;
  TBCBTokenList& operator=(const TBCBTokenList&) = delete;
  virtual ~TBCBTokenList();

  // Takes a new text: `length` bytes of `text` (the offset of its terminating zero; the text
  // ends early at a zero byte found before that). Copies it into the list's own buffer (the
  // old one when the text fills at least half of it), tokenizes it and sets the run index to 0.
  // A negative length, or a null text with a positive length, raises ERangeError; the list is
  // unchanged then.
  void SetOrigin(const char* text, int length);
  // The list's own copy of the text (zero-terminated) and its length.
  const char* GetOrigin() const noexcept { return FOrigin; }
  int GetTextSize() const noexcept { return FTextSize; }

  // Tokens.
  int GetCount() const noexcept { return FTokenPositions->GetCount() - 1; }
  void SetCount(int n);  // makes the position list n + 1 entries long
  int GetCapacity() const noexcept { return FTokenPositions->GetCapacity(); }
  void SetCapacity(int n);  // at least 1: the entry of the end stays
  String GetToken(int i) const;
  int GetTokenPosition(int i) const;
  TCTokenKind GetTokenID(int i) const;
  String First() const { return GetToken(0); }
  String Last() const;  // the last token's text; empty when there is none
  int IndexOf(const String& s) const;  // first token whose text equals s exactly, or -1
  // The text from offset `start` up to `end`, and one character more when the character at
  // `end` is a line feed. Offsets are clamped to the text.
  String GetSubString(int start, int end) const;
  // Back to the single position entry 0 (capacity 1) and run index 0; the text stays.
  void Clear();
  // Adds delta to every position entry from `index` to the last.
  void ResetPositionsFrom(int index, int delta);

  // The run index and the run token.
  int GetRunIndex() const noexcept { return FRunIndex; }
  void SetRunIndex(int index);  // clamped to 0 .. count
  TCTokenKind GetRunID() const { return GetTokenID(FRunIndex); }
  int GetRunPosition() const { return GetTokenPosition(FRunIndex); }
  String GetRunToken() const { return GetToken(FRunIndex); }
  bool GetIsJunk() const { return dvBCBTokenList::IsJunkKind(GetRunID()); }

  // Moves. Each steps one token at a time and works the kind out afresh at each step; none
  // leaves 0 .. count. Next never moves onto the end index; the Next... searches stop on it.
  void Next();
  void Previous();
  void NextID(TCTokenKind kind);
  void PreviousID(TCTokenKind kind);
  void NextNonComment();
  void PreviousNonComment();
  void NextNonJunk();
  void PreviousNonJunk();
  void NextNonSpace();
  void PreviousNonSpace();
  // Back to the first token of the run token's line: steps back to the nearest line break
  // token and then one forward; on the text's first line it stops at index 0.
  void ToLineStart();

  // Lines and offsets. Lines count from 1; a line break is a line feed, or a carriage return
  // that no line feed follows.
  int PositionAtLine(int offset) const;
  int IndexAtLine(int index) const { return PositionAtLine(GetTokenPosition(index)); }
  int PositionToIndex(int offset) const;

  // Editing. The edits never tokenize again: the boundaries are exactly those they set. An
  // edit that fails (EOutOfMemory "unable to reallocate PChar", EListError for a bad index)
  // leaves the text and the positions as they were.
  // Replaces the text between offsets from (included) and to (excluded) by s; does not touch
  // the positions. Nothing happens when from is negative or beyond the end; `to` is clamped
  // to from .. the end.
  void WriteTo(int from, int to, const String& s);
  void SetToken(int i, const String& s);
  int Add(const String& s);
  void Insert(int i, const String& s);  // i may be the count (appends)
  void Delete(int i);
  void Exchange(int i, int j);
  void Move(int current, int target);
  int Remove(const String& s);

  TdrSearcher* GetSearcher() const noexcept { return FSearcher.get(); }

  // How a preprocessor directive is tokenized and classified: as one comment token running to
  // the end of its (continued) line while true; as '#' and its word, then the rest of the line
  // token by token, while false.
  bool DirectivesAsComments = true;

 private:
  friend class TdrSearcher;

  void Tokenize();
  // Scans the comment FComment names, from the offset of its opening slash; returns the offset
  // where it ends and sets FComment back to csNo.
  int HandleComments(int start);
  TCTokenKind IdentKind(int index) const;
  TCTokenKind DirKind(int start, int end) const;
  // Token i's text, its offsets cut to the text; empty outside 0 .. count-1.
  std::string_view TokenText(int i) const;
  void CheckIndex(int i, int last) const;
  // Makes room in the text buffer for a text of `length` bytes (growing by 16384 bytes as
  // often as needed); raises and changes nothing when it cannot.
  void ReserveText(std::int64_t length);
  template <class Skip>
  void NextWhile(Skip skip);
  template <class Skip>
  void PreviousWhile(Skip skip);

  std::unique_ptr<TLongIntList> FTokenPositions;
  char* FOrigin = nullptr;
  std::int32_t FTextSize = 0;
  std::int32_t FTextCapacity = 0;
  TCommentState FComment = csNo;
  std::int32_t FRunIndex = 0;
  std::unique_ptr<TdrSearcher> FSearcher;
};

// Finds the places where a name occurs in a token list's text with a Sunday-style search, and
// the tokens that are that name. The searcher keeps no pointer into the list's text: each step
// reads the list's current buffer and length, so an edit between two steps never leaves it
// reading freed memory.
class TdrSearcher {
 public:
  explicit TdrSearcher(TBCBTokenList* list);
  TdrSearcher(const TdrSearcher&) = delete;
  TdrSearcher& operator=(const TdrSearcher&) = delete;
  virtual ~TdrSearcher();

  static constexpr int MaxPatternLength = 255;

  // Prepares a search for `pattern` over the list's text from its start and clears the
  // results. A pattern longer than 255 characters raises ERangeError.
  void Init(const String& pattern);
  // The start offset of the next match, or -1. Matches do not overlap: the search goes on
  // behind the last match. An empty pattern finds nothing.
  int Next();
  bool GetFinished();
  // Fills the results with the indexes of the tokens whose text is `name` in upper case. Only
  // places where the text itself is in upper case are found.
  void Retrive(const String& name);

  int GetCount() const noexcept { return FResults->GetCount(); }
  int GetItems(int i) const;  // -1 for an index outside 0 .. count-1
  void Add(int index) { FResults->Add(index); }

  // Not provided: each fails an assertion naming the unit dvBCBTokenList.
  void FillClassList();
  void FillInterfaceList();
  void FillMethodList();
  int GetMethodImplementation(const String& className, const String& methodName);
  int GetMethodImpLine(const String& className, const String& methodName);

 private:
  TBCBTokenList* FTokenList;       // not owned
  std::int32_t FTextLen = 0;       // the list's text length, read afresh at every step
  String FPattern;
  std::int32_t FPatLen = 0;
  std::int32_t FShiftDefault = 1;  // FPatLen + 1
  std::int32_t FPos = -1;          // offset of the current window's last character
  std::int32_t FShift[256] = {};   // shift by the byte after the window
  bool FFinished = false;
  bool FFound = false;
  std::int32_t FFoundPos = -1;
  std::unique_ptr<TLongIntList> FResults;
};
