#pragma once
// The preference store: 32-bit integers, 32-bit floats and strings under case-sensitive
// keys, kept in one SQLite database file.
//
// Reads come from an in-memory copy. Every write changes that copy at once and goes to the
// database inside an open transaction, which flush() (and close(), and process exit for
// instance()) commits. A crash loses at most the writes since the last flush, never the
// file. A write that cannot be committed (a full disk) stays in memory and is written again
// at the next flush. A store that can be read but not written is used read-only: its values
// are shown as stored, and read_only_reason() says why progress cannot be saved. Without
// open() the store is in memory only, which is what unit tests want.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bc {

class PrefStore {
 public:
  PrefStore();
  ~PrefStore();  // close()
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  /// The store the game uses; closed (committed) at normal process exit.
  [[nodiscard]] static PrefStore& instance();

  /// Closes any open file, then loads `db_file` (creating its folders and the file when
  /// missing) in place of the in-memory copy. A file that is not a preference database is
  /// renamed aside to "<name>.corrupt-YYYYMMDD-HHMMSS" (never over an earlier one) and a
  /// fresh store is started. A row whose value is of no known kind is moved alone to the
  /// table "prefs_aside", with an error line naming its key. A store that cannot be written,
  /// or that a newer version of the game wrote, is read and left untouched (read-only, one
  /// error line). False, with an error line, when no database can be used; the store then
  /// goes on in memory only.
  bool open(const std::filesystem::path& db_file);
  /// Loads `db_file` without ever writing to it: `reason` says why (another copy of the game
  /// holds the data folder). False when it cannot be read; the store is then memory only.
  bool open_read_only(const std::filesystem::path& db_file, std::string reason);
  /// Commits and closes the file; the values stay readable, later writes stay in memory.
  void close();
  [[nodiscard]] bool is_open() const;
  /// Why writes do not reach the file ("the store was written by a newer version of the
  /// game", ...); empty while they do, and for a store that was never opened.
  [[nodiscard]] const std::string& read_only_reason() const { return read_only_reason_; }
  /// The open file, or an empty path.
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

  // A getter for another type than the key holds returns the default, as does an absent key.
  [[nodiscard]] int get_int(std::string_view key, int def = 0) const;
  [[nodiscard]] float get_float(std::string_view key, float def = 0) const;
  [[nodiscard]] std::string get_string(std::string_view key, std::string_view def = "") const;

  // A write replaces the key's value and its type.
  void set_int(std::string_view key, int v);
  void set_float(std::string_view key, float v);
  void set_string(std::string_view key, std::string_view v);

  [[nodiscard]] bool has(std::string_view key) const;
  void remove(std::string_view key);
  void remove_all();

  /// Commits every write so far to disk now; true when they are all on disk. Writes that
  /// failed stay in memory and are tried again at the next flush; a store opened read-only
  /// because it could not be written tries to open for writing again.
  bool flush();
  /// What the last failed flush met; empty after a flush that committed.
  [[nodiscard]] const std::string& last_failure() const { return last_failure_; }

  /// Every key with its value (number or string), for the run report.
  [[nodiscard]] nlohmann::json dump() const;

 private:
  using Value = std::variant<std::int32_t, float, std::string>;
  struct Db;  // the SQLite side, kept out of this header

  void write(std::string_view key, const Value& v);
  void erase(std::string_view key);
  bool read_only(const std::filesystem::path& db_file, std::string reason, bool retry);
  bool reopen_for_writing();

  std::map<std::string, Value, std::less<>> values_;
  std::unique_ptr<Db> db_;
  std::filesystem::path file_;
  std::filesystem::path read_only_file_;  // a store read but not written
  std::string read_only_reason_;
  bool retry_writable_ = false;  // read-only only because opening for writing failed
  std::string last_failure_;
};

}  // namespace bc
