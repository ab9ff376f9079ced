// Unit QMPasParser: a tokenizer for Object Pascal source text. It keeps no list: each NextToken
// reads one token from the scan position into the parser's one token object, with its kind,
// position, length and line. On top of that come moves that skip comments and white space, and
// searches for class declarations and for the line of a method's implementation.
//
// Texts are single bytes (classified as unsigned) with CR LF line breaks, ending in a zero byte.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"

#include <cstdint>
#include <initializer_list>

namespace QMPasParser {

// Token kinds. The order is fixed. Never produced: tkCompDirect, tkDotDot, tkError, tkSlash.
QM_ENUM(TTokenKind,
        tkAbsolute, tkAbstract, tkAnd, tkAnsiComment, tkArray, tkAs, tkAsciiChar, tkAsm,
        tkAssembler, tkAssign, tkAutomated, tkBegin, tkBadString, tkBorComment, tkCase, tkCdecl,
        tkClass, tkColon, tkComma, tkCompDirect, tkConst, tkConstructor, tkCRLF, tkCRLFCo,
        tkDefault, tkDestructor, tkDispid, tkDispinterface, tkDiv, tkDo, tkDotDot, tkDownto,
        tkDynamic, tkElse, tkEnd, tkEqual, tkError, tkExcept, tkExport, tkExports, tkExternal,
        tkFar, tkFile, tkFinalization, tkFinally, tkFloat, tkFor, tkForward, tkFunction, tkGoto,
        tkGreater, tkGreaterEqual, tkIdentifier, tkIf, tkImplementation, tkIn, tkIndex,
        tkInherited, tkInitialization, tkInline, tkInteger, tkInterface, tkIs, tkKeyString,
        tkLabel, tkLibrary, tkLower, tkLowerEqual, tkMessage, tkMinus, tkMod, tkName, tkNear,
        tkNil, tkNodefault, tkNone, tkNot, tkNotEqual, tkNull, tkNumber, tkObject, tkOf, tkOr,
        tkOut, tkOverride, tkPacked, tkPascal, tkPlus, tkPoint, tkPrivate, tkProcedure, tkProgram,
        tkProperty, tkProtected, tkPublic, tkPublished, tkRaise, tkRead, tkReadonly, tkRecord,
        tkRegister, tkRepeat, tkResident, tkResourcestring, tkRoundClose, tkRoundOpen, tkSafecall,
        tkSemiColon, tkSet, tkShl, tkShr, tkSlash, tkSlashesComment, tkSquareClose, tkSquareOpen,
        tkSpace, tkStar, tkStdcall, tkStored, tkString, tkStringresource, tkSymbol, tkThen,
        tkThreadvar, tkTo, tkTry, tkType, tkUnit, tkUnknown, tkUntil, tkUses, tkVar, tkVirtual,
        tkWhile, tkWith, tkWrite, tkWriteonly, tkXor, tkReintroduce, tkOverload, tkImplements,
        tkInt64, tkLongWord, tkTodo, tkCompiler)
inline constexpr int TokenKindCount = 145;

enum TCommentState { csAnsi, csBor, csNo, csSlashes };

// A set of token kinds (more of them than Set<E> holds).
class TTokenKinds {
 public:
  constexpr TTokenKinds(std::initializer_list<TTokenKind> kinds) noexcept {
    for (TTokenKind k : kinds) FBits[k / 64] |= std::uint64_t{1} << (k % 64);
  }
  constexpr bool Contains(TTokenKind k) const noexcept {
    return (FBits[k / 64] >> (k % 64) & 1) != 0;
  }

 private:
  std::uint64_t FBits[(TokenKindCount + 63) / 64] = {};
};

// The kinds that may name a type in a declaration: identifiers and the directive words.
inline constexpr TTokenKinds BigIdentDirect = {
    tkIdentifier, tkAbsolute,  tkAbstract,  tkAssembler, tkAutomated, tkCdecl,       tkDefault,
    tkDispid,     tkDynamic,   tkExport,    tkExternal,  tkFar,       tkForward,     tkIndex,
    tkMessage,    tkName,      tkNear,      tkNodefault, tkOverride,  tkPascal,      tkPrivate,
    tkProtected,  tkPublic,    tkPublished, tkRead,      tkReadonly,  tkRegister,    tkResident,
    tkSafecall,   tkStdcall,   tkStored,    tkVirtual,   tkWrite,     tkWriteonly,   tkReintroduce,
    tkOverload,   tkImplements};

// The junk kinds: comments, white space and line breaks.
inline constexpr TTokenKinds JunkKinds = {tkAnsiComment, tkBorComment,     tkCRLF,
                                          tkCRLFCo,      tkSlashesComment, tkSpace};

}  // namespace QMPasParser

// The token the parser fills. Its published properties stream like any persistent object's.
class TQMPasToken : public TPersistent {
  QM_CLASS(TQMPasToken, TPersistent)
 public:
  using enum QMPasParser::TTokenKind;
  using TTokenKind = QMPasParser::TTokenKind;

  TQMPasToken() = default;

  TTokenKind GetID() const noexcept { return FID; }
  void SetID(TTokenKind v) noexcept { FID = v; }
  // Line feeds the parser passed before the token (the first line is 0).
  int GetLineNumber() const noexcept { return FLineNumber; }
  void SetLineNumber(int v) noexcept { FLineNumber = v; }
  // The offset at which the token's line begins.
  int GetLinePos() const noexcept { return FLinePos; }
  void SetLinePos(int v) noexcept { FLinePos = v; }
  int GetPosition() const noexcept { return FPosition; }
  void SetPosition(int v) noexcept { FPosition = v; }
  int GetLength() const noexcept { return FLength; }
  void SetLength(int v) noexcept { FLength = v; }
  // Free for the user; the parser never sets it.
  String GetValue() const { return FValue; }
  void SetValue(const String& v) { FValue = v; }

  // The token's text: Length bytes of the buffer from Position, cut to the buffer's end.
  String GetData() const;
  // Makes `buffer`'s characters the buffer the token's offsets refer to; the string must outlive
  // the token's use.
  void SetData(const String& buffer) noexcept;
  // The buffer and its length (the offset of its terminating zero); the parser's SetOrigin.
  void SetBuffer(const char* text, int length) noexcept;

 private:
  TTokenKind FID = tkNone;
  std::int32_t FLineNumber = 0;
  std::int32_t FLinePos = 0;
  std::int32_t FPosition = 0;
  std::int32_t FLength = 0;
  String FValue;
  const char* FOrigin = nullptr;  // not owned
  std::int32_t FOriginLength = 0;
};

class TQMPasParser {
 public:
  using enum QMPasParser::TTokenKind;
  using enum QMPasParser::TCommentState;
  using TTokenKind = QMPasParser::TTokenKind;
  using TCommentState = QMPasParser::TCommentState;

  TQMPasParser();
  TQMPasParser(const TQMPasParser&) = delete;
  TQMPasParser& operator=(const TQMPasParser&) = delete;
  virtual ~TQMPasParser();

  // Sets the text (zero-terminated, not owned: it must outlive the parser's use; null reads as
  // an empty text) and the scan offset to 0. Line number and line start are not reset: a parser
  // serves one text.
  void SetOrigin(const char* text);
  // Sets the scan offset (clamped to the text) and reads the token there.
  void SetRunPos(int offset);
  int GetRunPos() const noexcept { return FRun; }
  // Reads one token into the token object; at the end of the text, tkNull again and again.
  void NextToken();
  // Each of these reads at least one token, and stops at tkNull.
  void NextID(TTokenKind kind);  // until one of that kind
  void NextNonComment();         // until none of the comment kinds and tkCRLFCo
  void NextNonJunk();
  void NextNonSpace();           // until not tkSpace
  void NextNonSpaceLR();         // until none of tkCRLF, tkCRLFCo, tkSpace
  bool GetIsJunk() const { return QMPasParser::JunkKinds.Contains(FToken->GetID()); }
  // Sets the scan offset to the token's line start and reads the token there.
  void ToLineStart();

  // Reads on until the token is the word "class" (NextObjectLine: also "dispinterface" or
  // "interface") of a declaration `Name = class`, or the end.
  void NextClassLine();
  void NextObjectLine();
  // The LineNumber of the method name in the implementation heading `ClassName.MethodName`
  // (after procedure, function, constructor, destructor, or class procedure / class function),
  // names compared ignoring case; -1 when the text holds none.
  int GetMethodImpLine(const String& className, const String& methodName);

  // The text from offset start up to end, and one character more when the character at end is a
  // line feed. Offsets are clamped to the text.
  String GetSubString(int start, int end) const;

  TQMPasToken* GetToken() const noexcept { return FToken; }

 private:
  void HandleComments();
  void ScanComment();
  TTokenKind IdentKind() const;
  void StepOverLineFeed();
  template <class Skip>
  void NextWhile(Skip skip);
  void NextDeclaration(const QMPasParser::TTokenKinds& kinds);

  TQMPasToken* FToken;  // owned
  TCommentState FComment = csNo;
  const char* FOrigin;  // not owned
  std::int32_t FRun = 0;
  std::int32_t FTextLength = 0;  // offset of the terminating zero
};
