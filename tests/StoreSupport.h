// Store files written and held by a connection of the test's own, beside the table
// components: another process's lock, and rows written in bulk.
#pragma once

#include "db/TinyDB.h"
#include "rtl/System.h"

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

// Another process's hold on a store file: a connection of its own with an exclusive lock on
// the file (no other connection reads or writes it) until Release or the end of the object.
class TStoreLock {
 public:
  explicit TStoreLock(const String& path) {
    if (sqlite3_open_v2(path.c_str(), &FDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(FDb, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(FDb);
      throw std::runtime_error("cannot lock " + path);
    }
  }
  ~TStoreLock() {
    Release();
    sqlite3_close_v2(FDb);
  }
  TStoreLock(const TStoreLock&) = delete;
  TStoreLock& operator=(const TStoreLock&) = delete;
  void Release() {
    if (!sqlite3_get_autocommit(FDb)) sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* FDb = nullptr;
};

// One row of the favorites table as it is stored.
struct TStoredFavorite {
  int ID;
  int ParentID;
  String ItemName;
  String DisplayName;
  int ItemType;
};

// Appends `rows` to the favorites table of the store file at `path` in one transaction of a
// connection of its own (the table's Post is a transaction, synced to the disk, per row).
inline void AppendStoredFavorites(const String& path, const std::vector<TStoredFavorite>& rows) {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  bool done = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  if (done) TinyDB::RegisterCollations(db);
  done = done && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db,
                                 "INSERT INTO TblFavorites (ID, ParentID, ItemName, DisplayName, "
                                 "ItemType) VALUES (?1, ?2, ?3, ?4, ?5)",
                                 -1, &insert, nullptr) == SQLITE_OK;
  for (std::size_t i = 0; done && i < rows.size(); ++i) {
    const TStoredFavorite& r = rows[i];
    sqlite3_bind_int(insert, 1, r.ID);
    sqlite3_bind_int(insert, 2, r.ParentID);
    sqlite3_bind_text(insert, 3, r.ItemName.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, r.DisplayName.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 5, r.ItemType);
    done = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
  }
  sqlite3_finalize(insert);
  done = done && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close_v2(db);
  if (!done) throw std::runtime_error("cannot write the rows into " + path);
}
