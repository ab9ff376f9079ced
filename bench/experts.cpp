// The tool experts' editor commands in the IDE model: swap equation over a selection of N
// lines, and a line template applied to N lines.
//
// Aim: the cost grows linearly with the number of lines: the time per line at 10^4 lines lies
// within 20% of that at 10^3 (compare the items_per_second of the two sizes; Complexity fits
// oN). Each command is one edit through one writer; its undo step is taken back after the
// measured run, outside the timing, so every iteration starts from the same text.
#include "IDEEditors.h"
#include "IDEModel.h"
#include "IDEModules.h"

#include "core/QMExpert.h"
#include "experts/CodeFormat/QMCodeFormat.h"
#include "experts/SwapEquation/QMSwapEquation.h"
#include "rtl/Classes.h"
#include "vcl/ActnList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {
// The IDE model with one open file of `lines` assignments, the add-in's registries, and the
// experts' registrations for the time of one benchmark.
class TEditorBench {
 public:
  explicit TEditorBench(int lines) {
    char folder[] = "/tmp/qm-bench-experts-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    FFolder = folder;
    FIDE = std::make_unique<TIDEModel>(TIDEOptions{});
    FIDE->SetOutput([](const String&) {});
    QMExpert::Initialize();
    const String file = FFolder + "/Unit1.cpp";
    {
      std::ofstream out(file, std::ios::binary);
      char line[96];
      for (int i = 0; i < lines; ++i) {
        const int n = std::snprintf(line, sizeof line, "    value_%d = compute(%d, %d);\r\n", i,
                                    i % 97, i % 13);
        out.write(line, n);
      }
    }
    THostModule* module = FIDE->GetModules().OpenFile(file);
    FEditor = module->FindSourceEditor(file);
    FLines = lines;
  }
  ~TEditorBench() {
    QMExpert::Finalize();
    FIDE.reset();
    std::error_code ec;
    std::filesystem::remove_all(FFolder, ec);
  }

  // Every line selected, as a line block.
  void SelectAll() {
    FEditor->SetBlockType(btLine);
    FEditor->SetBlockStart({0, 1});
    FEditor->SetBlockAfter({0, FLines});
    FEditor->SetBlockVisible(true);
  }
  void UndoAll() {
    while (FEditor->Undo()) {
    }
  }
  template <class Expert>
  Expert* Register(Expert* expert) {
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(expert)));
    return expert;
  }

 private:
  String FFolder;
  std::unique_ptr<TIDEModel> FIDE;
  THostSourceEditor* FEditor = nullptr;
  int FLines = 0;
};

void SwapSelectedLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TEditorBench bench(lines);
  auto* expert = bench.Register(new TQMSwapEquExpert);
  bench.SelectAll();
  for (auto _ : state) {
    expert->OnExecute(expert->GetAction());
    state.PauseTiming();
    bench.UndoAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * lines);
  state.SetComplexityN(lines);
}
BENCHMARK(SwapSelectedLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void LineTemplateOnSelectedLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TEditorBench bench(lines);
  auto* expert = bench.Register(new TQMCodeFormatExpert);
  auto* item = new TFormatTemplate;
  item->SetTemplateName("comment");
  item->SetTemplate("/* %LineOfSelectedBlock% */");
  expert->GetTemplates()->Add(item);
  TAction command(nullptr);
  command.SetTag(0);
  bench.SelectAll();
  for (auto _ : state) {
    expert->OnFormat(&command);
    state.PauseTiming();
    bench.UndoAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * lines);
  state.SetComplexityN(lines);
}
BENCHMARK(LineTemplateOnSelectedLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
}  // namespace

BENCHMARK_MAIN();
