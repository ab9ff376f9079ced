// The TRegExpr library's regular-expression engine, as the validating edit uses it: set an
// expression, compile it (a bad pattern raises), search a text.
//
// The model runs on std::regex with the ECMAScript grammar. A search finds a match anywhere in
// the text unless the pattern anchors itself: "^" matches only at the start of the text and
// "$" only at its end (not at line breaks). Texts are UTF-8 and searched byte by byte, so "."
// matches one byte; positions and lengths count bytes, positions from 1 as the library's do.
//
// std::regex matches by recursion, one level or more per character of the text, so a long text
// or a deeply nested pattern would run it out of stack. The engine therefore refuses, with
// ERegExpr, texts longer than MaxInputLength bytes, patterns longer than MaxExpressionLength,
// patterns nesting groups or classes deeper than MaxNesting and counted repetitions above
// MaxRepeat: far beyond what a single-line edit holds and what its checks need.
#pragma once

#include "rtl/System.h"

#include <memory>
#include <utility>
#include <vector>

QM_EXCEPTION(ERegExpr, Exception)

class TRegExpr : public TObject {
  QM_CLASS(TRegExpr, TObject)
 public:
  static constexpr std::size_t MaxInputLength = 1024;
  static constexpr std::size_t MaxExpressionLength = 1024;
  static constexpr int MaxNesting = 8;
  static constexpr int MaxRepeat = 1000;

  TRegExpr();
  ~TRegExpr() override;

  const String& GetExpression() const noexcept { return FExpression; }
  // Takes the new expression; it is compiled by Compile or by the next Exec.
  void SetExpression(const String& expression);

  // Compiles the expression: ERegExpr "TRegExpr(comp): <what is wrong>" for a bad pattern and
  // for an empty one. A failed compile leaves nothing compiled.
  void Compile();

  // Searches `input` for the first match, compiling first when needed (ERegExpr as Compile).
  // Answers whether there is one; the match is kept for GetMatchPos and the others.
  bool Exec(const String& input);
  const String& GetInputString() const noexcept { return FInput; }

  // The number of groups of the expression (valid once compiled), and for the last match the
  // position (from 1) and length of the whole match (index 0) or of a group: -1 for a group that
  // took no part in the match, for an index beyond the groups, and when the last Exec failed.
  int GetSubExprMatchCount() const;
  int GetMatchPos(int index = 0) const;
  int GetMatchLen(int index = 0) const;
  // The matched text ("" where the position is -1).
  String GetMatch(int index = 0) const;

 private:
  struct TCompiled;
  String FExpression;
  String FInput;
  std::unique_ptr<TCompiled> FCompiled;
  // The last match: position and length of the whole match and of each group (-1 for none).
  std::vector<std::pair<int, int>> FMatch;
};
