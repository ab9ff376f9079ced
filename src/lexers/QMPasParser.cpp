#include "lexers/QMPasParser.h"

#include "lexers/QMByteSumTable.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

QM_DEFINE_CLASS(TQMPasToken, QM_PUBLISHED(TQMPasToken, ID, GetID, SetID),
                QM_PUBLISHED(TQMPasToken, LineNumber, GetLineNumber, SetLineNumber),
                QM_PUBLISHED(TQMPasToken, LinePos, GetLinePos, SetLinePos),
                QM_PUBLISHED(TQMPasToken, Position, GetPosition, SetPosition),
                QM_PUBLISHED(TQMPasToken, Length, GetLength, SetLength),
                QM_PUBLISHED(TQMPasToken, Value, GetValue, SetValue))

// The scanner's tables and helpers. (A namespace of their own, inside the unit's, so that the
// member functions below can use them without bringing the token kinds to global scope, where
// the type-kind names of the run-time's type information live.)
namespace QMPasParser {
namespace Scan {
namespace {

// ---------------------------------------------------------------------------------------------
// Character classes: the class of a token's first byte decides how it is scanned.
enum TCharClass : std::uint8_t {
  ccNull,        // the terminating zero
  ccSpace,       // bytes 1 to 9, 11, 12 and 14 to 32
  ccLineFeed,
  ccReturn,
  ccWord,        // a letter or '_'
  ccDigit,
  ccDollar,
  ccHash,
  ccApostrophe,
  ccRoundOpen,   // '(': "(*" opens a comment
  ccSlash,       // '/': "//" opens a comment
  ccBraceOpen,   // '{': a comment
  ccSingle,      // a token of one byte, or of two when Pairs has it
};

constexpr bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
constexpr bool IsBreak(unsigned char c) { return c == '\r' || c == '\n'; }

constexpr std::array<std::uint8_t, 256> CharClasses = [] {
  std::array<std::uint8_t, 256> c{};
  for (int b = 0; b < 256; ++b) {
    const auto u = static_cast<unsigned char>(b);
    std::uint8_t k = ccSingle;
    if (b == 0) k = ccNull;
    else if (b == '\n') k = ccLineFeed;
    else if (b == '\r') k = ccReturn;
    else if (b <= 32) k = ccSpace;
    else if (IsLetter(u) || b == '_') k = ccWord;
    else if (IsDigit(u)) k = ccDigit;
    else if (b == '$') k = ccDollar;
    else if (b == '#') k = ccHash;
    else if (b == '\'') k = ccApostrophe;
    else if (b == '(') k = ccRoundOpen;
    else if (b == '/') k = ccSlash;
    else if (b == '{') k = ccBraceOpen;
    c[u] = k;
  }
  return c;
}();

constexpr std::array<bool, 256> IdentChars = [] {
  std::array<bool, 256> w{};
  for (int b = 0; b < 256; ++b) {
    const auto u = static_cast<unsigned char>(b);
    w[u] = IsLetter(u) || IsDigit(u) || b == '_';
  }
  return w;
}();

// Two-byte operators.
struct TPair {
  char First, Second;
  TTokenKind Kind;
};
constexpr TPair Pairs[] = {
    {'(', '.', tkSquareOpen},  {'.', ')', tkSquareClose}, {':', '=', tkAssign},
    {'<', '=', tkLowerEqual},  {'<', '>', tkNotEqual},    {'>', '=', tkGreaterEqual},
};

// Kinds of the one-byte tokens.
constexpr std::array<TTokenKind, 256> SingleKinds = [] {
  std::array<TTokenKind, 256> k{};
  k.fill(tkUnknown);  // the vertical bar, '}' and the bytes 127 to 255
  for (char c : std::string_view("!\"%&?@\\^`~/")) k[static_cast<unsigned char>(c)] = tkSymbol;
  const std::pair<char, TTokenKind> own[] = {
      {'(', tkRoundOpen}, {')', tkRoundClose},   {'*', tkStar},        {'+', tkPlus},
      {',', tkComma},     {'-', tkMinus},        {'.', tkPoint},       {':', tkColon},
      {';', tkSemiColon}, {'<', tkLower},        {'=', tkEqual},       {'>', tkGreater},
      {'[', tkSquareOpen}, {']', tkSquareClose},
  };
  for (auto [c, kind] : own) k[static_cast<unsigned char>(c)] = kind;
  return k;
}();

// ---------------------------------------------------------------------------------------------
// Keywords, looked up upper-cased.
using TKeyword = QMByteSumTable::TKeyword<TTokenKind>;
constexpr TKeyword Keywords[] = {
    {"ABSOLUTE", tkAbsolute}, {"ABSTRACT", tkAbstract}, {"AND", tkAnd}, {"ARRAY", tkArray},
    {"AS", tkAs}, {"ASM", tkAsm}, {"ASSEMBLER", tkAssembler}, {"AUTOMATED", tkAutomated},
    {"BEGIN", tkBegin}, {"CASE", tkCase}, {"CDECL", tkCdecl}, {"CLASS", tkClass},
    {"CONST", tkConst}, {"CONSTRUCTOR", tkConstructor}, {"DEFAULT", tkDefault},
    {"DESTRUCTOR", tkDestructor}, {"DISPID", tkDispid}, {"DISPINTERFACE", tkDispinterface},
    {"DIV", tkDiv}, {"DO", tkDo}, {"DOWNTO", tkDownto}, {"DYNAMIC", tkDynamic}, {"ELSE", tkElse},
    {"END", tkEnd}, {"EXCEPT", tkExcept}, {"EXPORT", tkExport}, {"EXPORTS", tkExports},
    {"EXTERNAL", tkExternal}, {"FAR", tkFar}, {"FILE", tkFile}, {"FINALIZATION", tkFinalization},
    {"FINALLY", tkFinally}, {"FOR", tkFor}, {"FORWARD", tkForward}, {"FUNCTION", tkFunction},
    {"GOTO", tkGoto}, {"IF", tkIf}, {"IMPLEMENTATION", tkImplementation}, {"IN", tkIn},
    {"INDEX", tkIndex}, {"INHERITED", tkInherited}, {"INITIALIZATION", tkInitialization},
    {"INLINE", tkInline}, {"INTERFACE", tkInterface}, {"IS", tkIs}, {"LABEL", tkLabel},
    {"LIBRARY", tkLibrary}, {"MESSAGE", tkMessage}, {"MOD", tkMod}, {"NAME", tkName},
    {"NEAR", tkNear}, {"NIL", tkNil}, {"NODEFAULT", tkNodefault}, {"NOT", tkNot},
    {"OBJECT", tkObject}, {"OF", tkOf}, {"OR", tkOr}, {"OUT", tkOut}, {"OVERRIDE", tkOverride},
    {"PACKED", tkPacked}, {"PASCAL", tkPascal}, {"PRIVATE", tkPrivate}, {"PROCEDURE", tkProcedure},
    {"PROGRAM", tkProgram}, {"PROPERTY", tkProperty}, {"PROTECTED", tkProtected},
    {"PUBLIC", tkPublic}, {"PUBLISHED", tkPublished}, {"RAISE", tkRaise}, {"READ", tkRead},
    {"READONLY", tkReadonly}, {"RECORD", tkRecord}, {"REGISTER", tkRegister}, {"REPEAT", tkRepeat},
    {"RESIDENT", tkResident}, {"RESOURCESTRING", tkResourcestring}, {"SAFECALL", tkSafecall},
    {"SET", tkSet}, {"SHL", tkShl}, {"SHR", tkShr}, {"STDCALL", tkStdcall}, {"STORED", tkStored},
    {"STRING", tkKeyString}, {"STRINGRESOURCE", tkStringresource}, {"THEN", tkThen},
    {"THREADVAR", tkThreadvar}, {"TO", tkTo}, {"TRY", tkTry}, {"TYPE", tkType}, {"UNIT", tkUnit},
    {"UNTIL", tkUntil}, {"USES", tkUses}, {"VAR", tkVar}, {"VIRTUAL", tkVirtual},
    {"WHILE", tkWhile}, {"WITH", tkWith}, {"WRITE", tkWrite}, {"WRITEONLY", tkWriteonly},
    {"XOR", tkXor}, {"REINTRODUCE", tkReintroduce}, {"OVERLOAD", tkOverload},
    {"IMPLEMENTS", tkImplements}, {"INT64", tkInt64}, {"LONGWORD", tkLongWord}, {"TODO", tkTodo},
};
static_assert(std::size(Keywords) == 105);

constexpr std::size_t KeywordMaxLength = QMByteSumTable::MaxLength(Keywords);
constexpr auto KeywordIndex =
    QMByteSumTable::BuildIndex<QMByteSumTable::MaxSum(Keywords),
                               QMByteSumTable::MostPerSum(Keywords)>(Keywords);

constexpr unsigned char AsciiUpper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

constexpr TTokenKinds MethodHeadings = {tkClass, tkConstructor, tkDestructor, tkFunction,
                                        tkProcedure};
constexpr TTokenKinds CommentKinds = {tkAnsiComment, tkBorComment, tkCRLFCo, tkSlashesComment};
constexpr TTokenKinds SpaceLRKinds = {tkCRLF, tkCRLFCo, tkSpace};

}  // namespace
}  // namespace Scan
}  // namespace QMPasParser

using namespace QMPasParser::Scan;
using QMPasParser::TTokenKinds;

// =============================================================================================
// TQMPasToken

String TQMPasToken::GetData() const {
  if (!FOrigin) return String();
  const int start = std::clamp(FPosition, 0, FOriginLength);
  const int end = std::clamp(FPosition + std::max(FLength, 0), start, FOriginLength);
  return String(FOrigin + start, static_cast<std::size_t>(end - start));
}

void TQMPasToken::SetData(const String& buffer) noexcept {
  SetBuffer(buffer.c_str(), static_cast<int>(buffer.size()));
}

void TQMPasToken::SetBuffer(const char* text, int length) noexcept {
  FOrigin = text;
  FOriginLength = length;
}

// =============================================================================================
// TQMPasParser

TQMPasParser::TQMPasParser() : FToken(new TQMPasToken), FOrigin("") {
  FToken->SetBuffer(FOrigin, 0);
}

TQMPasParser::~TQMPasParser() { delete FToken; }

void TQMPasParser::SetOrigin(const char* text) {
  FOrigin = text ? text : "";
  FTextLength = static_cast<std::int32_t>(std::strlen(FOrigin));
  FToken->SetBuffer(FOrigin, FTextLength);
  FRun = 0;
}

void TQMPasParser::SetRunPos(int offset) {
  FRun = std::clamp(offset, 0, FTextLength);
  NextToken();
}

void TQMPasParser::StepOverLineFeed() {
  ++FRun;
  FToken->SetLineNumber(FToken->GetLineNumber() + 1);
  FToken->SetLinePos(FRun);
}

void TQMPasParser::NextToken() {
  const auto* s = reinterpret_cast<const unsigned char*>(FOrigin);
  TQMPasToken& t = *FToken;
  for (;;) {
    if (s[FRun] == 0) {
      t.SetID(tkNull);
      t.SetLength(0);
      t.SetPosition(FRun);
      return;
    }
    t.SetPosition(FRun);
    if (FComment != csNo) {
      HandleComments();
      return;
    }
    if (s[FRun] != '\n') break;
    StepOverLineFeed();  // a line feed is no token: the next token is read in its place
  }

  const int start = FRun;
  const unsigned char c = s[FRun];
  TTokenKind kind = tkUnknown;
  switch (CharClasses[c]) {
    case ccSpace:
      do ++FRun;
      while (CharClasses[s[FRun]] == ccSpace);
      kind = tkSpace;
      break;
    case ccReturn:
      // The line break is one token at the carriage return; the scan moves past the carriage
      // return only, and the next call steps over the line feed (counting the line).
      ++FRun;
      t.SetID(tkCRLF);
      t.SetLength(s[FRun] == '\n' ? 2 : 1);
      return;
    case ccWord:
      do ++FRun;
      while (IdentChars[s[FRun]]);
      t.SetLength(FRun - start);
      t.SetID(IdentKind());
      return;
    case ccDigit:
      kind = tkNumber;
      for (++FRun;; ++FRun) {
        const unsigned char d = s[FRun];
        if (IsDigit(d) || d == 'E' || d == 'e') continue;
        if (d == '.' && s[FRun + 1] != '.') {
          kind = tkFloat;
          continue;
        }
        break;
      }
      break;
    case ccDollar:
      do ++FRun;
      while (IsHexDigit(s[FRun]));
      kind = tkInteger;
      break;
    case ccHash:
      do ++FRun;
      while (IsDigit(s[FRun]));
      kind = tkAsciiChar;
      break;
    case ccApostrophe:
      if (s[FRun + 1] == '\'' && s[FRun + 2] == '\'') FRun += 2;
      for (;;) {
        const unsigned char d = s[FRun];
        if (d == 0 || IsBreak(d)) {
          if (d != 0) ++FRun;  // an unclosed literal takes the line break in
          kind = tkBadString;
          break;
        }
        ++FRun;
        if (s[FRun] == '\'') {
          ++FRun;
          kind = tkString;
          break;
        }
      }
      break;
    case ccRoundOpen:
      if (s[FRun + 1] == '*') {
        FComment = csAnsi;
        FRun += 2;
        HandleComments();
        return;
      }
      [[fallthrough]];
    case ccSingle:
      kind = SingleKinds[c];
      ++FRun;
      for (const auto& p : Pairs)
        if (static_cast<unsigned char>(p.First) == c &&
            static_cast<unsigned char>(p.Second) == s[FRun]) {
          kind = p.Kind;
          ++FRun;
          break;
        }
      break;
    case ccSlash:
      if (s[FRun + 1] == '/') {
        FComment = csSlashes;
        FRun += 2;
        HandleComments();
        return;
      }
      kind = tkSymbol;
      ++FRun;
      break;
    case ccBraceOpen: {
      const bool directive = s[FRun + 1] == '$' && IsLetter(s[FRun + 2]);
      FComment = csBor;
      ++FRun;
      HandleComments();
      // Only the token that still starts at the brace is the directive (a lone line feed
      // inside the comment starts the token again).
      if (directive && t.GetID() == tkBorComment && t.GetPosition() == start)
        t.SetID(tkCompiler);
      return;
    }
    default:
      ++FRun;
      break;
  }
  t.SetID(kind);
  t.SetLength(FRun - start);
}

// Scans a comment from the scan offset; the token's position is already set (at the opening
// characters, which the scan has passed, or at the start of a continued comment).
void TQMPasParser::HandleComments() {
  const auto* s = reinterpret_cast<const unsigned char*>(FOrigin);
  TQMPasToken& t = *FToken;
  const TTokenKind kind = FComment == csAnsi  ? tkAnsiComment
                          : FComment == csBor ? tkBorComment
                                              : tkSlashesComment;
  if (FComment == csSlashes) {
    // Up to the end of the line (the carriage return, or a line feed in a text without them).
    while (s[FRun] != 0 && !IsBreak(s[FRun])) ++FRun;
    FComment = csNo;
  } else {
    for (;;) {
      const unsigned char c = s[FRun];
      if (c == 0) break;
      if (c == '\n') {
        StepOverLineFeed();
        t.SetPosition(FRun);  // the token starts again on the new line
        continue;
      }
      if (c == '\r') {
        if (FRun > t.GetPosition()) break;  // the comment goes on with the next call
        ++FRun;
        t.SetID(tkCRLFCo);
        t.SetLength(s[FRun] == '\n' ? 2 : 1);
        return;
      }
      if (FComment == csAnsi ? (c == '*' && s[FRun + 1] == ')') : c == '}') {
        FRun += FComment == csAnsi ? 2 : 1;
        FComment = csNo;
        break;
      }
      ++FRun;
    }
  }
  t.SetLength(FRun - t.GetPosition());
  // A comment that ran out at the end with nothing left on its last line is the end itself.
  t.SetID(t.GetLength() == 0 && s[FRun] == 0 ? tkNull : kind);
}

QMPasParser::TTokenKind TQMPasParser::IdentKind() const {
  const std::string_view word(FOrigin + FToken->GetPosition(),
                              static_cast<std::size_t>(FToken->GetLength()));
  if (word.size() > KeywordMaxLength) return tkIdentifier;
  int sum = 0;
  for (char c : word) sum += AsciiUpper(static_cast<unsigned char>(c));
  const TKeyword* k = QMByteSumTable::Find(KeywordIndex, Keywords, sum, [&](std::string_view kw) {
    for (std::size_t i = 0; i < kw.size(); ++i)
      if (AsciiUpper(static_cast<unsigned char>(word[i])) != static_cast<unsigned char>(kw[i]))
        return false;
    return kw.size() == word.size();
  });
  return k ? k->Value : tkIdentifier;
}

// (The kind names are qualified in this template: GCC 12 fails on the class's enum names
// inside member templates.)
template <class Skip>
void TQMPasParser::NextWhile(Skip skip) {
  do NextToken();
  while (FToken->GetID() != QMPasParser::tkNull && skip(FToken->GetID()));
}

void TQMPasParser::NextID(TTokenKind kind) {
  NextWhile([kind](TTokenKind k) { return k != kind; });
}
void TQMPasParser::NextNonComment() {
  NextWhile([](TTokenKind k) { return CommentKinds.Contains(k); });
}
void TQMPasParser::NextNonJunk() {
  NextWhile([](TTokenKind k) { return QMPasParser::JunkKinds.Contains(k); });
}
void TQMPasParser::NextNonSpace() {
  NextWhile([](TTokenKind k) { return k == QMPasParser::tkSpace; });
}
void TQMPasParser::NextNonSpaceLR() {
  NextWhile([](TTokenKind k) { return SpaceLRKinds.Contains(k); });
}

void TQMPasParser::ToLineStart() {
  FRun = std::clamp(FToken->GetLinePos(), 0, FTextLength);
  NextToken();
}

// A token that names a type and is followed by "=" and one of `kinds` ends the search; a
// token read as the one after a name and found not to be "=" is not itself tested as a name.
void TQMPasParser::NextDeclaration(const TTokenKinds& kinds) {
  while (FToken->GetID() != tkNull) {
    if (QMPasParser::BigIdentDirect.Contains(FToken->GetID())) {
      NextNonJunk();
      if (FToken->GetID() == tkEqual) {
        NextNonJunk();
        if (kinds.Contains(FToken->GetID())) return;
      }
    }
    NextNonJunk();
  }
}

void TQMPasParser::NextClassLine() { NextDeclaration({tkClass}); }

void TQMPasParser::NextObjectLine() { NextDeclaration({tkClass, tkDispinterface, tkInterface}); }

int TQMPasParser::GetMethodImpLine(const String& className, const String& methodName) {
  TQMPasToken& t = *FToken;
  for (;;) {
    if (t.GetID() == tkNull) return -1;
    NextToken();
    if (!MethodHeadings.Contains(t.GetID())) continue;
    const bool classMethod = t.GetID() == tkClass;
    NextNonJunk();
    // "class procedure TFoo.Bar" and "class function TFoo.Bar" are methods too.
    if (classMethod && (t.GetID() == tkProcedure || t.GetID() == tkFunction)) NextNonJunk();
    if (!SysUtils::SameText(t.GetData(), className)) continue;
    NextNonJunk();
    if (t.GetID() != tkPoint) continue;
    NextNonJunk();
    if (SysUtils::SameText(t.GetData(), methodName)) return t.GetLineNumber();
  }
}

String TQMPasParser::GetSubString(int start, int end) const {
  start = std::clamp(start, 0, FTextLength);
  end = std::clamp(end, start, FTextLength);
  const int stop = end + (end < FTextLength && FOrigin[end] == '\n' ? 1 : 0);
  return String(FOrigin + start, static_cast<std::size_t>(stop - start));
}
