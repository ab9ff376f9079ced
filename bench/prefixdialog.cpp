// The prefix expert's configuration dialog filling its sorted class list from a large table:
// 10^4 and 10^5 prefixes (class=prefix lines) beside the IDE model's installed classes.
//
// Aim: 10^5 prefixes reach the dialog's list in well under a second, and the time grows as
// n log n (the sort once at the end of the fill), not with the square of the rows (Complexity
// fits oNLogN; the time per prefix at 10^5 stays within a small factor of that at 10^4, the
// rest being the caches). FirstFill measures a fresh dialog being given the table
// (SetPrefixList); Refill measures the list filled again over its own rows, as loading a prefix
// file does.
#include "IDEModel.h"

#include "core/QMCheckGroupBox.h"
#include "core/REEdit.h"
#include "experts/Prefix/QConfigPrefix.h"
#include "rtl/Classes.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
// The IDE model and the dialog's own control classes for the time of one benchmark, and a table
// of `count` prefixes in no particular order.
class TPrefixDialogBench {
 public:
  explicit TPrefixDialogBench(int count) {
    FIDE = std::make_unique<TIDEModel>(TIDEOptions{});
    FIDE->SetOutput([](const String&) {});
    QMCheckGroupBox::Initialize();
    REEdit::Initialize();
    FTable.BeginUpdate();
    for (int k = 0; k < count; ++k) {
      // Spread over the alphabet, so the sorted order is far from the order of the lines.
      const int key = static_cast<int>((static_cast<std::int64_t>(k) * 7919) % count);
      FTable.Add("TClass" + std::to_string(key) + "=p" + std::to_string(k % 97));
    }
    FTable.EndUpdate();
  }
  ~TPrefixDialogBench() {
    REEdit::Finalize();
    QMCheckGroupBox::Finalize();
    FIDE.reset();
  }
  TStringList* Table() { return &FTable; }

 private:
  std::unique_ptr<TIDEModel> FIDE;
  TStringList FTable;
};

void FirstFill(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TPrefixDialogBench bench(count);
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dialog = std::make_unique<TFormConfigPrefix>(Application);
    state.ResumeTiming();
    dialog->SetPrefixList(bench.Table());
    state.PauseTiming();
    rows = dialog->lvComp->GetItems()->GetCount();
    dialog.reset();
    state.ResumeTiming();
  }
  if (rows < count) state.SkipWithError("the list lacks rows");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
  state.SetComplexityN(count);
}
BENCHMARK(FirstFill)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void Refill(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TPrefixDialogBench bench(count);
  auto dialog = std::make_unique<TFormConfigPrefix>(Application);
  dialog->SetPrefixList(bench.Table());
  for (auto _ : state) dialog->FillListView();
  if (dialog->lvComp->GetItems()->GetCount() < count) state.SkipWithError("the list lacks rows");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
  state.SetComplexityN(count);
}
BENCHMARK(Refill)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
}  // namespace

BENCHMARK_MAIN();
