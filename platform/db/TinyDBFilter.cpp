/*
 * Turns a filter text into a tree of equalities, then either tests a record's values against that
 * tree or reduces it to a flat list. Parse runs a one-use reader whose routines share a single
 * position and stop at the first fault by throwing. Nodes carry field indexes instead of names, so
 * the values given to Evaluate and the pairs from Flatten follow the field order that Parse was
 * given.
 */
#include "db/TinyDBFilter.h"

#include "rtl/SysUtils.h"

#include <algorithm>
#include <map>

namespace TinyDBFilter {
namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsIdentStart(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) noexcept { return IsIdentStart(c) || IsDigit(c); }

// A recursive-descent reader over the text; each routine leaves the position after what it
// read. Recursion is bounded by MaxDepth.
class TParser {
 public:
  TParser(const String& text, std::span<const TFilterField> fields) : FText(text), FFields(fields) {}

  std::optional<TFilterNode> Run() {
    SkipBlanks();
    if (AtEnd()) return std::nullopt;
    TFilterNode tree = AndExpr(0);
    SkipBlanks();
    if (!AtEnd()) Fail("expected \"and\" or the end of the filter");
    return tree;
  }

 private:
  TFilterNode AndExpr(int depth) {
    TFilterNode first = Term(depth);
    SkipBlanks();
    if (!AtKeywordAnd()) return first;
    // A lone term has already been returned unwrapped, so an fnAnd node built here gets at least
    // two operands.
    TFilterNode node;
    node.Kind = TFilterNode::fnAnd;
    node.Operands.push_back(std::move(first));
    while (AtKeywordAnd()) {
      FPos += 3;
      node.Operands.push_back(Term(depth));
      SkipBlanks();
    }
    return node;
  }

  TFilterNode Term(int depth) {
    SkipBlanks();
    if (AtEnd()) Fail("expected a field name or \"(\"");
    if (FText[FPos] == '(') {
      // Only nesting raises the depth; terms side by side share it. With MaxDepth 32, the 32nd
      // open parenthesis is accepted and the 33rd fails before AndExpr recurses.
      if (depth + 1 > MaxDepth) Fail("parentheses nested too deeply");
      ++FPos;
      TFilterNode inner = AndExpr(depth + 1);
      SkipBlanks();
      if (AtEnd() || FText[FPos] != ')') Fail("expected \")\"");
      ++FPos;
      return inner;
    }
    TFilterNode node;
    node.Field = FieldName();
    SkipBlanks();
    if (AtEnd() || FText[FPos] != '=') Fail("expected \"=\"");
    ++FPos;
    SkipBlanks();
    node.Value = Number();
    return node;
  }

  int FieldName() {
    std::size_t start = FPos;
    // Reading this character relies on Term having ruled out the end of the text.
    if (!IsIdentStart(FText[FPos])) Fail("expected a field name");
    while (!AtEnd() && IsIdentChar(FText[FPos])) ++FPos;
    String name = FText.substr(start, FPos - start);
    for (std::size_t i = 0; i < FFields.size(); ++i) {
      if (!SysUtils::SameText(FFields[i].Name, name)) continue;
      if (!FFields[i].IsInteger) Fail("field " + name + " is not an integer field", start);
      return static_cast<int>(i);
    }
    Fail("unknown field " + name, start);
  }

  Int64 Number() {
    std::size_t start = FPos;
    bool negative = false;
    if (!AtEnd() && FText[FPos] == '-') {
      negative = true;
      ++FPos;
    }
    if (AtEnd() || !IsDigit(FText[FPos])) Fail("expected a number", start);
    Int64 magnitude = 0;
    while (!AtEnd() && IsDigit(FText[FPos])) {
      magnitude = magnitude * 10 + (FText[FPos] - '0');
      // Checking after each digit keeps the product far from Int64 overflow. The limit is one
      // above the positive maximum because the sign is applied later: -2147483648 is accepted,
      // while 2147483648 gets past this test and fails the next one.
      if (magnitude > 2147483648LL) Fail("number out of range", start);
      ++FPos;
    }
    Int64 value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL) Fail("number out of range", start);
    // A number must not run into a word: 5and is rejected instead of being read as 5 and a
    // keyword.
    if (!AtEnd() && IsIdentChar(FText[FPos])) Fail("expected a number", start);
    return value;
  }

  bool AtKeywordAnd() const {
    if (FText.size() - FPos < 3 || !SysUtils::SameText(FText.substr(FPos, 3), "and")) return false;
    // The character after the keyword decides: "and(" matches, "android" does not.
    return FPos + 3 == FText.size() || !IsIdentChar(FText[FPos + 3]);
  }
  bool AtEnd() const noexcept { return FPos >= FText.size(); }
  void SkipBlanks() noexcept {
    while (!AtEnd() && IsBlank(FText[FPos])) ++FPos;
  }
  [[noreturn]] void Fail(const String& what) const { Fail(what, FPos); }
  [[noreturn]] void Fail(const String& what, std::size_t at) const {
    throw EDatabaseError(SysUtils::Format(SFilterError, {FText, static_cast<int>(at) + 1, what}));
  }

  const String& FText;
  std::span<const TFilterField> FFields;
  std::size_t FPos = 0;
};

void Collect(const TFilterNode& node, std::map<int, Int64>& seen, bool& never) {
  if (node.Kind == TFilterNode::fnAnd) {
    for (const TFilterNode& op : node.Operands) Collect(op, seen, never);
    return;
  }
  // emplace keeps the first value seen for a field. For A = 1 and A = 3, the entry stays 1 and
  // never becomes true; repeating A = 1 changes nothing.
  auto [it, added] = seen.emplace(node.Field, node.Value);
  if (!added && it->second != node.Value) never = true;
}

}  // namespace

std::optional<TFilterNode> Parse(const String& text, std::span<const TFilterField> fields) {
  return TParser(text, fields).Run();
}

bool Evaluate(const TFilterNode& node, std::span<const Int64> values) {
  if (node.Kind == TFilterNode::fnAnd)
    return std::all_of(node.Operands.begin(), node.Operands.end(),
                       [&](const TFilterNode& op) { return Evaluate(op, values); });
  // A negative index such as the default -1 becomes a huge unsigned number, so the range test
  // turns it into false.
  auto at = static_cast<std::size_t>(node.Field);
  return at < values.size() && values[at] == node.Value;
}

TFilterTerms Flatten(const std::optional<TFilterNode>& tree) {
  TFilterTerms terms;
  if (!tree) return terms;
  std::map<int, Int64> seen;
  Collect(*tree, seen, terms.Never);
  // The map's key order gives the field order. The list is filled even when Never is set, so
  // callers must look at Never too.
  terms.Equalities.assign(seen.begin(), seen.end());
  return terms;
}

}  // namespace TinyDBFilter
