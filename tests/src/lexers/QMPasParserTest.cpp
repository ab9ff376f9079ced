/*
 * Checks the Pascal tokenizer from single tokens up to searches over a whole unit. A parser is
 * given a text with SetOrigin, which the tests follow with a read or a move before they look at
 * the token; reading then goes on until tkNull. The parser keeps one current token that each move
 * updates, so a reference to it taken once stays usable through a loop. Positions and line numbers
 * count from 0. Scan turns a text into a list of tokens for the table of cases, while the later
 * tests drive the moves and searches directly.
 */
#include "lexers/QMPasParser.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

// The tests live in the unit's namespace so that its token kinds read unqualified (at global
// scope the run-time's type kinds tkInteger, tkString, ... would clash with them).
namespace QMPasParser {

// Found by the test library through the namespace of the enumeration, so a failed comparison shows
// the name of a kind instead of its number.
void PrintTo(TTokenKind k, std::ostream* os) {
  *os << TypInfo::GetEnumName(QMRtti::TypeInfoOf<TTokenKind>(), k);
}

namespace {

// A copy of what one token said, kept because the parser's own token changes with the next read.
// The defaulted comparison covers text, kind and line, so a wrong line number alone fails a case.
struct Tok {
  String Data;
  TTokenKind Kind;
  int Line;
  friend bool operator==(const Tok&, const Tok&) = default;
  friend void PrintTo(const Tok& t, std::ostream* os) {
    *os << '{' << testing::PrintToString(t.Data) << ", " << testing::PrintToString(t.Kind)
        << ", line " << t.Line << '}';
  }
};

// Every token up to (not including) the end; fails on a token that reaches beyond the text or
// a read that does not move on.
std::vector<Tok> Scan(const String& text) {
  TQMPasParser p;
  p.SetOrigin(text.c_str());
  std::vector<Tok> out;
  // A text of n characters gives at most n tokens and then the end, which is n + 1 reads; the loop
  // allows n + 2, so reaching its limit means that some read did not advance.
  for (std::size_t guard = 0; guard <= text.size() + 1; ++guard) {
    p.NextToken();
    const TQMPasToken& t = *p.GetToken();
    if (t.GetID() == tkNull) {
      // The end must lie exactly behind the last character, so a parser that stops early is
      // noticed even if the tokens so far are right.
      EXPECT_EQ(t.GetPosition(), static_cast<int>(text.size()));
      return out;
    }
    EXPECT_LE(t.GetPosition() + t.GetLength(), static_cast<int>(text.size()));
    out.push_back({t.GetData(), t.GetID(), t.GetLineNumber()});
  }
  // Records the failure without leaving the function; the tokens read so far still go back to the
  // caller.
  ADD_FAILURE() << "the parser does not move on";
  return out;
}

struct ScanCase {
  const char* Name;
  String Text;
  std::vector<Tok> Expected;
  friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.Name; }
};

class Tokens : public testing::TestWithParam<ScanCase> {};

TEST_P(Tokens, GivesTheTokensKindsAndLines) {
  EXPECT_EQ(Scan(GetParam().Text), GetParam().Expected);
}

const ScanCase ScanCases[] = {
    {"Empty", "", {}},
    {"BeginEnd", "begin end.", {{"begin", tkBegin, 0}, {" ", tkSpace, 0}, {"end", tkEnd, 0},
                                {".", tkPoint, 0}}},
    {"KeywordsIgnoreCase", "Begin BEGIN string",
     {{"Begin", tkBegin, 0}, {" ", tkSpace, 0}, {"BEGIN", tkBegin, 0}, {" ", tkSpace, 0},
      {"string", tkKeyString, 0}}},
    {"HexAndCharCodes", "x := $1F + #13;",
     {{"x", tkIdentifier, 0}, {" ", tkSpace, 0}, {":=", tkAssign, 0}, {" ", tkSpace, 0},
      {"$1F", tkInteger, 0}, {" ", tkSpace, 0}, {"+", tkPlus, 0}, {" ", tkSpace, 0},
      {"#13", tkAsciiChar, 0}, {";", tkSemiColon, 0}}},
    {"Float", "1.5 2e3", {{"1.5", tkFloat, 0}, {" ", tkSpace, 0}, {"2e3", tkNumber, 0}}},
    {"Range", "1..5",
     {{"1", tkNumber, 0}, {".", tkPoint, 0}, {".", tkPoint, 0}, {"5", tkNumber, 0}}},
    {"CompilerDirective", "{$R *.res}", {{"{$R *.res}", tkCompiler, 0}}},
    {"BraceComment", "{ note }{$ x}", {{"{ note }", tkBorComment, 0}, {"{$ x}", tkBorComment, 0}}},
    {"AnsiCommentOverLines", "(* a\r\nb *)x",
     {{"(* a", tkAnsiComment, 0}, {"\r\n", tkCRLFCo, 0}, {"b *)", tkAnsiComment, 1},
      {"x", tkIdentifier, 1}}},
    {"BraceCommentOverLines", "{ a\r\n\r\n}",
     {{"{ a", tkBorComment, 0}, {"\r\n", tkCRLFCo, 0}, {"\r\n", tkCRLFCo, 1},
      {"}", tkBorComment, 2}}},
    {"AnsiCommentNeedsItsOwnClose", "(*) x *)y",
     {{"(*) x *)", tkAnsiComment, 0}, {"y", tkIdentifier, 0}}},
    {"OpenComment", "(* a\r\n", {{"(* a", tkAnsiComment, 0}, {"\r\n", tkCRLFCo, 0}}},
    {"OpenDirective", "{$R\r\n", {{"{$R", tkCompiler, 0}, {"\r\n", tkCRLFCo, 0}}},
    // A lone line feed inside a comment starts its token again on the next line.
    {"CommentRestartsAfterALoneLineFeed", "{$R\nx}", {{"x}", tkBorComment, 1}}},
    {"CommentCutAtTheEndByALoneLineFeed", "{$R\n", {}},
    {"SlashesComment", "// x\r\ny",
     {{"// x", tkSlashesComment, 0}, {"\r\n", tkCRLF, 0}, {"y", tkIdentifier, 1}}},
    {"SlashesCommentEndsAtALoneLineFeed", "// x\ny",
     {{"// x", tkSlashesComment, 0}, {"y", tkIdentifier, 1}}},
    {"BadString", "'abc\r\nx", {{"'abc\r", tkBadString, 0}, {"x", tkIdentifier, 1}}},
    {"BadStringAtEnd", "'abc", {{"'abc", tkBadString, 0}}},
    {"DoubledApostropheEndsALiteral", "'it''s'", {{"'it'", tkString, 0}, {"'s'", tkString, 0}}},
    {"QuoteLiterals", "'''' ''", {{"''''", tkString, 0}, {" ", tkSpace, 0}, {"''", tkString, 0}}},
    {"Brackets", "(. .)(x)[]",
     {{"(.", tkSquareOpen, 0}, {" ", tkSpace, 0}, {".)", tkSquareClose, 0}, {"(", tkRoundOpen, 0},
      {"x", tkIdentifier, 0}, {")", tkRoundClose, 0}, {"[", tkSquareOpen, 0},
      {"]", tkSquareClose, 0}}},
    {"Operators", ":<=<>< >=> =;,+-*",
     {{":", tkColon, 0}, {"<=", tkLowerEqual, 0}, {"<>", tkNotEqual, 0}, {"<", tkLower, 0},
      {" ", tkSpace, 0}, {">=", tkGreaterEqual, 0}, {">", tkGreater, 0}, {" ", tkSpace, 0},
      {"=", tkEqual, 0},
      {";", tkSemiColon, 0},
      {",", tkComma, 0}, {"+", tkPlus, 0}, {"-", tkMinus, 0}, {"*", tkStar, 0}}},
    {"Symbols", "!\"%&?@\\^`~/",
     {{"!", tkSymbol, 0}, {"\"", tkSymbol, 0}, {"%", tkSymbol, 0}, {"&", tkSymbol, 0},
      {"?", tkSymbol, 0}, {"@", tkSymbol, 0}, {"\\", tkSymbol, 0}, {"^", tkSymbol, 0},
      {"`", tkSymbol, 0}, {"~", tkSymbol, 0}, {"/", tkSymbol, 0}}},
    {"Unknown", "|}\x7f\xff", {{"|", tkUnknown, 0}, {"}", tkUnknown, 0}, {"\x7f", tkUnknown, 0},
                               {"\xff", tkUnknown, 0}}},
    {"LineBreaks", "a\r\n\r\n  b\r",
     {{"a", tkIdentifier, 0}, {"\r\n", tkCRLF, 0}, {"\r\n", tkCRLF, 1}, {"  ", tkSpace, 2},
      {"b", tkIdentifier, 2}, {"\r", tkCRLF, 2}}},
    {"Identifiers", "_a1 a_b",
     {{"_a1", tkIdentifier, 0}, {" ", tkSpace, 0}, {"a_b", tkIdentifier, 0}}},
};

// The case name becomes part of the test name, so it must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(QMPasParser, Tokens, testing::ValuesIn(ScanCases),
                         [](const auto& info) { return String(info.param.Name); });

TEST(Tokens, TheEndRepeatsAndLinesAreTracked) {
  TQMPasParser p;
  const String text = "// x\r\n  a";
  p.SetOrigin(text.c_str());
  // A single move passes the comment, the line break and the blanks. The line starts at offset 6,
  // behind four comment characters and CR LF, and the two blanks put a at 8.
  p.NextNonJunk();
  const TQMPasToken& t = *p.GetToken();
  EXPECT_EQ(t.GetData(), "a");
  EXPECT_EQ(t.GetLineNumber(), 1);
  EXPECT_EQ(t.GetLinePos(), 6);
  EXPECT_EQ(t.GetPosition(), 8);
  // Reading on at the end is allowed: the same reference keeps showing an empty tkNull token at
  // offset 9, the length of the text.
  for (int i = 0; i < 3; ++i) {
    p.NextToken();
    EXPECT_EQ(t.GetID(), tkNull);
    EXPECT_EQ(t.GetLength(), 0);
    EXPECT_EQ(t.GetPosition(), 9);
  }
}

TEST(Keywords, EveryKeywordAndTheSharedSums) {
  // Each keyword's kind is "tk" and the keyword (in any case), but for STRING; the kinds named
  // after a keyword that is none (tkIdentifier, tkNumber...) come out as identifiers.
  const PTypeInfo kinds = QMRtti::TypeInfoOf<TTokenKind>();
  int keywords = 0;
  for (int k = 0; k < TokenKindCount; ++k) {
    // Drops the "tk" prefix, so tkBegin is scanned as "Begin"; this works because keywords match
    // in any case.
    const String word = TypInfo::GetEnumName(kinds, k).substr(2);
    TQMPasParser p;
    p.SetOrigin(word.c_str());
    p.NextToken();
    // tkIdentifier has to be left out by hand: the word "Identifier" scans as an identifier and so
    // matches its own kind without being a keyword.
    if (p.GetToken()->GetID() == static_cast<TTokenKind>(k) && k != tkIdentifier) ++keywords;
  }
  EXPECT_EQ(keywords, 104);  // all but STRING, whose kind is tkKeyString
  // Several of these words have equal letter sums when a counts as 1: div, nil and vid give 35,
  // inline, public and record 63, default, dynamic and message 69. Such a sum cannot decide on its
  // own, so vid must come out as an identifier. ResourceString and stringresource even share the
  // same letters, yet each has its own kind.
  const std::pair<const char*, TTokenKind> cases[] = {
      {"div", tkDiv},         {"nil", tkNil},           {"vid", tkIdentifier},
      {"inline", tkInline},   {"public", tkPublic},     {"record", tkRecord},
      {"recorb", tkIdentifier}, {"ResourceString", tkResourcestring},
      {"stringresource", tkStringresource}, {"String", tkKeyString}, {"strings", tkIdentifier},
      {"default", tkDefault}, {"dynamic", tkDynamic},   {"message", tkMessage},
      {"implementation", tkImplementation}, {"implementations", tkIdentifier}, {"if", tkIf},
  };
  for (auto [word, kind] : cases) {
    TQMPasParser p;
    p.SetOrigin(word);
    p.NextToken();
    EXPECT_EQ(p.GetToken()->GetID(), kind) << word;
  }
}

TEST(Token, PublishesItsProperties) {
  TQMPasToken t;
  std::vector<String> names;
  // The names are expected in exactly this order, so moving or adding a published property of the
  // token means changing the list.
  for (PPropInfo prop : TypInfo::GetPropList(&t)) names.push_back(prop->Name);
  EXPECT_EQ(names, (std::vector<String>{"ID", "LineNumber", "LinePos", "Position", "Length",
                                        "Value"}));
  EXPECT_EQ(t.GetID(), tkNone);
  TypInfo::SetOrdProp(&t, "ID", tkBegin);
  TypInfo::SetOrdProp(&t, "Position", 2);
  TypInfo::SetOrdProp(&t, "Length", 3);
  TypInfo::SetStrProp(&t, "Value", "v");
  EXPECT_EQ(t.GetID(), tkBegin);
  EXPECT_EQ(TypInfo::GetEnumName(TypInfo::GetPropInfo(&t, "ID")->PropType, t.GetID()), "tkBegin");
  EXPECT_EQ(t.GetValue(), "v");
  EXPECT_TRUE(t.InheritsFrom(TPersistent::StaticClass()));
  EXPECT_EQ(t.GetData(), "");  // no buffer yet
  const String buffer = "abcdef";
  // The text follows from buffer, position and length together: 3 characters from offset 2 of
  // "abcdef" are "cde".
  t.SetData(buffer);
  EXPECT_EQ(t.GetData(), "cde");
  t.SetLength(100);
  EXPECT_EQ(t.GetData(), "cdef");  // cut to the buffer
}

// ---------------------------------------------------------------------------------------------
// Moves and searches

const char* const UnitText =
    "unit Foo;\r\n"                                    // 0
    "interface\r\n"                                    // 1
    "type\r\n"                                         // 2
    "  TFoo = class(TObject)\r\n"                      // 3
    "    procedure Bar; { TFoo = class }\r\n"          // 4
    "    class procedure Baz;\r\n"                     // 5
    "  end;\r\n"                                       // 6
    "  IFoo = interface end;\r\n"                      // 7
    "  TRec = record end;\r\n"                         // 8
    "  TBar = class end;\r\n"                          // 9
    "implementation\r\n"                               // 10
    "// procedure TFoo.Bar\r\n"                        // 11
    "class procedure TFoo.Baz;\r\n"                    // 12
    "begin end;\r\n"                                   // 13
    "procedure tfoo . bar;\r\n"                        // 14
    "constructor TFoo.Create;\r\n"                     // 15
    "begin end;\r\n"                                   // 16
    "end.\r\n";

// The line numbers expected here and in the next test are those noted beside UnitText, so
// inserting a line there shifts them.
TEST(Searches, NextClassAndObjectLines) {
  TQMPasParser p;
  p.SetOrigin(UnitText);
  const TQMPasToken& t = *p.GetToken();
  std::vector<int> classes;
  for (p.NextToken(); t.GetID() != tkNull; p.NextNonJunk()) {
    p.NextClassLine();
    // The last search finds nothing and stops at the end token, which must not be recorded.
    if (t.GetID() == tkClass) classes.push_back(t.GetLineNumber());
  }
  EXPECT_EQ(classes, (std::vector<int>{3, 9}));

  TQMPasParser q;
  q.SetOrigin(UnitText);
  std::vector<std::pair<int, TTokenKind>> objects;
  for (q.NextToken(); q.GetToken()->GetID() != tkNull; q.NextNonJunk()) {
    q.NextObjectLine();
    if (q.GetToken()->GetID() != tkNull)
      objects.emplace_back(q.GetToken()->GetLineNumber(), q.GetToken()->GetID());
  }
  EXPECT_EQ(objects, (std::vector<std::pair<int, TTokenKind>>{
                         {3, tkClass}, {7, tkInterface}, {9, tkClass}}));
}

TEST(Searches, MethodImplementationLines) {
  const struct {
    const char* Class;
    const char* Method;
    int Line;
  } cases[] = {
      {"TFoo", "Bar", 14},     // ignoring case and blanks around the point
      {"TFoo", "Baz", 12},     // a class method
      {"tfoo", "create", 15},
      {"TFoo", "Missing", -1},
      {"TBar", "Bar", -1},
  };
  for (const auto& c : cases) {
    TQMPasParser p;
    p.SetOrigin(UnitText);
    EXPECT_EQ(p.GetMethodImpLine(c.Class, c.Method), c.Line) << c.Class << '.' << c.Method;
  }
  TQMPasParser p;
  // Here the heading follows directly after the implementation keyword, and the text ends without
  // a line break.
  p.SetOrigin("unit A;\r\ninterface\r\nimplementation\r\nprocedure TFoo.Bar;\r\nend.");
  EXPECT_EQ(p.GetMethodImpLine("TFoo", "Bar"), 3);
}

// The implementation section's position, found the way the IDE access layer looks for it: from
// position 0, one non-junk token to the next, up to the first "implementation".
int ImplementationPosition(const char* text) {
  TQMPasParser p;
  p.SetOrigin(text);
  // Already reads the token at offset 0, so the loop tests that token before it moves on.
  p.SetRunPos(0);
  for (const TQMPasToken& t = *p.GetToken(); t.GetID() != tkNull; p.NextNonJunk())
    if (t.GetID() == tkImplementation) return t.GetPosition();
  return -1;
}

TEST(Searches, ImplementationSectionOnCrLfText) {
  // The word is hidden in a brace comment, a slashes comment, a comment over two lines and a
  // string. The real keyword alone has a capital I, so the case-sensitive find below yields its
  // offset.
  const String hidden =
      "unit A;\r\n{ implementation }\r\n// implementation\r\n"
      "(* implementation\r\n*) const s = 'implementation';\r\nImplementation\r\n";
  const std::pair<String, int> cases[] = {
      {UnitText, static_cast<int>(String(UnitText).find("implementation"))},
      {hidden, static_cast<int>(hidden.find("Implementation"))},
      {"unit A;\r\ninterface\r\nend.\r\n", -1},
      {"", -1},
  };
  for (const auto& [text, pos] : cases)
    EXPECT_EQ(ImplementationPosition(text.c_str()), pos) << text;
}

TEST(Moves, SkipWhatTheyAreAskedToSkip) {
  // The blanks on either side of (* d *) stay separate tokens, which is why NextNonComment sees
  // two in a row.
  const char* text = "a { c }\r\n (* d *) // e\r\n  b";
  const struct {
    void (TQMPasParser::*Move)();
    std::vector<String> Seen;
  } cases[] = {
      {&TQMPasParser::NextNonJunk, {"a", "b"}},
      {&TQMPasParser::NextNonComment, {"a", " ", "\r\n", " ", " ", "\r\n", "  ", "b"}},
      {&TQMPasParser::NextNonSpace, {"a", "{ c }", "\r\n", "(* d *)", "// e", "\r\n", "b"}},
      {&TQMPasParser::NextNonSpaceLR, {"a", "{ c }", "(* d *)", "// e", "b"}},
  };
  for (const auto& c : cases) {
    TQMPasParser p;
    p.SetOrigin(text);
    std::vector<String> seen;
    // The move comes before the first look at the token, so the first token of the text goes
    // through the same filter as the rest.
    for ((p.*c.Move)(); p.GetToken()->GetID() != tkNull; (p.*c.Move)())
      seen.push_back(p.GetToken()->GetData());
    EXPECT_EQ(seen, c.Seen);
  }
  TQMPasParser p;
  p.SetOrigin(text);
  p.NextID(tkSlashesComment);
  EXPECT_EQ(p.GetToken()->GetData(), "// e");
  // No such token follows, so the search has to end on tkNull instead of running on.
  p.NextID(tkBegin);
  EXPECT_EQ(p.GetToken()->GetID(), tkNull);
}

TEST(Moves, RunPositionAndLineStart) {
  TQMPasParser p;
  const char* text = "ab\r\n  cd ef";
  p.SetOrigin(text);
  p.SetRunPos(9);
  EXPECT_EQ(p.GetToken()->GetData(), "ef");
  // Reads to the end first, so that the next call shows a jump back from there.
  p.NextToken();
  p.SetRunPos(6);
  EXPECT_EQ(p.GetToken()->GetData(), "cd");
  EXPECT_FALSE(p.GetIsJunk());
  // The line count is kept, not worked out from the offset: go there by reading.
  TQMPasParser q;
  q.SetOrigin(text);
  q.NextID(tkIdentifier);
  // The second call must leave the identifier it stands on: it goes from ab to cd instead of
  // matching ab again.
  q.NextID(tkIdentifier);
  EXPECT_EQ(q.GetToken()->GetData(), "cd");
  q.NextToken();
  EXPECT_TRUE(q.GetIsJunk());
  // Goes from the blank at offset 8 back to offset 4, just behind the line break, and reads the
  // token there, the two leading blanks.
  q.ToLineStart();
  EXPECT_EQ(q.GetToken()->GetData(), "  ");
  EXPECT_EQ(q.GetToken()->GetPosition(), 4);
  // Offsets out of range are clamped: 100 lands on the end of the 11 characters and -5 on the
  // first token.
  p.SetRunPos(100);
  EXPECT_EQ(p.GetToken()->GetID(), tkNull);
  p.SetRunPos(-5);
  EXPECT_EQ(p.GetToken()->GetData(), "ab");
  // Both offsets are inclusive: 0 to 3 gives four characters. An end beyond the text is cut to its
  // length.
  EXPECT_EQ(p.GetSubString(0, 3), "ab\r\n");
  EXPECT_EQ(p.GetSubString(4, 100), "  cd ef");
  // A null text behaves like an empty one: the next read gives the end token.
  p.SetOrigin(nullptr);
  p.NextToken();
  EXPECT_EQ(p.GetToken()->GetID(), tkNull);
}

}  // namespace
}  // namespace QMPasParser
