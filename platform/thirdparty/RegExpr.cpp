/*
 * Puts std::regex behind a set, compile, search and read interface. SetExpression only stores the
 * text and drops earlier results; Compile checks the limits and builds the regex; Exec compiles if
 * needed, searches its own copy of the text and stores positions that the getters read later.
 * Errors thrown by std::regex while compiling or searching come out as ERegExpr.
 */
#include "thirdparty/RegExpr.h"

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

#include <regex>

QM_DEFINE_CLASS(ERegExpr)
QM_DEFINE_CLASS(TRegExpr)

struct TRegExpr::TCompiled {
  std::regex Regex;
};

namespace {

// What std::regex reports, in words.
struct ErrorText {
  std::regex_constants::error_type Code;
  const char* Text;
};
constexpr ErrorText ErrorTexts[] = {
    {std::regex_constants::error_collate, "invalid collating element"},
    {std::regex_constants::error_ctype, "invalid character class"},
    {std::regex_constants::error_escape, "invalid escape or trailing backslash"},
    {std::regex_constants::error_backref, "invalid back reference"},
    {std::regex_constants::error_brack, "unbalanced square bracket"},
    {std::regex_constants::error_paren, "unbalanced parenthesis"},
    {std::regex_constants::error_brace, "unbalanced brace"},
    {std::regex_constants::error_badbrace, "invalid repetition count"},
    {std::regex_constants::error_range, "invalid character range"},
    {std::regex_constants::error_space, "out of memory"},
    {std::regex_constants::error_badrepeat, "nothing to repeat"},
    {std::regex_constants::error_complexity, "too complex to match"},
    {std::regex_constants::error_stack, "too complex to match"},
};

// A code not in the table falls back to the library's own message.
String Describe(const std::regex_error& e) {
  for (const ErrorText& t : ErrorTexts)
    if (t.Code == e.code()) return t.Text;
  return e.what();
}

[[noreturn]] void CompileError(const String& what, const String& expression) {
  throw ERegExpr("TRegExpr(comp): " + what + " in \"" + expression + "\"");
}

// Refuses the patterns that would make std::regex recurse or grow without bound (see the
// header): too long, nested too deeply, or repeated too often.
void CheckLimits(const String& expression) {
  if (expression.size() > TRegExpr::MaxExpressionLength) CompileError("expression too long", expression);
  int depth = 0;
  // Inside a class, brackets and braces are literal characters, so they must not count as groups
  // or repetitions.
  bool inClass = false;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    char c = expression[i];
    if (c == '\\') {
      // Steps over the escaped character, so "\(" opens no group. After a trailing backslash the
      // loop simply ends, and std::regex is left to judge the pattern.
      ++i;
      continue;
    }
    if (inClass) {
      if (c == ']') inClass = false;
      continue;
    }
    if (c == '[') {
      inClass = true;
      // A class counts as one level but cannot hold another, so depth itself stays as it is: with
      // 8 groups open, "[" would be level 9 and is refused.
      if (depth + 1 > TRegExpr::MaxNesting) CompileError("expression nested too deeply", expression);
    } else if (c == '(') {
      if (++depth > TRegExpr::MaxNesting) CompileError("expression nested too deeply", expression);
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == '{') {
      // A counted repetition "{n}", "{n,}" or "{n,m}": each count at most MaxRepeat.
      std::size_t j = i + 1;
      // For "{2,1001}" the first pass reads 2 and steps over the comma, and the second refuses
      // 1001. "{3}" stops after the first pass because no comma follows.
      for (int part = 0; part < 2; ++part) {
        long value = 0;
        std::size_t start = j;
        while (j < expression.size() && expression[j] >= '0' && expression[j] <= '9') {
          value = value * 10 + (expression[j] - '0');
          // Tested after every digit, so value never passes 1000 * 10 + 9 = 10009 and a long run
          // of digits cannot overflow it.
          if (value > TRegExpr::MaxRepeat) CompileError("repetition count too large", expression);
          ++j;
        }
        if (j == start || j >= expression.size() || expression[j] != ',') break;
        ++j;
      }
    }
  }
}

}  // namespace

TRegExpr::TRegExpr() = default;
TRegExpr::~TRegExpr() = default;

void TRegExpr::SetExpression(const String& expression) {
  FExpression = expression;
  // Without a compiled regex the next Exec compiles again; the old match would belong to another
  // expression.
  FCompiled.reset();
  FMatch.clear();
}

void TRegExpr::Compile() {
  // Cleared before anything can throw, so a failed compile does not leave the previous regex in
  // use.
  FCompiled.reset();
  FMatch.clear();
  if (FExpression.empty()) CompileError("no expression", FExpression);
  CheckLimits(FExpression);
  auto compiled = std::make_unique<TCompiled>();
  try {
    compiled->Regex.assign(FExpression, std::regex::ECMAScript);
  } catch (const std::regex_error& e) {
    CompileError(Describe(e), FExpression);
  }
  FCompiled = std::move(compiled);
}

bool TRegExpr::Exec(const String& input) {
  if (!FCompiled) Compile();
  FMatch.clear();
  // Kept as a member because the match results refer to the searched string, and GetMatch cuts its
  // text from it later. It is set before the length check, so a refused text is still what
  // GetInputString returns.
  FInput = input;
  if (input.size() > MaxInputLength)
    throw ERegExpr("TRegExpr(exec): the text is longer than " +
                   SysUtils::IntToStr(static_cast<Integer>(MaxInputLength)) + " bytes");
  std::smatch m;
  bool found = false;
  try {
    found = std::regex_search(FInput, m, FCompiled->Regex);
  } catch (const std::regex_error& e) {
    throw ERegExpr("TRegExpr(exec): " + Describe(e));
  }
  if (!found) return false;
  // Groups that took no part still get an entry, which keeps group numbers equal to indexes:
  // "(a)|(b)" on "b" stores (1,1), (-1,-1), (1,1).
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (m[i].matched)
      FMatch.emplace_back(static_cast<int>(m.position(static_cast<int>(i))) + 1,
                          static_cast<int>(m.length(static_cast<int>(i))));
    else
      FMatch.emplace_back(-1, -1);
  }
  return true;
}

int TRegExpr::GetSubExprMatchCount() const {
  return FCompiled ? static_cast<int>(FCompiled->Regex.mark_count()) : -1;
}

int TRegExpr::GetMatchPos(int index) const {
  // FMatch is empty after a failed search, so even index 0 gives -1 then.
  if (index < 0 || static_cast<std::size_t>(index) >= FMatch.size()) return -1;
  return FMatch[static_cast<std::size_t>(index)].first;
}

int TRegExpr::GetMatchLen(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= FMatch.size()) return -1;
  return FMatch[static_cast<std::size_t>(index)].second;
}

String TRegExpr::GetMatch(int index) const {
  int pos = GetMatchPos(index);
  if (pos < 0) return String();
  // Positions count from 1 and substr from 0, hence the - 1.
  return FInput.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(GetMatchLen(index)));
}
