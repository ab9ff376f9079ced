// Keyword lookup by byte sum, shared by the C/C++ token list and the Pascal tokenizer.
//
// A keyword table is a constexpr array of (text, kind) entries. BuildIndex turns it, at compile
// time, into a table indexed by the sum of a word's byte values: each sum lists the entries that
// have it, in table order. A lookup adds the word's bytes once, reads the candidates of that
// sum and compares each exactly; the comparison, not the sum, decides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace QMByteSumTable {

template <class Kind>
struct TKeyword {
  std::string_view Text;
  Kind Value;
};

constexpr int ByteSum(std::string_view s) {
  int sum = 0;
  for (char c : s) sum += static_cast<unsigned char>(c);
  return sum;
}

template <class Kind, std::size_t N>
constexpr int MaxSum(const TKeyword<Kind> (&words)[N]) {
  int best = 0;
  for (const auto& w : words)
    if (ByteSum(w.Text) > best) best = ByteSum(w.Text);
  return best;
}

template <class Kind, std::size_t N>
constexpr std::size_t MaxLength(const TKeyword<Kind> (&words)[N]) {
  std::size_t best = 0;
  for (const auto& w : words)
    if (w.Text.size() > best) best = w.Text.size();
  return best;
}

// The largest number of entries that share one sum.
template <class Kind, std::size_t N>
constexpr int MostPerSum(const TKeyword<Kind> (&words)[N]) {
  int best = 0;
  for (const auto& a : words) {
    int same = 0;
    for (const auto& b : words) same += ByteSum(a.Text) == ByteSum(b.Text);
    if (same > best) best = same;
  }
  return best;
}

// For every sum from 0 to Sums, up to Slots entry numbers (index + 1; 0 ends the list).
template <int Sums, int Slots>
struct TSumIndex {
  std::array<std::array<std::uint8_t, Slots>, Sums + 1> Entries{};
};

template <int Sums, int Slots, class Kind, std::size_t N>
constexpr TSumIndex<Sums, Slots> BuildIndex(const TKeyword<Kind> (&words)[N]) {
  static_assert(N < 255, "entry numbers are kept in one byte");
  TSumIndex<Sums, Slots> index;
  for (std::size_t i = 0; i < N; ++i) {
    auto& slots = index.Entries[static_cast<std::size_t>(ByteSum(words[i].Text))];
    std::size_t k = 0;
    while (slots[k] != 0) ++k;  // MostPerSum guarantees a free slot
    slots[k] = static_cast<std::uint8_t>(i + 1);
  }
  return index;
}

// The first entry of sum `sum` for which equal(entry text) holds, or null.
template <int Sums, int Slots, class Kind, std::size_t N, class Equal>
constexpr const TKeyword<Kind>* Find(const TSumIndex<Sums, Slots>& index,
                                     const TKeyword<Kind> (&words)[N], int sum, Equal equal) {
  if (sum < 0 || sum > Sums) return nullptr;
  for (std::uint8_t e : index.Entries[static_cast<std::size_t>(sum)]) {
    if (e == 0) break;
    if (equal(words[e - 1].Text)) return &words[e - 1];
  }
  return nullptr;
}

}  // namespace QMByteSumTable
