// MergeStringList on prefix lists: the prefix dialog merges the registered classes' prefixes into
// its list on every refill, thousands of classes at a time. The time must grow near-linearly with
// the lines, not with their product.
#include "ideaccess/Qmstrlib.h"

#include "rtl/Classes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// `a` holds n lines "TClassK=pK"; `b` holds n / 10 lines, half of them names of `a` in another
// case with new values, a tenth of those with an empty value (removing the line), the rest new.
void FillLists(int n, TStringList& a, TStringList& b) {
  a.BeginUpdate();
  for (int k = 0; k < n; ++k) a.Add("TClass" + std::to_string(k) + "=p" + std::to_string(k));
  a.EndUpdate();
  b.BeginUpdate();
  for (int k = 0; k < n / 10; ++k) {
    if (k % 2 == 0)
      b.Add("TCLASS" + std::to_string(k * 7 % n) + (k % 20 == 0 ? "=" : "=q" + std::to_string(k)));
    else
      b.Add("TNew" + std::to_string(k) + "=n");
  }
  b.EndUpdate();
}

void BM_MergeStringList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TStringList a, b;
  FillLists(n, a, b);
  for (auto _ : state) {
    std::unique_ptr<TStringList> merged(Qmstrlib::MergeStringList(&a, &b));
    benchmark::DoNotOptimize(merged->GetCount());
  }
  state.SetComplexityN(n + n / 10);
  state.counters["lines"] = static_cast<double>(n + n / 10);
}

// 10^4 lines merged with 10^3, around it an order of magnitude either way.
BENCHMARK(BM_MergeStringList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
