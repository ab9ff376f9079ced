/*
 * Runs the session, database and table components against a real store file made anew for each
 * test in a temporary folder. The three are joined by names alone: the table names its database,
 * and the session brings them together when the table opens. Rows go in through Append or Edit,
 * the field setters and Post, and come back through one cursor that the index orders and the
 * filter narrows. Later tests turn to what surrounds the rows: files that are no store, locks, a
 * killed process, the lookup of names and a streamed layout. Refusals are largely checked by their
 * exact message, so rewording one breaks a test.
 */
#include "db/TinyDB.h"

#include "StoreSupport.h"
#include "TestSupport.h"
#include "platform/win/TempFolder.h"
#include "rtl/Filer.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The values Add writes for one record. The "ID" is missing because the store assigns it; a
// ParentID of -1 puts the row at the top level, and ItemType 0 marks a category, which sorts
// before the files with 1.
struct Row {
  int ParentID;
  const char* ItemName;
  const char* DisplayName;
  int ItemType;
};

// The components of the add-in's data module, on a store of their own: a session with an
// automatic name, the database "DBFavorites" and the table "TblFavorites" ordered by "IdxOrder"
// and filtered with an empty filter text.
class FavoritesTable : public ::testing::Test {
 protected:
  // Wires the components but leaves the table closed, since several tests first change the file
  // name or the lock settings, or check what a closed table refuses.
  void SetUp() override {
    path = folder / "Favorites.dat";
    TinyDB::CreateDatabase(path);
    // Owns the three components made below and deletes them with itself, so the raw pointers in
    // the fixture must not be deleted.
    module = std::make_unique<TComponent>(nullptr);
    session = new TTinySession(module.get());
    session->SetName("DbSession");
    session->SetAutoSessionName(true);
    // With this off, a database that was connected just for its tables disconnects again when the
    // last of them closes.
    session->SetKeepConnections(false);
    database = new TTinyDatabase(module.get());
    database->SetName("DbQm");
    database->SetDatabaseName("DBFavorites");
    database->SetFileName(path);
    table = new TTinyTable(module.get());
    table->SetName("TblFavorites");
    table->SetDatabaseName("DBFavorites");
    table->SetTableName("TblFavorites");
    table->SetIndexName("IdxOrder");
    // The filter is on but its text is empty, which passes each row until a test sets a text.
    table->SetFiltered(true);
  }

  // Inserts one row and returns its new "ID". Reading the field after Post works because the
  // cursor stays on the row just posted, wherever the index sorts it.
  int Add(const Row& row) {
    table->Append();
    table->FieldByName("ParentID")->SetAsInteger(row.ParentID);
    table->FieldByName("ItemName")->SetAsString(row.ItemName);
    table->FieldByName("DisplayName")->SetAsString(row.DisplayName);
    table->FieldByName("ItemType")->SetAsInteger(row.ItemType);
    table->Post();
    return table->FieldByName("ID")->GetAsInteger();
  }

  // The display names of the records passing the filter, in the table's order.
  std::vector<String> Walk() {
    // Rewinds the table and leaves the cursor at the end, so a test that needs a certain row
    // afterwards has to locate it again.
    std::vector<String> names;
    for (table->First(); !table->GetEof(); table->Next())
      names.push_back(table->FieldByName("DisplayName")->GetAsString());
    return names;
  }

  String Current(const char* field = "DisplayName") { return table->FieldByName(field)->GetAsString(); }

  // Declared first and so destroyed last: the components in module are gone, and the file with
  // them closed, before the folder is removed.
  TTempFolder folder;
  String path;
  std::unique_ptr<TComponent> module;
  TTinySession* session = nullptr;
  TTinyDatabase* database = nullptr;
  TTinyTable* table = nullptr;
};

// ---------------------------------------------------------------------------------------------
TEST_F(FavoritesTable, AppendedRowsGetNewIdsAndTheCursorStaysOnThem) {
  table->Open();
  EXPECT_EQ(table->GetState(), dsBrowse);
  // An empty table is at its beginning and its end at once, so a loop that runs until Eof does
  // nothing.
  EXPECT_TRUE(table->GetBof() && table->GetEof());
  int tools = Add({-1, "", "Tools", 0});
  EXPECT_EQ(tools, 1);
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(Current(), "Tools");
  int b = Add({-1, "/src/b.cpp", "b.cpp", 1});
  EXPECT_EQ(b, 2);
  EXPECT_EQ(Current("ItemName"), "/src/b.cpp");
  // The new row sorts before the current one: the cursor follows it.
  int a = Add({-1, "/src/A.cpp", "A.cpp", 1});
  EXPECT_EQ(a, 3);
  EXPECT_EQ(Current(), "A.cpp");
  EXPECT_FALSE(table->GetEof());
  EXPECT_EQ(table->GetRecordCount(), 3);

  // An "ID" is never given out twice, also after the row holding the last one is gone.
  ASSERT_TRUE(table->Locate("ID", a));
  table->Delete();
  // The rows had 1, 2 and 3, and 3 was deleted. The new row gets 4, so the number is not worked
  // out from the highest one still stored.
  EXPECT_EQ(Add({-1, "/src/c.cpp", "c.cpp", 1}), 4);
}

TEST_F(FavoritesTable, TheActiveIndexOrdersCategoriesFirstThenNamesIgnoringCase) {
  table->Open();
  int tools = Add({-1, "", "Tools", 0});
  Add({-1, "/b.cpp", "b.cpp", 1});
  Add({-1, "/A.cpp", "A.cpp", 1});
  Add({tools, "/x.h", "x.h", 1});
  Add({-1, "", "apps", 0});
  Add({-1, "/\xC3\xA9t\xC3\xA9.txt", "\xC3\x89t\xC3\xA9.txt", 1});  // "Été.txt" after "b.cpp"

  table->SetFilter("ParentID=-1");
  // ItemType sorts first, which puts the categories "apps" and "Tools" ahead of the files. Within
  // each group case is ignored: "apps" comes before "Tools", although a capital T has the lower
  // code.
  EXPECT_EQ(Walk(), (std::vector<String>{"apps", "Tools", "A.cpp", "b.cpp", "\xC3\x89t\xC3\xA9.txt"}));
  table->SetFilter(SysUtils::Format("ParentID=%d", {tools}));
  EXPECT_EQ(Walk(), (std::vector<String>{"x.h"}));

  // The primary index orders by "ID"; a blank index name does too. The cursor keeps its row.
  table->SetFilter("");
  ASSERT_TRUE(table->Locate("DisplayName", "b.cpp"));
  table->SetIndexName("ID");
  // Changing the index sorts the rows anew but keeps the cursor on its row, "b.cpp", and not on
  // its position.
  EXPECT_EQ(Current(), "b.cpp");
  // Ordered by "ID", the rows come in the order in which they were added.
  EXPECT_EQ(Walk(), (std::vector<String>{"Tools", "b.cpp", "A.cpp", "x.h", "apps", "\xC3\x89t\xC3\xA9.txt"}));
  table->SetIndexName("");
  EXPECT_EQ(Walk().front(), "Tools");

  // An index the table does not have changes nothing.
  table->SetIndexName("IdxOrder");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { table->SetIndexName("IdxName"); }),
            "TblFavorites: Index 'IdxName' not found");
  // The refused name must not stick: the property still reads "IdxOrder" and the walk still begins
  // with "apps".
  EXPECT_EQ(table->GetIndexName(), "IdxOrder");
  EXPECT_EQ(Walk().front(), "apps");
}

// The favorites menu's walk: one level per filter, every level sharing the table's cursor; a
// level restores the filter it found and locates its parent row again, so the caller's walk
// goes on with the parent's next sibling.
void WalkTree(TTinyTable* t, int parent, int depth, String& out) {
  // Kept in a local variable, so each level of the recursion holds the filter of the level above
  // it.
  String saved = t->GetFilter();
  t->SetFilter(SysUtils::Format("ParentID=%d", {parent}));
  // Starts from the first child explicitly, because the cursor stands wherever the caller left it.
  t->First();
  while (!t->GetEof()) {
    out += String(static_cast<size_t>(depth) * 2, ' ') + t->FieldByName("DisplayName")->GetAsString() + "\n";
    // The call moves the shared cursor and changes the filter, but puts both back before it
    // returns; otherwise Next below would go on among the wrong rows. For a row without children
    // the inner loop runs zero times, which ends the recursion.
    WalkTree(t, t->FieldByName("ID")->GetAsInteger(), depth + 1, out);
    t->Next();
  }
  // The filter has to come back before Locate, which finds only rows that pass it: the parent is
  // not among its own children. At the top level the parent is -1, an "ID" that no row has, so
  // Locate finds nothing and the cursor stays where it is.
  t->SetFilter(saved);
  t->Locate("ID", parent);
}

TEST_F(FavoritesTable, NestedWalksShareTheCursorThroughFilterAndLocate) {
  table->Open();
  int tools = Add({-1, "", "Tools", 0});
  Add({-1, "/b.cpp", "b.cpp", 1});
  Add({-1, "/A.cpp", "A.cpp", 1});
  Add({tools, "/x.h", "x.h", 1});
  int sub = Add({tools, "", "Sub", 0});
  Add({sub, "/y.h", "y.h", 1});
  Add({-1, "", "Empty", 0});
  String tree;
  WalkTree(table, -1, 0, tree);
  // Each level lists its categories before its files, so "Sub" with its child "y.h" comes ahead of
  // "x.h". The indent is two blanks per level, which gives "y.h" at depth 2 four of them.
  EXPECT_EQ(tree, "Empty\nTools\n  Sub\n    y.h\n  x.h\nA.cpp\nb.cpp\n");
  EXPECT_EQ(table->GetFilter(), "");
}

TEST_F(FavoritesTable, FiltersSelectRowsAndARefusedFilterChangesNothing) {
  table->Open();
  int tools = Add({-1, "", "Tools", 0});
  int sub = Add({tools, "", "Sub", 0});
  Add({tools, "/t.cpp", "t.cpp", 1});
  Add({-1, "/top.cpp", "top.cpp", 1});

  struct Case {
    String filter;
    std::vector<String> rows;
  };
  // The expected rows stand in the order of "IdxOrder", categories first. "Sub" has no children
  // and the last filter contradicts itself, so both give an empty walk and not an error.
  const Case cases[] = {
      {"", {"Sub", "Tools", "t.cpp", "top.cpp"}},
      {"ParentID=-1", {"Tools", "top.cpp"}},
      {SysUtils::Format("(ParentID=%d)", {tools}), {"Sub", "t.cpp"}},
      {SysUtils::Format("(ParentID=%d) and (ItemType=0)", {tools}), {"Sub"}},
      {SysUtils::Format("(ParentID=%d) and (ItemType=0)", {sub}), {}},
      {"ParentID=-1 and ParentID=1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    table->SetFilter(c.filter);
    EXPECT_EQ(Walk(), c.rows);
    // The record count covers only the rows that pass the filter.
    EXPECT_EQ(table->GetRecordCount(), static_cast<int>(c.rows.size()));
  }

  table->SetFilter("ParentID=-1");
  // Moves off the first row, so that a cursor reset by the refused filter would show up as "Tools"
  // instead of "top.cpp".
  table->Next();
  EXPECT_THROW(table->SetFilter("ItemName='/top.cpp'"), EDatabaseError);
  EXPECT_EQ(table->GetFilter(), "ParentID=-1");
  EXPECT_EQ(Current(), "top.cpp");  // the cursor did not move either
  EXPECT_EQ(Walk(), (std::vector<String>{"Tools", "top.cpp"}));

  // Off, the filter text stays but passes everything; a text set meanwhile is checked when the
  // filter comes on again.
  table->SetFiltered(false);
  EXPECT_EQ(table->GetRecordCount(), 4);
  // This text is incomplete, yet it is accepted because the filter is off. Turning the filter on
  // raises, and since it then stays off, the count is still 4.
  table->SetFilter("ParentID=");
  EXPECT_THROW(table->SetFiltered(true), EDatabaseError);
  EXPECT_FALSE(table->GetFiltered());
  EXPECT_EQ(table->GetRecordCount(), 4);
}

TEST_F(FavoritesTable, LocateFindsExactMatchesAmongTheFilteredRows) {
  table->Open();
  // The rows get the IDs 1 to 4 in this order. Sorted by "IdxOrder" they stand as "Tools", "A
  // copy", "a.cpp", "B.cpp", which decides the match when several rows would fit.
  int tools = Add({-1, "", "Tools", 0});
  int top = Add({-1, "/a.cpp", "a.cpp", 1});
  int inside = Add({tools, "/a.cpp", "A copy", 1});
  Add({tools, "/B.cpp", "B.cpp", 1});

  struct Case {
    const char* filter;
    const char* fields;
    std::vector<Variant> values;
    TLocateOptions options;
    int found;  // the "ID" the cursor lands on, 0 for none
  };
  // Field names are separated by semicolons, and neither their case nor blanks around them matter.
  // The values are stricter: without options a text must match whole and in its case, so "/A.cpp"
  // and "/a" find nothing while "/b.CPP" with loCaseInsensitive finds row 4.
  const Case cases[] = {
      {"", "ID", {inside}, {}, inside},
      {"", "ParentID;ItemName;ItemType", {tools, "/a.cpp", 1}, {}, inside},
      {"", "parentid; itemname ;ITEMTYPE", {-1, "/a.cpp", 1}, {}, top},
      {"", "ParentID;ItemName;ItemType", {-1, "/A.cpp", 1}, {}, 0},  // case counts
      {"", "ParentID;DisplayName;ItemType", {-1, "Tools", 0}, {}, tools},
      {"", "ParentID;DisplayName;ItemType", {-1, "Tools", 1}, {}, 0},
      {"", "ItemName", {"/a"}, {}, 0},  // whole values only
      {"", "ItemName", {"/b.CPP"}, {loCaseInsensitive}, 4},
      {"", "ItemName", {"/a"}, {loPartialKey}, inside},  // "A copy" comes before "a.cpp"
      {"", "ID", {"3"}, {}, inside},  // a text converts to the field's kind
      {"", "ID", {Variants::Null()}, {}, 0},
      {"ParentID=-1", "ID", {inside}, {}, 0},  // outside the filter
      {"ParentID=-1", "ItemName", {"/a.cpp"}, {}, top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.fields) + " under '" + c.filter + "'");
    table->SetFilter(c.filter);
    // Puts the cursor on a known row. If Locate fails, it must still be there, which the
    // comparison with "before" checks.
    table->Last();
    int before = table->FieldByName("ID")->GetAsInteger();
    bool found = table->Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.found != 0);
    EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), c.found ? c.found : before);
    if (found) {
      // Last had set Eof, and a successful Locate clears it, even when the row found is the last
      // one, as with "/b.CPP" and row 4.
      EXPECT_FALSE(table->GetEof() || table->GetBof());
    }
  }

  // A field that does not exist, or a number of values that differs from the number of fields,
  // raises instead of answering false: false means only that no row matched.
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { table->Locate("Path", "x"); }),
            "TblFavorites: Field 'Path' not found");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { table->Locate("ID;ParentID", std::vector<Variant>{1}); }),
            "TblFavorites: 2 key fields but 1 key values");
  // The text "3" was converted to a number in the table above; "one" cannot be, which raises
  // instead of counting as no match.
  EXPECT_THROW(table->Locate("ID", "one"), EVariantError);
}

TEST_F(FavoritesTable, EditPostAndCancelChangeTheStoredRowOnly) {
  table->Open();
  int id = Add({-1, "/a.cpp", "a.cpp", 1});
  Add({-1, "/b.cpp", "b.cpp", 1});

  ASSERT_TRUE(table->Locate("ID", id));
  table->Edit();
  EXPECT_EQ(table->GetState(), dsEdit);
  // The leading blanks are part of the value and are kept. They also move the row, as a blank
  // sorts before "b", which is why it leads the walk at the end although its name starts with z.
  table->FieldByName("displayname")->SetAsString("  z renamed");
  table->Post();
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(Current(), "  z renamed");  // stored as given, the cursor on it
  EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), id);

  table->Edit();
  table->FieldByName("DisplayName")->SetAsString("dropped");
  // Drops the edit and falls back to the stored row; the text "dropped" never reaches the store.
  table->Cancel();
  EXPECT_EQ(Current(), "  z renamed");
  table->Append();
  EXPECT_EQ(table->GetState(), dsInsert);
  table->Cancel();
  // The appended row existed only until Cancel, so the count is still that of the two posted rows.
  EXPECT_EQ(table->GetRecordCount(), 2);

  // The table closed and opened again reads what was stored.
  table->Close();
  EXPECT_EQ(table->GetState(), dsInactive);
  table->Open();
  EXPECT_EQ(Walk(), (std::vector<String>{"  z renamed", "b.cpp"}));
}

TEST_F(FavoritesTable, FieldsRefuseWritesTheStoreCannotHold) {
  table->Open();
  Add({-1, "/a.cpp", "a.cpp", 1});
  // The same field object is used before Edit, during it and after the refused writes, so the
  // pointer has to stay valid across these changes of state.
  TField* name = table->FieldByName("ItemName");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { name->SetAsString("x"); }),
            "TblFavorites: Dataset not in edit or insert mode");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { table->Post(); }),
            "TblFavorites: Dataset not in edit or insert mode");

  table->Edit();
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { table->FieldByName("ID")->SetAsInteger(9); }),
            "TblFavorites: Field 'ID' cannot be modified");
  // Exactly at the limit: 256 characters are taken and one more is refused.
  String longest(256, 'p');
  name->SetAsString(longest);
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { name->SetAsString(longest + "q"); }),
            "TblFavorites: Value of field 'ItemName' is longer than 256 characters");
  String wide;
  for (int i = 0; i < 256; ++i) wide += "\xE4\xB8\xAD";  // 256 characters, 768 bytes
  // The limit counts characters and not bytes. Each of these takes three bytes in UTF-8, so 768
  // bytes still fit into a field of size 256.
  name->SetAsString(wide);
  // The field is a 16-bit integer that ends at 32767, so 40000 is refused when it is set and not
  // first at Post.
  EXPECT_THROW(table->FieldByName("ItemType")->SetAsInteger(40000), ERangeError);
  EXPECT_THROW(table->FieldByName("ParentID")->SetAsString("minus one"), EConvertError);
  // A refused write leaves the field's earlier value and the edit state alone. Post therefore
  // still works and stores the wide text together with the untouched ItemType of 1.
  table->Post();
  EXPECT_EQ(Current("ItemName"), wide);
  EXPECT_EQ(table->FieldByName("ItemType")->GetAsInteger(), 1);
  EXPECT_EQ(table->FieldByName("ItemType")->GetAsString(), "1");
}

TEST_F(FavoritesTable, DeleteLeavesTheCursorOnTheFollowingRow) {
  table->Open();
  for (const char* name : {"a", "b", "c"}) Add({-1, "", name, 1});
  ASSERT_TRUE(table->Locate("DisplayName", "b"));
  table->Delete();
  // The cursor lands on the row that moved up into the gap; only when the last row goes does it
  // step back to the one before.
  EXPECT_EQ(Current(), "c");
  table->Delete();
  EXPECT_EQ(Current(), "a");  // the last row went: the one before it
  table->Delete();
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_TRUE(table->GetBof() && table->GetEof());
  EXPECT_EQ(Current(), "");  // an empty table reads empty fields
  EXPECT_EQ(table->FieldByName("ParentID")->GetAsInteger(), 0);
  // Deleting from an empty table raises, while reading its fields above gives an empty text and 0.
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { table->Delete(); }),
            "TblFavorites: Cannot perform this operation on an empty dataset");
  table->Close();
  table->Open();
  // Reading the store again shows that the deletions were written and not just applied to the open
  // table.
  EXPECT_EQ(table->GetRecordCount(), 0);
}

TEST_F(FavoritesTable, TheCursorFollowsTheClassLibrarysBofAndEofRules) {
  table->Open();
  for (const char* name : {"a", "b", "c"}) Add({-1, "", name, 1});
  table->First();
  EXPECT_TRUE(table->GetBof());
  EXPECT_FALSE(table->GetEof());
  // Prior on the first row raises nothing: the cursor stays on "a" and Bof stays set.
  table->Prior();
  EXPECT_TRUE(table->GetBof());
  EXPECT_EQ(Current(), "a");
  table->Next();
  EXPECT_FALSE(table->GetBof());
  EXPECT_EQ(Current(), "b");
  // Asked for five rows from "b", the cursor can go one, to "c". MoveBy returns the distance
  // really covered and sets Eof because the end stopped it; the way back from "c" gives -2 and
  // Bof.
  EXPECT_EQ(table->MoveBy(5), 1);
  EXPECT_TRUE(table->GetEof());
  EXPECT_EQ(Current(), "c");
  table->Last();
  EXPECT_TRUE(table->GetEof());
  EXPECT_EQ(table->MoveBy(-5), -2);
  EXPECT_TRUE(table->GetBof());
  EXPECT_EQ(Current(), "a");

  // Moving with a modified record posts it first; an untouched one is dropped.
  table->Edit();
  table->FieldByName("DisplayName")->SetAsString("a2");
  // The edit of "a" was never posted by hand; moving on does it, so "a2" can be located
  // afterwards.
  table->Next();
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_TRUE(table->Locate("DisplayName", "a2"));
  table->Append();
  // Nothing was set in the appended record, so leaving it drops it and the count stays at 3.
  table->First();
  EXPECT_EQ(table->GetRecordCount(), 3);
}

TEST_F(FavoritesTable, FieldsAreFoundIgnoringCaseWhileTheTableIsOpen) {
  // Fields exist only while the table is open, so before Open even a right name is not found.
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { table->FieldByName("ID"); }),
            "TblFavorites: Field 'ID' not found");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { table->First(); }),
            "TblFavorites: Cannot perform this operation on a closed dataset");
  table->Open();
  // Asserted, because the loop below reads five fields by index and GetField raises past the end.
  ASSERT_EQ(table->GetFieldCount(), 5);
  const char* names[] = {"ID", "ParentID", "ItemName", "DisplayName", "ItemType"};
  const TFieldType types[] = {ftAutoInc, ftInteger, ftString, ftString, ftSmallint};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(table->GetField(i)->GetFieldName(), names[i]);
    EXPECT_EQ(table->GetField(i)->GetDataType(), types[i]);
    // Compares pointers: the lookup by a lower-case name returns the same field object as the
    // index does.
    EXPECT_EQ(table->FieldByName(SysUtils::LowerCase(names[i])), table->GetField(i));
  }
  EXPECT_EQ(table->FieldByName("ItemName")->GetSize(), 256);
  // FindField answers null for an unknown name, where FieldByName raises.
  EXPECT_EQ(table->FindField("Path"), nullptr);
  EXPECT_THROW(table->GetField(5), EListError);
  // Opening fills the definitions from the store.
  EXPECT_EQ(table->GetFieldDefs()->GetCount(), 5);
  // Item 0 is the primary index on "ID" and item 1 orders by ItemType and then DisplayName, which
  // is the order the walks in these tests rely on.
  ASSERT_EQ(table->GetIndexDefs()->GetCount(), 2);
  EXPECT_EQ(table->GetIndexDefs()->GetItem(1)->GetFields(), "ItemType;DisplayName");
  EXPECT_TRUE(table->GetIndexDefs()->GetItem(0)->GetOptions().Contains(ixPrimary));
  // The table's identity cannot change while it is open.
  EXPECT_THROW(table->SetTableName("Other"), EDatabaseError);
}

// ---------------------------------------------------------------------------------------------
// Opening an existing store only.
std::vector<String> Listing(const String& dir) {
  std::vector<String> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // A directory is iterated in no particular order, so the names are sorted to make two listings
  // comparable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FavoritesTable, AMissingFileRaisesNamingItAndNothingIsCreated) {
  // Here the folder is missing as well; further down the folder exists and just the file does not.
  // Neither case may create anything, which the listings taken before and after show.
  String missing = folder / "gone/Favorites.dat";
  database->SetFileName(missing);
  std::vector<String> before = Listing(folder.Path());
  EXPECT_EQ(MessageOf<ETinyDBError>([&] { table->Open(); }),
            "Cannot open database file " + missing + ": the file does not exist");
  EXPECT_FALSE(table->GetActive());
  EXPECT_FALSE(database->GetConnected());
  EXPECT_EQ(Listing(folder.Path()), before);
  database->SetFileName(folder / "Favorites2.dat");
  EXPECT_THROW(database->Open(), ETinyDBError);
  EXPECT_EQ(Listing(folder.Path()), before);
}

TEST_F(FavoritesTable, AFileThatIsNotAStoreRaisesItsOwnErrorAndStaysAsItWas) {
  // Each schema is wrong in one way: the right fields under another table name, or the right table
  // with two of its five fields. The lambdas below take these arrays by reference, so they have to
  // live as long as the cases.
  const TinyDB::TFieldSchema fewFields[] = {{"ID", ftAutoInc, 0}, {"ParentID", ftInteger, 0}};
  const TinyDB::TTableSchema otherTable[] = {{"Other", TinyDB::FavoritesFields, {}}};
  const TinyDB::TTableSchema shortTable[] = {{"TblFavorites", fewFields, {}}};
  struct Case {
    const char* name;
    std::function<void(const String&)> make;
    const char* reason;
  };
  // The reasons show how far each file gets. A text file fails as a database, an empty file passes
  // that step but has no table, and the last one has the table but not its fields.
  const Case cases[] = {
      {"text", [](const String& p) { std::ofstream(p) << "ID;ParentID\n1;-1\n"; }, "file is not a database"},
      {"empty", [](const String& p) { std::ofstream{p}; }, "no table TblFavorites"},
      {"other table", [&](const String& p) { TinyDB::CreateDatabase(p, otherTable); }, "no table TblFavorites"},
      {"other fields", [&](const String& p) { TinyDB::CreateDatabase(p, shortTable); },
       "table TblFavorites does not have the fields ID, ParentID, ItemName, DisplayName, ItemType"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    String file = folder / (String(c.name) + ".dat");
    c.make(file);
    // Read before the open, so that the comparison afterwards reveals any byte that checking the
    // file might have changed. The listing does the same for files left beside it.
    String bytes = ReadWholeFile(file);
    std::vector<String> before = Listing(folder.Path());
    database->SetFileName(file);
    String message = MessageOf<ETinyDBError>([&] { table->Open(); });
    EXPECT_EQ(message, "Cannot open database file " + file + ": not a favorites store (" + c.reason + ")");
    EXPECT_FALSE(table->GetActive());
    EXPECT_EQ(ReadWholeFile(file), bytes);
    EXPECT_EQ(Listing(folder.Path()), before);
  }
}

TEST(FavoritesStoreCreation, RefusesAnExistingFileAndAnUnwritableOne) {
  TTempFolder folder;
  String path = folder.File("Favorites.dat", "precious");
  EXPECT_EQ(MessageOf<ETinyDBError>([&] { TinyDB::CreateDatabase(path); }),
            "Cannot create database file " + path + ": the file exists");
  // The refusal comes before anything is written, so the earlier content survives.
  EXPECT_EQ(ReadWholeFile(path), "precious");
  String nowhere = folder / "no/such/folder.dat";
  EXPECT_THROW(TinyDB::CreateDatabase(nowhere), ETinyDBError);
  EXPECT_FALSE(SysUtils::FileExists(nowhere));
  // A field name with a blank in it is refused, and no half-made file stays behind.
  const TinyDB::TFieldSchema badName[] = {{"Item Name", ftString, 10}};
  const TinyDB::TTableSchema badTable[] = {{"T", badName, {}}};
  EXPECT_THROW(TinyDB::CreateDatabase(folder / "bad.dat", badTable), ETinyDBError);
  EXPECT_FALSE(SysUtils::FileExists(folder / "bad.dat"));
}

// ---------------------------------------------------------------------------------------------
TEST_F(FavoritesTable, AStoreLockedByAnotherProcessIsWaitedForThenCalledBusy) {
  table->Open();
  Add({-1, "", "Tools", 0});
  // Closed before the lock is taken, so that the next Open has to connect again and meets the
  // lock.
  table->Close();
  {
    // Held for longer than the wait: busy, not foreign, and the table stays closed.
    session->SetLockRetryCount(2);
    // Two tries of 10 ms keep the failing case short, while the lock is held until the end of the
    // block.
    session->SetLockWaitTime(10);
    TStoreLock lock(path);
    EXPECT_EQ(MessageOf<ETinyDBError>([&] { table->Open(); }),
              "Cannot open database file " + path + ": the store is busy (database is locked)");
    EXPECT_FALSE(table->GetActive());
    EXPECT_FALSE(database->GetConnected());
  }
  // A lock let go while the open waits (the session's wait is 20 times 100 ms by default):
  // the open goes on once it is free, schema check and all.
  session->SetLockRetryCount(20);
  session->SetLockWaitTime(100);
  TStoreLock lock(path);
  // Lets go after 200 ms, well within the 2 seconds that 20 tries of 100 ms allow. The thread uses
  // the lock by reference and has to be joined before the lock goes out of scope.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    lock.Release();
  });
  // Expected and not asserted, so that join is reached even if the open fails; destroying a thread
  // that is still joinable would end the whole program.
  EXPECT_NO_THROW(table->Open());
  release.join();
  ASSERT_TRUE(table->GetActive());
  EXPECT_EQ(Walk(), std::vector<String>{"Tools"});
}

TEST_F(FavoritesTable, ARowPostedBeforeTheProcessIsKilledIsThereAfterAReopen) {
  // The child is forked at the statement, so it posts into this test's own store.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The statement runs in a child process. SIGKILL leaves it no chance to close the table, run
  // destructors or flush anything, so the row can survive only if Post itself had handed it to the
  // store.
  EXPECT_EXIT(
      {
        table->Open();
        Add({-1, "/kept.cpp", "kept.cpp", 1});
        std::raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  // The parent's table was not touched by the child and is still closed. Opening it here reads the
  // file the child left.
  table->Open();
  EXPECT_EQ(Walk(), (std::vector<String>{"kept.cpp"}));
  EXPECT_EQ(Current("ItemName"), "/kept.cpp");
}

// ---------------------------------------------------------------------------------------------
// The components find each other by name.
TEST_F(FavoritesTable, TablesFindTheirDatabaseThroughTheirSession) {
  // The session's owner's components with a blank SessionName belong to it.
  EXPECT_EQ(database->GetSession(), session);
  // The automatic name adds a part of its own after "DbSession_", so only the beginning is looked
  // for.
  EXPECT_NE(session->GetSessionName().find("DbSession_"), String::npos);
  table->Open();
  EXPECT_EQ(table->GetDatabase(), database);
  // Opening the table brings up what it needs: its database is connected and its session made
  // active without separate calls.
  EXPECT_TRUE(database->GetConnected());
  EXPECT_TRUE(session->GetActive());
  // Connected only for its tables, without KeepConnections: the last table takes it along.
  table->Close();
  EXPECT_FALSE(database->GetConnected());
  database->Open();
  table->Open();
  table->Close();
  // This time the database was opened by its own call, so it stays connected after its last table
  // has closed.
  EXPECT_TRUE(database->GetConnected());
  // Disconnecting closes the tables.
  table->Open();
  database->Close();
  EXPECT_FALSE(table->GetActive());

  // A table of another owner looks in the default session, which has no "DBFavorites".
  TTinyTable stray(nullptr);
  stray.SetDatabaseName("DBFavorites");
  stray.SetTableName("TblFavorites");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { stray.Open(); }), "Database 'DBFavorites' not found");
  // Naming the session leads the table to the right database without a common owner, so the
  // automatic name has to be read from the session first.
  stray.SetSessionName(session->GetSessionName());
  stray.Open();
  EXPECT_EQ(stray.GetDatabase(), database);
  // Closed first, because a table's name cannot be changed while it is open.
  stray.SetActive(false);
  stray.SetTableName("TblOther");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { stray.Open(); }), "Table 'TblOther' not found");
  // The next two messages show the order of the checks. With both names wrong the table's is
  // reported; once the table's name is right again, the unknown session is.
  stray.SetSessionName("Nobody");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { stray.Open(); }), "Table 'TblOther' not found");
  stray.SetTableName("TblFavorites");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { stray.Open(); }), "Session 'Nobody' not found");
}

TEST_F(FavoritesTable, TheDataModulesLayoutReadsIntoTheComponents) {
  const char* layout =
      "object dmQM: TDataModule\n"
      "  object TblFavorites: TTinyTable\n"
      "    DatabaseName = 'DBFavorites'\n"
      "    TableName = 'TblFavorites'\n"
      "    MediumType = mtDisk\n"
      "    Filtered = True\n"
      "    IndexName = 'IdxOrder'\n"
      "    IndexDefs = <\n"
      "      item\n"
      "        Name = 'ID'\n"
      "        Fields = 'ID'\n"
      "        Options = [ixPrimary]\n"
      "      end>\n"
      "    FieldDefs = <\n"
      "      item\n"
      "        Name = 'ID'\n"
      "        DataType = ftAutoInc\n"
      "      end>\n"
      "  end\n"
      "  object DbSession: TTinySession\n"
      "    Active = True\n"
      "    AutoSessionName = True\n"
      "    KeepConnections = False\n"
      "    LockRetryCount = 20\n"
      "    LockWaitTime = 100\n"
      "  end\n"
      "  object DbQm: TTinyDatabase\n"
      "    DatabaseName = 'DBFavorites'\n"
      "    MediumType = mtDisk\n"
      "    FileName = 'elsewhere.dat'\n"
      "  end\n"
      "end\n";
  // Without an owner, so the test's scope destroys it together with the components the layout
  // creates inside it.
  TDataModule dm(nullptr);
  Classes::ReadComponentResText(layout, &dm);
  TTinyTable* t = nullptr;
  TTinyDatabase* d = nullptr;
  Classes::BindField(&dm, "TblFavorites", t);
  Classes::BindField(&dm, "DbQm", d);
  EXPECT_TRUE(t->GetFiltered());
  // The layout lists one index. Opening the table replaces the list with what the store holds, so
  // the count becomes 2 further down, and the single field definition becomes 5.
  EXPECT_EQ(t->GetIndexDefs()->GetCount(), 1);
  // A second connection to the same file, in the layout's own session, sees the rows.
  table->Open();
  Add({-1, "", "Tools", 0});
  // Points the layout's database at the fixture's file before anything opens it; the layout's own
  // file name is never used.
  d->SetFileName(path);
  t->Open();
  EXPECT_EQ(t->GetDatabase(), d);
  EXPECT_EQ(t->GetRecordCount(), 1);
  EXPECT_EQ(t->FieldByName("DisplayName")->GetAsString(), "Tools");
  EXPECT_EQ(t->GetIndexDefs()->GetCount(), 2);
  EXPECT_EQ(t->GetFieldDefs()->GetCount(), 5);
}

}  // namespace
