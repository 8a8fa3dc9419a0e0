// The store in the states a player's disk can leave it in: progress is never dropped, a file
// is never damaged, and what cannot be saved is said.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/pref_store.h"
#include "temp_dir.h"

namespace bc {
namespace {

// Works past PrefStore, straight on the file. A failed ASSERT leaves only this helper, which is
// why the test checks HasFatalFailure() after building the store.
void run_sql(const std::filesystem::path& p, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

int count_rows(const std::filesystem::path& p, const char* sql) {
  sqlite3* db = nullptr;
  // Stays -1 when the open or the query fails, so an error is not mistaken for a count of zero.
  int n = -1;
  if (sqlite3_open(p.c_str(), &db) == SQLITE_OK)
    sqlite3_exec(
        db, sql,
        [](void* out, int, char** v, char**) {
          *static_cast<int*>(out) = std::atoi(v[0]);
          return 0;
        },
        &n, nullptr);
  // sqlite3_open normally hands out a handle even when it fails, so the close belongs on both
  // paths.
  sqlite3_close(db);
  return n;
}

// A store holding 566 coins and a vehicle choice, closed as the game closes it.
void make_store(const std::filesystem::path& p, const char* extra_sql) {
  {
    PrefStore s;
    ASSERT_TRUE(s.open(p));
    s.set_int("CoinGame", 566);
    s.set_int("Save_CarPlay", 4);
  }
  if (*extra_sql) run_sql(p, extra_sql);
}

// What the child is put through, and below it whether open() should find the store writable. A
// disk that fills after open still counts as writable; only its flush fails.
enum class Limit { None, ReadOnlyFolder, FullDiskAtOpen, FullDiskAfterOpen };
enum class Writable { Yes, No };

// Files can no longer grow past their size: the disk is full.
void fill_disk() {
  // Exceeding the size limit normally kills the process with this signal. When it is ignored, the
  // write fails with an error that the store can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit r{};
  getrlimit(RLIMIT_FSIZE, &r);
  // Only the soft limit is lowered. The hard limit stays, so free_disk() can raise the soft one
  // again without privileges.
  r.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &r);
}

void free_disk() {
  rlimit r{};
  getrlimit(RLIMIT_FSIZE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_FSIZE, &r);
}

struct Case {
  const char* name;
  const char* extra_sql;  // applied to the store behind its back
  Limit limit;
  Writable writable;
  std::vector<const char*> error_says;  // one error line at open, containing each of these
  // 576 when the 10 coins reached the file, 566 when the store could not write.
  int coins_after;                      // what a later open reads, after the run added 10
  bool file_untouched;
};

// Opens the store as the game does, checks what it shows, adds 10 coins and flushes. Runs in
// a child so that limits and a changed user stay there; the exit code counts the failures.
int play_once(const Case& c, const std::filesystem::path& file) {
  log::set_echo(false);
  log::clear_errors();
  if (c.limit == Limit::ReadOnlyFolder && geteuid() == 0) {
    // Root writes anywhere: play as a user that the folder's mode stops.
    if (setgid(65534) != 0 || setuid(65534) != 0) return 100;
  }
  if (c.limit == Limit::FullDiskAtOpen) fill_disk();
  PrefStore s;
  s.open(file);
  if (c.limit == Limit::FullDiskAfterOpen) fill_disk();
  int failures = 0;
  // Test macros used in the child would not reach the parent's results, so failures are counted
  // for the exit code and explained on stderr.
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) {
      ++failures;
      std::fprintf(stderr, "%s: %s\n", c.name, what.c_str());
    }
  };
  // The saved values must be readable under each limit, including those where nothing can be
  // written.
  check(s.get_int("CoinGame") == 566, "shows " + std::to_string(s.get_int("CoinGame")) + " coins, not 566");
  check(s.get_int("Save_CarPlay") == 4, "lost the vehicle choice");
  check(s.read_only_reason().empty() == (c.writable == Writable::Yes), "read-only: \"" + s.read_only_reason() + "\"");
  check(log::errors().size() == (c.error_says.empty() ? 0u : 1u),
        std::to_string(log::errors().size()) + " error lines at open");
  for (const char* part : c.error_says)
    check(!log::errors().empty() && log::errors()[0].find(part) != std::string::npos,
          "the error line does not say \"" + std::string(part) +
              "\": " + (log::errors().empty() ? "" : log::errors()[0]));

  s.set_int("CoinGame", 576);
  bool stored = s.flush();
  check(s.get_int("CoinGame") == 576, "the new balance is not kept in memory");
  const bool full = c.limit == Limit::FullDiskAtOpen || c.limit == Limit::FullDiskAfterOpen;
  // Both conditions matter: with a disk that fills after open the store is writable, yet this
  // flush must say that it did not store.
  check(stored == (c.writable == Writable::Yes && !full),
        "flush said " + std::string(stored ? "stored" : "not stored"));
  if (!stored) check(!s.last_failure().empty(), "a failed flush says nothing");
  if (full) {
    // The failed flush must keep the change pending. Once space is back a second flush stores it,
    // even for the store that was read-only at open, so both full-disk cases end at 576.
    free_disk();
    check(s.flush(), "the flush after space came back did not store: " + s.last_failure());
  }
  s.close();
  return failures;
}

TEST(StoreStates, ProgressIsKeptOrTheGameSaysItCannotBeSaved) {
  // One bad row does not condemn the file: it is set aside in prefs_aside and the other keys stay.
  // 4294967296 is 2^32, too large for an int, and cutting it to 32 bits would silently give 0.
  const Case cases[] = {
      {"a healthy store", "", Limit::None, Writable::Yes, {}, 576, false},
      {"a row of no kind",
       "INSERT INTO prefs VALUES ('Other', 7, 'x');",
       Limit::None,
       Writable::Yes,
       {"\"Other\"", "prefs_aside"},
       576,
       false},
      {"an int out of range",
       "INSERT INTO prefs VALUES ('Big', 0, 4294967296);",
       Limit::None,
       Writable::Yes,
       {"\"Big\"", "prefs_aside"},
       576,
       false},
      {"a newer schema",
       "PRAGMA user_version = 2;",
       Limit::None,
       Writable::No,
       {"newer version", "read-only"},
       566,
       true},
      {"a read-only folder", "", Limit::ReadOnlyFolder, Writable::No, {"cannot write", "read-only"}, 566, true},
      {"a full disk at open", "", Limit::FullDiskAtOpen, Writable::No, {"cannot write", "read-only"}, 576, false},
      {"a disk that fills after open", "", Limit::FullDiskAfterOpen, Writable::Yes, {}, 576, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path file = dir / "prefs.sqlite";
    make_store(file, c.extra_sql);
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = read_bytes(file);
    // The folder is locked as well as the file, because SQLite creates its journal files next to
    // the database.
    if (c.limit == Limit::ReadOnlyFolder) {
      std::filesystem::permissions(file, std::filesystem::perms(0444));
      std::filesystem::permissions(dir.path, std::filesystem::perms(0555));
    }

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // An exit status carries only 8 bits, so 256 failures would read as 0 without the cap.
    if (pid == 0) _exit(std::min(play_once(c, file), 99));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Access is given back before the checks that can leave the test, and the reopening below
    // needs it too.
    std::filesystem::permissions(dir.path, std::filesystem::perms(0755));
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (see the lines above)";

    if (c.file_untouched) {
      EXPECT_TRUE(read_bytes(file) == before) << "the file was changed";
    }
    // The store must still be under its own name, with nothing moved aside as corrupt.
    EXPECT_EQ(dir.names().count("prefs.sqlite"), 1u);
    for (const std::string& n : dir.names()) EXPECT_EQ(n.find("corrupt"), std::string::npos) << n;
    log::set_echo(false);
    PrefStore again;
    again.open(file);
    EXPECT_EQ(again.get_int("CoinGame"), c.coins_after);
    EXPECT_EQ(again.get_int("Save_CarPlay"), 4);
    // Picks out the two bad-row cases by their second expected text. The row must be in the side
    // table and gone from the store, so that it is moved and not copied.
    if (c.error_says.size() == 2 && std::string(c.error_says[1]) == "prefs_aside") {
      EXPECT_EQ(count_rows(file, "SELECT count(*) FROM prefs_aside"), 1) << "the bad row is kept aside";
      EXPECT_FALSE(again.has("Other") || again.has("Big"));
    }
  }
}

TEST(StoreStates, AStoreOpenedReadOnlyNeverChangesTheFile) {
  log::set_echo(false);
  TempDir dir;
  const std::filesystem::path file = dir / "prefs.sqlite";
  make_store(file, "");
  const std::string before = read_bytes(file);
  PrefStore s;
  // Opening succeeds and the caller's reason is handed back word for word. The write of 1 coin
  // stays in memory and flush() returns false.
  ASSERT_TRUE(s.open_read_only(file, "another copy of the game uses the folder"));
  EXPECT_EQ(s.get_int("CoinGame"), 566);
  EXPECT_EQ(s.read_only_reason(), "another copy of the game uses the folder");
  s.set_int("CoinGame", 1);
  EXPECT_FALSE(s.flush());
  s.close();
  // Compared after close(), since closing is another moment at which a store commits.
  EXPECT_TRUE(read_bytes(file) == before);
}

}  // namespace
}  // namespace bc
