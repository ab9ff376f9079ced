// The swap equation expert: the exchange of an assignment's sides on one line, and the command
// on the editor's caret line and selections.
#include "experts/SwapEquation/QMSwapEquation.h"

#include <gtest/gtest.h>

namespace {

struct TSwapCase {
  const char* Line;
  const char* Expected;
};

// Each line with what SwapEquation makes of it; a case without change names its line twice.
constexpr TSwapCase SwapCases[] = {
    {"x = y;", "y = x;"},
    {"    x = y;  // note", "    y = x;  // note"},
    {"x = y", "y = x"},
    {"a.b[i] = f(c, d);", "f(c, d) = a.b[i];"},
    {"a = b = c;", "b = c = a;"},
    {"if (a == b) x = y;", "y = if (a == b) x;"},
    // Junk between the left side's tokens belongs to it; junk around the "=" stays between.
    {"a  b = c;", "c = a  b;"},
    {"x /* was */ = y;", "y /* was */ = x;"},
    {"x =\ty ;", "y =\tx ;"},
    {"s = \"a=b\";", "\"a=b\" = s;"},
    // No single "=": comparisons and compound assignments ("/=" is one token).
    {"x == y;", "x == y;"},
    {"x += y;", "x += y;"},
    {"a /= b;", "a /= b;"},
    {"", ""},
    {"     ", "     "},
    {"// x = y;", "// x = y;"},
    {"#define A b = c", "#define A b = c"},
    // An empty side leaves the line as it is.
    {"= y;", "= y;"},
    {"   = y;", "   = y;"},
    {"x = ;", "x = ;"},
    {"x =", "x ="},
    {"x = // y", "x = // y"},
};

TEST(QMSwapEquation, SwapsTheSidesOfOneLine) {
  for (const TSwapCase& c : SwapCases) {
    const String result = TQMSwapEquExpert::SwapEquation(c.Line);
    EXPECT_EQ(result, c.Expected) << "line: " << c.Line;
    EXPECT_EQ(result.size(), String(c.Line).size()) << "line: " << c.Line;
  }
}

}  // namespace
