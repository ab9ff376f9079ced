// Loading the favorites tree: the submenu (built again as after a dialog), the manager's tree
// and the add dialog's tree, over a store of N rows, flat (every row at the top level) or as
// one chain (each row the only child of the one before).
//
// Aim: the cost grows linearly with the number of rows, whatever the tree's shape: the time
// per row at 10^4 and at 10^5 rows lies within 20% (compare the items_per_second of the two
// sizes). The store is written in one transaction before the timing (the table's Post commits
// and syncs one row at a time), into "Favorites.dat" beside this program, where the data
// module opens it.
#include "IDEModel.h"

#include "StoreSupport.h"
#include "core/QMDataModule.h"
#include "core/QMExpert.h"
#include "db/TinyDB.h"
#include "experts/Favorites/QMFavorites.h"
#include "experts/Favorites/QMFrmAddfavor.h"
#include "ideaccess/Qmiolib.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
enum TShape { Flat, Chain };

// The IDE model, the add-in's registries and data module, and a store of `rows` rows of
// `shape`, for the time of one benchmark. Every row is a category but the last, an entry.
class TFavoritesBench {
 public:
  TFavoritesBench(int rows, TShape shape) {
    FIDE = std::make_unique<TIDEModel>(TIDEOptions{});
    FIDE->SetOutput([](const String&) {});
    FStore = Qmiolib::GetDllPath() + QMDataModule::FavoritesFileName;
    std::remove(FStore.c_str());
    TinyDB::CreateDatabase(FStore);
    std::vector<TStoredFavorite> stored;
    stored.reserve(static_cast<std::size_t>(rows));
    char name[32];
    for (int id = 1; id <= rows; ++id) {
      std::snprintf(name, sizeof name, "Favorite%07d", id);
      const int parent = shape == Flat || id == 1 ? -1 : id - 1;
      const bool entry = id == rows;
      stored.push_back({id, parent, entry ? String("/src/") + name : String(), name, entry ? 1 : 0});
    }
    AppendStoredFavorites(FStore, stored);
    QMExpert::Initialize();
    QMDataModule::Initialize();
  }
  ~TFavoritesBench() {
    QMDataModule::Finalize();
    QMExpert::Finalize();
    FIDE.reset();
    std::remove(FStore.c_str());
  }
  TFavoritesBench(const TFavoritesBench&) = delete;
  TFavoritesBench& operator=(const TFavoritesBench&) = delete;

 private:
  std::unique_ptr<TIDEModel> FIDE;
  String FStore;
};

void Finish(benchmark::State& state, int rows) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rows);
  state.SetComplexityN(rows);
}

// The submenu freed and built again from the store, as after the manager closes.
void Submenu(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  TFavoritesBench bench(rows, static_cast<TShape>(state.range(1)));
  auto* expert = new TQMFavorExpert;
  QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(expert)));
  TMenuItem parent(nullptr);
  expert->PrepareItem(&parent);
  for (auto _ : state) expert->RefreshMenuTree();
  Finish(state, rows);
  for (int i = parent.GetCount() - 1; i >= QMFavorites::FixedItems; --i)
    expert->RecurseFreeMenu(parent.GetItem(i));
}

// The manager made (its whole tree filled) and freed.
void ManagerTree(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  TFavoritesBench bench(rows, static_cast<TShape>(state.range(1)));
  for (auto _ : state) std::unique_ptr<TFormFavor>(new TFormFavor(Application));
  Finish(state, rows);
}

// The add dialog made (its tree of categories filled) and freed.
void AddDialogTree(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  TFavoritesBench bench(rows, static_cast<TShape>(state.range(1)));
  for (auto _ : state) std::unique_ptr<TFormAddFavor>(new TFormAddFavor(Application));
  Finish(state, rows);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rows", "chain"});
  for (int shape : {Flat, Chain})
    for (int rows : {10000, 100000}) b->Args({rows, shape});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(Submenu)->Apply(Sizes);
BENCHMARK(ManagerTree)->Apply(Sizes);
BENCHMARK(AddDialogTree)->Apply(Sizes);
}  // namespace

BENCHMARK_MAIN();
