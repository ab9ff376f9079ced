// The TinyDB database components of the favorites store: TTinySession, TTinyDatabase and
// TTinyTable, over an SQLite file.
//
// The store's schema is fixed (TinyDB::FavoritesSchema): one table "TblFavorites" with the
// fields ID (auto-increment), ParentID, ItemName, DisplayName and ItemType, its primary index
// "ID" and the index "IdxOrder" on ItemType then DisplayName ignoring case. Table, field and
// index names given to the components are checked against that schema before anything reaches
// the file; values travel to SQLite as bound parameters only.
//
// How the components find each other: a table names its database by DatabaseName, a database
// and a table name their session by SessionName. A blank SessionName means the session with
// AutoSessionName that their owner owns, else the default session (TinyDB::Session()).
//
// Opening: the database file must exist and be a favorites store; it is opened for reading and
// writing only, never created. A missing file raises ETinyDBError "Cannot open database file
// <path>: the file does not exist"; a file that is not a favorites store (not an SQLite file,
// or without the table and fields of the schema) raises ETinyDBError "Cannot open database file
// <path>: not a favorites store (<reason>)". A file another connection holds locked is waited
// for (the session's LockRetryCount times LockWaitTime ms) from the first statement on; still
// locked, it raises ETinyDBError "Cannot open database file <path>: the store is busy
// (<reason>)". No failure creates or changes a file.
//
// Changes: every Post and every Delete is one SQLite transaction of its own, committed before
// the call returns, so a row posted survives the process dying right after.
#pragma once

#include "db/DB.h"
#include "rtl/Classes.h"
#include "rtl/System.h"

#include <span>
#include <vector>

struct sqlite3;
class TTinyDatabase;
class TTinySession;
class TTinyTable;

QM_EXCEPTION(ETinyDBError, EDatabaseError)

// Where a database lives. The store keeps disk databases only: opening one of mtMemory raises.
QM_ENUM(TTinyDBMediumType, mtDisk, mtMemory)

namespace TinyDB {

inline constexpr const char* SFileNotFound = "Cannot open database file %s: the file does not exist";
inline constexpr const char* SNotAStore = "Cannot open database file %s: not a favorites store (%s)";
inline constexpr const char* SCannotOpen = "Cannot open database file %s: %s";
inline constexpr const char* SBusy = "Cannot open database file %s: the store is busy (%s)";
inline constexpr const char* SNoFileName = "Database %s has no file name";
inline constexpr const char* SMediumNotSupported = "Database %s: only disk databases are supported";
inline constexpr const char* SDatabaseNotFound = "Database '%s' not found";
inline constexpr const char* SSessionNotFound = "Session '%s' not found";
inline constexpr const char* STableNotFound = "Table '%s' not found";
inline constexpr const char* SIndexNotFound = "Index '%s' not found";
inline constexpr const char* SRecordChanged = "Record not found or changed by another user";
inline constexpr const char* SStoreError = "Database file %s: %s";
inline constexpr const char* SStoreExists = "Cannot create database file %s: the file exists";
inline constexpr const char* SCannotCreate = "Cannot create database file %s: %s";

// ---- The store's schema, as data ----------------------------------------------------------
struct TFieldSchema {
  const char* Name;
  TFieldType DataType;
  int Size;  // characters, for ftString
};
struct TIndexSchema {
  const char* Name;
  const char* Fields;  // separated by ';'
  TIndexOptions Options;
};
struct TTableSchema {
  const char* Name;
  std::span<const TFieldSchema> Fields;
  std::span<const TIndexSchema> Indexes;
};

inline constexpr TFieldSchema FavoritesFields[] = {
    {"ID", ftAutoInc, 0},          {"ParentID", ftInteger, 0}, {"ItemName", ftString, 256},
    {"DisplayName", ftString, 256}, {"ItemType", ftSmallint, 0},
};
inline constexpr TIndexSchema FavoritesIndexes[] = {
    {"ID", "ID", TIndexOptions{ixPrimary}},
    {"IdxOrder", "ItemType;DisplayName", TIndexOptions{ixCaseInsensitive}},
};
inline constexpr TTableSchema FavoritesTables[] = {
    {"TblFavorites", FavoritesFields, FavoritesIndexes},
};
inline constexpr std::span<const TTableSchema> FavoritesSchema = FavoritesTables;

// The table of that name in the favorites schema (ignoring case), or null.
const TTableSchema* FindTable(const String& name);

// Creates a new, empty store file holding the tables of `schema` (a first "Favorites.dat", or
// a test's own store). Raises ETinyDBError when the file exists already or cannot be written;
// a file left half made is removed. The schema's names must be identifiers. The favorites
// schema is what the table components open; other schemas make files they refuse.
void CreateDatabase(const String& fileName,
                    std::span<const TTableSchema> schema = FavoritesSchema);

// Registers on an SQLite connection of another program (a tool or a test that writes a store
// file directly) the collations the store's indexes are ordered by; without them SQLite
// refuses to change the indexed table. Raises ETinyDBError when SQLite refuses.
void RegisterCollations(sqlite3* db);

// The default session, made on first use and kept for the life of the process.
TTinySession* Session();

}  // namespace TinyDB

// ---------------------------------------------------------------------------------------------
// A session: the name databases and tables find it by, and how long a change waits for another
// process's lock on the file (LockRetryCount tries LockWaitTime ms apart). Freeing or
// deactivating a session closes its databases.
class TTinySession : public TComponent {
  QM_CLASS(TTinySession, TComponent)
 public:
  explicit TTinySession(TComponent* owner);
  ~TTinySession() override;

  // Opening a database of the session activates it.
  bool GetActive() const noexcept { return FActive; }
  void SetActive(bool active);
  // With AutoSessionName the session names itself (its component name, or "Session", followed
  // by "_" and a number unique in the process), and the databases and tables of its owner whose
  // SessionName is blank belong to it.
  bool GetAutoSessionName() const noexcept { return FAutoSessionName; }
  void SetAutoSessionName(bool v);
  String GetSessionName() const;
  void SetSessionName(const String& name) { FSessionName = name; }
  // A database of the session that was connected only because a table opened disconnects
  // when its last table closes, unless KeepConnections.
  bool GetKeepConnections() const noexcept { return FKeepConnections; }
  void SetKeepConnections(bool v) noexcept { FKeepConnections = v; }
  int GetLockRetryCount() const noexcept { return FLockRetryCount; }
  void SetLockRetryCount(int v) noexcept { FLockRetryCount = v < 0 ? 0 : v; }
  int GetLockWaitTime() const noexcept { return FLockWaitTime; }
  void SetLockWaitTime(int v) noexcept { FLockWaitTime = v < 0 ? 0 : v; }

 private:
  bool FActive = false;
  bool FAutoSessionName = false;
  int FAutoNumber = 0;
  String FSessionName;
  bool FKeepConnections = true;
  int FLockRetryCount = 20;
  int FLockWaitTime = 100;
};

// ---------------------------------------------------------------------------------------------
// A database: one store file and its connection, shared by the tables that name it.
class TTinyDatabase : public TComponent {
  QM_CLASS(TTinyDatabase, TComponent)
 public:
  explicit TTinyDatabase(TComponent* owner);
  // Closes its tables and the file.
  ~TTinyDatabase() override;

  // Connecting opens the file (see the unit's notes); a failure leaves it disconnected.
  // Disconnecting closes every table of the database first. While read from a form layout,
  // Connected is applied once loading ends.
  bool GetConnected() const noexcept { return FHandle != nullptr; }
  void SetConnected(bool connected);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }

  const String& GetDatabaseName() const noexcept { return FDatabaseName; }
  void SetDatabaseName(const String& name);
  // The store file. Changing it disconnects first.
  const String& GetFileName() const noexcept { return FFileName; }
  void SetFileName(const String& name);
  TTinyDBMediumType GetMediumType() const noexcept { return FMediumType; }
  void SetMediumType(TTinyDBMediumType v);
  const String& GetSessionName() const noexcept { return FSessionName; }
  void SetSessionName(const String& name);
  // The session the database belongs to now (EDatabaseError when SessionName names none).
  TTinySession* GetSession() const;
  int GetDataSetCount() const noexcept { return static_cast<int>(FDataSets.size()); }

 protected:
  void Loaded() override;

 private:
  friend class TTinyTable;
  void Connect();
  void Disconnect() noexcept;
  // A table opening on the database: connects when needed; a table closing: disconnects when
  // it was the last and the connection was only made for the tables.
  void AttachTable(TTinyTable* table);
  void DetachTable(TTinyTable* table) noexcept;
  // The expanded file name the connection was made with.
  const String& GetOpenFileName() const noexcept { return FOpenFileName; }
  sqlite3* Handle() const noexcept { return FHandle; }

  String FDatabaseName;
  String FFileName;
  String FOpenFileName;
  TTinyDBMediumType FMediumType = mtDisk;
  String FSessionName;
  sqlite3* FHandle = nullptr;
  bool FConnectedForTables = false;
  bool FStreamedConnected = false;
  std::vector<TTinyTable*> FDataSets;
};

// ---------------------------------------------------------------------------------------------
// A table of the store, as a dataset: its records in the order of IndexName (the primary key's
// order when blank), filtered by Filter while Filtered (see TinyDBFilter.h for the filter
// texts). Opening refreshes FieldDefs and IndexDefs from the schema.
class TTinyTable : public TDataSet {
  QM_CLASS(TTinyTable, TDataSet)
 public:
  explicit TTinyTable(TComponent* owner);
  ~TTinyTable() override;

  const String& GetDatabaseName() const noexcept { return FDatabaseName; }
  void SetDatabaseName(const String& name);
  const String& GetSessionName() const noexcept { return FSessionName; }
  void SetSessionName(const String& name);
  const String& GetTableName() const noexcept { return FTableName; }
  void SetTableName(const String& name);
  // Changing the index of an open table re-reads the records, the cursor staying on its
  // record; an index the table does not have raises and changes nothing.
  const String& GetIndexName() const noexcept { return FIndexName; }
  void SetIndexName(const String& name);
  TTinyDBMediumType GetMediumType() const noexcept { return FMediumType; }
  void SetMediumType(TTinyDBMediumType v);
  TIndexDefs* GetIndexDefs() const noexcept { return FIndexDefs; }
  void SetIndexDefs(TIndexDefs* defs) { FIndexDefs->Assign(defs); }
  // The database the table is open on (null while closed).
  TTinyDatabase* GetDatabase() const noexcept { return FDatabase; }

 protected:
  void InternalOpen() override;
  void InternalClose() noexcept override;
  void InternalSetFilter(const String& text, bool filtered) override;
  std::vector<TDataRecord> InternalLoad() override;
  Int64 InternalPost(const TRecordBuffer& values, bool inserting, Int64 key) override;
  void InternalDelete(Int64 key) override;

 private:
  friend class TTinyDatabase;
  const TinyDB::TIndexSchema* FindIndex(const String& name) const;
  [[noreturn]] void StoreError(const String& message) const;

  String FDatabaseName;
  String FSessionName;
  String FTableName;
  String FIndexName;
  TTinyDBMediumType FMediumType = mtDisk;
  TIndexDefs* FIndexDefs;
  TTinyDatabase* FDatabase = nullptr;
  const TinyDB::TTableSchema* FSchema = nullptr;
  const TinyDB::TIndexSchema* FIndex = nullptr;
  // The filter in force, as equalities of field numbers with values (none: no filter).
  bool FFilterNever = false;
  std::vector<std::pair<int, Int64>> FFilterTerms;
};
