/*
 * Checks the regular expression class: where a match lies, what its groups report, which patterns
 * are refused when compiled and how long a text may be. Positions count bytes from 1, and -1
 * stands for no match or for a group that took no part. The tables run through one object, so
 * state left over from an earlier pattern or search would show up.
 */
#include "thirdparty/RegExpr.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct SearchCase {
  const char* expression;
  const char* text;
  int position;  // of the first match, from 1; 0 for no match
  int length;
};

TEST(RegExpr, SearchesAnywhereUnlessThePatternIsAnchored) {
  const SearchCase cases[] = {
      {"[0-9]+", "abc123def", 4, 3},
      {"^[0-9]+", "abc123", 0, 0},
      {"^[0-9]+", "123abc", 1, 3},
      {"[0-9]+$", "123abc", 0, 0},
      {"[0-9]+$", "abc123", 4, 3},
      {"^[0-9]*$", "", 1, 0},
      {"^[0-9]*$", "12a", 0, 0},
      {"^[A-Za-z_][A-Za-z0-9_]*$", "btnOK_1", 1, 7},
      {"^[A-Za-z_][A-Za-z0-9_]*$", "1btn", 0, 0},
      {"^b$", "a\r\nb", 0, 0},  // anchors hold at the text's ends only
      {"ok", "OK", 0, 0},       // case counts
      {"\xE4\xB8\xAD", "a\xE4\xB8\xAD", 2, 3},  // bytes of UTF-8
  };
  TRegExpr r;
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(String(c.expression) + " in " + c.text);
    r.SetExpression(c.expression);
    EXPECT_EQ(r.Exec(c.text), c.position != 0);
    // The table's 0 becomes -1 here, which keeps a failed search apart from an empty match, such
    // as position 1 with length 0 in an empty text.
    EXPECT_EQ(r.GetMatchPos(), c.position ? c.position : -1);
    EXPECT_EQ(r.GetMatchLen(), c.position ? c.length : -1);
  }
}

TEST(RegExpr, GroupsReportTheirOwnPositions) {
  TRegExpr r;
  r.SetExpression("([a-z]+)=([0-9]+)?");
  ASSERT_TRUE(r.Exec("  key=  "));
  // Two spaces put the k at position 3. No digit follows the equals sign, so the match ends there,
  // yet both groups are still counted.
  EXPECT_EQ(r.GetSubExprMatchCount(), 2);
  EXPECT_EQ(r.GetMatch(), "key=");
  EXPECT_EQ(r.GetMatchPos(1), 3);
  EXPECT_EQ(r.GetMatch(1), "key");
  EXPECT_EQ(r.GetMatchPos(2), -1);  // the optional group took no part
  EXPECT_EQ(r.GetMatch(2), "");
  EXPECT_EQ(r.GetMatchPos(3), -1);
  EXPECT_FALSE(r.Exec("none"));
  EXPECT_EQ(r.GetMatchPos(1), -1);
}

struct CompileCase {
  const char* expression;
  const char* message;
};

TEST(RegExpr, BadPatternsRaiseWhenCompiledAndLeaveNothingCompiled) {
  const CompileCase cases[] = {
      {"(abc", "TRegExpr(comp): unbalanced parenthesis in \"(abc\""},
      {"[a-", "TRegExpr(comp): invalid character range in \"[a-\""},
      {"*a", "in \"*a\""},
      {"a{2,1}", "TRegExpr(comp): invalid repetition count in \"a{2,1}\""},
      {"", "TRegExpr(comp): no expression in \"\""},
      {"a{1001}", "repetition count too large"},
      {"(((((((((a)))))))))", "expression nested too deeply"},
  };
  TRegExpr r;
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.expression);
    r.SetExpression(c.expression);
    String message = MessageOf<ERegExpr>([&] { r.Compile(); });
    EXPECT_NE(message.find(c.message), String::npos) << message;
    EXPECT_THROW(r.Exec("abc"), ERegExpr);  // Exec compiles, and fails the same way
  }
  r.SetExpression("((((((((a))))))))[(]");  // eight levels, and brackets inside a class
  EXPECT_NO_THROW(r.Compile());
  EXPECT_TRUE(r.Exec("a("));
}

TEST(RegExpr, TextsBeyondTheLimitRaiseInsteadOfExhaustingTheStack) {
  TRegExpr r;
  r.SetExpression("^(1|5)*$");
  // The group repeats for each character, so the depth of matching can grow with the text. Exactly
  // MaxInputLength characters still match; one more raises.
  EXPECT_TRUE(r.Exec(String(TRegExpr::MaxInputLength, '5')));
  EXPECT_THROW(r.Exec(String(TRegExpr::MaxInputLength + 1, '5')), ERegExpr);
}

}  // namespace
