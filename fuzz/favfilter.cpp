// Arbitrary text as the favorites table's filter. Either the grammar refuses it (EDatabaseError)
// or the table applies it, and then the rows the store returns are exactly those the parsed
// tree accepts: the filter reaches SQLite as bound numbers, never as text.
#include "db/TinyDB.h"
#include "db/TinyDBFilter.h"

#include "rtl/SysUtils.h"

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Sample {
  int ParentID;
  int ItemType;
};
// ID 1.. in this order.
constexpr Sample Samples[] = {{-1, 0}, {-1, 1}, {1, 0}, {1, 1}, {3, 1}, {-2147483647 - 1, 1}, {2147483647, 0}};

String Folder;
String File;

void RemoveStore() {
  SysUtils::DeleteFile(File);
  SysUtils::DeleteFile(File + "-journal");
  ::rmdir(Folder.c_str());
}

// One store with the sample rows for the whole run, removed at exit.
TTinyTable* Table() {
  static TTinyTable* table = [] {
    char dir[] = "/tmp/qm-fuzz-favfilter-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    Folder = dir;
    File = Folder + "/Favorites.dat";
    std::atexit(RemoveStore);
    TinyDB::CreateDatabase(File);
    auto* db = new TTinyDatabase(nullptr);
    db->SetDatabaseName("FuzzFavorites");
    db->SetFileName(File);
    auto* t = new TTinyTable(nullptr);
    t->SetDatabaseName("FuzzFavorites");
    t->SetTableName("TblFavorites");
    t->Open();
    for (const Sample& s : Samples) {
      t->Append();
      t->FieldByName("ParentID")->SetAsInteger(s.ParentID);
      t->FieldByName("ItemType")->SetAsInteger(s.ItemType);
      t->Post();
    }
    t->SetFiltered(true);
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  String text(reinterpret_cast<const char*>(data), size);
  std::vector<TinyDBFilter::TFilterField> fields;
  for (const TinyDB::TFieldSchema& f : TinyDB::FavoritesFields)
    fields.push_back({f.Name, f.DataType != ftString});

  std::optional<TinyDBFilter::TFilterNode> tree;
  try {
    tree = TinyDBFilter::Parse(text, fields);
  } catch (const EDatabaseError&) {
    TTinyTable* table = Table();
    String before = table->GetFilter();
    try {
      table->SetFilter(text);
    } catch (const EDatabaseError&) {
      if (table->GetFilter() != before) std::abort();
      return 0;
    }
    std::abort();  // the table accepted what the grammar refused
  }

  TTinyTable* table = Table();
  table->SetFilter(text);
  std::vector<int> expected;
  for (int id = 1; id <= static_cast<int>(std::size(Samples)); ++id) {
    const Sample& s = Samples[id - 1];
    const Int64 values[] = {id, s.ParentID, 0, 0, s.ItemType};
    if (!tree || TinyDBFilter::Evaluate(*tree, values)) expected.push_back(id);
  }
  std::vector<int> got;
  for (table->First(); !table->GetEof(); table->Next()) got.push_back(table->FieldByName("ID")->GetAsInteger());
  if (got != expected) std::abort();
  return 0;
}
