/*
 * Keeps datasets in an SQLite file: sessions, databases and tables find each other by name through
 * process-wide lists, and a table turns dataset calls into SQL. Opening a table resolves its
 * session, then a database of that session, and attaches to it, which connects on demand. Loads,
 * posts and deletes then run on the database's one handle, while the last table to detach may
 * disconnect it again. SQL text is built from schema names, and record and filter values are bound
 * as parameters. SQLite failures travel as TSqlError inside the unit and leave it as ETinyDBError
 * with the file or component named.
 */
#include "db/TinyDB.h"

#include "db/TinyDBFilter.h"
#include "rtl/SysUtils.h"

#include <sqlite3.h>

#include <algorithm>

QM_DEFINE_CLASS(ETinyDBError)
QM_DEFINE_CLASS(TTinySession,
                QM_PUBLISHED_DEFAULT(TTinySession, Active, GetActive, SetActive, false),
                QM_PUBLISHED_DEFAULT(TTinySession, AutoSessionName, GetAutoSessionName,
                                     SetAutoSessionName, false),
                QM_PUBLISHED_DEFAULT(TTinySession, KeepConnections, GetKeepConnections,
                                     SetKeepConnections, true),
                QM_PUBLISHED_DEFAULT(TTinySession, LockRetryCount, GetLockRetryCount,
                                     SetLockRetryCount, 20),
                QM_PUBLISHED_DEFAULT(TTinySession, LockWaitTime, GetLockWaitTime, SetLockWaitTime, 100),
                QM_PUBLISHED(TTinySession, SessionName, GetSessionName, SetSessionName))
QM_DEFINE_CLASS(TTinyDatabase, QM_PUBLISHED(TTinyDatabase, DatabaseName, GetDatabaseName, SetDatabaseName),
                QM_PUBLISHED(TTinyDatabase, FileName, GetFileName, SetFileName),
                QM_PUBLISHED_DEFAULT(TTinyDatabase, MediumType, GetMediumType, SetMediumType, mtDisk),
                QM_PUBLISHED(TTinyDatabase, SessionName, GetSessionName, SetSessionName),
                QM_PUBLISHED_DEFAULT(TTinyDatabase, Connected, GetConnected, SetConnected, false))
QM_DEFINE_CLASS(TTinyTable, QM_PUBLISHED(TTinyTable, DatabaseName, GetDatabaseName, SetDatabaseName),
                QM_PUBLISHED(TTinyTable, SessionName, GetSessionName, SetSessionName),
                QM_PUBLISHED(TTinyTable, TableName, GetTableName, SetTableName),
                QM_PUBLISHED_DEFAULT(TTinyTable, MediumType, GetMediumType, SetMediumType, mtDisk),
                QM_PUBLISHED(TTinyTable, FieldDefs, GetFieldDefs, SetFieldDefs),
                QM_PUBLISHED(TTinyTable, IndexDefs, GetIndexDefs, SetIndexDefs),
                QM_PUBLISHED(TTinyTable, IndexName, GetIndexName, SetIndexName),
                QM_PUBLISHED(TTinyTable, Filter, GetFilter, SetFilter),
                QM_PUBLISHED_DEFAULT(TTinyTable, Filtered, GetFiltered, SetFiltered, false),
                QM_PUBLISHED_DEFAULT(TTinyTable, Active, GetActive, SetActive, false))

// The classes a layout may name, registered with the component stream reader when the platform
// loads.
namespace {
// The comma expression runs the registration for its effect and yields true, which gives the
// static initializer a value to store.
const bool registeredClasses =
    (Classes::RegisterClasses({TTinySession::StaticClass(), TTinyDatabase::StaticClass(),
                               TTinyTable::StaticClass()}),
     true);
}  // namespace

namespace {

using SysUtils::Format;

// ---- Live components ------------------------------------------------------------------------
// Kept on the heap and never freed, so a component freed late in the process's exit still
// finds its list.
std::vector<TTinySession*>& Sessions() {
  // Built on the first call, so a component constructed during static initialization finds the
  // list whatever the order of the units.
  static auto* list = new std::vector<TTinySession*>;
  return *list;
}
std::vector<TTinyDatabase*>& Databases() {
  static auto* list = new std::vector<TTinyDatabase*>;
  return *list;
}
int NextAutoSessionNumber() {
  static int number = 0;
  // Numbers start at 1, which leaves 0 free to mean "no number taken yet" in FAutoNumber.
  return ++number;
}

// The session a component with this SessionName and owner belongs to (see TinyDB.h); null,
// or ETinyDBError with `raise`, when the name names no live session.
TTinySession* ResolveSession(const String& name, const TComponent* owner, bool raise) {
  // A name that is given decides alone: when no live session has it, neither the owner's session
  // nor the default one steps in.
  if (!name.empty()) {
    for (TTinySession* s : Sessions())
      if (SysUtils::SameText(s->GetSessionName(), name)) return s;
    if (raise) throw ETinyDBError(Format(TinyDB::SSessionNotFound, {name}));
    return nullptr;
  }
  // Without a name, the earliest created auto-named session of the same owner wins, then the
  // default session. An empty name therefore always gives a session, with or without `raise`.
  if (owner)
    for (TTinySession* s : Sessions())
      if (s->GetAutoSessionName() && s->GetOwner() == owner) return s;
  return TinyDB::Session();
}

// ---- SQLite ---------------------------------------------------------------------------------
// A failure of SQLite inside this unit; turned into the component's own message by the caller.
struct TSqlError {
  int Code;
  String Message;
};

// Call it straight after the failing call: sqlite3_errmsg describes the connection's latest error,
// and another call on the handle may replace it. Without a handle only the general text of the
// code is available.
[[noreturn]] void RaiseSql(sqlite3* db, int rc) {
  throw TSqlError{rc, db ? String(sqlite3_errmsg(db)) : String(sqlite3_errstr(rc))};
}

// One prepared statement, finalized when it goes.
class TStatement {
 public:
  TStatement(sqlite3* db, const String& sql) : FDb(db) {
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &FStmt, nullptr);
    if (rc != SQLITE_OK) {
      // A constructor that throws gets no destructor call, so the cleanup is done here. After a
      // failed prepare FStmt is null, and finalizing null does nothing, so the connection's
      // message is still there for RaiseSql.
      sqlite3_finalize(FStmt);
      RaiseSql(db, rc);
    }
  }
  ~TStatement() { sqlite3_finalize(FStmt); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  // Parameters count from 1, while the columns read by Int and Text count from 0.
  void Bind(int index, Int64 value) { Check(sqlite3_bind_int64(FStmt, index, value)); }
  void Bind(int index, const String& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so a temporary String may be
    // passed, as StoreMismatch does.
    Check(sqlite3_bind_text64(FStmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  }
  // True while there is a row to read; false once the statement is done.
  bool Step() {
    int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    RaiseSql(FDb, rc);
  }
  Int64 Int(int column) const { return sqlite3_column_int64(FStmt, column); }
  String Text(int column) const {
    // The text is asked for before its length, because sqlite3_column_text may convert the value
    // to UTF-8 and the byte count has to belong to the converted form. The pointer dies with the
    // next Step, hence the copy; an SQL NULL reads as "".
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, column));
    return p ? String(p, static_cast<std::size_t>(sqlite3_column_bytes(FStmt, column))) : String();
  }

 private:
  void Check(int rc) const {
    if (rc != SQLITE_OK) RaiseSql(FDb, rc);
  }
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) RaiseSql(db, rc);
}

// Undoes an open transaction after a failure; quiet, since the failure is what is reported.
void RollbackQuietly(sqlite3* db) noexcept {
  // Autocommit is off only inside a transaction. SQLite ends the transaction itself after some
  // errors, and a ROLLBACK would then have nothing to undo.
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The collation of the case-insensitive indexes: the class library's AnsiCompareText, so the
// store orders display names as the dialogs' trees do.
constexpr const char* NoCaseCollation = "QMNOCASE";

// SQLite passes byte lengths and no terminating zero, so both texts are built from pointer and
// length.
int CompareNoCase(void*, int lengthA, const void* a, int lengthB, const void* b) noexcept {
  String x(static_cast<const char*>(a), static_cast<std::size_t>(lengthA));
  String y(static_cast<const char*>(b), static_cast<std::size_t>(lengthB));
  // No exception may pass through SQLite's C frames; if the library comparison raises, plain
  // string order answers instead.
  try {
    return SysUtils::AnsiCompareText(x, y);
  } catch (...) {
    return x.compare(y);
  }
}

// A collation belongs to one connection. Each connection needs it before a statement that creates,
// sorts by or updates an index declared with it, otherwise SQLite reports an unknown collation.
void RegisterCollation(sqlite3* db) {
  int rc = sqlite3_create_collation_v2(db, NoCaseCollation, SQLITE_UTF8, nullptr, &CompareNoCase, nullptr);
  if (rc != SQLITE_OK) RaiseSql(db, rc);
}

// ---- The schema as SQL ----------------------------------------------------------------------
// A name of the schema inside SQL text: checked to be an identifier, then quoted. Only names of
// the schema (never a component's property or a filter's text) are written into SQL.
String Quote(const char* name) {
  if (!IsValidIdent(name)) throw ETinyDBError(String("Invalid name in the store's schema: ") + name);
  return String("\"") + name + "\"";
}

// These are the types whose value lives in TFieldValue::Int; loading, posting and filtering use
// this test to choose between Int and Str.
bool IsIntegerType(TFieldType t) noexcept {
  return t == ftAutoInc || t == ftInteger || t == ftSmallint || t == ftWord;
}

// How each field type is declared in a new store: its column type and constraints.
struct ColumnType {
  // Min and Max become a CHECK for the integer types only; the zeros of ftAutoInc and ftString are
  // not used. AUTOINCREMENT keeps the key of a deleted record from being given to a later one.
  TFieldType Type;
  const char* Declaration;
  Int64 Min;
  Int64 Max;
};
constexpr ColumnType ColumnTypes[] = {
    {ftAutoInc, "INTEGER PRIMARY KEY AUTOINCREMENT", 0, 0},
    {ftInteger, "INTEGER NOT NULL DEFAULT 0", -2147483648LL, 2147483647LL},
    {ftSmallint, "INTEGER NOT NULL DEFAULT 0", -32768, 32767},
    {ftWord, "INTEGER NOT NULL DEFAULT 0", 0, 65535},
    {ftString, "TEXT NOT NULL DEFAULT ''", 0, 0},
};

std::vector<String> SplitList(const char* list) {
  std::vector<String> parts;
  String part;
  for (const char* p = list;; ++p) {
    // The terminating zero counts as a separator too, so the last part is stored before the loop
    // ends. "A, B" gives "A" and "B"; an empty list gives one empty part rather than none, which
    // the callers that look fields up then refuse as an unknown field.
    if (*p == ';' || *p == ',' || *p == '\0') {
      parts.push_back(SysUtils::Trim(part));
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  return parts;
}

const TinyDB::TFieldSchema* FindField(const TinyDB::TTableSchema& table, const String& name) {
  for (const TinyDB::TFieldSchema& f : table.Fields)
    if (SysUtils::SameText(f.Name, name)) return &f;
  return nullptr;
}

// Loading, ordering, updating and deleting all identify a record by this field, so a table without
// an ftAutoInc field is refused rather than handled without a key.
const TinyDB::TFieldSchema& KeyField(const TinyDB::TTableSchema& table) {
  for (const TinyDB::TFieldSchema& f : table.Fields)
    if (f.DataType == ftAutoInc) return f;
  throw ETinyDBError(String("Table ") + table.Name + " of the store's schema has no key field");
}

String CreateTableSql(const TinyDB::TTableSchema& table) {
  String sql = "CREATE TABLE " + Quote(table.Name) + " (";
  for (std::size_t i = 0; i < table.Fields.size(); ++i) {
    const TinyDB::TFieldSchema& f = table.Fields[i];
    const auto* type = std::find_if(std::begin(ColumnTypes), std::end(ColumnTypes),
                                    [&](const ColumnType& c) { return c.Type == f.DataType; });
    if (type == std::end(ColumnTypes))
      throw ETinyDBError(Format(DBConsts::SFieldTypeNotSupported, {String(f.Name)}));
    String column = Quote(f.Name);
    // A smallint field X, for example, becomes "X" INTEGER NOT NULL DEFAULT 0 CHECK ("X" BETWEEN
    // -32768 AND 32767). The file thus enforces the ranges even for writes that do not come
    // through the field classes.
    sql += (i ? ", " : "") + column + " " + type->Declaration;
    if (f.DataType == ftString)
      sql += " CHECK (length(" + column + ") <= " + SysUtils::IntToStr(f.Size) + ")";
    else if (f.DataType != ftAutoInc)
      sql += " CHECK (" + column + " BETWEEN " + SysUtils::IntToStr(type->Min) + " AND " +
             SysUtils::IntToStr(type->Max) + ")";
  }
  return sql + ")";
}

// The ORDER BY list of an index (the key alone without one), the key last so that equal keys
// keep one order.
String OrderSql(const TinyDB::TTableSchema& table, const TinyDB::TIndexSchema* index) {
  // For a descending index over A;B and a key Id the result is "A" DESC, "B" DESC, "Id": the
  // direction applies to each indexed field, while the key stays ascending.
  String key = Quote(KeyField(table).Name);
  if (!index) return key;
  String sql;
  for (const String& name : SplitList(index->Fields)) {
    const TinyDB::TFieldSchema* f = FindField(table, name);
    if (!f) throw ETinyDBError(Format(DBConsts::SFieldNotFound, {name}));
    sql += Quote(f->Name);
    if (f->DataType == ftString && index->Options.Contains(ixCaseInsensitive))
      sql += String(" COLLATE ") + NoCaseCollation;
    if (index->Options.Contains(ixDescending)) sql += " DESC";
    sql += ", ";
  }
  return sql + key;
}

// Fields, collation and direction are written as in OrderSql. Keep the two in step, since SQLite
// can read an index in order only when the ORDER BY asks for the same collation and direction.
// With ixUnique and ixCaseInsensitive together, two texts that differ only in case collide.
String CreateIndexSql(const TinyDB::TTableSchema& table, const TinyDB::TIndexSchema& index) {
  String columns;
  for (const String& name : SplitList(index.Fields)) {
    const TinyDB::TFieldSchema* f = FindField(table, name);
    if (!f) throw ETinyDBError(Format(DBConsts::SFieldNotFound, {name}));
    if (!columns.empty()) columns += ", ";
    columns += Quote(f->Name);
    if (f->DataType == ftString && index.Options.Contains(ixCaseInsensitive))
      columns += String(" COLLATE ") + NoCaseCollation;
    if (index.Options.Contains(ixDescending)) columns += " DESC";
  }
  return String(index.Options.Contains(ixUnique) ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
         Quote(index.Name) + " ON " + Quote(table.Name) + " (" + columns + ")";
}

// Whether SQLite refused because another connection holds the file locked.
bool IsBusy(int rc) noexcept {
  // Extended result codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517,
  // and 517 & 0xff is 5, SQLITE_BUSY.
  return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Why the open file is not a favorites store, or "" when it is one: every table of the schema
// with exactly its fields, in order, the key being the table's integer primary key.
String StoreMismatch(sqlite3* db) {
  try {
    for (const TinyDB::TTableSchema& table : TinyDB::FavoritesSchema) {
      TStatement info(db, "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid");
      info.Bind(1, String(table.Name));
      std::size_t count = 0;
      bool same = true;
      while (info.Step()) {
        // Surplus columns are still counted, but no schema field is read for them: with 3 fields
        // and 5 columns, count ends at 5 and the table is refused.
        if (count >= table.Fields.size()) {
          same = false;
          ++count;
          continue;
        }
        const TinyDB::TFieldSchema& f = table.Fields[count++];
        bool isKey = f.DataType == ftAutoInc;
        // The pk column is 0 outside the primary key and a position from 1 inside it. Only the
        // key's type is compared: it has to be INTEGER to be the rowid, which InternalPost relies
        // on when it reads back the key of a new record.
        if (!SysUtils::SameText(info.Text(0), f.Name) || (info.Int(2) != 0) != isKey ||
            (isKey && !SysUtils::SameText(info.Text(1), "INTEGER")))
          same = false;
      }
      // SQLite reports a missing table as zero rows, not as an error.
      if (count == 0) return String("no table ") + table.Name;
      if (!same || count != table.Fields.size()) {
        String names;
        for (const TinyDB::TFieldSchema& f : table.Fields) names += (names.empty() ? "" : ", ") + String(f.Name);
        return String("table ") + table.Name + " does not have the fields " + names;
      }
    }
  } catch (const TSqlError& e) {
    // A locked file says nothing about its contents, so the error goes on to Connect, which
    // reports it as busy. Other errors, such as a file that is no database, become the reason for
    // the refusal.
    if (IsBusy(e.Code)) throw;
    return e.Message;
  }
  return String();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
namespace TinyDB {

const TTableSchema* FindTable(const String& name) {
  for (const TTableSchema& t : FavoritesSchema)
    if (SysUtils::SameText(t.Name, name)) return &t;
  return nullptr;
}

// TSqlError is private to this unit, so callers outside get the failure as an ETinyDBError.
void RegisterCollations(sqlite3* db) {
  try {
    RegisterCollation(db);
  } catch (const TSqlError& e) {
    throw ETinyDBError(e.Message);
  }
}

TTinySession* Session() {
  // Created and named once, on first use, and without an owner, so no component's destruction
  // takes it along. Its constructor also lists it in Sessions(), where it can be found by name.
  static TTinySession* session = [] {
    auto* s = new TTinySession(nullptr);
    s->SetSessionName("Default");
    return s;
  }();
  return session;
}

void CreateDatabase(const String& fileName, std::span<const TTableSchema> schema) {
  String path = SysUtils::ExpandFileName(fileName);
  // Refusing a path that exists also protects the failure branch below, which deletes whatever
  // stands at that path.
  if (path.empty() || SysUtils::FileExists(path) || SysUtils::DirectoryExists(path))
    throw ETinyDBError(Format(SStoreExists, {path}));
  // All SQL is made before the file is: a schema that cannot be written makes no file.
  std::vector<String> statements;
  for (const TTableSchema& table : schema) {
    statements.push_back(CreateTableSql(table));
    // The primary index needs no statement: the INTEGER PRIMARY KEY column already orders the
    // table.
    for (const TIndexSchema& index : table.Indexes)
      if (!index.Options.Contains(ixPrimary)) statements.push_back(CreateIndexSql(table, index));
  }
  sqlite3* db = nullptr;
  // SQLite usually returns a handle even when opening fails, and that handle must be closed as
  // well, so the result is checked inside the try block.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  try {
    if (rc != SQLITE_OK) RaiseSql(db, rc);
    RegisterCollation(db);
    // One transaction covers all tables and indexes, so the file does not end up with part of a
    // schema.
    Exec(db, "BEGIN");
    for (const String& sql : statements) Exec(db, sql.c_str());
    Exec(db, "COMMIT");
  } catch (const TSqlError& e) {
    if (db) RollbackQuietly(db);
    // The handle is closed before the files are deleted, as Windows refuses to delete a file that
    // is open. The "-journal" file is SQLite's rollback journal.
    sqlite3_close_v2(db);
    SysUtils::DeleteFile(path);
    SysUtils::DeleteFile(path + "-journal");
    throw ETinyDBError(Format(SCannotCreate, {path, e.Message}));
  }
  rc = sqlite3_close_v2(db);
  if (rc != SQLITE_OK) throw ETinyDBError(Format(SCannotCreate, {path, String(sqlite3_errstr(rc))}));
}

}  // namespace TinyDB

// ---------------------------------------------------------------------------------------------
TTinySession::TTinySession(TComponent* owner) : TComponent(owner) { Sessions().push_back(this); }

TTinySession::~TTinySession() {
  // Deactivation comes before leaving the list, because SetActive finds this session's databases
  // by resolving names through Sessions(); erased first, a database that names this session would
  // no longer resolve to it.
  SetActive(false);
  std::erase(Sessions(), this);
}

// Turning the session on only sets the flag. Turning it off closes its databases, collected first
// so that no loop over Databases() is running while Close calls into other components. A database
// whose session name resolves to nothing is passed over.
void TTinySession::SetActive(bool active) {
  if (active == FActive) return;
  FActive = active;
  if (active) return;
  std::vector<TTinyDatabase*> mine;
  for (TTinyDatabase* db : Databases())
    if (ResolveSession(db->GetSessionName(), db->GetOwner(), false) == this) mine.push_back(db);
  for (TTinyDatabase* db : mine) db->Close();
}

void TTinySession::SetAutoSessionName(bool v) {
  FAutoSessionName = v;
  // The number is taken once and kept, so switching the property off and on again gives the same
  // name.
  if (v && FAutoNumber == 0) FAutoNumber = NextAutoSessionNumber();
}

String TTinySession::GetSessionName() const {
  if (!FAutoSessionName) return FSessionName;
  // With number 1, a component called Main answers "Main_1" and an unnamed one "Session_1"; the
  // stored FSessionName is ignored while automatic naming is on.
  return (GetName().empty() ? String("Session") : GetName()) + "_" + SysUtils::IntToStr(FAutoNumber);
}

// ---------------------------------------------------------------------------------------------
TTinyDatabase::TTinyDatabase(TComponent* owner) : TComponent(owner) { Databases().push_back(this); }

TTinyDatabase::~TTinyDatabase() {
  // Closes the attached tables too, which would otherwise keep a pointer to a destroyed database.
  Disconnect();
  std::erase(Databases(), this);
}

void TTinyDatabase::Loaded() {
  // The inherited call comes first: while csLoading is set, SetConnected would only record the
  // request again.
  TComponent::Loaded();
  if (FStreamedConnected) {
    FStreamedConnected = false;
    SetConnected(true);
  }
}

void TTinyDatabase::SetConnected(bool connected) {
  if (GetComponentState().Contains(csLoading)) {
    FStreamedConnected = connected;
    return;
  }
  if (!connected) {
    Disconnect();
    return;
  }
  Connect();
  // An explicit connection belongs to the caller, even when a table had opened it before: with the
  // flag cleared, DetachTable leaves it open after the last table goes.
  FConnectedForTables = false;
}

void TTinyDatabase::SetDatabaseName(const String& name) { FDatabaseName = name; }

void TTinyDatabase::SetFileName(const String& name) {
  if (name == FFileName) return;
  // The open handle belongs to the old file, so it and its tables are closed before the name
  // changes. Setting the same name returns earlier and disturbs nothing.
  Disconnect();
  FFileName = name;
}

void TTinyDatabase::SetMediumType(TTinyDBMediumType v) {
  if (v == FMediumType) return;
  Disconnect();
  FMediumType = v;
}

void TTinyDatabase::SetSessionName(const String& name) {
  if (name == FSessionName) return;
  Disconnect();
  FSessionName = name;
}

TTinySession* TTinyDatabase::GetSession() const { return ResolveSession(FSessionName, GetOwner(), true); }

// The handle stays in a local until every check has passed. A failure closes it and leaves the
// object disconnected, with FHandle still null.
void TTinyDatabase::Connect() {
  if (FHandle) return;
  TTinySession* session = GetSession();
  if (FMediumType != mtDisk) throw ETinyDBError(Format(TinyDB::SMediumNotSupported, {FDatabaseName}));
  if (FFileName.empty()) throw ETinyDBError(Format(TinyDB::SNoFileName, {FDatabaseName}));
  String path = SysUtils::ExpandFileName(FFileName);
  // Checked first, so the message says what is wrong; SQLITE_OPEN_READWRITE alone would refuse
  // the missing file as well, and never creates one.
  if (!SysUtils::FileExists(path)) throw ETinyDBError(Format(TinyDB::SFileNotFound, {path}));
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    String why = db ? String(sqlite3_errmsg(db)) : String(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    throw ETinyDBError(Format(TinyDB::SCannotOpen, {path, why}));
  }
  // The wait for another process's lock holds from the first statement on: reading the schema
  // of a file locked for a moment waits like any change does.
  sqlite3_busy_timeout(db, session->GetLockRetryCount() * session->GetLockWaitTime());
  String mismatch;
  try {
    RegisterCollation(db);
    mismatch = StoreMismatch(db);
    // A committed change is on the disk before Post or Delete returns.
    if (mismatch.empty()) Exec(db, "PRAGMA synchronous = FULL");
  } catch (const TSqlError& e) {
    if (IsBusy(e.Code)) {
      // Still locked once the wait is over: the file may well be a store, so it is not called
      // foreign.
      sqlite3_close_v2(db);
      throw ETinyDBError(Format(TinyDB::SBusy, {path, e.Message}));
    }
    mismatch = e.Message;
  }
  if (!mismatch.empty()) {
    sqlite3_close_v2(db);
    throw ETinyDBError(Format(TinyDB::SNotAStore, {path, mismatch}));
  }
  // Marks the session as in use. Otherwise a later SetActive(false) would see no change, return at
  // once and leave this database connected.
  session->SetActive(true);
  FHandle = db;
  FOpenFileName = path;
}

void TTinyDatabase::Disconnect() noexcept {
  // The tables first; each detaches itself. FConnectedForTables is cleared so that the last
  // one does not disconnect the database under this loop.
  FConnectedForTables = false;
  // A copy is walked because each Close leads to DetachTable, which erases the table from
  // FDataSets.
  std::vector<TTinyTable*> tables = FDataSets;
  for (TTinyTable* t : tables) {
    try {
      t->Close();
    } catch (...) {
      // Closing drops what it holds; nothing it raises can keep the table open.
    }
  }
  FDataSets.clear();
  if (FHandle) sqlite3_close_v2(FHandle);
  FHandle = nullptr;
  FOpenFileName.clear();
}

void TTinyDatabase::AttachTable(TTinyTable* table) {
  if (!FHandle) {
    Connect();
    // Set only when a table's opening made the connection, and only after Connect succeeded. If
    // Connect raises, the table is not listed.
    FConnectedForTables = true;
  }
  FDataSets.push_back(table);
}

void TTinyDatabase::DetachTable(TTinyTable* table) noexcept {
  std::erase(FDataSets, table);
  // The connection is dropped only when the last table has gone, a table had opened it, and the
  // session does not keep connections. If the session cannot be resolved, it stays. FDataSets is
  // already empty here, so Disconnect has no table to close.
  if (!FDataSets.empty() || !FConnectedForTables) return;
  TTinySession* session = ResolveSession(FSessionName, GetOwner(), false);
  if (session && !session->GetKeepConnections()) Disconnect();
}

// ---------------------------------------------------------------------------------------------
TTinyTable::TTinyTable(TComponent* owner) : TDataSet(owner), FIndexDefs(new TIndexDefs) {}

TTinyTable::~TTinyTable() {
  Close();
  delete FIndexDefs;
}

void TTinyTable::SetDatabaseName(const String& name) {
  // The name is read only while opening, so a change on an open table would leave the property and
  // the attached database in disagreement. The next three setters follow the same rule.
  CheckInactive();
  FDatabaseName = name;
}

void TTinyTable::SetSessionName(const String& name) {
  CheckInactive();
  FSessionName = name;
}

void TTinyTable::SetTableName(const String& name) {
  CheckInactive();
  FTableName = name;
}

void TTinyTable::SetMediumType(TTinyDBMediumType v) {
  CheckInactive();
  FMediumType = v;
}

// Needs FSchema, so it is called only after the table has been looked up. A blank name gives null,
// which OrderSql reads as key order; an unknown name raises.
const TinyDB::TIndexSchema* TTinyTable::FindIndex(const String& name) const {
  if (SysUtils::Trim(name).empty()) return nullptr;
  for (const TinyDB::TIndexSchema& index : FSchema->Indexes)
    if (SysUtils::SameText(index.Name, name)) return &index;
  DatabaseError(Format(TinyDB::SIndexNotFound, {name}));
}

void TTinyTable::SetIndexName(const String& name) {
  if (GetState() == dsInactive) {
    // A closed table takes the name unchecked; InternalOpen looks it up.
    FIndexName = name;
    return;
  }
  // Any pending edit is settled under the old index. FIndex then changes before Refresh, since
  // InternalLoad sorts by it, and goes back if the reload raises. FIndexName follows last, so
  // property and order agree after a failure.
  CheckBrowseMode();
  const TinyDB::TIndexSchema* index = FindIndex(name);
  const TinyDB::TIndexSchema* old = FIndex;
  FIndex = index;
  try {
    Refresh();
  } catch (...) {
    FIndex = old;
    throw;
  }
  FIndexName = name;
}

void TTinyTable::StoreError(const String& message) const {
  String text = Format(TinyDB::SStoreError, {FDatabase ? FDatabase->GetOpenFileName() : String(), message});
  throw ETinyDBError(GetName().empty() ? text : GetName() + ": " + text);
}

void TTinyTable::InternalOpen() {
  // Everything up to the database search raises before anything is attached, so those refusals
  // have nothing to undo.
  if (FMediumType != mtDisk) DatabaseError(Format(TinyDB::SMediumNotSupported, {FDatabaseName}));
  FSchema = TinyDB::FindTable(FTableName);
  if (!FSchema) DatabaseError(Format(TinyDB::STableNotFound, {FTableName}));
  FIndex = FindIndex(FIndexName);
  TTinySession* session = ResolveSession(FSessionName, GetOwner(), true);
  TTinyDatabase* database = nullptr;
  for (TTinyDatabase* db : Databases()) {
    // Two databases may share a name in different sessions, so name and session must both match;
    // the earliest created one wins. An empty DatabaseName matches none.
    if (SysUtils::SameText(db->GetDatabaseName(), FDatabaseName) && !FDatabaseName.empty() &&
        ResolveSession(db->GetSessionName(), db->GetOwner(), false) == session) {
      database = db;
      break;
    }
  }
  if (!database) DatabaseError(Format(TinyDB::SDatabaseNotFound, {FDatabaseName}));
  // FDatabase is set only after this succeeds, so a failed connection leaves the table detached.
  database->AttachTable(this);
  FDatabase = database;
  try {
    TFieldDefs* fields = GetFieldDefs();
    fields->BeginUpdate();
    fields->Clear();
    for (const TinyDB::TFieldSchema& f : FSchema->Fields) fields->Add(f.Name, f.DataType, f.Size);
    fields->EndUpdate();
    FIndexDefs->BeginUpdate();
    FIndexDefs->Clear();
    for (const TinyDB::TIndexSchema& i : FSchema->Indexes) {
      String list;
      // Rebuilds the list with ';' alone, the separator that index definitions use: "A, B" becomes
      // "A;B".
      for (const String& name : SplitList(i.Fields)) list += (list.empty() ? "" : ";") + name;
      FIndexDefs->Add(i.Name, list, i.Options);
    }
    FIndexDefs->EndUpdate();
  } catch (...) {
    InternalClose();
    throw;
  }
}

void TTinyTable::InternalClose() noexcept {
  // Also runs when InternalOpen fails halfway. Detaching may disconnect the database, so its
  // handle is not to be used afterwards.
  if (FDatabase) FDatabase->DetachTable(this);
  FDatabase = nullptr;
  FFilterNever = false;
  FFilterTerms.clear();
}

void TTinyTable::InternalSetFilter(const String& text, bool filtered) {
  if (!filtered) {
    FFilterNever = false;
    FFilterTerms.clear();
    return;
  }
  std::vector<TinyDBFilter::TFilterField> fields;
  // Fields are given in schema order, so the positions in the resulting terms can index
  // FSchema->Fields in InternalLoad.
  for (const TinyDB::TFieldSchema& f : FSchema->Fields) fields.push_back({f.Name, IsIntegerType(f.DataType)});
  TinyDBFilter::TFilterTerms terms;
  try {
    terms = TinyDBFilter::Flatten(TinyDBFilter::Parse(text, fields));
  } catch (const EDatabaseError& e) {
    DatabaseError(e.Message());
  }
  // The members change only after parsing has succeeded, so a refused text leaves the previous
  // filter in force.
  FFilterNever = terms.Never;
  FFilterTerms = std::move(terms.Equalities);
}

std::vector<TDataSet::TDataRecord> TTinyTable::InternalLoad() {
  const auto& fields = FSchema->Fields;
  String sql = "SELECT ";
  // Columns are selected in schema order, so column i of a row is field i of the record.
  for (std::size_t i = 0; i < fields.size(); ++i) sql += (i ? ", " : "") + Quote(fields[i].Name);
  sql += " FROM " + Quote(FSchema->Name);
  if (FFilterNever) {
    sql += " WHERE 0";
  } else {
    // Two terms on A and B give WHERE "A" = ?1 AND "B" = ?2; the values are bound below.
    for (std::size_t i = 0; i < FFilterTerms.size(); ++i)
      sql += (i ? " AND " : " WHERE ") + Quote(fields[static_cast<std::size_t>(FFilterTerms[i].first)].Name) +
             " = ?" + SysUtils::IntToStr(static_cast<Integer>(i + 1));
  }
  sql += " ORDER BY " + OrderSql(*FSchema, FIndex);
  String keyName = KeyField(*FSchema).Name;
  // The loop needs no bound, because KeyField returned one of these same fields.
  std::size_t keyAt = 0;
  while (fields[keyAt].Name != keyName) ++keyAt;

  std::vector<TDataRecord> records;
  try {
    TStatement select(FDatabase->Handle(), sql);
    // WHERE 0 has no parameters, so binding a value to it would be refused as out of range.
    if (!FFilterNever)
      for (std::size_t i = 0; i < FFilterTerms.size(); ++i)
        select.Bind(static_cast<int>(i + 1), FFilterTerms[i].second);
    while (select.Step()) {
      TDataRecord r;
      r.Values.resize(fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (IsIntegerType(fields[i].DataType)) r.Values[i].Int = select.Int(static_cast<int>(i));
        else r.Values[i].Str = select.Text(static_cast<int>(i));
      }
      r.Key = r.Values[keyAt].Int;
      records.push_back(std::move(r));
    }
  } catch (const TSqlError& e) {
    StoreError(e.Message);
  }
  return records;
}

Int64 TTinyTable::InternalPost(const TRecordBuffer& values, bool inserting, Int64 key) {
  const auto& fields = FSchema->Fields;
  const TinyDB::TFieldSchema& keyField = KeyField(*FSchema);
  std::vector<std::size_t> stored;  // every field but the key, which the store assigns
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (&fields[i] != &keyField) stored.push_back(i);
  String sql;
  if (inserting) {
    String names, marks;
    // For fields Id, A and B with Id as key, an insert lists "A", "B" with ?1, ?2, and an update
    // sets "A" = ?1, "B" = ?2 where "Id" = ?3. The value bindings are therefore the same for both,
    // and only the update adds the key.
    for (std::size_t n = 0; n < stored.size(); ++n) {
      names += (n ? ", " : "") + Quote(fields[stored[n]].Name);
      marks += (n ? ", ?" : "?") + SysUtils::IntToStr(static_cast<Integer>(n + 1));
    }
    sql = "INSERT INTO " + Quote(FSchema->Name) + " (" + names + ") VALUES (" + marks + ")";
  } else {
    String sets;
    for (std::size_t n = 0; n < stored.size(); ++n)
      sets += (n ? ", " : "") + Quote(fields[stored[n]].Name) + " = ?" +
              SysUtils::IntToStr(static_cast<Integer>(n + 1));
    sql = "UPDATE " + Quote(FSchema->Name) + " SET " + sets + " WHERE " + Quote(keyField.Name) +
          " = ?" + SysUtils::IntToStr(static_cast<Integer>(stored.size() + 1));
  }
  sqlite3* db = FDatabase->Handle();
  try {
    // IMMEDIATE takes the write lock at the start, so waiting for another connection happens here
    // and not between the write and its commit.
    Exec(db, "BEGIN IMMEDIATE");
    {
      // The inner block finalizes the statement before COMMIT runs.
      TStatement write(db, sql);
      for (std::size_t n = 0; n < stored.size(); ++n) {
        const TFieldValue& v = values[stored[n]];
        if (IsIntegerType(fields[stored[n]].DataType)) write.Bind(static_cast<int>(n + 1), v.Int);
        else write.Bind(static_cast<int>(n + 1), v.Str);
      }
      if (!inserting) write.Bind(static_cast<int>(stored.size() + 1), key);
      write.Step();
    }
    // The key column is the rowid, so the last inserted rowid is the new record's key. An update
    // that changed no row means the record has gone from the file since it was loaded; this raises
    // instead of passing as stored.
    if (inserting) key = sqlite3_last_insert_rowid(db);
    else if (sqlite3_changes(db) != 1) throw TSqlError{SQLITE_NOTFOUND, TinyDB::SRecordChanged};
    Exec(db, "COMMIT");
  } catch (const TSqlError& e) {
    RollbackQuietly(db);
    StoreError(e.Message);
  } catch (...) {
    // Errors other than SQLite's, such as a refused schema name, must not leave the transaction
    // open on the shared handle: the next BEGIN would fail.
    RollbackQuietly(db);
    throw;
  }
  return key;
}

void TTinyTable::InternalDelete(Int64 key) {
  sqlite3* db = FDatabase->Handle();
  try {
    Exec(db, "BEGIN IMMEDIATE");
    {
      TStatement remove(db, "DELETE FROM " + Quote(FSchema->Name) + " WHERE " +
                                Quote(KeyField(*FSchema).Name) + " = ?1");
      remove.Bind(1, key);
      // The number of removed rows is not checked: a record that is already gone leaves the file
      // as the caller wanted it, so this counts as success, unlike in InternalPost.
      remove.Step();
    }
    Exec(db, "COMMIT");
  } catch (const TSqlError& e) {
    RollbackQuietly(db);
    StoreError(e.Message);
  } catch (...) {
    RollbackQuietly(db);
    throw;
  }
}
