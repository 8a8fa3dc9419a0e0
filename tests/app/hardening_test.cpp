// The game binary against what a hostile tester does to it: bad files on the command line, a
// second copy on the same data folder, a stop between the end of a run and its payout.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Result {
  // Stays -1 when the game could not be started or was ended by a signal, so it matches no real
  // exit code.
  int exit_code = -1;
  std::string out;  // standard output and standard error together
};

// Runs the game through the shell and blocks until it exits. The arguments are not quoted, so
// paths in them must hold no spaces. Output is read to its end before pclose, so the game cannot
// stall on a full pipe.
Result run_game(const std::string& args) {
  std::string cmd = std::string(BONECRASH_BINARY) + " " + args + " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  // The exit code is only meaningful in the wait status of a process that exited by itself.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A data folder that lasts as long as the object. Pass it by reference: the destructor of a copy
// would delete the folder while it is still in use.
struct Folder {
  fs::path path;
  explicit Folder(const std::string& name)
      : path(fs::temp_directory_path() / ("bc-hard-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  [[nodiscard]] std::string str() const { return path.string(); }
};

// A file that is missing gives an empty string, which lets the waiting loops below poll a log that
// does not exist yet.
std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the game with a report into the folder and returns the report.
nlohmann::json report_of(const Folder& data, const std::string& args, Result* result = nullptr) {
  const fs::path file = data.path / "report.json";
  // Without this, a run that writes no report would be judged by the report of the run before it.
  fs::remove(file);
  Result r = run_game(args + " --report " + file.string() + " --data-dir " + data.str());
  if (result) *result = r;
  // With exceptions off, a missing or malformed report becomes a discarded value, which the
  // is_object checks catch.
  return nlohmann::json::parse(read_file(file), nullptr, false);
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  // Moves on by one character, so overlapping matches count as well: "aa" is found twice in "aaa".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Hardening, InputScriptsThatAreNoScriptFileStopTheStart) {
  Folder data("script");
  const fs::path big = data.path / "big.txt";
  {
    std::ofstream out(big);
    std::string line = "frame=1 key_down key=space\n";
    // Stops at the first line that passes 16777216 bytes. At 27 bytes a line that is 621379 lines,
    // or 16777233 bytes, just 17 over the limit.
    for (size_t written = 0; written <= (16u << 20); written += line.size()) out << line;
  }
  const fs::path folder = data.path / "a-folder";
  fs::create_directories(folder);
  struct Case {
    std::string file, says;
  } cases[] = {
      {"/dev/zero", "not a regular file"},
      {folder.string(), "not a regular file"},
      {big.string(), "larger than 16 MiB"},
      {(data.path / "missing.txt").string(), "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // /dev/zero has no end, so a game that read it to the end would hang here instead of failing a
    // check.
    Result r = run_game("--headless --frames 2 --data-dir " + data.str() + " --input-script " + c.file);
    // A refused file ends with 1, unlike an unknown flag, which ends with 2.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("\"" + c.file + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

TEST(Hardening, ASecondCopyOnTheSameFolderPlaysReadOnly) {
  Folder data("copies");
  // Stores 566 coins, so that a write of the second copy's 1 would show at the end.
  ASSERT_EQ(run_game("--headless --frames 1 --data-dir " + data.str() + " --pref CoinGame=566").exit_code, 0);
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    freopen("/dev/null", "w", stderr);
    // Replaces the child directly, with no shell between, so the pid from fork is the game's own
    // and the signal reaches it.
    execl(BONECRASH_BINARY, BONECRASH_BINARY, "--headless", "--frames", "100000000", "--data-dir", data.str().c_str(),
          static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the cleanup a normal exit would run in this copy of
    // the test process.
    _exit(127);
  }
  // The first copy holds the folder once it has loaded its first scene (the set-up run did once).
  for (int i = 0; i < 200 && occurrences(read_file(data.path / "bonecrash.log"), "scene: \"loading\"") < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  Result second;
  // Runs to its end while the first copy is still alive; the signal may only follow after that.
  nlohmann::json rep = report_of(data, "--headless --frames 3 --pref CoinGame=1", &second);
  kill(first, SIGTERM);
  int status = 0;
  // Waits until the first copy is really gone, so that the last run has the folder to itself and
  // reports an empty notice.
  waitpid(first, &status, 0);

  EXPECT_EQ(second.exit_code, 0) << second.out;
  EXPECT_NE(second.out.find("read-only: another copy of the game uses " + data.str()), std::string::npos) << second.out;
  ASSERT_TRUE(rep.is_object()) << second.out;
  EXPECT_EQ(rep["progress_notice"], "progress cannot be saved: another copy of the game uses " + data.str());
  nlohmann::json after = report_of(data, "--headless --frames 1");
  EXPECT_EQ(after["coins"], 566) << "the read-only copy wrote to the store";
  EXPECT_EQ(after["progress_notice"], "");
}

// The first run leaves 100 coins and 37 pending in the store. The next start pays them, 100 + 37 =
// 137, and drops the pending key. The third start must still show 137, where a second payment
// would give 174.
TEST(Hardening, CoinsOwedByAStoppedRunArePaidAtTheNextStart) {
  Folder data("owed");
  ASSERT_EQ(run_game("--headless --frames 1 --data-dir " + data.str() + " --pref CoinGame=100 --pref CoinPending=37")
                .exit_code,
            0);
  Result r;
  nlohmann::json rep = report_of(data, "--headless --frames 1", &r);
  EXPECT_NE(r.out.find("wallet: +37 coins, balance 137 stored"), std::string::npos) << r.out;
  ASSERT_TRUE(rep.is_object());
  EXPECT_EQ(rep["coins"], 137);
  EXPECT_FALSE(rep["prefs"].contains("CoinPending"));
  EXPECT_EQ(report_of(data, "--headless --frames 1")["coins"], 137) << "paid once only";
}

TEST(Hardening, AHangupEndsTheGameAsAWindowCloseDoes) {
  Folder data("hangup");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    freopen("/dev/null", "w", stderr);
    execl(BONECRASH_BINARY, BONECRASH_BINARY, "--headless", "--frames", "100000000", "--data-dir", data.str().c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Waits up to 200 times 50 ms, 10 seconds, for a first scene line, so the signal meets a running
  // game and not one still starting.
  for (int i = 0; i < 200 && read_file(data.path / "bonecrash.log").find("scene: ") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, SIGHUP);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The default action of SIGHUP is to kill the process, so an ordinary exit shows that the game
  // handled it.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(read_file(data.path / "bonecrash.log").find("app: exit 0"), std::string::npos);
}

TEST(Hardening, TheLogRotatesAtOneMebibyteKeepingOneOldCopy) {
  Folder data("log");
  // 1048576 letters and a newline, one byte more than a mebibyte.
  const std::string old_text = std::string(1024 * 1024, 'o') + "\n";
  { std::ofstream(data.path / "bonecrash.log") << old_text; }
  { std::ofstream(data.path / "bonecrash.log.1") << "older still\n"; }
  ASSERT_EQ(run_game("--headless --frames 1 --data-dir " + data.str()).exit_code, 0);
  // Compared inside EXPECT_TRUE so that a failure does not print a mebibyte of text. Equality also
  // shows that the older copy was replaced.
  EXPECT_TRUE(read_file(data.path / "bonecrash.log.1") == old_text);
  const std::string log = read_file(data.path / "bonecrash.log");
  EXPECT_LT(log.size(), 64u * 1024);
  EXPECT_NE(log.find("app: exit 0"), std::string::npos);
}

}  // namespace

namespace {

TEST(Hardening, AContentTemplateThatIncludesItselfStopsTheStartNamingTheFile) {
  Folder data("content");
  const fs::path content = data.path / "content";
  fs::create_directories(content / "templates/system");
  // The content folder's template shadows the shipped one and names itself, so following the
  // include would never end.
  std::ofstream(content / "templates/system/sound.json") << R"({"template": "@templates/system/sound"})";
  Result r =
      run_game("--headless --frames 5 --scene SampleScene --data-dir " + data.str() + " --content " + content.string());
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find((content / "templates/system/sound.json").string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("does not include itself"), std::string::npos) << r.out;
}

}  // namespace
