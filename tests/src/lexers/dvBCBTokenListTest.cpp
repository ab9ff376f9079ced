/*
 * Pins down the behaviour of a C++ token list that holds one text plus a row of start offsets,
 * with one more entry for the end, and of the integer list and name searcher that come with it.
 * Most tests load a text through SetOrigin, act on the list, then compare token texts and kinds,
 * or check that the offsets still tile the text. Table-driven cases cover tokenizing and the moves
 * of the run index; the rest covers line lookup, growth, edits, failed allocations and searching.
 * Kinds are asked for again after edits and flag changes, because they follow the current text and
 * not the state at loading.
 */
#include "lexers/dvBCBTokenList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace dvBCBTokenList {
// Kinds print by name in failure messages.
void PrintTo(TCTokenKind k, std::ostream* os) {
  *os << TypInfo::GetEnumName(QMRtti::TypeInfoOf<TCTokenKind>(), k);
}
}  // namespace dvBCBTokenList

namespace {

using namespace dvBCBTokenList;
using Tokens = std::vector<std::pair<String, TCTokenKind>>;

// The length goes along explicitly, so the list does not depend on a terminator in the caller's
// string.
void Load(TBCBTokenList& list, const String& text) {
  list.SetOrigin(text.data(), static_cast<int>(text.size()));
}

// Pairs each token's text with its kind, so that one comparison of two vectors checks the count,
// the boundaries and the kinds together and prints both sides when they differ.
Tokens TokensOf(const TBCBTokenList& list) {
  Tokens out;
  for (int i = 0; i < list.GetCount(); ++i) out.emplace_back(list.GetToken(i), list.GetTokenID(i));
  return out;
}

// The positions agree with the text: entry 0 is 0, entries never decrease, the last is the
// text's length, and the tokens put together give the text back.
void ExpectConsistent(const TBCBTokenList& list) {
  // A failing ASSERT leaves only this helper, not the test that called it, so a caller goes on
  // after a broken list has been reported here.
  ASSERT_EQ(list.GetTokenPosition(0), 0);
  String joined;
  for (int i = 0; i < list.GetCount(); ++i) {
    ASSERT_LE(list.GetTokenPosition(i), list.GetTokenPosition(i + 1)) << "token " << i;
    joined += list.GetToken(i);
  }
  EXPECT_EQ(list.GetTokenPosition(list.GetCount()), list.GetTextSize());
  // Catches offsets that are in order but cut the text wrongly when tokens are read. The text is
  // rebuilt from pointer and size, so it is compared over its full length.
  EXPECT_EQ(joined, String(list.GetOrigin(), static_cast<std::size_t>(list.GetTextSize())));
}

// ---------------------------------------------------------------------------------------------
// Tokenizing and kinds

struct TokenCase {
  const char* Name;
  String Text;
  // Passed to the list before loading. When true, a whole directive line becomes one
  // ctkslashescomment token; when false, "#define X 1\r\n" splits into six tokens.
  bool DirectivesAsComments;
  Tokens Expected;
  friend void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.Name; }
};

class Tokenize : public testing::TestWithParam<TokenCase> {};

TEST_P(Tokenize, GivesTheTokensAndKinds) {
  const TokenCase& c = GetParam();
  TBCBTokenList list;
  // Must be set before Load, because it decides where SetOrigin puts the token boundaries; setting
  // it later changes the reported kind but leaves the boundaries alone.
  list.DirectivesAsComments = c.DirectivesAsComments;
  Load(list, c.Text);
  EXPECT_EQ(TokensOf(list), c.Expected);
  ExpectConsistent(list);
  // The index just past the last token is a legal question and answers ctknull, which is also what
  // stops a scan that runs off the end.
  EXPECT_EQ(list.GetTokenID(list.GetCount()), ctknull);
}

// Operators take the longest match from the left: "&&&=" gives "&&" and "&=", and "||=" gives "||"
// and "=" because there is no three-character form. A slashes comment takes the carriage return
// and leaves the line feed as a ctkcrlf token of its own, whereas a directive line takes both. In
// the white space case the literal is split before "a", since a hex escape would otherwise swallow
// that letter as another digit.
const TokenCase TokenCases[] = {
    {"Empty", "", true, {}},
    {"Assignment", "  a = b;", true,
     {{"  ", ctkspace}, {"a", ctkidentifier}, {" ", ctkspace}, {"=", ctkassignment},
      {" ", ctkspace}, {"b", ctkidentifier}, {";", ctksemicolon}}},
    {"Equal", "a==b", true, {{"a", ctkidentifier}, {"==", ctkequal}, {"b", ctkidentifier}}},
    {"ShiftAssign", "a<<=1", true,
     {{"a", ctkidentifier}, {"<<=", ctkassignshiftleft}, {"1", tknumber}}},
    {"XorAssign", "x^=y^z", true,
     {{"x", ctkidentifier}, {"^=", ctkassignexcbitor}, {"y", ctkidentifier}, {"^", ctkexcbitor},
      {"z", ctkidentifier}}},
    {"DivisionAssign", "a /= b/c", true,
     {{"a", ctkidentifier}, {" ", ctkspace}, {"/=", ctkassigndivision}, {" ", ctkspace},
      {"b", ctkidentifier}, {"/", ctkslash}, {"c", ctkidentifier}}},
    {"Float", "1.5", true, {{"1.5", ctkfloat}}},
    {"NumberRange", "1..2", true, {{"1", tknumber}, {"..", ctkpointpoint}, {"2", tknumber}}},
    {"ExponentSignSplits", "1e-5", true, {{"1e", tknumber}, {"-", ctkminus}, {"5", tknumber}}},
    {"HexSplits", "0x1F", true, {{"0", tknumber}, {"x1F", ctkidentifier}}},
    {"KeywordsAreCaseSensitive", "Class class float", true,
     {{"Class", ctkidentifier}, {" ", ctkspace}, {"class", ctkclass}, {" ", ctkspace},
      {"float", ctkfloat}}},
    {"Destructor", "~TForm()", true, {{"~TForm", ctkidentifier}, {"()", ctkroundpair}}},
    {"DirectiveAsComment", "#define X 1\r\nint", true,
     {{"#define X 1\r\n", ctkslashescomment}, {"int", ctkint}}},
    {"DirectiveWord", "#define X 1\r\n", false,
     {{"#define", ctkdirdefine}, {" ", ctkspace}, {"X", ctkidentifier}, {" ", ctkspace},
      {"1", tknumber}, {"\r\n", ctkcrlf}}},
    {"DirectiveContinued", "#define A \\\r\n  B\r\nint", true,
     {{"#define A \\\r\n  B\r\n", ctkslashescomment}, {"int", ctkint}}},
    {"BackslashInsideDirective", "#include \"..\\x.h\"\r\nint", true,
     {{"#include \"..\\x.h\"\r\n", ctkslashescomment}, {"int", ctkint}}},
    {"DirectiveLoneLineFeed", "#if X\nint", true,
     {{"#if X\n", ctkslashescomment}, {"int", ctkint}}},
    {"DirectiveAtEnd", "#pragma once", true, {{"#pragma once", ctkslashescomment}}},
    {"HashAlone", "# x", true, {{"#", ctkdirnull}, {" ", ctkspace}, {"x", ctkidentifier}}},
    {"Blend", "a##b", true, {{"a", ctkidentifier}, {"##", ctkblend}, {"b", ctkidentifier}}},
    {"SlashesComment", "// c\r\nx", true,
     {{"// c\r", ctkslashescomment}, {"\n", ctkcrlf}, {"x", ctkidentifier}}},
    {"AnsiComment", "/* a */b", true, {{"/* a */", ctkansicomment}, {"b", ctkidentifier}}},
    {"AnsiCommentNeedsItsOwnClose", "/*/ x */y", true,
     {{"/*/ x */", ctkansicomment}, {"y", ctkidentifier}}},
    {"ShortestComment", "/**/", true, {{"/**/", ctkansicomment}}},
    {"OpenAnsiComment", "a /* b", true,
     {{"a", ctkidentifier}, {" ", ctkspace}, {"/* b", ctkansicomment}}},
    {"StarSlashOutsideComment", "a*/b", true,
     {{"a", ctkidentifier}, {"*/", ctkstar}, {"b", ctkidentifier}}},
    {"CharLiterals", "'a''\\n''\\''", true,
     {{"'a'", ctkchartype}, {"'\\n'", ctkchartype}, {"'\\''", ctkchartype}}},
    {"LoneApostrophe", "'ab", true, {{"'", ctkUnknown}, {"ab", ctkidentifier}}},
    {"Strings", "\"a\\\"b\"\"c\\\\\"d", true,
     {{"\"a\\\"b\"", ctkstring}, {"\"c\\\\\"", ctkstring}, {"d", ctkidentifier}}},
    {"StringOverLines", "\"a\r\nb\"", true, {{"\"a\r\nb\"", ctkstring}}},
    {"OpenString", "\"abc", true, {{"\"abc", ctkstring}}},
    {"LineBreaks", "\r\n\r\r\n\n\r", true,
     {{"\r\n", ctkcrlf}, {"\r", ctkcrlf}, {"\r\n", ctkcrlf}, {"\n", ctkcrlf}, {"\r", ctkcrlf}}},
    {"WhiteSpaceRun", "\t \x01\x0b\x0c\x1f" "a", true,
     {{"\t \x01\x0b\x0c\x1f", ctkspace}, {"a", ctkidentifier}}},
    {"NextLine", "a\\\r\nb\\\nc\\x", true,
     {{"a", ctkidentifier}, {"\\\r\n", ctknextline}, {"b", ctkidentifier}, {"\\\n", ctknextline},
      {"c", ctkidentifier}, {"\\", ctkUnknown}, {"x", ctkidentifier}}},
    {"Pointers", "p->*q->r.*s...t", true,
     {{"p", ctkidentifier}, {"->*", ctkderefpointerpointer}, {"q", ctkidentifier},
      {"->", ctkselectelement}, {"r", ctkidentifier}, {".*", ctkderefpointer},
      {"s", ctkidentifier}, {"...", ctkthreepoint}, {"t", ctkidentifier}}},
    {"JoinedPairs", "()[]{}**?:", true,
     {{"()", ctkroundpair}, {"[]", ctksquarepair}, {"{}", ctkbracepair}, {"**", ctkstatstar},
      {"?:", ctkconditional}}},
    {"Brackets", "(a)[b]{c}?", true,
     {{"(", ctkroundopen}, {"a", ctkidentifier}, {")", ctkroundclose}, {"[", ctksquareopen},
      {"b", ctkidentifier}, {"]", ctksquareclose}, {"{", ctkbraceopen}, {"c", ctkidentifier},
      {"}", ctkbraceclose}, {"?", ctksymbol}}},
    {"ArithmeticAndLogic", "!=!%=%&&&=&++--+=-=||=|::,:*=", true,
     {{"!=", ctknotequal}, {"!", ctknegation}, {"%=", ctkassignmodulus}, {"%", ctkmodulus},
      {"&&", ctklogicand}, {"&=", ctkassignbitand}, {"&", ctkbitand}, {"++", ctkplusplus},
      {"--", ctkminusminus}, {"+=", ctkassignplus}, {"-=", ctkassignminus}, {"||", ctklogicor},
      {"=", ctkassignment}, {"|", ctkincbitor}, {"::", ctkcoloncolon}, {",", ctkcomma},
      {":", ctkcolon}, {"*=", ctkassignmultible}}},
    {"OrAssignAndCompare", "|= >>= >> >= > <= <", true,
     {{"|=", ctkassignincbitor}, {" ", ctkspace}, {">>=", ctkassignshiftright}, {" ", ctkspace},
      {">>", ctkshiftright}, {" ", ctkspace}, {">=", ctkgreaterequal}, {" ", ctkspace},
      {">", ctkgreater}, {" ", ctkspace}, {"<=", ctklowerequal}, {" ", ctkspace},
      {"<", ctklower}}},
    {"OddCharacters", "$@`\x7f\x80\xff", true,
     {{"$", ctkapostrophe}, {"@", ctksymbol}, {"`", ctksymbol}, {"\x7f", ctkapostrophe},
      {"\x80", ctkapostrophe}, {"\xff", ctkapostrophe}}},
};

// Each case's Name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(dvBCBTokenList, Tokenize, testing::ValuesIn(TokenCases),
                         [](const auto& info) { return String(info.param.Name); });

TEST(TokenKinds, EveryKeywordHasItsOwnKind) {
  // Each keyword's kind is named "ctk" and the keyword; the eight pairs that share a byte sum
  // are among them, so each member of a pair must come out as itself.
  const PTypeInfo kinds = QMRtti::TypeInfoOf<TCTokenKind>();
  int keywords = 0;
  for (int k = 0; k < CTokenKindCount; ++k) {
    const String name = TypInfo::GetEnumName(kinds, k);
    // Kinds without the "ctk" prefix, such as tknumber, do not carry a word to try.
    if (name.rfind("ctk", 0) != 0) continue;
    TBCBTokenList list;
    // The rest of the name is tokenized as a text of its own: "ctkwhile" gives "while", which must
    // come back as ctkwhile, while "ctkspace" gives the plain word "space", which must be an
    // identifier.
    Load(list, name.substr(3));
    ASSERT_EQ(list.GetCount(), 1) << name;
    const TCTokenKind got = list.GetTokenID(0);
    // The second condition keeps ctkidentifier itself out of the count: the word "identifier" does
    // get the kind it is named after, yet it is no keyword.
    if (got == static_cast<TCTokenKind>(k) && got != ctkidentifier)
      ++keywords;
    else
      EXPECT_EQ(got, ctkidentifier) << name;  // not a keyword kind: the word is no keyword
  }
  // A keyword that was no longer recognised would read as an identifier and pass the check in the
  // loop, so only this total reveals the loss. It has to change whenever a keyword kind is added
  // or removed.
  EXPECT_EQ(keywords, 120);
}

// Keywords that share a byte sum must be told apart by their letters: "auto" and "goto" both add
// up to 441, "class" and "float" to 534, "__MT__" and "__try" to 541, "delete" and "__int64" to
// 627. Reversed words such as "otua" have the same sum as the keyword and must still be
// identifiers.
TEST(TokenKinds, WordsSharingAKeywordsByteSumAreIdentifiers) {
  const struct {
    const char* Word;
    TCTokenKind Kind;
  } cases[] = {
      {"auto", ctkauto},        {"goto", ctkgoto},       {"otua", ctkidentifier},
      {"class", ctkclass},      {"float", ctkfloat},     {"ssalc", ctkidentifier},
      {"__MT__", ctk__MT__},    {"__try", ctk__try},     {"__TM__", ctkidentifier},
      {"delete", ctkdelete},    {"__int64", ctk__int64}, {"eteled", ctkidentifier},
      {"CLASS", ctkidentifier}, {"classes", ctkidentifier}, {"if", ctkif},
      {"fi", ctkidentifier},    {"reinterpret_cast", ctkreinterpret_cast},
      {"reinterpret_casts", ctkidentifier}, {"_WCHAR_T_DEFINED", ctk_WCHAR_T_DEFINED},
      {"~class", ctkidentifier},
  };
  for (const auto& c : cases) {
    TBCBTokenList list;
    Load(list, c.Word);
    ASSERT_EQ(list.GetCount(), 1) << c.Word;
    EXPECT_EQ(list.GetTokenID(0), c.Kind) << c.Word;
  }
}

TEST(TokenKinds, DirectiveWordsWhileDirectivesAreNotComments) {
  const struct {
    const char* Text;
    TCTokenKind Kind;
  } cases[] = {
      {"#define", ctkdirdefine}, {"#elif", ctkdirelif},     {"#else", ctkdirelse},
      {"#endif", ctkdirendif},   {"#error", ctkdirerror},   {"#if", ctkdirif},
      {"#ifdef", ctkdirifdef},   {"#ifndef", ctkdirifndef}, {"#include", ctkdirinclude},
      {"#line", ctkdirline},     {"#pragma", ctkdirpragma}, {"#undef", ctkdirundef},
      {"#fi", ctkUnknown},       {"#ifdefx", ctkUnknown},   {"#Define", ctkUnknown},
  };
  for (const auto& c : cases) {
    TBCBTokenList list;
    list.DirectivesAsComments = false;
    // The bracket ends the directive word, so token 0 is exactly the word under test and not a
    // longer run of letters.
    Load(list, String(c.Text) + "(x)");
    ASSERT_EQ(list.GetToken(0), c.Text);
    EXPECT_EQ(list.GetTokenID(0), c.Kind) << c.Text;
    // The text is not loaded again: token 0 keeps its boundaries and only its kind changes, which
    // shows that the flag is consulted at the time of the question.
    list.DirectivesAsComments = true;
    EXPECT_EQ(list.GetTokenID(0), ctkslashescomment) << c.Text;
  }
}

TEST(TokenKinds, KindFollowsTheTextAfterAnEdit) {
  TBCBTokenList list;
  Load(list, "a = b;");
  // The replacement takes the place of "=" as one token, so the indexes of the other tokens stay
  // valid for the steps below.
  list.SetToken(2, "->");
  EXPECT_EQ(list.GetTokenID(2), ctkselectelement);
  list.SetToken(0, "while");
  EXPECT_EQ(list.GetTokenID(0), ctkwhile);
  list.SetToken(0, "");  // an empty token reads the characters after it
  EXPECT_EQ(list.GetTokenID(0), ctkspace);
}

TEST(SetOrigin, ReusesItsBufferForTextsThatFit) {
  TBCBTokenList list;
  Load(list, "abcdef");
  // Source and destination overlap inside one buffer, so the copy has to cope with overlap and the
  // buffer must not be released before it has been read.
  list.SetOrigin(list.GetOrigin() + 2, 3);  // its own text, moved within the buffer
  // An end far past the text is cut to its length, so 100 simply asks for everything.
  EXPECT_EQ(list.GetSubString(0, 100), "cde");
  list.SetToken(0, String(50000, 'x'));
  list.SetOrigin("a+b", 3);  // far smaller than the buffer: a new one that fits
  EXPECT_EQ(list.GetCount(), 3);
  // Grows the text right after the buffer was replaced by a smaller one; a list that still
  // believed in the old, larger size would write past the end here.
  list.SetToken(0, "abc");
  ExpectConsistent(list);
}

TEST(SetOrigin, TakesACopyAndEndsAtAZeroByte) {
  TBCBTokenList list;
  String text = "ab cd";
  Load(list, text);
  // Changing the caller's string afterwards shows that the list reads from memory of its own.
  text[0] = 'X';
  EXPECT_EQ(list.GetToken(0), "ab");
  const char withZero[] = {'a', ' ', 'b', '\0', 'c', 'd'};
  // Moves the run index off 0 first, so that the check below proves that loading resets it.
  list.SetRunIndex(2);
  list.SetOrigin(withZero, 6);
  // Six bytes were passed, but the text ends before the zero byte at offset 3, so the size and the
  // tokens cover "a b" only.
  EXPECT_EQ(list.GetTextSize(), 3);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetRunIndex(), 0);
  EXPECT_THROW(list.SetOrigin("x", -1), ERangeError);
  EXPECT_THROW(list.SetOrigin(nullptr, 2), ERangeError);
  // The two refused calls must leave the earlier text in place. A null pointer is refused with
  // length 2 but accepted with length 0, where it stands for an empty text.
  EXPECT_EQ(list.GetTextSize(), 3);
  list.SetOrigin(nullptr, 0);
  EXPECT_EQ(list.GetCount(), 0);
}

// The offsets are "int" 0, " " 3, "x" 4, ";" 5, the line break 6, "y" 8 and the end 9. The end
// given to GetSubString is exclusive, so 4 to 6 yields "x;". Asking for the text of a token
// outside the list yields an empty string, and for its kind ctknull, instead of raising.
TEST(TokenQueries, TextsPositionsAndIndexes) {
  TBCBTokenList list;
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.First(), "");
  EXPECT_EQ(list.Last(), "");
  Load(list, "int x;\r\ny");
  EXPECT_EQ(list.First(), "int");
  EXPECT_EQ(list.Last(), "y");
  EXPECT_EQ(list.IndexOf("x"), 2);
  EXPECT_EQ(list.IndexOf("X"), -1);
  EXPECT_EQ(list.GetTokenPosition(3), 5);
  EXPECT_EQ(list.GetToken(list.GetCount()), "");
  EXPECT_EQ(list.GetToken(99), "");
  EXPECT_EQ(list.GetTokenID(-1), ctknull);
  EXPECT_EQ(list.GetSubString(4, 6), "x;");
  EXPECT_EQ(list.GetSubString(4, 7), "x;\r\n");  // a line feed at the end comes along
  EXPECT_EQ(list.GetSubString(4, 8), "x;\r\n");
  EXPECT_EQ(list.GetSubString(-5, 100), "int x;\r\ny");
  list.SetRunIndex(3);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  // One entry remains after Clear because the end position is stored even when there are no
  // tokens.
  EXPECT_EQ(list.GetCapacity(), 1);
  EXPECT_EQ(list.GetRunIndex(), 0);
  // Clear drops the tokens and not the text, which keeps its nine bytes.
  EXPECT_EQ(list.GetTextSize(), 9);
}

TEST(TokenQueries, SetCountAddsZeroEntries) {
  TBCBTokenList list;
  Load(list, "a b");
  list.SetRunIndex(3);
  list.SetCount(1);
  // Cutting the count pulls the run index from 3 down to the new end, so it cannot point past the
  // entries.
  EXPECT_EQ(list.GetRunIndex(), 1);
  list.SetCount(4);
  EXPECT_EQ(list.GetTokenPosition(2), 0);
  EXPECT_EQ(list.GetTokenPosition(4), 0);
  // Entries that no longer fit the text read as cut to it.
  list.ResetPositionsFrom(1, 10);
  // Entry 1 now lies past the three bytes of text, so token 0 runs from offset 0 to the cut at 3,
  // and token 1 starts behind the text and reads as empty.
  EXPECT_EQ(list.GetToken(0), "a b");
  EXPECT_EQ(list.GetToken(1), "");
  EXPECT_EQ(list.IndexOf("b"), -1);
  EXPECT_EQ(list.GetTokenID(2), ctknull);
  EXPECT_THROW(list.SetCount(-1), EListError);
  list.SetCapacity(0);  // the entry of the end stays
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCapacity(), 1);
  EXPECT_EQ(list.GetRunIndex(), 0);
}

// ---------------------------------------------------------------------------------------------
// Moves

// Tokens: 0 "a", 1 " ", 2 "/* c */", 3 " ", 4 "b", 5 "// d\r", 6 "\n", 7 "  ", 8 "c", 9 "\r\n",
// 10 ";"; 11 is the end.
const char* const MoveText = "a /* c */ b// d\r\n  c\r\n;";

// The order must match MoveNames, which is indexed by these values when a case is printed.
enum TMove {
  mNext, mPrevious, mNextID, mPreviousID, mNextNonComment, mPreviousNonComment, mNextNonJunk,
  mPreviousNonJunk, mNextNonSpace, mPreviousNonSpace, mToLineStart
};

// One step: the run index is set to From, Move is made once, and the index must then be To. Both
// refer to the token numbers listed above MoveText.
struct MoveCase {
  int From;
  TMove Move;
  int To;
  TCTokenKind Kind = ctknull;  // for NextID and PreviousID
};

class Moves : public testing::TestWithParam<MoveCase> {};

TEST_P(Moves, LandWhereExpected) {
  const MoveCase& c = GetParam();
  TBCBTokenList list;
  Load(list, MoveText);
  // The indexes in the case table hold only for this split of MoveText; if tokenizing changes,
  // this stops the case here and not with a misleading landing index.
  ASSERT_EQ(list.GetCount(), 11);
  list.SetRunIndex(c.From);
  switch (c.Move) {
    case mNext: list.Next(); break;
    case mPrevious: list.Previous(); break;
    case mNextID: list.NextID(c.Kind); break;
    case mPreviousID: list.PreviousID(c.Kind); break;
    case mNextNonComment: list.NextNonComment(); break;
    case mPreviousNonComment: list.PreviousNonComment(); break;
    case mNextNonJunk: list.NextNonJunk(); break;
    case mPreviousNonJunk: list.PreviousNonJunk(); break;
    case mNextNonSpace: list.NextNonSpace(); break;
    case mPreviousNonSpace: list.PreviousNonSpace(); break;
    case mToLineStart: list.ToLineStart(); break;
  }
  EXPECT_EQ(list.GetRunIndex(), c.To);
}

// PrintTo looks names up by enumerator value, for instance mNextNonJunk is 6 and names the seventh
// entry. A new move needs its name at the same place.
const char* const MoveNames[] = {
    "Next", "Previous", "NextID", "PreviousID", "NextNonComment", "PreviousNonComment",
    "NextNonJunk", "PreviousNonJunk", "NextNonSpace", "PreviousNonSpace", "ToLineStart"};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << MoveNames[c.Move] << " from " << c.From;
}

// Next stays on the last token, 10, while the searching moves run on to the end, 11, when nothing
// matches; backward searches stop at 0. Junk covers spaces, comments and line breaks, so
// NextNonJunk goes from 4 to 8, but NextNonSpace and PreviousNonSpace do stop on a line break.
// ToLineStart from a line break lands on the token after it: 6 gives 7.
INSTANTIATE_TEST_SUITE_P(
    dvBCBTokenList, Moves,
    testing::Values(
        MoveCase{0, mNext, 1}, MoveCase{9, mNext, 10}, MoveCase{10, mNext, 10},
        MoveCase{11, mNext, 11}, MoveCase{0, mPrevious, 0}, MoveCase{5, mPrevious, 4},
        MoveCase{0, mNextNonJunk, 4}, MoveCase{4, mNextNonJunk, 8}, MoveCase{8, mNextNonJunk, 10},
        MoveCase{10, mNextNonJunk, 11}, MoveCase{11, mNextNonJunk, 11},
        MoveCase{10, mPreviousNonJunk, 8}, MoveCase{4, mPreviousNonJunk, 0},
        MoveCase{0, mPreviousNonJunk, 0}, MoveCase{2, mPreviousNonJunk, 0},
        MoveCase{0, mNextNonComment, 1}, MoveCase{1, mNextNonComment, 3},
        MoveCase{4, mNextNonComment, 6}, MoveCase{6, mPreviousNonComment, 4},
        MoveCase{3, mPreviousNonComment, 1}, MoveCase{6, mNextNonSpace, 8},
        MoveCase{0, mNextNonSpace, 2}, MoveCase{8, mPreviousNonSpace, 6},
        MoveCase{0, mNextID, 6, ctkcrlf}, MoveCase{6, mNextID, 9, ctkcrlf},
        MoveCase{9, mNextID, 11, ctkcrlf}, MoveCase{0, mNextID, 11, ctkwhile},
        MoveCase{10, mPreviousID, 9, ctkcrlf}, MoveCase{9, mPreviousID, 6, ctkcrlf},
        MoveCase{10, mPreviousID, 0, ctkwhile},
        MoveCase{4, mToLineStart, 0}, MoveCase{0, mToLineStart, 0}, MoveCase{8, mToLineStart, 7},
        MoveCase{7, mToLineStart, 7}, MoveCase{6, mToLineStart, 7},
        MoveCase{10, mToLineStart, 10},
        MoveCase{11, mToLineStart, 10}));

// With no tokens, index 0 is both the first place and the end, so each move must stay there, and
// SetRunIndex cuts 5 back to 0.
TEST(Moves, OnAnEmptyTextStayAtTheEnd) {
  TBCBTokenList list;
  Load(list, "");
  EXPECT_EQ(list.GetRunID(), ctknull);
  list.NextNonJunk();
  list.Next();
  list.PreviousNonJunk();
  list.ToLineStart();
  EXPECT_EQ(list.GetRunIndex(), 0);
  list.SetRunIndex(5);
  EXPECT_EQ(list.GetRunIndex(), 0);
}

TEST(Moves, RunTokenAccessors) {
  TBCBTokenList list;
  Load(list, "a  /*x*/");
  list.SetRunIndex(1);
  EXPECT_EQ(list.GetRunToken(), "  ");
  EXPECT_EQ(list.GetRunPosition(), 1);
  EXPECT_EQ(list.GetRunID(), ctkspace);
  EXPECT_TRUE(list.GetIsJunk());
  list.SetRunIndex(0);
  EXPECT_FALSE(list.GetIsJunk());
}

// ---------------------------------------------------------------------------------------------
// Lines and offsets

TEST(Lines, PositionAtLineCountsLineBreaksBefore) {
  TBCBTokenList list;
  Load(list, "ab\r\ncd\ref\ngh\r\n");  // 14 bytes
  const std::pair<int, int> cases[] = {
      {-1, -1}, {0, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {9, 3},
      {10, 4}, {12, 4}, {13, 4}, {14, 4}, {15, -1},
  };
  for (auto [offset, line] : cases) EXPECT_EQ(list.PositionAtLine(offset), line) << offset;
  Load(list, "a\r\nb");
  EXPECT_EQ(list.PositionAtLine(4), 2);
  // IndexAtLine takes a token index where PositionAtLine takes a byte offset; token 2 is "b",
  // behind the only line break.
  EXPECT_EQ(list.IndexAtLine(0), 1);
  EXPECT_EQ(list.IndexAtLine(2), 2);
}

TEST(Lines, PositionToIndexFindsTheTokenHoldingTheOffset) {
  TBCBTokenList list;
  // A list that was never given a text still answers 0 for offset 0, where the end entry stands.
  EXPECT_EQ(list.PositionToIndex(0), 0);
  Load(list, "int  xy;");  // "int" 0, "  " 3, "xy" 5, ";" 7
  // The end offset, 8, counts with the last token and so gives 3, not the count; only offsets
  // outside 0 to 8 give -1.
  const std::pair<int, int> cases[] = {
      {-1, -1}, {0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {9, -1},
  };
  for (auto [offset, index] : cases) EXPECT_EQ(list.PositionToIndex(offset), index) << offset;
}

// ---------------------------------------------------------------------------------------------
// TLongIntList

TEST(LongIntList, GrowsTwoWays) {
  TLongIntList l;
  EXPECT_EQ(l.GetCapacity(), 0);
  for (int i = 0; i < 1023; ++i) l.Add(i);
  EXPECT_EQ(l.GetCapacity(), 1024);
  EXPECT_EQ(l.Add(1023), 1023);
  EXPECT_EQ(l.GetCapacity(), 2048);
  TLongIntList ins;
  ins.SetCapacity(2);
  ins.Insert(0, 1);
  ins.Insert(0, 2);
  EXPECT_EQ(ins.GetCapacity(), 2);  // Insert fills the last entry
  ins.Insert(1, 3);
  EXPECT_EQ(ins.GetCapacity(), 1026);
  EXPECT_EQ((std::vector<int>{ins.GetItems(0), ins.GetItems(1), ins.GetItems(2)}),
            (std::vector<int>{2, 3, 1}));
}

TEST(LongIntList, CountAndCapacity) {
  TLongIntList l;
  l.Add(7);
  l.SetCount(5);
  EXPECT_EQ(l.GetCapacity(), 1024);
  // Raising the count must fill the new entries with zeros, since the memory behind them was
  // allocated earlier but not yet used.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(l.GetItems(i), 0);
  l.SetCount(2000);
  // Beyond the current capacity SetCount grows to exactly the count asked for, without the spare
  // room that Add leaves.
  EXPECT_EQ(l.GetCapacity(), 2000);
  EXPECT_EQ(l.GetItems(1999), 0);
  // A capacity below the count cuts the list: 2000 values become 3, and the first ones survive.
  l.SetCapacity(3);
  EXPECT_EQ(l.GetCount(), 3);
  EXPECT_EQ(l.First(), 7);
  l.Clear();
  EXPECT_EQ(l.GetCount(), 0);
  EXPECT_EQ(l.GetCapacity(), 0);
  EXPECT_THROW(l.SetCount(-1), EListError);
  EXPECT_THROW(l.SetCapacity(-1), EListError);
}

TEST(LongIntList, ElementOperations) {
  TLongIntList l;
  for (int v : {10, 20, 30, 20, 40}) l.Add(v);
  EXPECT_EQ(l.IndexOf(20), 1);
  EXPECT_EQ(l.IndexOf(99), -1);
  // Remove takes out the first match only and returns the index it had; the second 20 stays in the
  // list.
  EXPECT_EQ(l.Remove(20), 1);  // 10 30 20 40
  EXPECT_EQ(l.Remove(99), -1);
  l.Exchange(0, 3);            // 40 30 20 10
  // The target is the index the value has afterwards: taking 40 out leaves 30 20 10, and putting
  // it back at 2 gives 30 20 40 10.
  l.Move(0, 2);                // 30 20 40 10
  l.Move(3, 0);                // 10 30 20 40
  l.Delete(1);                 // 10 20 40
  l.Insert(3, 50);             // 10 20 40 50
  std::vector<int> got;
  for (int i = 0; i < l.GetCount(); ++i) got.push_back(l.GetItems(i));
  EXPECT_EQ(got, (std::vector<int>{10, 20, 40, 50}));
  EXPECT_EQ(l.Last(), 50);
}

// Ascending, descending and all-equal values are the inputs on which a plain quicksort can turn
// quadratic or recurse very deep, hence the large sizes. The short list with INT32_MIN and
// INT32_MAX would show up a comparison done by subtraction, which overflows there.
TEST(LongIntList, SortsLargeAndAdversarialInputs) {
  // The fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  std::vector<std::vector<int>> inputs;
  std::vector<int> v(200000);
  std::iota(v.begin(), v.end(), -100000);
  inputs.push_back(v);
  std::reverse(v.begin(), v.end());
  inputs.push_back(v);
  inputs.push_back(std::vector<int>(100000, 3));
  std::vector<int> r(100000);
  // The cast comes before the subtraction because rng() is unsigned and would wrap below zero. The
  // values run from -25 to 24, which gives many duplicates.
  for (int& x : r) x = static_cast<int>(rng() % 50) - 25;
  inputs.push_back(r);
  for (int& x : r) x = static_cast<int>(rng());
  inputs.push_back(r);
  inputs.push_back({INT32_MIN, INT32_MAX, 0, INT32_MIN});
  inputs.push_back({1});
  for (const auto& in : inputs) {
    TLongIntList l;
    for (int x : in) l.Add(x);
    l.Sort();
    std::vector<int> got;
    for (int i = 0; i < l.GetCount(); ++i) got.push_back(l.GetItems(i));
    std::vector<int> want = in;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

// ---------------------------------------------------------------------------------------------
// Editing

TEST(Editing, ChangesKeepTextAndPositionsInStep) {
  TBCBTokenList list;
  Load(list, "a = b");
  list.SetToken(4, "cc");
  EXPECT_EQ(list.GetSubString(0, 100), "a = cc");
  EXPECT_EQ(list.GetTokenPosition(5), 6);
  list.Delete(0);
  // The deleted byte moves the later entries down by one: 0, 1, 2, 3, 4, 6 becomes 0, 1, 2, 3, 5,
  // with "cc" between 3 and 5.
  EXPECT_EQ(list.GetSubString(0, 100), " = cc");
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 5}),
            (std::vector<int>{list.GetTokenPosition(0), list.GetTokenPosition(1),
                              list.GetTokenPosition(2), list.GetTokenPosition(3),
                              list.GetTokenPosition(4)}));
  ExpectConsistent(list);

  Load(list, "ab");
  list.Insert(0, "x");
  // The text is now "xab", which would load as a single identifier. Edits keep the boundaries they
  // were given, so the list can hold a split that loading the same text would not produce.
  EXPECT_EQ(TokensOf(list), (Tokens{{"x", ctkidentifier}, {"ab", ctkidentifier}}));
  list.Insert(2, "a b");  // at the end: one token, never tokenized again
  EXPECT_EQ(list.Last(), "a b");
  EXPECT_EQ(list.Add(";"), 3);
  EXPECT_EQ(list.GetSubString(0, 100), "xaba b;");
  // The two tokens differ in length, one byte against three, so the untouched "ab" between them
  // also shifts, from offset 1 to 3.
  list.Exchange(0, 2);
  EXPECT_EQ(TokensOf(list), (Tokens{{"a b", ctkidentifier}, {"ab", ctkidentifier},
                                    {"x", ctkidentifier}, {";", ctksemicolon}}));
  // As in the integer list, the target is the final index: "a b" leaves the front and ends up
  // last, behind ";".
  list.Move(0, 3);
  EXPECT_EQ(list.GetSubString(0, 100), "abx;a b");
  list.Move(1, 0);
  EXPECT_EQ(list.GetSubString(0, 100), "xab;a b");
  EXPECT_EQ(list.Remove("ab"), 1);
  EXPECT_EQ(list.Remove("zz"), -1);
  EXPECT_EQ(list.GetSubString(0, 100), "x;a b");
  ExpectConsistent(list);
}

TEST(Editing, DeletingEveryTokenLeavesAnEmptyText) {
  TBCBTokenList list;
  Load(list, "a+b");
  // Starts from the end, so the run index has to be lowered as the count falls and finish at 0.
  list.SetRunIndex(3);
  while (list.GetCount() > 0) list.Delete(0);
  EXPECT_EQ(list.GetTextSize(), 0);
  // The buffer outlives the last token and stays zero-terminated, so reading through GetOrigin
  // remains valid on an empty text.
  EXPECT_EQ(list.GetOrigin()[0], '\0');
  EXPECT_EQ(list.GetRunIndex(), 0);
  ExpectConsistent(list);
  list.Add("z");
  EXPECT_EQ(TokensOf(list), (Tokens{{"z", ctkidentifier}}));
}

TEST(Editing, GrowsTheBufferPast16KiB) {
  TBCBTokenList list;
  Load(list, "a;");
  const String big(40000, 'x');
  list.SetToken(0, big);
  list.Add(big);
  // One byte of ";" and twice 40000 bytes of "x".
  EXPECT_EQ(list.GetTextSize(), 80001);
  EXPECT_EQ(list.GetToken(2), big);
  ExpectConsistent(list);
}

TEST(Editing, WriteToEdges) {
  TBCBTokenList list;
  Load(list, "abcdef");
  // WriteTo replaces the bytes from the first offset up to the second. A start below 0 or past the
  // end, here -1 and 7 in a text of six bytes, makes the call do nothing instead of raising.
  list.WriteTo(-1, 2, "zz");
  list.WriteTo(7, 8, "zz");
  EXPECT_EQ(list.GetSubString(0, 100), "abcdef");
  list.WriteTo(4, 100, "X");  // `to` is clamped to the end
  EXPECT_EQ(list.GetSubString(0, 100), "abcdX");
  list.WriteTo(2, 1, "Y");  // `to` before `from` inserts
  EXPECT_EQ(list.GetSubString(0, 100), "abYcdX");
}

TEST(Editing, BadIndexesRaiseAndChangeNothing) {
  TBCBTokenList list;
  Load(list, "a b");
  EXPECT_THROW(list.SetToken(3, "x"), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
  // Insert accepts the count itself, 3, as a place to append, so the first bad index is 4; the
  // other edits need an existing token and refuse 3 already.
  EXPECT_THROW(list.Insert(4, "x"), EListError);
  EXPECT_THROW(list.Exchange(0, 3), EListError);
  EXPECT_THROW(list.Move(0, 3), EListError);
  EXPECT_THROW(list.Move(5, 0), EListError);
  EXPECT_EQ(TokensOf(list),
            (Tokens{{"a", ctkidentifier}, {" ", ctkspace}, {"b", ctkidentifier}}));
}

// While an instance lives, every allocation of more than `limit` bytes fails.
class FailingAllocator {
 public:
  // Swaps the allocation hook that the lists use and keeps the old one for the destructor. With
  // the default limit of 0, every request for at least one byte fails.
  explicit FailingAllocator(std::size_t limit = 0) : FSaved(ReallocProc) {
    Limit = limit;
    ReallocProc = [](void* block, std::size_t size) -> void* {
      return size > Limit ? nullptr : std::realloc(block, size);
    };
  }
  // Restoring in the destructor puts the real allocator back even when an exception or a failed
  // assertion leaves the scope early.
  ~FailingAllocator() { ReallocProc = FSaved; }

 private:
  // Static because the lambda captures nothing and so has no instance to read from. Instances must
  // therefore not overlap: a second one would change the limit of the first.
  static inline std::size_t Limit = 0;
  TReallocProc FSaved;
};

TEST(Editing, AnEditThatCannotGrowTheTextChangesNothing) {
  // After SetOrigin the text fills its buffer, so each edit below must grow it. Exchange and
  // Move shrink the text first and grow it back: they must fail before the first step.
  using Edit = void (*)(TBCBTokenList&);
  // Plain function pointers, so the same edit can be run twice on one list, first without memory
  // and then with it.
  const std::pair<const char*, Edit> edits[] = {
      {"SetToken", [](TBCBTokenList& l) { l.SetToken(1, "xyz"); }},
      {"Add", [](TBCBTokenList& l) { l.Add("xyz"); }},
      {"Insert", [](TBCBTokenList& l) { l.Insert(1, "xyz"); }},
      {"Exchange", [](TBCBTokenList& l) { l.Exchange(0, 2); }},
      {"Move", [](TBCBTokenList& l) { l.Move(0, 2); }},
  };
  for (const auto& [name, edit] : edits) {
    TBCBTokenList list;
    // Tokens 0 and 2 have different lengths, "aa" and "b", so Exchange and Move really have to
    // shift bytes.
    Load(list, "aa b");
    const Tokens before = TokensOf(list);
    {
      // Lives in an inner block that ends before the checks below, so the second call of the edit
      // gets the real allocator again.
      FailingAllocator failing;
      try {
        edit(list);
        ADD_FAILURE() << name << " did not fail";
      } catch (const EOutOfMemory& e) {
        EXPECT_STREQ(e.what(), "unable to reallocate PChar") << name;
      }
    }
    // Texts, kinds and count must equal the state before the attempt, which rules out an edit that
    // stops halfway.
    EXPECT_EQ(TokensOf(list), before) << name;
    ExpectConsistent(list);
    edit(list);  // and with memory it works
    ExpectConsistent(list);
  }
}

TEST(Editing, PositionsThatCannotGrowLeaveAnEmptyText) {
  TBCBTokenList list;
  const String many(3000, ';');
  {
    FailingAllocator failing(4000);  // the copy fits, 2048 positions do not
    EXPECT_THROW(list.SetOrigin(many.data(), 3000), EOutOfMemory);
  }
  // By the time the positions fail, the old text has already given way to the new one, so the list
  // falls back to an empty text and not to the previous state. A failed copy, by contrast, keeps
  // the old text.
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetTextSize(), 0);
  ExpectConsistent(list);
  Load(list, many);
  EXPECT_EQ(list.GetCount(), 3000);
  {
    FailingAllocator failing;  // shrinking cannot fail: the larger block serves
    list.Clear();
    Load(list, ";;");          // fits the old buffer
  }
  EXPECT_EQ(list.GetCount(), 2);
}

TEST(Editing, SetOriginThatCannotCopyKeepsTheOldText) {
  TBCBTokenList list;
  Load(list, "a b");
  {
    FailingAllocator failing;
    EXPECT_THROW(list.SetOrigin("abcd", 4), EOutOfMemory);  // longer: needs a new buffer
  }
  EXPECT_EQ(list.GetToken(2), "b");
  ExpectConsistent(list);
}

// ---------------------------------------------------------------------------------------------
// Name search

// Leftmost matches, each search going on behind the previous match.
std::vector<int> ReferenceSearch(const String& text, const String& pattern) {
  std::vector<int> out;
  // An empty pattern matches everywhere and would advance the loop by nothing, so without this
  // return it would not end.
  if (pattern.empty()) return out;
  for (std::size_t at = text.find(pattern); at != String::npos;
       at = text.find(pattern, at + pattern.size()))
    out.push_back(static_cast<int>(at));
  return out;
}

std::vector<int> SearchAll(TBCBTokenList& list, const String& pattern) {
  TdrSearcher& s = *list.GetSearcher();
  s.Init(pattern);
  std::vector<int> out;
  while (!s.GetFinished()) {
    const int p = s.Next();
    // Next can return -1 when the rest of the text holds no further match, while GetFinished was
    // still false before the call, so that result is dropped.
    if (p >= 0) out.push_back(p);
  }
  return out;
}

TEST(NameSearch, AgreesWithAPlainSearch) {
  // Many patterns repeat their own beginning, such as "abcabd" in "abcabcabd", where skipping too
  // far after a partial match loses the real one. The "\xff" bytes are negative where char is
  // signed, which would break a table indexed by plain char. That literal is split because "a" and
  // "b" are hex digits too.
  const std::pair<String, String> cases[] = {
      {"int NNNN;", "NNNN"},      {"aaaa", "aa"},          {"aaaaa", "aa"},
      {"abababa", "aba"},         {"abcabcabd", "abcabd"}, {"xyz", "xyz"},
      {"xyz", "xyzw"},            {"", "a"},               {"a", "a"},
      {"ab ab", "b"},             {"mississippi", "issi"}, {"mississippi", "ssi"},
      {"banana", "ana"},          {"abcdabce", "abce"},    {"aabaabaaab", "aab"},
      {"AB ab AB", "AB"},         {"zzzyzzzyz", "zzy"},    {"ab\xff" "ab\xff", "b\xff"},
      {"the cat sat on the mat", "at"}, {"abc", ""},
  };
  for (const auto& [text, pattern] : cases) {
    TBCBTokenList list;
    Load(list, text);
    EXPECT_EQ(SearchAll(list, pattern), ReferenceSearch(text, pattern))
        << '"' << text << "\" / \"" << pattern << '"';
  }
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    // Two or three letters make full and partial matches frequent in texts of 0 to 39 characters
    // with patterns of 1 to 6; a wide alphabet would hardly match at all.
    const char* alphabet = round % 2 ? "ab" : "abc";
    const int letters = round % 2 ? 2 : 3;
    String text(rng() % 40, 'a'), pattern(1 + rng() % 6, 'a');
    for (char& c : text) c = alphabet[rng() % letters];
    for (char& c : pattern) c = alphabet[rng() % letters];
    TBCBTokenList list;
    Load(list, text);
    ASSERT_EQ(SearchAll(list, pattern), ReferenceSearch(text, pattern))
        << '"' << text << "\" / \"" << pattern << '"';
  }
}

// Retrive searches for the upper-case form of the name and collects token indexes, not offsets: in
// "AB ab AB" the second hit is token 4, at offset 6. Only whole tokens count, so "ABC" and "xAB"
// are passed over, and the lower-case "ab" does not match.
TEST(NameSearch, RetriveFindsUpperCaseTokens) {
  const struct {
    String Text, Name;
    std::vector<int> Found;
  } cases[] = {
      {"AB ab AB", "ab", {0, 4}},
      {"int NNNN;", "nnnn", {2}},
      {"ABC AB xAB AB", "ab", {2, 6}},
      {"AB", "abc", {}},
      {"a", "", {}},
  };
  for (const auto& c : cases) {
    TBCBTokenList list;
    Load(list, c.Text);
    TdrSearcher& s = *list.GetSearcher();
    s.Retrive(c.Name);
    std::vector<int> got;
    for (int i = 0; i < s.GetCount(); ++i) got.push_back(s.GetItems(i));
    EXPECT_EQ(got, c.Found) << c.Text << " / " << c.Name;
    // Outside the results GetItems answers -1 instead of raising, both below 0 and at the count.
    EXPECT_EQ(s.GetItems(-1), -1);
    EXPECT_EQ(s.GetItems(s.GetCount()), -1);
  }
}

TEST(NameSearch, PatternLimitAndEmptyPattern) {
  TBCBTokenList list;
  Load(list, String(300, 'A'));
  TdrSearcher& s = *list.GetSearcher();
  // 255 characters is the longest pattern accepted; one more raises ERangeError.
  EXPECT_NO_THROW(s.Init(String(255, 'A')));
  EXPECT_EQ(s.Next(), 0);
  EXPECT_THROW(s.Init(String(256, 'A')), ERangeError);
  // Works after the refused Init as well. An empty pattern is finished from the start, so a loop
  // on GetFinished makes no call of Next.
  s.Init("");
  EXPECT_TRUE(s.GetFinished());
  EXPECT_EQ(s.Next(), -1);
}

TEST(NameSearch, AnEditThatMovesTheTextDoesNotStrandTheSearcher) {
  TBCBTokenList list;
  Load(list, "AB x AB");
  TdrSearcher& s = *list.GetSearcher();
  s.Init("AB");
  EXPECT_EQ(s.Next(), 0);
  list.SetToken(2, String(50000, 'x') + "AB");  // reallocates the buffer
  // The search goes on in the new buffer from where it stood. The text is now "AB ", 50000 times
  // "x", "AB" and " AB", so the next matches are at 3 + 50000 = 50003 and, past two letters and a
  // space, at 50006.
  EXPECT_EQ(s.Next(), 50003);
  EXPECT_EQ(s.Next(), 50006);
  EXPECT_EQ(s.Next(), -1);
  EXPECT_TRUE(s.GetFinished());
}

// These operations must raise EAssertionFailed with the unit's name instead of returning quietly,
// so that a caller cannot mistake them for a search without results.
TEST(NameSearch, OperationsNotProvidedFailAnAssertion) {
  TBCBTokenList list;
  TdrSearcher& s = *list.GetSearcher();
  const std::pair<const char*, void (*)(TdrSearcher&)> ops[] = {
      {"FillClassList", [](TdrSearcher& t) { t.FillClassList(); }},
      {"FillInterfaceList", [](TdrSearcher& t) { t.FillInterfaceList(); }},
      {"FillMethodList", [](TdrSearcher& t) { t.FillMethodList(); }},
      {"GetMethodImplementation", [](TdrSearcher& t) { t.GetMethodImplementation("A", "B"); }},
      {"GetMethodImpLine", [](TdrSearcher& t) { t.GetMethodImpLine("A", "B"); }},
  };
  for (const auto& [name, op] : ops) {
    try {
      op(s);
      ADD_FAILURE() << name;
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.UnitName(), "dvBCBTokenList") << name;
    }
  }
}

}  // namespace
