#include "engine/storage/pref_store.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

namespace bc {
namespace {

// Marks a database as ours, so a foreign SQLite file is never taken for a store.
constexpr int kApplicationId = 0x42435046;  // "BCPF"
constexpr int kSchemaVersion = 1;

enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s); }
};

// What trying a file gave: a usable database, a file that is not a store, or a failure
// that says nothing about the file (no permission, locked, disk error).
// Newer: ours, but of a later schema version, which this build must never change.
enum class Outcome { Ok, NotAStore, Failed, Newer };

struct Verdict {
  Outcome outcome = Outcome::Ok;
  std::string reason;
  [[nodiscard]] bool ok() const { return outcome == Outcome::Ok; }
};

bool is_damage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string timestamp_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

bool path_taken(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
}

// Renames `from` to `to` unless `to` exists; false with errno set otherwise.
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: check, then rename.
  if (path_taken(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::filesystem::path with_suffix(const std::filesystem::path& p, std::string_view suffix) {
  return std::filesystem::path(p.string() + std::string(suffix));
}

}  // namespace

struct PrefStore::Db {
  using Values = std::map<std::string, Value, std::less<>>;

  sqlite3* h = nullptr;
  Stmt upsert, erase, erase_all;
  bool resync = false;  // the database lost writes that the in-memory copy still has

  // close_v2 lets the statements, finalized after this body, go last.
  ~Db() { sqlite3_close_v2(h); }

  /// Opens `file` and reads its rows into `values`; rows of no known kind are named in
  /// `bad_keys` and, when `writable`, moved to the side table.
  /// `frozen`: read the file as it lies, with no journal or lock (a read-only folder, where
  /// SQLite cannot make the files a write-ahead log needs).
  static Verdict open(const std::filesystem::path& file, bool writable, std::unique_ptr<Db>& out, Values& values,
                      std::vector<std::string>& bad_keys, bool frozen = false);

  [[nodiscard]] std::string message() const { return h ? sqlite3_errmsg(h) : "out of memory"; }
  int exec(const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }
  [[nodiscard]] bool in_transaction() const { return sqlite3_get_autocommit(h) == 0; }

  bool begin() {
    if (in_transaction()) return true;
    if (exec("BEGIN") == SQLITE_OK) return true;
    log::error("prefs: cannot start a transaction in the store: ", message());
    resync = true;
    return false;
  }

  bool commit() {
    if (!in_transaction()) return true;
    if (exec("COMMIT") == SQLITE_OK) return true;
    log::error("prefs: cannot commit the store: ", message());
    // A failed commit may have rolled the transaction back: those writes must be redone.
    if (!in_transaction()) resync = true;
    return false;
  }

  bool put(std::string_view key, const Value& v) {
    if (!begin()) return false;
    sqlite3_bind_text(upsert.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
      sqlite3_bind_int(upsert.s, 2, kInt);
      sqlite3_bind_int(upsert.s, 3, *i);
    } else if (const auto* f = std::get_if<float>(&v)) {
      sqlite3_bind_int(upsert.s, 2, kFloat);
      // SQLite keeps no NaN (it would become NULL anyway); NULL under a float reads as NaN.
      if (std::isnan(*f))
        sqlite3_bind_null(upsert.s, 3);
      else
        sqlite3_bind_double(upsert.s, 3, *f);
    } else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_int(upsert.s, 2, kString);
      sqlite3_bind_text(upsert.s, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    return step(upsert);
  }

  bool remove(std::string_view key) {
    if (!begin()) return false;
    sqlite3_bind_text(erase.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return step(erase);
  }

  bool remove_all() { return begin() && step(erase_all); }

  // Writes the whole in-memory copy over the table, after writes were lost.
  void rewrite(const Values& values) {
    resync = false;
    if (!remove_all()) return;
    for (const auto& [k, v] : values) {
      if (!put(k, v)) return;
    }
  }

 private:
  bool step(Stmt& st) {
    int rc = sqlite3_step(st.s);
    sqlite3_reset(st.s);
    sqlite3_clear_bindings(st.s);
    if (rc == SQLITE_DONE) return true;
    log::error("prefs: cannot write to the store: ", message());
    resync = true;
    return false;
  }

  bool prepare(Stmt& st, const char* sql) { return sqlite3_prepare_v2(h, sql, -1, &st.s, nullptr) == SQLITE_OK; }

  // Damage means the file is not a usable store; anything else says nothing about the file.
  [[nodiscard]] Verdict fail(int rc, std::string_view doing) const {
    return {is_damage(rc) ? Outcome::NotAStore : Outcome::Failed, log::concat(doing, ": ", message())};
  }

  std::optional<int> query_int(const char* sql, int& rc) {
    Stmt st;
    rc = sqlite3_prepare_v2(h, sql, -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return std::nullopt;
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return std::nullopt;
    rc = SQLITE_OK;
    return sqlite3_column_int(st.s, 0);
  }

  Verdict check_integrity();
  Verdict check_schema(bool& fresh);
  Verdict create_schema();
  Verdict load_rows(Values& values, std::vector<sqlite3_value*>& bad);
  Verdict set_aside(const std::vector<sqlite3_value*>& bad);
};

Verdict PrefStore::Db::check_integrity() {
  Stmt st;
  int rc = sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st.s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st.s);
  if (rc != SQLITE_ROW) return fail(rc, "checking it");
  const char* first = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
  std::string verdict = first ? first : "";
  if (verdict != "ok") return {Outcome::NotAStore, "damaged: " + verdict};
  return {};
}

// Checks that the database is ours, or empty (`fresh`: the table is still to be made).
Verdict PrefStore::Db::check_schema(bool& fresh) {
  int rc = SQLITE_OK;
  // The first read of the header: a file of garbage fails here.
  auto app_id = query_int("PRAGMA application_id", rc);
  if (!app_id) return fail(rc, "reading its header");
  auto tables = query_int("SELECT count(*) FROM sqlite_schema", rc);
  if (!tables) return fail(rc, "reading its schema");
  fresh = *app_id == 0 && *tables == 0;
  if (fresh) return {};
  if (*app_id != kApplicationId) return {Outcome::NotAStore, "a database of another program"};
  auto version = query_int("PRAGMA user_version", rc);
  if (!version) return fail(rc, "reading its version");
  if (*version > kSchemaVersion) {
    return {Outcome::Newer,
            log::concat("it has schema version ", *version, "; this version of the game knows ", kSchemaVersion)};
  }
  if (*version != kSchemaVersion) {
    return {Outcome::NotAStore, log::concat("schema version ", *version, ", expected ", kSchemaVersion)};
  }
  return {};
}

Verdict PrefStore::Db::create_schema() {
  std::string sql = log::concat(
      "BEGIN;"
      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
      "PRAGMA application_id = ",
      kApplicationId,
      ";"
      "PRAGMA user_version = ",
      kSchemaVersion,
      ";"
      "COMMIT;");
  int rc = exec(sql.c_str());
  if (rc == SQLITE_OK) return {};
  Verdict v = fail(rc, "creating its table");
  exec("ROLLBACK");
  return v;
}

Verdict PrefStore::Db::load_rows(Values& values, std::vector<sqlite3_value*>& bad) {
  Stmt st;
  int rc = sqlite3_prepare_v2(h, "SELECT key, kind, value FROM prefs", -1, &st.s, nullptr);
  if (rc != SQLITE_OK) {
    // Our mark but not our table or columns.
    bool wrong_schema = is_damage(rc) || (rc & 0xff) == SQLITE_ERROR;
    return {wrong_schema ? Outcome::NotAStore : Outcome::Failed, "reading its table: " + message()};
  }
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
    std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st.s, 0)));
    int kind = sqlite3_column_int(st.s, 1);
    int type = sqlite3_column_type(st.s, 2);
    bool ok = sqlite3_column_type(st.s, 1) == SQLITE_INTEGER;
    if (!ok) {
    } else if (kind == kInt && type == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(st.s, 2);
      ok = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
      if (ok) values.insert_or_assign(key, Value(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(v)));
    } else if (kind == kFloat && (type == SQLITE_FLOAT || type == SQLITE_NULL)) {
      float v = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                    : static_cast<float>(sqlite3_column_double(st.s, 2));
      values.insert_or_assign(key, Value(std::in_place_type<float>, v));
    } else if (kind == kString && type == SQLITE_TEXT) {
      const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
      std::string text(s ? s : "", static_cast<std::size_t>(sqlite3_column_bytes(st.s, 2)));
      values.insert_or_assign(key, Value(std::in_place_type<std::string>, std::move(text)));
    } else {
      ok = false;
    }
    if (!ok) bad.push_back(sqlite3_value_dup(sqlite3_column_value(st.s, 0)));
  }
  if (rc != SQLITE_DONE) return fail(rc, "reading its table");
  return {};
}

// Moves the rows of `bad` (their keys) to the side table, where a person can still look at them.
Verdict PrefStore::Db::set_aside(const std::vector<sqlite3_value*>& bad) {
  int rc = exec(
      "BEGIN;"
      "CREATE TABLE IF NOT EXISTS prefs_aside (key, kind, value, set_aside_at TEXT);");
  Stmt copy, drop;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(
        h, "INSERT INTO prefs_aside SELECT key, kind, value, datetime('now') FROM prefs WHERE key IS ?", -1, &copy.s,
        nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(h, "DELETE FROM prefs WHERE key IS ?", -1, &drop.s, nullptr);
  for (sqlite3_value* key : bad) {
    for (Stmt* st : {&copy, &drop}) {
      if (rc != SQLITE_OK) break;
      sqlite3_bind_value(st->s, 1, key);
      rc = sqlite3_step(st->s) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(h);
      sqlite3_reset(st->s);
    }
  }
  if (rc == SQLITE_OK) rc = exec("COMMIT");
  if (rc == SQLITE_OK) return {};
  Verdict v = fail(rc, "setting rows aside");
  exec("ROLLBACK");
  return v;
}

namespace {
std::string frozen_uri(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (char c : file.string()) {
    if (c == '?' || c == '#' || c == '%')
      uri += log::concat('%', "0123456789ABCDEF"[(c >> 4) & 15], "0123456789ABCDEF"[c & 15]);
    else
      uri += c;
  }
  return uri + "?immutable=1";
}
}  // namespace

Verdict PrefStore::Db::open(const std::filesystem::path& file, bool writable, std::unique_ptr<Db>& out, Values& values,
                            std::vector<std::string>& bad_keys, bool frozen) {
  auto db = std::make_unique<Db>();
  const int flags =
      writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY | (frozen ? SQLITE_OPEN_URI : 0);
  int rc = sqlite3_open_v2(frozen ? frozen_uri(file).c_str() : file.c_str(), &db->h, flags, nullptr);
  if (rc != SQLITE_OK) return db->fail(rc, "opening it");
  sqlite3_extended_result_codes(db->h, 1);
  sqlite3_busy_timeout(db->h, 1000);

  // Until the file is known to be ours nothing may change it: no journal mode switch, no
  // checkpoint when the connection closes.
  sqlite3_db_config(db->h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  bool fresh = false;
  Verdict schema = db->check_schema(fresh);
  if (!schema.ok() && !(schema.outcome == Outcome::Newer && !writable)) return schema;
  if (Verdict v = db->check_integrity(); !v.ok()) return v;

  struct Dups {
    std::vector<sqlite3_value*> keys;
    ~Dups() {
      for (sqlite3_value* k : keys) sqlite3_value_free(k);
    }
  } bad;
  auto name_bad_keys = [&] {
    for (sqlite3_value* k : bad.keys) {
      const unsigned char* t = sqlite3_value_text(k);
      bad_keys.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
  };
  if (!writable) {
    // Read and keep nothing open: a newer store's table may not be ours to read either.
    if (!fresh) {
      Verdict v = db->load_rows(values, bad.keys);
      if (!v.ok() && schema.ok()) return v;
      if (!v.ok()) values.clear();
    }
    name_bad_keys();
    return schema.ok() ? Verdict{} : Verdict{Outcome::Newer, schema.reason};
  }
  sqlite3_db_config(db->h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  rc = db->exec("PRAGMA journal_mode = WAL");
  if (rc != SQLITE_OK) return db->fail(rc, "switching it to write-ahead logging");
  // FULL: a flushed write survives a power cut too, not only a crash of the game.
  rc = db->exec("PRAGMA synchronous = FULL");
  if (rc != SQLITE_OK) return db->fail(rc, "setting it up");
  if (fresh) {
    if (Verdict v = db->create_schema(); !v.ok()) return v;
  }
  if (Verdict v = db->load_rows(values, bad.keys); !v.ok()) return v;
  if (!bad.keys.empty()) {
    if (Verdict v = db->set_aside(bad.keys); !v.ok()) return v;
  }
  name_bad_keys();

  if (!db->prepare(db->upsert, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)") ||
      !db->prepare(db->erase, "DELETE FROM prefs WHERE key = ?") || !db->prepare(db->erase_all, "DELETE FROM prefs")) {
    return {Outcome::Failed, "preparing its statements: " + db->message()};
  }
  out = std::move(db);
  return {};
}

namespace {

// Renames a damaged store and its journals aside; the new name, or nullopt with errno set.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file, std::string& failed_part) {
  std::string base = file.string() + ".corrupt-" + timestamp_now();
  std::optional<std::filesystem::path> aside;
  for (int n = 1; n < 1000 && !aside; ++n) {
    std::filesystem::path candidate = n == 1 ? base : log::concat(base, "-", n);
    if (rename_no_replace(file, candidate))
      aside = candidate;
    else if (errno != EEXIST)
      break;
  }
  if (!aside) {
    failed_part = file.string();
    return std::nullopt;
  }
  // Journals belong to the damaged file; a fresh store must not replay them.
  for (const char* side : {"-wal", "-journal"}) {
    std::filesystem::path from = with_suffix(file, side);
    if (path_taken(from) && !rename_no_replace(from, with_suffix(*aside, side))) {
      failed_part = from.string();
      return std::nullopt;
    }
  }
  std::error_code ec;
  std::filesystem::remove(with_suffix(file, "-shm"), ec);  // an index SQLite rebuilds
  return aside;
}

}  // namespace

PrefStore::PrefStore() = default;
PrefStore::~PrefStore() { close(); }

PrefStore& PrefStore::instance() {
  // The store commits (and may log) at exit, so the log must be destroyed after it:
  // reaching the log first makes it so.
  static const bool log_ready = (static_cast<void>(log::errors()), true);
  static_cast<void>(log_ready);
  static PrefStore store;
  return store;
}

bool PrefStore::is_open() const { return db_ != nullptr; }

namespace {
void log_bad_keys(const std::filesystem::path& file, const std::vector<std::string>& keys, bool moved) {
  for (const std::string& k : keys) {
    log::error("prefs: key \"", k, "\" in ", file.string(),
               " holds a value that is no 32-bit integer, float or string; ",
               moved ? "moved it to the table prefs_aside" : "left it out", ", kept every other key");
  }
}
}  // namespace

bool PrefStore::open(const std::filesystem::path& db_file) {
  close();
  read_only_file_.clear();
  read_only_reason_.clear();
  retry_writable_ = false;
  std::filesystem::path dir = db_file.parent_path();
  if (!dir.empty() && !data_folder::ensure_dir(dir)) {
    read_only_reason_ = "the data folder " + dir.string() + " cannot be made";
    return false;
  }

  Db::Values loaded;
  std::vector<std::string> bad;
  Verdict v = Db::open(db_file, true, db_, loaded, bad);
  if (v.outcome == Outcome::NotAStore) {
    std::string failed_part;
    auto aside = move_aside(db_file, failed_part);
    if (!aside) {
      log::error("prefs: ", db_file.string(), " is not a preference database (", v.reason, ") and ", failed_part,
                 " cannot be moved aside (", std::strerror(errno), "); keeping preferences in memory only");
      read_only_reason_ = "the store " + db_file.string() + " is damaged and cannot be moved aside";
      return false;
    }
    log::error("prefs: ", db_file.string(), " is not a preference database (", v.reason, "); moved it aside to ",
               aside->string(), " and started a fresh store");
    loaded.clear();
    bad.clear();
    v = Db::open(db_file, true, db_, loaded, bad);
  }
  if (v.outcome == Outcome::Newer) {
    log::error("prefs: ", db_file.string(), " was written by a newer version of the game (", v.reason,
               "); leaving it untouched and playing read-only");
    return read_only(db_file, "the store was written by a newer version of the game", false);
  }
  if (!v.ok()) {
    db_.reset();
    // Often it can still be read (a read-only folder, a full disk): show what it holds.
    if (read_only(db_file, "the store cannot be written (" + v.reason + ")", true)) {
      log::error("prefs: cannot write the store ", db_file.string(), " (", v.reason,
                 "); playing read-only with what it holds");
      return true;
    }
    log::error("prefs: cannot open the store ", db_file.string(), " (", v.reason,
               "); keeping preferences in memory only");
    return false;
  }
  log_bad_keys(db_file, bad, true);
  values_ = std::move(loaded);
  file_ = db_file;
  return true;
}

bool PrefStore::open_read_only(const std::filesystem::path& db_file, std::string reason) {
  close();
  retry_writable_ = false;
  if (read_only(db_file, reason, false)) return true;
  std::error_code ec;
  if (std::filesystem::exists(db_file, ec))
    log::error("prefs: cannot read the store ", db_file.string(), "; keeping preferences in memory only");
  return false;
}

bool PrefStore::read_only(const std::filesystem::path& db_file, std::string reason, bool retry) {
  Db::Values loaded;
  std::vector<std::string> bad;
  std::unique_ptr<Db> db;
  read_only_file_ = db_file;
  read_only_reason_ = std::move(reason);
  retry_writable_ = retry;
  Verdict v = Db::open(db_file, false, db, loaded, bad);
  if (v.outcome == Outcome::Failed) {
    loaded.clear();
    bad.clear();
    v = Db::open(db_file, false, db, loaded, bad, true);
  }
  if (!v.ok() && v.outcome != Outcome::Newer) return false;
  log_bad_keys(db_file, bad, false);
  values_ = std::move(loaded);
  return true;
}

bool PrefStore::reopen_for_writing() {
  Db::Values on_disk;
  std::vector<std::string> bad;
  std::unique_ptr<Db> db;
  if (!Db::open(read_only_file_, true, db, on_disk, bad).ok()) return false;
  // What is in memory is newer than the file: write all of it.
  db_ = std::move(db);
  db_->resync = true;
  file_ = read_only_file_;
  read_only_file_.clear();
  read_only_reason_.clear();
  retry_writable_ = false;
  log::info("prefs: the store ", file_.string(), " can be written again");
  return true;
}

void PrefStore::close() {
  if (!db_) return;
  if (db_->resync) db_->rewrite(values_);
  db_->commit();
  db_.reset();
  file_.clear();
}

int PrefStore::get_int(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : def;
}

float PrefStore::get_float(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string PrefStore::get_string(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(def);
}

void PrefStore::set_int(std::string_view key, int v) { write(key, Value(std::in_place_type<std::int32_t>, v)); }
void PrefStore::set_float(std::string_view key, float v) { write(key, Value(std::in_place_type<float>, v)); }
void PrefStore::set_string(std::string_view key, std::string_view v) {
  write(key, Value(std::in_place_type<std::string>, v));
}

bool PrefStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::write(std::string_view key, const Value& v) {
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), v);
  else
    it->second = v;
  if (db_ && !db_->resync) db_->put(key, v);
}

void PrefStore::remove(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  if (db_ && !db_->resync) db_->remove(key);
}

void PrefStore::remove_all() {
  values_.clear();
  if (db_ && !db_->resync) db_->remove_all();
}

bool PrefStore::flush() {
  if (!db_ && retry_writable_ && !reopen_for_writing()) {
    last_failure_ = read_only_reason_;
    return false;
  }
  if (!db_) {
    last_failure_ = read_only_reason_;
    return read_only_reason_.empty();  // a store in memory by design has nothing to lose
  }
  if (db_->resync) db_->rewrite(values_);
  // The next write opens the next transaction.
  if (db_->commit() && !db_->resync) {
    last_failure_.clear();
    return true;
  }
  last_failure_ = "the store cannot be written (" + db_->message() + ")";
  return false;
}

nlohmann::json PrefStore::dump() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& entry : values_) {
    std::visit([&](const auto& x) { out[entry.first] = x; }, entry.second);
  }
  return out;
}

}  // namespace bc
