#include "engine/io/PlayerPrefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <string>

#include "engine/io/Application.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

enum ValueType : int { kInt = 0, kFloat = 1, kString = 2 };

struct Store {
  std::mutex mutex;
  std::string path;        // empty: the default file
  bool failed = false;     // the last open failed; answer defaults until Open or Close
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
};

Store& State() {
  static Store* store = new Store();  // never destroyed: the file stays consistent without a close at exit
  return *store;
}

// Resets the statement when the call that used it ends, so no read keeps a transaction open.
class Use {
 public:
  explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Use() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* operator*() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

std::string DefaultPath() { return Application::persistentDataPath() + "/" + PlayerPrefs::kFileName; }

void CloseLocked(Store& s) {
  for (sqlite3_stmt** stmt : {&s.get, &s.set, &s.remove, &s.removeAll}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (s.db != nullptr) sqlite3_close_v2(s.db);
  s.db = nullptr;
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message != nullptr ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt, std::string& error) {
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) return true;
  error = sqlite3_errmsg(db);
  return false;
}

bool OpenLocked(Store& s) {
  CloseLocked(s);
  const std::string path = s.path.empty() ? DefaultPath() : s.path;
  std::string error;
  // The store holds the player's credentials: private to the user. SQLite gives its journal and
  // write-ahead files the main file's permissions, so making that one 0600 covers all three.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  bool ok = sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (!ok) error = s.db != nullptr ? sqlite3_errmsg(s.db) : "out of memory";
  if (ok) {
    sqlite3_busy_timeout(s.db, 5000);  // another process of the same user may hold the file briefly
    // The write-ahead log makes each commit one append plus fsync; where the file system cannot share its
    // index the rollback journal (the default) is just as safe at synchronous FULL.
    ok = Exec(s.db, "PRAGMA journal_mode=WAL", error) && Exec(s.db, "PRAGMA synchronous=FULL", error) &&
         Exec(s.db,
              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
              error) &&
         Prepare(s.db, "SELECT type, value FROM prefs WHERE key = ?1", &s.get, error) &&
         Prepare(s.db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", &s.set, error) &&
         Prepare(s.db, "DELETE FROM prefs WHERE key = ?1", &s.remove, error) &&
         Prepare(s.db, "DELETE FROM prefs", &s.removeAll, error);
  }
  if (!ok) {
    Log::Error("PlayerPrefs: cannot open " + path + ": " + error);
    CloseLocked(s);
    s.failed = true;
    return false;
  }
  s.failed = false;
  return true;
}

bool Ready(Store& s) {
  if (s.db != nullptr) return true;
  if (s.failed) return false;
  return OpenLocked(s);
}

void BindKey(sqlite3_stmt* stmt, const std::string& key) {
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Runs one write statement (its own transaction); failures leave the stored value as it was.
void Write(Store& s, sqlite3_stmt* stmt, const char* what, const std::string& key) {
  if (sqlite3_step(stmt) != SQLITE_DONE) {
    Log::Error(std::string("PlayerPrefs: cannot ") + what + " \"" + key + "\": " + sqlite3_errmsg(s.db));
  }
}

// Steps the lookup of `key`; true when it holds a value of `type`.
bool Find(Store& s, const std::string& key, int type, sqlite3_stmt* stmt) {
  BindKey(stmt, key);
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return sqlite3_column_int(stmt, 0) == type;
  if (rc != SQLITE_DONE) Log::Error("PlayerPrefs: cannot read \"" + key + "\": " + sqlite3_errmsg(s.db));
  return false;
}

void SetValue(const std::string& key, int type, const std::function<void(sqlite3_stmt*)>& bindValue) {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Ready(s)) return;
  Use stmt(s.set);
  BindKey(*stmt, key);
  sqlite3_bind_int(*stmt, 2, type);
  bindValue(*stmt);
  Write(s, *stmt, "store", key);
}

}  // namespace

bool PlayerPrefs::Open(const std::string& path) {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (path.empty()) {
    CloseLocked(s);
    s.path.clear();
    s.failed = true;
    Log::Error("PlayerPrefs: cannot open an empty path");
    return false;
  }
  s.path = path;
  return OpenLocked(s);
}

void PlayerPrefs::Close() {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  CloseLocked(s);
  s.path.clear();
  s.failed = false;
}

std::string PlayerPrefs::Path() {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.path.empty() ? DefaultPath() : s.path;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Ready(s)) return defaultValue;
  Use stmt(s.get);
  return Find(s, key, kInt, *stmt) ? sqlite3_column_int(*stmt, 1) : defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
  SetValue(key, kInt, [value](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 3, value); });
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Ready(s)) return defaultValue;
  Use stmt(s.get);
  if (!Find(s, key, kFloat, *stmt)) return defaultValue;
  // SQLite keeps NaN as NULL.
  if (sqlite3_column_type(*stmt, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(sqlite3_column_double(*stmt, 1));
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
  SetValue(key, kFloat, [value](sqlite3_stmt* stmt) {
    if (std::isnan(value)) {
      sqlite3_bind_null(stmt, 3);
    } else {
      sqlite3_bind_double(stmt, 3, value);
    }
  });
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Ready(s)) return defaultValue;
  Use stmt(s.get);
  if (!Find(s, key, kString, *stmt)) return defaultValue;
  const auto* text = static_cast<const char*>(sqlite3_column_blob(*stmt, 1));
  return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(*stmt, 1))) : std::string();
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  SetValue(key, kString, [&value](sqlite3_stmt* stmt) {
    sqlite3_bind_text(stmt, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  });
}

bool PlayerPrefs::HasKey(const std::string& key) {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Ready(s)) return false;
  Use stmt(s.get);
  BindKey(*stmt, key);
  return sqlite3_step(*stmt) == SQLITE_ROW;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Ready(s)) return;
  Use stmt(s.remove);
  BindKey(*stmt, key);
  Write(s, *stmt, "delete", key);
}

void PlayerPrefs::DeleteAll() {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Ready(s)) return;
  Use stmt(s.removeAll);
  Write(s, *stmt, "delete", "every key");
}

void PlayerPrefs::Save() {
  Store& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Ready(s)) return;
  // Everything is committed already; folding the log in keeps the main file whole on its own.
  int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) Log::Warning(std::string("PlayerPrefs: Save: ") + sqlite3_errmsg(s.db));
}

}  // namespace engine
