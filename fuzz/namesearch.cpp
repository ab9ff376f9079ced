// Fuzz target: the name searcher against a plain search. The first byte gives the pattern's
// length, the bytes after it the pattern, the rest the text.
#include "lexers/dvBCBTokenList.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsName(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '_')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const std::size_t patLen = std::min<std::size_t>(data[0], size - 1);
  const std::string pattern(reinterpret_cast<const char*>(data + 1), patLen);
  const char* text = reinterpret_cast<const char*>(data + 1 + patLen);
  const int textLen = static_cast<int>(size - 1 - patLen);

  TBCBTokenList list;
  list.SetOrigin(text, textLen);
  const std::string stored(list.GetOrigin(), static_cast<std::size_t>(list.GetTextSize()));

  std::vector<int> want;
  if (!pattern.empty())
    for (std::size_t at = stored.find(pattern); at != std::string::npos;
         at = stored.find(pattern, at + pattern.size()))
      want.push_back(static_cast<int>(at));

  TdrSearcher& s = *list.GetSearcher();
  s.Init(pattern);
  std::vector<int> got;
  for (std::size_t guard = 0; !s.GetFinished(); ++guard) {
    Check(guard <= stored.size() + 1);
    const int p = s.Next();
    if (p >= 0) got.push_back(p);
  }
  Check(got == want);

  // For a name, the tokens found are exactly the tokens that are the name in upper case.
  std::string upper = pattern;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  s.Retrive(pattern);
  if (IsName(pattern)) {
    std::vector<int> tokens;
    for (int i = 0; i < list.GetCount(); ++i)
      if (list.GetToken(i) == upper) tokens.push_back(i);
    std::vector<int> found;
    for (int i = 0; i < s.GetCount(); ++i) found.push_back(s.GetItems(i));
    Check(found == tokens);
  }
  for (int i = 0; i < s.GetCount(); ++i) Check(list.GetToken(s.GetItems(i)) == upper);
  return 0;
}
