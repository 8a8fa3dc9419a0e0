#pragma once
// The preference store: 32-bit integers, 32-bit floats and strings under case-sensitive
// keys, kept in one SQLite database file.
//
// Reads come from an in-memory copy. Every write changes that copy at once and goes to the
// database inside an open transaction, which flush() (and close(), and process exit for
// instance()) commits. A crash loses at most the writes since the last flush, never the
// file. Without open() the store is in memory only, which is what unit tests want.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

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
  /// fresh store is started. False, with an error line, when no database can be used; the
  /// store then goes on in memory only.
  bool open(const std::filesystem::path& db_file);
  /// Commits and closes the file; the values stay readable, later writes stay in memory.
  void close();
  [[nodiscard]] bool is_open() const;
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

  /// Commits every write so far to disk now.
  void flush();

  /// Every key with its value (number or string), for the run report.
  [[nodiscard]] nlohmann::json dump() const;

 private:
  using Value = std::variant<std::int32_t, float, std::string>;
  struct Db;  // the SQLite side, kept out of this header

  void write(std::string_view key, const Value& v);
  void erase(std::string_view key);

  std::map<std::string, Value, std::less<>> values_;
  std::unique_ptr<Db> db_;
  std::filesystem::path file_;
};

}  // namespace bc
