#include "lexers/dvBCBTokenList.h"

#include "lexers/QMByteSumTable.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace dvBCBTokenList {

TReallocProc ReallocProc = [](void* block, std::size_t size) { return std::realloc(block, size); };

namespace {

constexpr const char* UnitName = "dvBCBTokenList";
constexpr const char* SReallocError = "unable to reallocate PChar";
constexpr const char* SListGrowError = "Out of memory";
constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
constexpr const char* STextLengthError = "Text length out of range (%d)";
constexpr const char* SPatternTooLong = "Search pattern is longer than %d characters";
constexpr int TextGrowBy = 16384;

// ---------------------------------------------------------------------------------------------
// Character classes. The class of a token's first byte decides how it is scanned and which kind
// it has.
enum TCharClass : std::uint8_t {
  ccNull,        // the terminating zero
  ccSpace,       // bytes 1 to 9, 11, 12 and 14 to 32
  ccLineFeed,
  ccReturn,
  ccWord,        // a letter, '_' or '~': the start of a word
  ccDigit,
  ccApostrophe,
  ccQuote,
  ccSlash,
  ccHash,
  ccBackslash,
  ccOperator,    // the first byte of several entries of Operators
  ccSingle,      // a one-byte token whose kind SingleKinds gives (operators without longer forms
                 // among them: the tokenizer then needs no look-up)
};

constexpr bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsBreak(unsigned char c) { return c == '\r' || c == '\n'; }

// Operators and punctuation, with their kinds. Entries that share a first byte stand together,
// a longer form before any shorter form it extends, so the first entry that matches the text is
// the longest. "/*" and "//" give the kinds of comments; the tokenizer scans comments before it
// looks here.
struct TOperator {
  std::string_view Text;
  TCTokenKind Kind;
};
constexpr TOperator Operators[] = {
    {"!=", ctknotequal},          {"!", ctknegation},
    {"%=", ctkassignmodulus},     {"%", ctkmodulus},
    {"&&", ctklogicand},          {"&=", ctkassignbitand},        {"&", ctkbitand},
    {"()", ctkroundpair},         {"(", ctkroundopen},
    {")", ctkroundclose},
    {"**", ctkstatstar},          {"*/", ctkstar},                {"*=", ctkassignmultible},
    {"*", ctkstar},
    {"++", ctkplusplus},          {"+=", ctkassignplus},          {"+", ctkplus},
    {",", ctkcomma},
    {"->*", ctkderefpointerpointer}, {"->", ctkselectelement},    {"--", ctkminusminus},
    {"-=", ctkassignminus},       {"-", ctkminus},
    {"...", ctkthreepoint},       {"..", ctkpointpoint},          {".*", ctkderefpointer},
    {".", ctkpoint},
    {"/*", ctkansicomment},       {"//", ctkslashescomment},      {"/=", ctkassigndivision},
    {"/", ctkslash},
    {"::", ctkcoloncolon},        {":", ctkcolon},
    {";", ctksemicolon},
    {"<<=", ctkassignshiftleft},  {"<<", ctkshiftleft},           {"<=", ctklowerequal},
    {"<", ctklower},
    {"==", ctkequal},             {"=", ctkassignment},
    {">>=", ctkassignshiftright}, {">>", ctkshiftright},          {">=", ctkgreaterequal},
    {">", ctkgreater},
    {"?:", ctkconditional},       {"?", ctksymbol},
    {"[]", ctksquarepair},        {"[", ctksquareopen},
    {"]", ctksquareclose},
    {"^=", ctkassignexcbitor},    {"^", ctkexcbitor},
    {"{}", ctkbracepair},         {"{", ctkbraceopen},
    {"}", ctkbraceclose},
    {"|=", ctkassignincbitor},    {"||", ctklogicor},             {"|", ctkincbitor},
};
constexpr int OperatorCount = static_cast<int>(std::size(Operators));

// Each first byte's entries stand together and end with its one-byte form; no entry extends
// an entry before it.
constexpr bool OperatorsWellOrdered() {
  for (int i = 0; i < OperatorCount; ++i) {
    const auto a = Operators[i].Text;
    const bool lastOfGroup = i + 1 == OperatorCount || Operators[i + 1].Text[0] != a[0];
    if (lastOfGroup != (a.size() == 1)) return false;
    for (int j = i + 1; j < OperatorCount; ++j) {
      const auto b = Operators[j].Text;
      if (b[0] == a[0] && Operators[j - 1].Text[0] != a[0]) return false;
      if (b.size() > a.size() && b.substr(0, a.size()) == a) return false;
    }
  }
  return true;
}
static_assert(OperatorsWellOrdered());

// For each first byte, the range [first, last) of its entries in Operators.
struct TOperatorRange {
  std::uint8_t First = 0, Last = 0;
};
constexpr std::array<TOperatorRange, 256> OperatorRanges = [] {
  std::array<TOperatorRange, 256> r{};
  for (int i = 0; i < OperatorCount; ++i) {
    auto& range = r[static_cast<unsigned char>(Operators[i].Text[0])];
    if (range.Last == 0) range.First = static_cast<std::uint8_t>(i);
    range.Last = static_cast<std::uint8_t>(i + 1);
  }
  return r;
}();

// The longest operator at s; s[0] must be the first byte of an entry. Comparing stops at the
// first byte that differs, so it never reads past the terminating zero.
const TOperator& MatchOperator(const unsigned char* s) {
  const TOperatorRange range = OperatorRanges[s[0]];
  for (int i = range.First; i + 1 < range.Last; ++i) {
    const std::string_view op = Operators[i].Text;
    std::size_t k = 1;
    while (k < op.size() && s[k] == static_cast<unsigned char>(op[k])) ++k;
    if (k == op.size()) return Operators[i];
  }
  return Operators[range.Last - 1];
}

constexpr std::array<std::uint8_t, 256> CharClasses = [] {
  std::array<std::uint8_t, 256> c{};
  for (int b = 0; b < 256; ++b) {
    const auto u = static_cast<unsigned char>(b);
    std::uint8_t k = ccSingle;
    if (b == 0) k = ccNull;
    else if (b == '\n') k = ccLineFeed;
    else if (b == '\r') k = ccReturn;
    else if (b <= 32) k = ccSpace;
    else if (IsLetter(u) || b == '_' || b == '~') k = ccWord;
    else if (IsDigit(u)) k = ccDigit;
    else if (b == '\'') k = ccApostrophe;
    else if (b == '"') k = ccQuote;
    else if (b == '/') k = ccSlash;
    else if (b == '#') k = ccHash;
    else if (b == '\\') k = ccBackslash;
    else if (OperatorRanges[u].Last - OperatorRanges[u].First > 1) k = ccOperator;
    c[u] = k;
  }
  return c;
}();

// Kinds of the one-byte tokens: the operators that have no longer form (')', ',', ';' ...);
// '$' and the bytes 127 to 255 are ctkapostrophe, the at sign and the backquote ctksymbol.
constexpr std::array<TCTokenKind, 256> SingleKinds = [] {
  std::array<TCTokenKind, 256> k{};
  k.fill(ctkUnknown);
  for (std::size_t b = 0; b < 256; ++b) {
    const TOperatorRange range = OperatorRanges[b];
    if (range.Last - range.First == 1) k[b] = Operators[range.First].Kind;
  }
  k['$'] = ctkapostrophe;
  for (int b = 127; b < 256; ++b) k[static_cast<std::size_t>(b)] = ctkapostrophe;
  k['@'] = ctksymbol;
  k['`'] = ctksymbol;
  return k;
}();

constexpr std::array<bool, 256> WordChars = [] {
  std::array<bool, 256> w{};
  for (int b = 0; b < 256; ++b) {
    const auto u = static_cast<unsigned char>(b);
    w[u] = IsLetter(u) || IsDigit(u) || b == '_';
  }
  return w;
}();

// ---------------------------------------------------------------------------------------------
// Keywords and directive words.
using TKeyword = QMByteSumTable::TKeyword<TCTokenKind>;

#define KW(word) TKeyword{#word, ctk##word}
constexpr TKeyword Keywords[] = {
    KW(_CHAR_UNSIGNED), KW(_CPPUNWIND), KW(_M_IX86), KW(_WCHAR_T), KW(_WCHAR_T_DEFINED),
    KW(_Windows), KW(__BCOPT__), KW(__BCPLUSPLUS__), KW(__BORLANDC__), KW(__CDECL__),
    KW(__CONSOLE__), KW(__DATE__), KW(__DLL__), KW(__FILE__), KW(__LINE__), KW(__MSDOS__),
    KW(__MT__), KW(__PASCAL__), KW(__STDC__), KW(__TCPLUSPLUS__), KW(__TEMPLATES__), KW(__TIME__),
    KW(__TLS__), KW(__TURBOC__), KW(__WIN32__), KW(__asm), KW(__automated), KW(__cdecl),
    KW(__classid), KW(__closure), KW(__cplusplus), KW(__declspec), KW(__dispid), KW(__except),
    KW(__export), KW(__fastcall), KW(__finally), KW(__import), KW(__int16), KW(__int32),
    KW(__int64), KW(__int8), KW(__pascal), KW(__property), KW(__published), KW(__rtti),
    KW(__stdcall), KW(__thread), KW(__try), KW(_asm), KW(_cdecl), KW(_export), KW(_fastcall),
    KW(_import), KW(_pascal), KW(_stdcall), KW(asm), KW(auto), KW(bool), KW(break), KW(case),
    KW(catch), KW(cdecl), KW(char), KW(class), KW(const), KW(const_cast), KW(continue),
    KW(default), KW(delete), KW(do), KW(double), KW(dynamic_cast), KW(else), KW(enum),
    KW(explicit), KW(extern), KW(false), KW(float), KW(for), KW(friend), KW(goto), KW(if),
    KW(inline), KW(int), KW(long), KW(mutable), KW(namespace), KW(new), KW(operator), KW(pascal),
    KW(private), KW(protected), KW(public), KW(register), KW(reinterpret_cast), KW(return),
    KW(short), KW(signed), KW(sizeof), KW(static), KW(static_cast), KW(struct), KW(switch),
    KW(template), KW(this), KW(throw), KW(true), KW(try), KW(typedef), KW(typeid), KW(typename),
    KW(union), KW(unsigned), KW(using), KW(virtual), KW(void), KW(volatile), KW(wchar_t),
    KW(while),
};
#undef KW
static_assert(std::size(Keywords) == 120);

constexpr int KeywordMaxSum = QMByteSumTable::MaxSum(Keywords);
constexpr std::size_t KeywordMaxLength = QMByteSumTable::MaxLength(Keywords);
constexpr auto KeywordIndex =
    QMByteSumTable::BuildIndex<KeywordMaxSum, QMByteSumTable::MostPerSum(Keywords)>(Keywords);

constexpr TKeyword Directives[] = {
    {"define", ctkdirdefine}, {"elif", ctkdirelif},     {"else", ctkdirelse},
    {"endif", ctkdirendif},   {"error", ctkdirerror},   {"if", ctkdirif},
    {"ifdef", ctkdirifdef},   {"ifndef", ctkdirifndef}, {"include", ctkdirinclude},
    {"line", ctkdirline},     {"pragma", ctkdirpragma}, {"undef", ctkdirundef},
};
constexpr auto DirectiveIndex =
    QMByteSumTable::BuildIndex<QMByteSumTable::MaxSum(Directives),
                               QMByteSumTable::MostPerSum(Directives)>(Directives);

// ---------------------------------------------------------------------------------------------
// Scanners. Each takes the text and the offset of a token's first byte and returns the offset
// where the token ends; none reads past the terminating zero.

// Digits, '.', 'E' and 'e'; a '.' followed by another '.' ends the number in front of it.
int ScanNumber(const unsigned char* s, int i) {
  for (++i;; ++i) {
    const unsigned char c = s[i];
    if (IsDigit(c) || c == 'E' || c == 'e') continue;
    if (c == '.' && s[i + 1] != '.') continue;
    return i;
  }
}

// The length of a character literal at s: 4 for the escaped form ('\n', '\''), 3 for a plain
// one ('a'), 1 for an apostrophe that starts neither. The escaped form is tried first, so
// '\'' is one literal.
int CharLiteralLength(const unsigned char* s) {
  if (s[1] == '\\' && s[2] != 0 && s[3] == '\'') return 4;
  if (s[1] != 0 && s[2] == '\'') return 3;
  return 1;
}

// Up to and including the next '"' that an even number of backslashes precedes.
int ScanString(const unsigned char* s, int i) {
  bool escaped = false;
  for (++i;; ++i) {
    const unsigned char c = s[i];
    if (c == 0) return i;
    if (c == '"' && !escaped) return i + 1;
    escaped = c == '\\' && !escaped;
  }
}

// A directive line as one token: through the line break that ends it, that break included. A
// backslash directly before a line break carries the directive on over the next line.
int ScanDirectiveLine(const unsigned char* s, int i) {
  for (int j = i + 1;;) {
    const unsigned char c = s[j];
    if (c == 0) return j;
    if (!IsBreak(c)) {
      ++j;
      continue;
    }
    const bool continued = s[j - 1] == '\\';
    j += (c == '\r' && s[j + 1] == '\n') ? 2 : 1;
    if (!continued) return j;
  }
}

TCTokenKind NumberKind(const unsigned char* s) {
  for (int j = 1;; ++j) {
    if (IsDigit(s[j])) continue;
    if (s[j] == '.') return s[j + 1] == '.' ? tknumber : ctkfloat;
    return tknumber;
  }
}

}  // namespace
}  // namespace dvBCBTokenList

using namespace dvBCBTokenList;

// =============================================================================================
// TLongIntList

TLongIntList::~TLongIntList() { std::free(FList); }

void TLongIntList::Grow(std::int64_t capacity) {
  if (capacity > INT32_MAX / static_cast<std::int64_t>(sizeof(std::int32_t)))
    throw EOutOfMemory(SListGrowError);
  if (capacity == 0) {
    std::free(FList);
    FList = nullptr;
  } else {
    void* p = ReallocProc(FList, static_cast<std::size_t>(capacity) * sizeof(std::int32_t));
    if (!p && capacity > FCapacity) throw EOutOfMemory(SListGrowError);
    if (!p) {
      FCount = std::min<std::int32_t>(FCount, static_cast<std::int32_t>(capacity));
      return;  // a smaller block could not be had: the larger one serves
    }
    FList = static_cast<std::int32_t*>(p);
  }
  FCapacity = static_cast<std::int32_t>(capacity);
  if (FCount > FCapacity) FCount = FCapacity;
}

void TLongIntList::Insert(int index, int value) {
  if (FCount == FCapacity) Grow(std::int64_t{FCapacity} + GrowBy);
  std::memmove(FList + index + 1, FList + index,
               static_cast<std::size_t>(FCount - index) * sizeof(std::int32_t));
  FList[index] = value;
  ++FCount;
}

void TLongIntList::Delete(int index) {
  --FCount;
  std::memmove(FList + index, FList + index + 1,
               static_cast<std::size_t>(FCount - index) * sizeof(std::int32_t));
}

void TLongIntList::Clear() {
  FCount = 0;
  Grow(0);
}

void TLongIntList::Exchange(int a, int b) { std::swap(FList[a], FList[b]); }

void TLongIntList::Move(int current, int target) {
  if (current == target) return;
  const int value = FList[current];
  Delete(current);
  Insert(target, value);  // cannot grow: Delete made room
}

int TLongIntList::IndexOf(int value) const {
  for (int i = 0; i < FCount; ++i)
    if (FList[i] == value) return i;
  return -1;
}

int TLongIntList::Remove(int value) {
  const int i = IndexOf(value);
  if (i >= 0) Delete(i);
  return i;
}

void TLongIntList::SetCount(int n) {
  if (n < 0) throw EListError(SysUtils::Format(RtlConsts::SListCountError, {n}));
  if (n > FCapacity) Grow(n);
  if (n > FCount)
    std::memset(FList + FCount, 0, static_cast<std::size_t>(n - FCount) * sizeof(std::int32_t));
  FCount = n;
}

void TLongIntList::SetCapacity(int n) {
  if (n < 0) throw EListError(SysUtils::Format(SListCapacityError, {n}));
  Grow(n);
}

void TLongIntList::Reserve(int n) {
  if (n <= FCapacity) return;
  std::int64_t capacity = FCapacity;
  capacity += (n - capacity + GrowBy - 1) / GrowBy * GrowBy;
  Grow(capacity);
}

namespace {
void QuickSort(std::int32_t* a, int lo, int hi) {
  while (lo < hi) {
    const std::int32_t pivot = a[lo + (hi - lo) / 2];
    int i = lo, j = hi;
    while (i <= j) {
      while (a[i] < pivot) ++i;
      while (a[j] > pivot) --j;
      if (i <= j) std::swap(a[i++], a[j--]);
    }
    // Sort the smaller of [lo, j] and [i, hi] now and loop on the larger.
    if (j - lo < hi - i) {
      QuickSort(a, lo, j);
      lo = i;
    } else {
      QuickSort(a, i, hi);
      hi = j;
    }
  }
}
}  // namespace

void TLongIntList::Sort() {
  if (FCount > 1) QuickSort(FList, 0, FCount - 1);
}

// =============================================================================================
// TBCBTokenList

TBCBTokenList::TBCBTokenList() : FTokenPositions(std::make_unique<TLongIntList>()) {
  FTokenPositions->Add(0);
  FOrigin = static_cast<char*>(ReallocProc(nullptr, 1));
  if (!FOrigin) throw EOutOfMemory(SReallocError);
  FOrigin[0] = 0;
  try {
    FSearcher = std::make_unique<TdrSearcher>(this);
  } catch (...) {
    std::free(FOrigin);
    throw;
  }
}

TBCBTokenList::~TBCBTokenList() { std::free(FOrigin); }

void TBCBTokenList::SetOrigin(const char* text, int length) {
  if (length < 0 || (!text && length > 0))
    throw ERangeError(SysUtils::Format(STextLengthError, {length}));
  const void* zero = length > 0 ? std::memchr(text, 0, static_cast<std::size_t>(length)) : nullptr;
  const int size = zero ? static_cast<int>(static_cast<const char*>(zero) - text) : length;
  // The buffer is used again for a text that fills at least half of it (a list given one text
  // after another then costs no allocation); otherwise the old copy goes and the new one fits
  // the text exactly (when that smaller buffer cannot be had, the old one serves).
  char* copy = nullptr;
  if (size > FTextCapacity || size < FTextCapacity / 2) {
    copy = static_cast<char*>(ReallocProc(nullptr, static_cast<std::size_t>(size) + 1));
    if (!copy && size > FTextCapacity) throw EOutOfMemory(SReallocError);
  }
  if (copy) {
    if (size > 0) std::memcpy(copy, text, static_cast<std::size_t>(size));
    std::free(FOrigin);
    FOrigin = copy;
    FTextCapacity = size;
  } else if (size > 0) {
    std::memmove(FOrigin, text, static_cast<std::size_t>(size));  // the text may be our own
  }
  FOrigin[size] = 0;
  FTextSize = size;
  FRunIndex = 0;
  try {
    Tokenize();
  } catch (...) {
    // The positions could not grow: fall back to an empty text, which the single entry 0
    // describes (the position list always has room for it).
    FTextSize = 0;
    FOrigin[0] = 0;
    FTokenPositions->SetCount(1);
    FTokenPositions->SetItems(0, 0);
    FRunIndex = 0;
    throw;
  }
}

void TBCBTokenList::Tokenize() {
  // As Clear, but the position list keeps its memory for the new text.
  TLongIntList& positions = *FTokenPositions;
  positions.SetCount(1);
  positions.SetItems(0, 0);
  FRunIndex = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(FOrigin);
  for (int i = 0; s[i] != 0;) {
    // The list grows by half its size (at least 1024 entries) while tokenizing, so that a long
    // text costs a few reallocations, not one per 1024 tokens; the slack goes at the end.
    if (positions.GetCount() + 1 >= positions.GetCapacity()) {
      const std::int64_t capacity = positions.GetCapacity();
      positions.Reserve(static_cast<int>(std::min<std::int64_t>(
          capacity + std::max<std::int64_t>(TLongIntList::GrowBy, capacity / 2), INT32_MAX)));
    }
    const unsigned char c = s[i];
    switch (CharClasses[c]) {
      case ccLineFeed:
        ++i;
        break;
      case ccReturn:
        i += s[i + 1] == '\n' ? 2 : 1;
        break;
      case ccSpace:
        do ++i;
        while (CharClasses[s[i]] == ccSpace);
        break;
      case ccWord:
        do ++i;
        while (WordChars[s[i]]);
        break;
      case ccDigit:
        i = ScanNumber(s, i);
        break;
      case ccApostrophe:
        i += CharLiteralLength(s + i);
        break;
      case ccQuote:
        i = ScanString(s, i);
        break;
      case ccSlash:
        if (s[i + 1] == '*' || s[i + 1] == '/') {
          FComment = s[i + 1] == '*' ? csAnsi : csSlashes;
          i = HandleComments(i);
        } else {
          i += static_cast<int>(MatchOperator(s + i).Text.size());
        }
        break;
      case ccHash:
        if (s[i + 1] == '#') {
          i += 2;
        } else if (IsLetter(s[i + 1])) {
          if (DirectivesAsComments) {
            i = ScanDirectiveLine(s, i);
          } else {
            do ++i;
            while (IsLetter(s[i]));
          }
        } else {
          ++i;
        }
        break;
      case ccBackslash:
        if (IsBreak(s[i + 1])) {
          i += 2;
          if (IsBreak(s[i])) ++i;
        } else {
          ++i;
        }
        break;
      case ccOperator:
        i += static_cast<int>(MatchOperator(s + i).Text.size());
        break;
      default:
        ++i;
        break;
    }
    positions.Add(i);
  }
  // Down to the capacity that growing 1024 entries at a time would have reached.
  const int entries = positions.GetCount();
  if (entries > 1) {
    const int fitted = 1 + ((entries - 1) / TLongIntList::GrowBy + 1) * TLongIntList::GrowBy;
    if (fitted < positions.GetCapacity()) positions.SetCapacity(fitted);
  }
}

int TBCBTokenList::HandleComments(int start) {
  const auto* s = reinterpret_cast<const unsigned char*>(FOrigin);
  int j = start + 2;  // behind the opening "/*" or "//"
  if (FComment == csAnsi) {
    // The closing "*/" is looked for behind the opening "/*": "/*/" does not close itself.
    for (;;) {
      const void* star = std::memchr(s + j, '*', static_cast<std::size_t>(FTextSize - j));
      if (!star) {
        j = FTextSize;
        break;
      }
      j = static_cast<int>(static_cast<const unsigned char*>(star) - s) + 1;
      if (s[j] == '/') {
        ++j;
        break;
      }
    }
  } else if (FComment == csSlashes) {
    while (s[j] != 0 && !IsBreak(s[j])) ++j;
    if (s[j] != 0) ++j;  // the carriage return (or line feed) that ends it
  }
  FComment = csNo;
  return j;
}

std::string_view TBCBTokenList::TokenText(int i) const {
  if (i < 0 || i >= GetCount()) return {};
  const int start = std::clamp(FTokenPositions->GetItems(i), 0, FTextSize);
  const int end = std::clamp(FTokenPositions->GetItems(i + 1), start, FTextSize);
  return {FOrigin + start, static_cast<std::size_t>(end - start)};
}

TCTokenKind TBCBTokenList::GetTokenID(int i) const {
  if (i < 0 || i > GetCount()) return ctknull;
  const int start = FTokenPositions->GetItems(i);
  if (start < 0 || start >= FTextSize) return ctknull;
  const auto* s = reinterpret_cast<const unsigned char*>(FOrigin) + start;
  switch (CharClasses[s[0]]) {
    case ccNull:
      return ctknull;
    case ccSpace:
      return ctkspace;
    case ccLineFeed:
    case ccReturn:
      return ctkcrlf;
    case ccWord:
      return IdentKind(i);
    case ccDigit:
      return NumberKind(s);
    case ccApostrophe:
      return CharLiteralLength(s) > 1 ? ctkchartype : ctkUnknown;
    case ccQuote:
      return ctkstring;
    case ccHash:
      if (s[1] == '#') return ctkblend;
      if (DirectivesAsComments && IsLetter(s[1])) return ctkslashescomment;
      if (IsLetter(s[1])) return DirKind(start + 1, start + static_cast<int>(TokenText(i).size()));
      return ctkdirnull;
    case ccBackslash:
      return IsBreak(s[1]) ? ctknextline : ctkUnknown;
    case ccSlash:
    case ccOperator:
      return MatchOperator(s).Kind;
    default:
      return SingleKinds[s[0]];
  }
}

TCTokenKind TBCBTokenList::IdentKind(int index) const {
  const std::string_view word = TokenText(index);
  if (word.size() > KeywordMaxLength) return ctkidentifier;
  const TKeyword* k = QMByteSumTable::Find(KeywordIndex, Keywords, QMByteSumTable::ByteSum(word),
                                           [&](std::string_view kw) { return kw == word; });
  return k ? k->Value : ctkidentifier;
}

TCTokenKind TBCBTokenList::DirKind(int start, int end) const {
  int stop = start;
  while (stop < end && IsLetter(static_cast<unsigned char>(FOrigin[stop]))) ++stop;
  const std::string_view word(FOrigin + start, static_cast<std::size_t>(stop - start));
  const TKeyword* k =
      QMByteSumTable::Find(DirectiveIndex, Directives, QMByteSumTable::ByteSum(word),
                           [&](std::string_view d) { return d == word; });
  return k ? k->Value : ctkUnknown;
}

void TBCBTokenList::SetCapacity(int n) {
  // The position list keeps at least the entry of the end.
  FTokenPositions->SetCapacity(std::max(n, 1));
  FRunIndex = std::min(FRunIndex, GetCount());
}

void TBCBTokenList::SetCount(int n) {
  if (n < 0) throw EListError(SysUtils::Format(RtlConsts::SListCountError, {n}));
  FTokenPositions->SetCount(n + 1);
  FRunIndex = std::min(FRunIndex, n);
}

String TBCBTokenList::GetToken(int i) const {
  return String(TokenText(i));
}

int TBCBTokenList::GetTokenPosition(int i) const {
  if (i < 0 || i > GetCount()) return -1;
  return FTokenPositions->GetItems(i);
}

String TBCBTokenList::Last() const {
  const int count = GetCount();
  return count > 0 ? GetToken(count - 1) : String();
}

int TBCBTokenList::IndexOf(const String& s) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (TokenText(i) == s) return i;
  return -1;
}

String TBCBTokenList::GetSubString(int start, int end) const {
  start = std::clamp(start, 0, FTextSize);
  end = std::clamp(end, start, FTextSize);
  const int stop = end + (end < FTextSize && FOrigin[end] == '\n' ? 1 : 0);
  return String(FOrigin + start, static_cast<std::size_t>(stop - start));
}

void TBCBTokenList::Clear() {
  FTokenPositions->SetCount(1);
  FTokenPositions->SetItems(0, 0);
  FTokenPositions->SetCapacity(1);
  FRunIndex = 0;
}

void TBCBTokenList::ResetPositionsFrom(int index, int delta) {
  const int entries = FTokenPositions->GetCount();
  for (int k = std::max(index, 0); k < entries; ++k)
    FTokenPositions->SetItems(k, FTokenPositions->GetItems(k) + delta);
}

void TBCBTokenList::SetRunIndex(int index) { FRunIndex = std::clamp(index, 0, GetCount()); }

// ---------------------------------------------------------------------------------------------
// Moves

namespace {
bool IsComment(TCTokenKind k) { return k == ctkansicomment || k == ctkslashescomment; }
}  // namespace

void TBCBTokenList::Next() {
  if (FRunIndex < GetCount() - 1) ++FRunIndex;
}

void TBCBTokenList::Previous() {
  if (FRunIndex > 0) --FRunIndex;
}

// (The kind names are qualified in these templates: GCC 12 fails on the class's enum names
// inside member templates.)
template <class Skip>
void TBCBTokenList::NextWhile(Skip skip) {
  const int count = GetCount();
  do {
    if (FRunIndex >= count || GetRunID() == dvBCBTokenList::ctknull) return;
    ++FRunIndex;
  } while (skip(GetRunID()));
}

template <class Skip>
void TBCBTokenList::PreviousWhile(Skip skip) {
  do {
    if (FRunIndex <= 0) return;
    --FRunIndex;
  } while (skip(GetRunID()));
}

void TBCBTokenList::NextID(TCTokenKind kind) {
  NextWhile([kind](TCTokenKind k) { return k != kind; });
}
void TBCBTokenList::PreviousID(TCTokenKind kind) {
  PreviousWhile([kind](TCTokenKind k) { return k != kind; });
}
void TBCBTokenList::NextNonComment() { NextWhile(IsComment); }
void TBCBTokenList::PreviousNonComment() { PreviousWhile(IsComment); }
void TBCBTokenList::NextNonJunk() { NextWhile(IsJunkKind); }
void TBCBTokenList::PreviousNonJunk() { PreviousWhile(IsJunkKind); }
void TBCBTokenList::NextNonSpace() {
  NextWhile([](TCTokenKind k) { return k == ctkspace; });
}
void TBCBTokenList::PreviousNonSpace() {
  PreviousWhile([](TCTokenKind k) { return k == ctkspace; });
}

void TBCBTokenList::ToLineStart() {
  while (FRunIndex > 0 && GetRunID() != ctkcrlf) --FRunIndex;
  if (GetRunID() == ctkcrlf && FRunIndex < GetCount()) ++FRunIndex;
}

// ---------------------------------------------------------------------------------------------
// Lines and offsets

int TBCBTokenList::PositionAtLine(int offset) const {
  if (offset < 0 || offset > FTextSize) return -1;
  // At the very end of the text its last character does not count.
  const int limit = (offset == FTextSize && FTextSize > 0) ? FTextSize - 1 : offset;
  const auto* s = reinterpret_cast<const unsigned char*>(FOrigin);
  int line = 1;
  for (int k = 0; k < limit; ++k)
    if (s[k] == '\n' || (s[k] == '\r' && s[k + 1] != '\n')) ++line;
  return line;
}

int TBCBTokenList::PositionToIndex(int offset) const {
  if (offset < 0 || offset > FTextSize) return -1;
  // The last token whose start is at or below the offset (entry 0 is 0).
  int lo = 0, hi = std::max(GetCount() - 1, 0);
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (FTokenPositions->GetItems(mid) <= offset)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TBCBTokenList::CheckIndex(int i, int last) const {
  if (i < 0 || i > last) throw EListError(SysUtils::Format(RtlConsts::SListIndexError, {i}));
}

void TBCBTokenList::ReserveText(std::int64_t length) {
  if (length < FTextCapacity) return;
  std::int64_t capacity = FTextCapacity;
  capacity += (length - capacity) / TextGrowBy * TextGrowBy + TextGrowBy;  // first above length
  if (capacity >= INT32_MAX) throw EOutOfMemory(SReallocError);
  void* p = ReallocProc(FOrigin, static_cast<std::size_t>(capacity) + 1);
  if (!p) throw EOutOfMemory(SReallocError);
  FOrigin = static_cast<char*>(p);
  FTextCapacity = static_cast<std::int32_t>(capacity);
}

void TBCBTokenList::WriteTo(int from, int to, const String& s) {
  if (from < 0 || from > FTextSize) return;
  to = std::clamp(to, from, FTextSize);
  const std::int64_t length = std::int64_t{from} + static_cast<std::int64_t>(s.size()) +
                              (FTextSize - to);
  ReserveText(length);
  std::memmove(FOrigin + from + s.size(), FOrigin + to, static_cast<std::size_t>(FTextSize - to));
  if (!s.empty()) std::memcpy(FOrigin + from, s.data(), s.size());
  FTextSize = static_cast<std::int32_t>(length);
  FOrigin[FTextSize] = 0;
}

void TBCBTokenList::SetToken(int i, const String& s) {
  CheckIndex(i, GetCount() - 1);
  const int start = FTokenPositions->GetItems(i);
  const int end = FTokenPositions->GetItems(i + 1);
  WriteTo(start, end, s);
  ResetPositionsFrom(i + 1, static_cast<int>(s.size()) - (end - start));
}

int TBCBTokenList::Add(const String& s) {
  const int n = GetCount();
  const int p = FTokenPositions->GetItems(n);
  FTokenPositions->Reserve(n + 3);  // so that the Add below cannot fail
  WriteTo(p, p, s);
  FTokenPositions->Add(p + static_cast<int>(s.size()));
  return n;
}

void TBCBTokenList::Insert(int i, const String& s) {
  const int n = GetCount();
  CheckIndex(i, n);
  const int p = FTokenPositions->GetItems(i);
  FTokenPositions->Reserve(n + 2);  // so that the Insert below cannot fail
  WriteTo(p, p, s);
  ResetPositionsFrom(i + 1, static_cast<int>(s.size()));
  FTokenPositions->Insert(i + 1, p + static_cast<int>(s.size()));
}

void TBCBTokenList::Delete(int i) {
  CheckIndex(i, GetCount() - 1);
  const int start = FTokenPositions->GetItems(i);
  const int end = FTokenPositions->GetItems(i + 1);
  WriteTo(start, end, String());  // shrinks: cannot fail
  FTokenPositions->Delete(i);
  ResetPositionsFrom(i, start - end);
  FRunIndex = std::min(FRunIndex, GetCount());
}

void TBCBTokenList::Exchange(int i, int j) {
  const int last = GetCount() - 1;
  CheckIndex(i, last);
  CheckIndex(j, last);
  const String ti = GetToken(i), tj = GetToken(j);
  // The first SetToken may lengthen the text; the second brings it back to its length.
  ReserveText(std::int64_t{FTextSize} +
              std::max<std::int64_t>(0, static_cast<std::int64_t>(tj.size()) -
                                            static_cast<std::int64_t>(ti.size())));
  SetToken(i, tj);
  SetToken(j, ti);
}

void TBCBTokenList::Move(int current, int target) {
  const int last = GetCount() - 1;
  CheckIndex(current, last);
  CheckIndex(target, last);
  if (current == target) return;
  const String text = GetToken(current);
  ReserveText(FTextSize);  // the Insert restores this length; it must not fail after Delete
  Delete(current);
  Insert(target, text);
}

int TBCBTokenList::Remove(const String& s) {
  const int i = IndexOf(s);
  if (i >= 0) Delete(i);
  return i;
}

// =============================================================================================
// TdrSearcher

TdrSearcher::TdrSearcher(TBCBTokenList* list)
    : FTokenList(list), FResults(std::make_unique<TLongIntList>()) {}

TdrSearcher::~TdrSearcher() = default;

void TdrSearcher::Init(const String& pattern) {
  if (pattern.size() > static_cast<std::size_t>(MaxPatternLength))
    throw ERangeError(SysUtils::Format(SPatternTooLong, {MaxPatternLength}));
  FResults->Clear();
  FTextLen = FTokenList->FTextSize;
  FPattern = pattern;
  FPatLen = static_cast<std::int32_t>(pattern.size());
  FShiftDefault = FPatLen + 1;
  std::fill(std::begin(FShift), std::end(FShift), FShiftDefault);
  for (int k = 1; k <= FPatLen; ++k)
    FShift[static_cast<unsigned char>(pattern[static_cast<std::size_t>(k - 1)])] = FPatLen + 1 - k;
  FPos = -1;
  FFound = false;
  FFoundPos = -1;
}

int TdrSearcher::Next() {
  FFound = false;
  FFoundPos = -1;
  if (FPatLen == 0) return -1;
  const auto* t = reinterpret_cast<const unsigned char*>(FTokenList->FOrigin);
  const auto* p = reinterpret_cast<const unsigned char*>(FPattern.data());
  FTextLen = FTokenList->FTextSize;
  const unsigned char last = p[FPatLen - 1];
  FPos += FPatLen;
  while (FPos < FTextLen) {
    // t[FPos + 1] is at most the terminating zero.
    if (t[FPos] != last) {
      FPos += FShift[t[FPos + 1]];
      continue;
    }
    int k = FPatLen, j = FPos;
    while (k > 0 && t[j] == p[k - 1]) {
      --k;
      --j;
    }
    if (k == 0) {
      FFound = true;
      FFoundPos = FPos - FPatLen + 1;
      return FFoundPos;
    }
    FPos += FShift[t[j + 1]];
  }
  return -1;
}

bool TdrSearcher::GetFinished() {
  FTextLen = FTokenList->FTextSize;
  FFinished = FPatLen == 0 || FPos >= FTextLen - 1 || FPatLen > FTextLen;
  return FFinished;
}

void TdrSearcher::Retrive(const String& name) {
  const String u = SysUtils::UpperCase(name);
  Init(u);
  while (!GetFinished()) {
    const int p = Next();
    if (p == -1) continue;
    const int i = FTokenList->PositionToIndex(p);
    if (FTokenList->GetTokenPosition(i) == p && SysUtils::UpperCase(FTokenList->GetToken(i)) == u)
      Add(i);
  }
}

int TdrSearcher::GetItems(int i) const {
  return (i < 0 || i >= FResults->GetCount()) ? -1 : FResults->GetItems(i);
}

void TdrSearcher::FillClassList() { Assert(false, UnitName, __LINE__); }
void TdrSearcher::FillInterfaceList() { Assert(false, UnitName, __LINE__); }
void TdrSearcher::FillMethodList() { Assert(false, UnitName, __LINE__); }

int TdrSearcher::GetMethodImplementation(const String&, const String&) {
  Assert(false, UnitName, __LINE__);
  return -1;
}

int TdrSearcher::GetMethodImpLine(const String& className, const String& methodName) {
  return FTokenList->IndexAtLine(GetMethodImplementation(className, methodName));
}
