/*
 * Exercises a typed key-value store that works in memory alone until open() ties it to an SQLite
 * file. Setters and removals change memory at once, and flush(), close() or the destructor commits
 * them. Opening replaces what memory held, so values set earlier are dropped. A file that cannot
 * be used as a store is moved aside under a corrupt name and a fresh one takes its place. The
 * tests reopen files with a second PrefStore, so that the values come from the disk and not from
 * the first object's memory.
 */
#include "engine/storage/pref_store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "temp_dir.h"

namespace bc {
namespace {

class Prefs : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_echo(false);
    log::clear_errors();
  }
  // file is built from dir, so dir has to be declared first.
  TempDir dir;
  std::filesystem::path file = dir / "prefs.sqlite";
};

// Names in `dir` that start with "prefs.sqlite.corrupt-".
std::vector<std::string> corrupt_copies(const TempDir& dir) {
  std::vector<std::string> out;
  for (const std::string& n : dir.names()) {
    // A moved journal shares the prefix and adds -wal. Skipping it makes a database and its
    // journal count as one copy.
    if (n.rfind("prefs.sqlite.corrupt-", 0) == 0 && n.find("-wal") == std::string::npos) out.push_back(n);
  }
  return out;
}

// No file is opened here, so this also shows that the store works from memory alone. Keys that
// differ only in case are separate: after CoinGame is set to 120, COINGAME still reads as 0.
TEST_F(Prefs, TypedValuesWithDefaultsAndCaseSensitiveKeys) {
  PrefStore s;
  EXPECT_EQ(s.get_int("CoinGame"), 0);
  EXPECT_EQ(s.get_int("CoinGame", 7), 7);
  EXPECT_EQ(s.get_float("TimeShowAdDefault", 45.0f), 45.0f);
  EXPECT_EQ(s.get_string("is_saved", "none"), "none");
  EXPECT_FALSE(s.has("CoinGame"));

  s.set_int("CoinGame", 120);
  s.set_float("TimeShowAdDefault", 30.5f);
  s.set_string("is_saved", "true");
  EXPECT_EQ(s.get_int("CoinGame", 7), 120);
  EXPECT_EQ(s.get_float("TimeShowAdDefault", 45.0f), 30.5f);
  EXPECT_EQ(s.get_string("is_saved"), "true");
  EXPECT_FALSE(s.has("coingame"));
  EXPECT_EQ(s.get_int("coingame", -1), -1);
  EXPECT_EQ(s.get_int("COINGAME"), 0);
}

// Nothing is converted between types: an int 5 read as a float gives the caller's default and not
// 5.0.
TEST_F(Prefs, AGetterOfAnotherTypeYieldsTheDefault) {
  PrefStore s;
  s.set_int("i", 5);
  s.set_float("f", 2.5f);
  s.set_string("s", "text");
  EXPECT_EQ(s.get_float("i", -1.0f), -1.0f);
  EXPECT_EQ(s.get_string("i", "d"), "d");
  EXPECT_EQ(s.get_int("f", -1), -1);
  EXPECT_EQ(s.get_string("f", "d"), "d");
  EXPECT_EQ(s.get_int("s", -1), -1);
  EXPECT_EQ(s.get_float("s", -1.0f), -1.0f);
  // A write of another type replaces the value and its type.
  s.set_string("i", "now text");
  EXPECT_EQ(s.get_int("i", -1), -1);
  EXPECT_EQ(s.get_string("i"), "now text");
}

TEST_F(Prefs, HasRemoveAndRemoveAll) {
  PrefStore s;
  s.set_int("a", 1);
  s.set_int("b", 2);
  EXPECT_TRUE(s.has("a"));
  s.remove("a");
  // Removing a key that does not exist is allowed and leaves the other keys alone.
  s.remove("never-there");
  EXPECT_FALSE(s.has("a"));
  EXPECT_EQ(s.get_int("a", 9), 9);
  EXPECT_TRUE(s.has("b"));
  s.remove_all();
  EXPECT_FALSE(s.has("b"));
  EXPECT_TRUE(s.dump().empty());
}

TEST_F(Prefs, DumpListsEveryKeyWithItsValue) {
  PrefStore s;
  s.set_int("CoinGame", 35);
  s.set_float("TimeShowAdDefault", 45.0f);
  s.set_string("is_saved", "true");
  nlohmann::json expected = {{"CoinGame", 35}, {"TimeShowAdDefault", 45.0}, {"is_saved", "true"}};
  EXPECT_EQ(s.dump(), expected);
  // The comparison above treats 35 and 35.0 as equal numbers, so the JSON types need checks of
  // their own.
  EXPECT_TRUE(s.dump()["CoinGame"].is_number_integer());
  EXPECT_TRUE(s.dump()["TimeShowAdDefault"].is_number_float());
}

// Writes values of every kind, including the edges of each type, and checks them.
struct Sample {
  static void write(PrefStore& s) {
    s.set_int("min", std::numeric_limits<int>::min());
    s.set_int("max", std::numeric_limits<int>::max());
    s.set_int("zero", 0);
    s.set_float("tenth", 0.1f);
    // The smallest positive float becomes zero if it is rounded or printed with too few digits on
    // the way to the file.
    s.set_float("tiny", std::numeric_limits<float>::denorm_min());
    s.set_float("inf", -std::numeric_limits<float>::infinity());
    // SQLite turns a NaN bound as a double into NULL, so this is a value that a plain numeric
    // column would lose.
    s.set_float("nan", std::numeric_limits<float>::quiet_NaN());
    s.set_string("empty", "");
    s.set_string("utf8", "xe \xc4\x91\xe1\xba\xa1p");
    // The length is given because a view built from the bare literal would stop at the embedded
    // zero and hold only "a".
    s.set_string("nul", std::string_view("a\0b", 3));
    s.set_string("Case", "upper");
    s.set_string("case", "lower");
  }
  static void check(const PrefStore& s) {
    EXPECT_EQ(s.get_int("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(s.get_int("max"), std::numeric_limits<int>::max());
    EXPECT_TRUE(s.has("zero"));
    // The default 3.0 must come back. A 0.0 here would mean that the int had been converted or had
    // lost its type.
    EXPECT_EQ(s.get_float("zero", 3.0f), 3.0f) << "an int must stay an int";
    EXPECT_EQ(s.get_float("tenth"), 0.1f);
    EXPECT_EQ(s.get_float("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(s.get_float("inf"), -std::numeric_limits<float>::infinity());
    // NaN is unequal to itself, so an equality check would fail even on a correct value.
    EXPECT_TRUE(std::isnan(s.get_float("nan")));
    EXPECT_TRUE(s.has("empty"));
    EXPECT_EQ(s.get_string("empty", "d"), "");
    EXPECT_EQ(s.get_string("utf8"), "xe \xc4\x91\xe1\xba\xa1p");
    EXPECT_EQ(s.get_string("nul"), std::string("a\0b", 3));
    EXPECT_EQ(s.get_string("Case"), "upper");
    EXPECT_EQ(s.get_string("case"), "lower");
  }
};

TEST_F(Prefs, ReopeningAfterCloseKeepsEverything) {
  {
    PrefStore s;
    ASSERT_TRUE(s.open(file));
    EXPECT_TRUE(s.is_open());
    Sample::write(s);
    // Both keys change again before the commit. The file must show the last state: no "removed"
    // key, and text under "retyped".
    s.set_int("removed", 1);
    s.set_int("retyped", 1);
    s.remove("removed");
    s.set_string("retyped", "text");
    s.close();
    EXPECT_FALSE(s.is_open());
    Sample::check(s);  // still readable after close
  }
  PrefStore again;
  ASSERT_TRUE(again.open(file));
  Sample::check(again);
  EXPECT_FALSE(again.has("removed"));
  EXPECT_EQ(again.get_int("retyped", -1), -1);
  EXPECT_EQ(again.get_string("retyped"), "text");
  EXPECT_TRUE(log::errors().empty());
}

TEST_F(Prefs, RemoveAllReachesTheFile) {
  {
    PrefStore s;
    ASSERT_TRUE(s.open(file));
    s.set_int("a", 1);
    // The flush puts "a" in the file first, so remove_all() has to delete a stored row and not
    // merely forget a pending write.
    s.flush();
    s.remove_all();
    s.set_int("b", 2);
  }  // the destructor commits
  PrefStore again;
  ASSERT_TRUE(again.open(file));
  EXPECT_FALSE(again.has("a"));
  EXPECT_EQ(again.get_int("b"), 2);
}

TEST_F(Prefs, OpenCreatesMissingFoldersAndReplacesTheMemoryCopy) {
  PrefStore s;
  s.set_int("before-open", 1);
  std::filesystem::path deep = dir / "a" / "b" / "prefs.sqlite";
  ASSERT_TRUE(s.open(deep));
  EXPECT_TRUE(std::filesystem::is_regular_file(deep));
  EXPECT_EQ(s.file(), deep);
  EXPECT_FALSE(s.has("before-open"));
}

TEST_F(Prefs, FlushedWritesSurviveAKill) {
  // The child must die without running destructors, because the destructor would commit the later
  // writes and spoil the check. Only what came before flush() may be found: 100 coins, not 999,
  // and is_saved still present.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    log::set_echo(false);
    PrefStore s;
    if (!s.open(file)) _exit(2);
    s.set_int("CoinGame", 100);
    s.set_string("is_saved", "true");
    s.set_float("TimeShowAdDefault", 12.5f);
    s.flush();
    s.set_int("CoinGame", 999);
    s.set_int("unflushed", 1);
    s.remove("is_saved");
    // About 400 kB of pending text makes it more likely that a write leaking out before the flush
    // would show up.
    for (int i = 0; i < 2000; ++i) s.set_string("bulk" + std::to_string(i), std::string(200, 'b'));
    raise(SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Exit code 2 means that the child could not open the store, and 3 that the kill did not take
  // effect; neither counts as a signal death.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  PrefStore s;
  ASSERT_TRUE(s.open(file));
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log::errors().empty()) << log::errors().front();
  EXPECT_TRUE(corrupt_copies(dir).empty());
  EXPECT_EQ(s.get_int("CoinGame"), 100);
  EXPECT_EQ(s.get_string("is_saved"), "true");
  EXPECT_EQ(s.get_float("TimeShowAdDefault"), 12.5f);
  EXPECT_FALSE(s.has("unflushed"));
  EXPECT_FALSE(s.has("bulk0"));
}

// Builds a file SQLite reads but that is no store of ours.
void make_foreign_db(const std::filesystem::path& p, const char* sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper only, not from the test that called it, so the caller
  // has to ask for fatal failures itself.
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A real store, then changed behind its back.
void alter_store(const std::filesystem::path& p, const char* sql) {
  {
    PrefStore s;
    ASSERT_TRUE(s.open(p));
    s.set_int("CoinGame", 1);
  }
  // The store is out of scope by now, so its row is committed and its connection closed before the
  // SQL runs.
  make_foreign_db(p, sql);
}

// A real store of many pages, cut in half.
void make_truncated_store(const std::filesystem::path& p) {
  {
    PrefStore s;
    ASSERT_TRUE(s.open(p));
    // The values alone take 120000 bytes, so the cut removes whole pages while the header at the
    // front of the file survives.
    for (int i = 0; i < 400; ++i) s.set_string("key" + std::to_string(i), std::string(300, 'v'));
  }
  std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
}

// Damage and foreign content get the same treatment: the old bytes are kept intact under a new
// name, one error line gives both paths, and an empty store opens. An older schema version is
// handled this way too and is not upgraded.
TEST_F(Prefs, AFileThatIsNoStoreIsMovedAsideWhole) {
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path&);
  } cases[] = {
      {"garbage", [](const std::filesystem::path& p) { write_bytes(p, std::string(5000, '\x5a') + "not sqlite"); }},
      {"header only",
       [](const std::filesystem::path& p) {
         // The 16 bytes of magic text include its closing zero, hence the explicit length. With 84
         // more bytes this makes the 100 bytes of an SQLite header, with nothing valid after the
         // magic.
         write_bytes(p, std::string("SQLite format 3\0", 16) + std::string(84, '\xff'));
       }},
      {"truncated", make_truncated_store},
      {"another program's database",
       [](const std::filesystem::path& p) { make_foreign_db(p, "CREATE TABLE scores(name TEXT, points INT);"); }},
      {"our store, wrong table",
       [](const std::filesystem::path& p) { alter_store(p, "DROP TABLE prefs; CREATE TABLE prefs(k TEXT);"); }},
      {"our store, an older schema version",
       [](const std::filesystem::path& p) { alter_store(p, "PRAGMA user_version = 0;"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    std::filesystem::path f = d / "prefs.sqlite";
    c.make(f);
    // Stops here if a maker's ASSERT failed, since the checks below would otherwise run on a file
    // that was not prepared.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string original = read_bytes(f);
    log::clear_errors();

    PrefStore s;
    ASSERT_TRUE(s.open(f));
    auto copies = corrupt_copies(d);
    ASSERT_EQ(copies.size(), 1u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing thousands of raw bytes.
    EXPECT_TRUE(read_bytes(d / copies[0]) == original) << "the moved file differs from the original";
    ASSERT_EQ(log::errors().size(), 1u);
    EXPECT_NE(log::errors()[0].find(f.string()), std::string::npos) << log::errors()[0];
    EXPECT_NE(log::errors()[0].find((d / copies[0]).string()), std::string::npos) << log::errors()[0];

    // The fresh store works and keeps what it is given.
    EXPECT_TRUE(s.dump().empty());
    s.set_int("CoinGame", 5);
    s.close();
    PrefStore again;
    ASSERT_TRUE(again.open(f));
    EXPECT_EQ(again.get_int("CoinGame"), 5);
  }
}

TEST_F(Prefs, AnEarlierCorruptCopyIsNeverOverwritten) {
  for (const char* bytes : {"first bad file", "second bad file", "third bad file"}) {
    // From the second round on this replaces the working store that the round before left, so one
    // folder collects three bad files.
    write_bytes(file, bytes);
    PrefStore s;
    ASSERT_TRUE(s.open(file));
  }
  std::set<std::string> kept;
  // Comparing contents as a set makes the names and the order of the copies irrelevant.
  for (const std::string& n : corrupt_copies(dir)) kept.insert(read_bytes(dir / n));
  EXPECT_EQ(kept, (std::set<std::string>{"first bad file", "second bad file", "third bad file"}));
  EXPECT_EQ(log::errors().size(), 3u);
}

// SQLite finds a journal by the database name plus -wal. One left behind would be paired with the
// fresh prefs.sqlite, so it must move and keep matching the new name of its database.
TEST_F(Prefs, TheJournalOfAMovedFileGoesWithIt) {
  write_bytes(file, "damaged main file");
  const std::string journal(3000, '\x33');
  write_bytes(dir / "prefs.sqlite-wal", journal);
  PrefStore s;
  ASSERT_TRUE(s.open(file));
  auto copies = corrupt_copies(dir);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(read_bytes(dir / copies[0]), "damaged main file");
  EXPECT_TRUE(read_bytes(dir / (copies[0] + "-wal")) == journal);
  EXPECT_TRUE(s.dump().empty());
  s.set_int("a", 1);
  s.close();
  PrefStore again;
  ASSERT_TRUE(again.open(file));
  EXPECT_EQ(again.get_int("a"), 1);
}

// A failed open is not treated as corruption: the folder stays where it is, one error is logged,
// and reads and writes go on in memory.
TEST_F(Prefs, AnUnopenableFileIsLeftAloneAndTheStoreStaysInMemory) {
  std::filesystem::create_directory(file);  // a folder where the file should be
  PrefStore s;
  EXPECT_FALSE(s.open(file));
  EXPECT_FALSE(s.is_open());
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_TRUE(corrupt_copies(dir).empty());
  EXPECT_EQ(log::errors().size(), 1u);
  s.set_int("a", 3);
  EXPECT_EQ(s.get_int("a"), 3);
}

TEST_F(Prefs, InstanceIsOneStore) {
  PrefStore& a = PrefStore::instance();
  PrefStore& b = PrefStore::instance();
  EXPECT_EQ(&a, &b);
  a.set_int("instance-test", 4);
  EXPECT_EQ(b.get_int("instance-test"), 4);
  // The instance outlives this test, so the key is removed to keep it from later users in the same
  // process.
  a.remove("instance-test");
}

}  // namespace
}  // namespace bc
