// Fuzz target: the Pascal tokenizer on arbitrary bytes (the text ends at the first zero). Every
// token lies within the text, the scan always moves on, and the searches end.
#include "lexers/QMPasParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

using K = TQMPasParser;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The parser gets only a pointer, so its text stops at the first zero byte: the five bytes "ab",
  // zero, "cd" give length 2, and every bound below uses that instead of size.
  const int length = static_cast<int>(std::strlen(text.c_str()));

  {
    TQMPasParser p;
    p.SetOrigin(text.c_str());
    // Bound once and read after each move, so the checks rely on the parser updating this one
    // token in place.
    const TQMPasToken& t = *p.GetToken();
    int tokens = 0;
    for (p.NextToken(); t.GetID() != K::tkNull; p.NextToken()) {
      // Tokens hold at least one character, so more tokens than characters means the scan stood
      // still; the count also ends such a loop.
      Check(++tokens <= length);
      Check(t.GetPosition() >= 0 && t.GetLength() >= 1);
      Check(t.GetPosition() + t.GetLength() <= length);
      Check(t.GetLinePos() <= t.GetPosition());
      Check(static_cast<int>(t.GetID()) < QMPasParser::TokenKindCount);
      Check(static_cast<int>(t.GetData().size()) == t.GetLength());
    }
    // The end token must sit at the very end, or the scan stopped early.
    Check(t.GetPosition() == length);
  }

  using TMove = void (TQMPasParser::*)();
  constexpr TMove moves[] = {&TQMPasParser::NextNonComment, &TQMPasParser::NextNonJunk,
                             &TQMPasParser::NextNonSpace, &TQMPasParser::NextNonSpaceLR,
                             &TQMPasParser::NextClassLine, &TQMPasParser::NextObjectLine};
  // Each move gets a fresh parser and the same step limit.
  for (TMove move : moves) {
    TQMPasParser p;
    p.SetOrigin(text.c_str());
    int steps = 0;
    for (p.NextToken(); p.GetToken()->GetID() != K::tkNull; (p.*move)()) Check(++steps <= length);
  }

  TQMPasParser p;
  p.SetOrigin(text.c_str());
  // Taking the remainder by length + 1 allows the end position too and avoids dividing by zero on
  // empty text: length 4 gives 0 to 4.
  p.SetRunPos(size > 0 ? data[0] % (length + 1) : 0);
  p.ToLineStart();
  p.NextID(K::tkIdentifier);
  const std::string name = p.GetToken()->GetData();
  p.NextID(K::tkIdentifier);
  const std::string method = p.GetToken()->GetData();
  TQMPasParser q;
  q.SetOrigin(text.c_str());
  const int line = q.GetMethodImpLine(name, method);
  Check(line >= -1 && line <= length);
  // The range overshoots both ends by one and must be cut to the whole text.
  Check(q.GetSubString(-1, length + 1).size() == static_cast<std::size_t>(length));
  return 0;
}
