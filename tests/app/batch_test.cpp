// The batch simulator: its set-up lists, shards, and batches played through the binary.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "app/batch.h"

namespace bc::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Five lists of two entries each give 2 to the power of 5, or 32 set-ups. index must equal the
// position in the list, since shards and results refer to set-ups by it.
TEST(BatchSetups, CrossProductOfTheListsWithDefaultsForAbsentOnes) {
  std::string error;
  auto s = batch_setups(json::parse(R"({"vehicles": [0, 5], "maps": [0, 3], "places": [{"0": 3}, {}],
                                        "launch": [0.5, 1.0], "seeds": [1, 2]})"),
                        error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->size(), 2u * 2 * 2 * 2 * 2);
  std::set<std::string> distinct;
  for (size_t i = 0; i < s->size(); ++i) {
    EXPECT_EQ((*s)[i].index, static_cast<int>(i));
    EXPECT_EQ((*s)[i].rider, 0) << "absent riders: the default";
    EXPECT_EQ((*s)[i].mount, 0);
    distinct.insert(setup_json((*s)[i]).dump());
  }
  EXPECT_EQ(distinct.size(), s->size()) << "no set-up twice";
  // JSON object keys are text, so "0" has to be turned into the number 0 for the places map.
  EXPECT_EQ((*s)[0].places, (std::map<int, int>{{0, 3}}));

  // An empty object is valid: each list falls back to one default, which leaves a single set-up
  // with launch 1.
  auto defaults = batch_setups(json::object(), error);
  ASSERT_TRUE(defaults);
  ASSERT_EQ(defaults->size(), 1u);
  EXPECT_FLOAT_EQ((*defaults)[0].launch, 1.0f);
}

// A refused file yields no list and a message. Only a fragment of the message is compared, so its
// wording may grow as long as it still names the list and the offending value.
TEST(BatchSetups, BadListsSayWhichAndWhy) {
  struct Case {
    const char* file;
    const char* says;
  };
  for (const Case& c : std::initializer_list<Case>{{R"([0, 1])", "one object of lists"},
                                                   {R"({"vehicle": [0]})", "unknown list \"vehicle\""},
                                                   {R"({"maps": []})", "\"maps\" must be a non-empty list"},
                                                   {R"({"maps": [-1]})", "\"maps\" holds -1"},
                                                   {R"({"riders": ["a"]})", "\"riders\" holds \"a\""},
                                                   {R"({"launch": [1.5]})", "\"launch\" holds 1.5"},
                                                   {R"({"places": [{"x": 1}]})", "\"places\" holds"},
                                                   {R"({"places": [3]})", "\"places\" holds 3"}}) {
    std::string error;
    EXPECT_FALSE(batch_setups(json::parse(c.file), error)) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.file << " -> " << error;
  }
}

// Seven vehicles and two seeds make 14 set-ups. The shard counts cover uneven splits, exactly one
// set-up each at 14, and more shards than set-ups at 20, where some must be empty. Shard numbers
// start at 1.
TEST(BatchSetups, ShardsSplitTheListWithoutGapsOrOverlaps) {
  std::string error;
  auto all = *batch_setups(json::parse(R"({"vehicles": [0, 1, 2, 3, 4, 5, 6], "seeds": [1, 2]})"), error);
  for (int n : {1, 3, 5, 14, 20}) {
    // A multiset keeps repeats: a set-up in two shards raises its count, and one in no shard
    // lowers it to 0.
    std::multiset<int> seen;
    for (int k = 1; k <= n; ++k)
      for (const BatchSetup& s : shard_of(all, k, n)) seen.insert(s.index);
    ASSERT_EQ(seen.size(), all.size()) << n << " shards";
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(seen.count(static_cast<int>(i)), 1u) << n << " shards";
  }
}

// --- Through the binary ------------------------------------------------------------------------

struct Batch {
  fs::path dir;
  fs::path out;
  explicit Batch(const std::string& name, const std::string& file) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    // Anything left under the same name is deleted before use.
    dir = fs::temp_directory_path() / ("bonecrash-batch-test-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    out = dir / "out";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the binary reads it.
    std::ofstream(dir / "batch.json") << file;
  }
  // Results, summary and data folders all go with the object, so they must be checked while it is
  // alive.
  ~Batch() { fs::remove_all(dir); }
  // Returns at once with the child's process id; the caller has to wait for it. play() does so,
  // while the interrupt test first sends a signal.
  [[nodiscard]] pid_t start(const std::vector<std::string>& extra) const {
    std::vector<std::string> args = {BONECRASH_BINARY, "--batch",    (dir / "batch.json").string(), "--batch-out",
                                     out.string(),     "--data-dir", (dir / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_t pid = fork();
    if (pid == 0) {
      // execv needs a null-terminated array of mutable pointers. They point into args, which stays
      // alive in the child up to the call.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execv(argv[0], argv.data());
      // Reached only if execv fails. _exit ends the child without running the exit handlers or
      // flushing the buffers copied from the test process, and 127 then shows up as the exit code.
      _exit(127);
    }
    return pid;
  }
  [[nodiscard]] int play(const std::vector<std::string>& extra) const {
    int status = 0;
    waitpid(start(extra), &status, 0);
    // A child ended by a signal has no exit code, so it is reported as -1, which no real exit code
    // can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  [[nodiscard]] std::vector<json> lines() const {
    std::vector<json> out_lines;
    std::ifstream in(out / "runs.jsonl");
    // Parsing runs without exceptions: a broken line becomes a discarded value, which the tests
    // can check for. If the file does not exist yet the result is empty, and the interrupt test's
    // polling relies on that.
    for (std::string l; std::getline(in, l);) out_lines.push_back(json::parse(l, nullptr, false));
    return out_lines;
  }
};

// One vehicle, one map, two place sets and two launches make four runs. The two with item 99 fail
// and the two with no items succeed, yet the batch itself still exits with 0.
TEST(BatchRun, EveryRunALineAFailingRunRecordedAndTheBatchGoesOn) {
  // Item 99 is no item: that run cannot start, the other two play to the end.
  Batch b("lines", R"({"vehicles": [0], "maps": [0], "places": [{}, {"0": 99}], "launch": [0.6, 1.0]})");
  ASSERT_EQ(b.play({"--jobs", "2"}), 0);
  auto lines = b.lines();
  ASSERT_EQ(lines.size(), 4u);
  int ok = 0;
  for (const json& l : lines) {
    ASSERT_FALSE(l.is_discarded());
    if (l["ok"].get<bool>()) {
      ++ok;
      EXPECT_GT(l["score"].get<int>(), 0);
      // Integer division drops the remainder, so a score of 1234 pays 123.
      EXPECT_EQ(l["coins"].get<int>(), l["score"].get<int>() / 10) << "a fresh store, paid a tenth";
      EXPECT_GT(l["frames"].get<int>(), 0);
      EXPECT_TRUE(l["score_by_kind"].contains("scoreDame"));
    } else {
      EXPECT_EQ(l["setup"]["places"]["0"], 99);
      EXPECT_NE(l["error"].get<std::string>().find("exit code 2"), std::string::npos) << l.dump();
    }
  }
  EXPECT_EQ(ok, 2);
  std::ifstream in(b.out / "summary.json");
  json s = json::parse(in);
  EXPECT_EQ(s["runs"], 4);
  EXPECT_EQ(s["failed"], 2);
  // The statistics per vehicle count the two successful runs only, while runs counts all four.
  EXPECT_EQ(s["per_vehicle"]["0"]["runs"], 2);
  EXPECT_GT(s["median_payout"].get<double>(), 0);
  EXPECT_FALSE(s["runs_to_afford"]["vehicles"].empty());
  // Each run had a data folder of its own.
  EXPECT_TRUE(fs::exists(b.dir / "data" / "run-0" / "prefs.sqlite"));
  EXPECT_TRUE(fs::exists(b.dir / "data" / "run-1" / "prefs.sqlite"));
}

// The limit is far too short for a run to finish, so both are cut off. They still get a line each,
// and the batch again ends with 0.
TEST(BatchRun, ARunOverTheTimeLimitIsStoppedAndFailed) {
  Batch b("limit", R"({"seeds": [1, 2]})");
  ASSERT_EQ(b.play({"--jobs", "2", "--run-time-limit", "0.01"}), 0);
  auto lines = b.lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const json& l : lines) {
    EXPECT_FALSE(l["ok"].get<bool>());
    EXPECT_NE(l["error"].get<std::string>().find("time limit"), std::string::npos) << l.dump();
  }
}

TEST(BatchRun, AnInterruptedBatchLeavesWholeLines) {
  Batch b("interrupt", R"({"seeds": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                     21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40]})");
  pid_t pid = b.start({"--jobs", "2"});
  // Stopped once a few runs are written, as a Ctrl-C would.
  for (int i = 0; i < 600 && b.lines().size() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, SIGINT);
  int status = 0;
  // Waiting for the exit comes before reading the results, so the batch is no longer writing to
  // either file.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // 130 is the usual shell convention for an interrupt, 128 plus signal number 2. The batch exits
  // normally with this code and is not killed by the signal, as WIFEXITED confirms.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  auto lines = b.lines();
  EXPECT_GE(lines.size(), 3u);
  EXPECT_LT(lines.size(), 40u);
  for (const json& l : lines) EXPECT_FALSE(l.is_discarded()) << "a torn line";
  std::ifstream in(b.out / "summary.json");
  json s = json::parse(in);
  EXPECT_TRUE(s["interrupted"].get<bool>());
  // The summary is written even after an interrupt and must count exactly the runs that have a
  // line.
  EXPECT_EQ(s["runs"].get<size_t>(), lines.size());
}

}  // namespace
}  // namespace bc::app
