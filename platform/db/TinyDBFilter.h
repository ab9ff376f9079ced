// The filter texts of the table components: equalities of integer fields with numbers, joined
// by "and" and grouped by parentheses:
//
//   filter   := blank | and-expr
//   and-expr := term { "and" term }
//   term     := "(" and-expr ")" | field "=" number
//   number   := [ "-" ] digit { digit }          (within the 32-bit range)
//
// Field names and "and" ignore case; blanks (space, tab, CR, LF) may stand between the tokens.
// A text made of blanks only is no filter: it passes every record. Anything else (other
// operators, texts, an unknown or non-integer field, a number out of range, parentheses nested
// deeper than MaxDepth) raises EDatabaseError naming the text and the position (from 1) of the
// fault. The parsed tree never turns back into text: the table applies it through bound
// parameters (Flatten), so no part of a filter text ever reaches the store's SQL.
#pragma once

#include "db/DB.h"
#include "rtl/System.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace TinyDBFilter {

inline constexpr int MaxDepth = 32;
inline constexpr const char* SFilterError = "Invalid filter '%s' at position %d: %s";

// A field a filter may name, and whether it holds an integer (only those compare).
struct TFilterField {
  String Name;
  bool IsInteger = false;
};

// An "and" of its operands, or the equality of field number Field (an index into the fields
// given to Parse) with Value.
struct TFilterNode {
  enum TKind { fnAnd, fnEquals };
  TKind Kind = fnEquals;
  int Field = -1;
  Int64 Value = 0;
  std::vector<TFilterNode> Operands;
};

// The tree of a filter text, or nothing for a blank text.
std::optional<TFilterNode> Parse(const String& text, std::span<const TFilterField> fields);

// Whether a record whose integer fields hold `values` (by field number) passes the tree.
bool Evaluate(const TFilterNode& node, std::span<const Int64> values);

// The same condition as a list of (field, value) equalities, each field at most once, in field
// order; Never when two of them ask one field for different values.
struct TFilterTerms {
  bool Never = false;
  std::vector<std::pair<int, Int64>> Equalities;
};
TFilterTerms Flatten(const std::optional<TFilterNode>& tree);

}  // namespace TinyDBFilter
