// Fuzz target: the C/C++ token list on arbitrary bytes. Tokenizes, then checks that the
// boundaries describe the text, that every kind and every move stays in range, that offsets map
// back to their tokens, and that edits keep text and boundaries in step.
#include "lexers/dvBCBTokenList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Entry 0 is 0, entries grow (strictly after tokenizing) and the last is the text's length;
// with `texts`, the tokens put together also give the text back.
void CheckBoundaries(const TBCBTokenList& list, bool nonEmptyTokens, bool texts) {
  const int count = list.GetCount();
  Check(count >= 0);
  Check(list.GetTokenPosition(0) == 0);
  for (int i = 0; i < count; ++i) {
    const int a = list.GetTokenPosition(i), b = list.GetTokenPosition(i + 1);
    Check(nonEmptyTokens ? a < b : a <= b);
  }
  Check(list.GetTokenPosition(count) == list.GetTextSize());
  if (!texts) return;
  std::string joined;
  for (int i = 0; i < count; ++i) joined += list.GetToken(i);
  Check(joined == std::string(list.GetOrigin(), static_cast<std::size_t>(list.GetTextSize())));
}

using TMove = void (TBCBTokenList::*)();
constexpr TMove Moves[] = {
    &TBCBTokenList::Next,           &TBCBTokenList::Previous,
    &TBCBTokenList::NextNonComment, &TBCBTokenList::PreviousNonComment,
    &TBCBTokenList::NextNonJunk,    &TBCBTokenList::PreviousNonJunk,
    &TBCBTokenList::NextNonSpace,   &TBCBTokenList::PreviousNonSpace,
    &TBCBTokenList::ToLineStart,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  TBCBTokenList list;
  list.DirectivesAsComments = size == 0 || (data[0] & 1) == 0;
  list.SetOrigin(reinterpret_cast<const char*>(data), static_cast<int>(size));
  CheckBoundaries(list, true, true);
  const int count = list.GetCount();

  for (int i = 0; i <= count; ++i) {
    const auto kind = list.GetTokenID(i);
    Check(static_cast<int>(kind) >= 0 && static_cast<int>(kind) < dvBCBTokenList::CTokenKindCount);
    Check((kind == TBCBTokenList::ctknull) == (i == count));
    if (i < count) Check(list.PositionToIndex(list.GetTokenPosition(i)) == i);
  }
  Check(list.PositionToIndex(list.GetTextSize()) == (count > 0 ? count - 1 : 0));
  Check(list.PositionToIndex(-1) == -1 && list.PositionToIndex(list.GetTextSize() + 1) == -1);
  Check(list.PositionAtLine(list.GetTextSize()) >= 1);

  // Every move from a sample of starting points (all of them for short texts).
  const int step = count / 16 + 1;
  for (int start = 0; start <= count; start += step) {
    for (TMove move : Moves) {
      list.SetRunIndex(start);
      (list.*move)();
      Check(list.GetRunIndex() >= 0 && list.GetRunIndex() <= count);
    }
    list.SetRunIndex(start);
    list.NextID(list.GetTokenID(start / 2));
    Check(list.GetRunIndex() >= 0 && list.GetRunIndex() <= count);
    list.SetRunIndex(start);
    list.PreviousID(TBCBTokenList::ctkcrlf);
    Check(list.GetRunIndex() <= start);
    Check(list.IndexAtLine(start) >= 1);
  }

  // Edits driven by the input's bytes.
  for (std::size_t k = 0; k + 2 < size && k < 3 * 16; k += 3) {
    const int n = list.GetCount();
    const int i = n > 0 ? data[k + 1] % n : 0;
    const int j = n > 0 ? data[k + 2] % n : 0;
    const std::string s(reinterpret_cast<const char*>(data + k + 1), data[k] % 3);
    switch (data[k] % 7) {
      case 0: if (n > 0) list.SetToken(i, s); break;
      case 1: list.Add(s); break;
      case 2: list.Insert(i, s); break;
      case 3: if (n > 0) list.Delete(i); break;
      case 4: if (n > 0) list.Exchange(i, j); break;
      case 5: if (n > 0) list.Move(i, j); break;
      case 6: list.Remove(s); break;
    }
    CheckBoundaries(list, false, false);
    list.NextNonJunk();
    list.PreviousNonJunk();
  }
  CheckBoundaries(list, false, true);
  return 0;
}
