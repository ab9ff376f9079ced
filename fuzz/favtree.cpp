// Arbitrary rows in the favorites table, as a damaged or foreign "Favorites.dat" may hold them:
// any parent (the top level, a row, the row itself, a row below it), any kind, any bytes as
// names. The tree walks of the submenu and the dialogs, and the search for a branch the manager
// deletes, end on every table and visit exactly the rows reachable from the top level, each once.
#include "db/TinyDB.h"
#include "experts/Favorites/QMFavorites.h"

#include "rtl/SysUtils.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace {
String Folder;
String File;

void RemoveStore() {
  SysUtils::DeleteFile(File);
  SysUtils::DeleteFile(File + "-journal");
  ::rmdir(Folder.c_str());
}

// One store for the whole run, removed at exit.
TTinyTable* Table() {
  static TTinyTable* table = [] {
    char dir[] = "/tmp/qm-fuzz-favtree-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    Folder = dir;
    File = Folder + "/Favorites.dat";
    std::atexit(RemoveStore);
    TinyDB::CreateDatabase(File);
    auto* db = new TTinyDatabase(nullptr);
    db->SetDatabaseName("FuzzTree");
    db->SetFileName(File);
    auto* t = new TTinyTable(nullptr);
    t->SetDatabaseName("FuzzTree");
    t->SetTableName("TblFavorites");
    t->SetIndexName("IdxOrder");
    t->Open();
    return t;
  }();
  return table;
}

constexpr std::size_t MaxRows = 12;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TTinyTable* table = Table();
  table->SetFiltered(false);
  while (!table->IsEmpty()) {
    table->First();
    table->Delete();
  }

  // Each row: a parent byte, a kind byte, a length byte and that many name bytes.
  struct TRow {
    std::uint8_t Parent;
    int Kind;
    String Name;
  };
  std::vector<TRow> rows;
  std::size_t at = 0;
  while (at + 3 <= size && rows.size() < MaxRows) {
    TRow row{data[at], static_cast<std::int8_t>(data[at + 1]), String()};
    const std::size_t length = std::min<std::size_t>(data[at + 2], size - at - 3);
    row.Name.assign(reinterpret_cast<const char*>(data + at + 3), length);
    at += 3 + length;
    rows.push_back(row);
  }
  std::vector<int> ids;
  for (const TRow& row : rows) {
    table->Append();
    table->FieldByName("ParentID")->SetAsInteger(-1);
    table->FieldByName("ItemName")->SetAsString(row.Name);
    table->FieldByName("DisplayName")->SetAsString(row.Name);
    table->FieldByName("ItemType")->SetAsInteger(row.Kind);
    table->Post();
    ids.push_back(table->FieldByName("ID")->GetAsInteger());
  }
  // Then the parents, which may name any row: loops and rows of their own are stored as given.
  std::multimap<int, int> children;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int parent = rows[i].Parent == 0xFF ? -1 : ids[rows[i].Parent % ids.size()];
    if (!table->Locate("ID", Variant(ids[i]))) std::abort();
    table->Edit();
    table->FieldByName("ParentID")->SetAsInteger(parent);
    table->Post();
    children.emplace(parent, ids[i]);
  }

  // What a walk from the top level reaches: each row once.
  std::set<int> reachable;
  std::vector<int> pending{-1};
  while (!pending.empty()) {
    const int parent = pending.back();
    pending.pop_back();
    const auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it)
      if (reachable.insert(it->second).second) pending.push_back(it->second);
  }

  table->SetFilter(String());
  table->SetFiltered(true);
  std::multiset<int> visited;
  for (const QMFavorites::TWalkRow& row : QMFavorites::WalkTree(table, QMFavorites::TTreeRows::All, -1))
    visited.insert(row.Item->GetID());
  if (std::set<int>(visited.begin(), visited.end()) != reachable || visited.size() != reachable.size())
    std::abort();

  for (int id : ids) {
    const std::vector<int> below = QMFavorites::DescendantIDs(table, id);
    if (std::set<int>(below.begin(), below.end()).size() != below.size()) std::abort();
  }
  return 0;
}
