// The game binary as testers run it: headless, with a report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Result {
  int exit_code = -1;
  std::string out;
};

// Drops standard error, so that with "--report -" the output is the JSON alone and can be parsed
// whole.
Result run_game(const std::string& args) {
  std::string cmd = std::string(BONECRASH_BINARY) + " " + args + " 2>/dev/null";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Only clears the path and does not create it. Tests that put files there first must create it
// themselves, while the frames test leaves that to the game.
fs::path fresh_dir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("bonecrash-test-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(d);
  return d;
}

TEST(Headless, RunsFramesAndReports) {
  fs::path data = fresh_dir("frames");
  // The three prefs are a whole number, a fraction and a text, and each must come back from the
  // report as its own type.
  Result r = run_game("--headless --frames 120 --seed 3 --report - --data-dir " + data.string() +
                      " --pref Save_CarPlay=4 --pref TimeShowAdDefault=30.5 --pref who=tester");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["frames"], 120);
  // Game time follows the frame count and not the clock: 120 frames at 1/60 s make 2.0 s, however
  // long the run takes.
  EXPECT_NEAR(j["game_time"].get<double>(), 2.0, 1e-3);
  for (const char* key : {"scene", "wall_time", "frame_ms", "errors", "prefs", "coins"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_TRUE(j["frame_ms"].contains("p50") && j["frame_ms"].contains("p99") && j["frame_ms"].contains("max"));
  EXPECT_EQ(j["frame_ms"]["live"]["frames"], 0) << "no launch, no crash frames";
  EXPECT_EQ(j["errors"].size(), 0u) << j["errors"].dump();
  EXPECT_EQ(j["prefs"]["Save_CarPlay"], 4);
  EXPECT_FLOAT_EQ(j["prefs"]["TimeShowAdDefault"].get<float>(), 30.5f);
  EXPECT_EQ(j["prefs"]["who"], "tester");
  EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));
  EXPECT_TRUE(fs::exists(data / "bonecrash.log"));
  fs::remove_all(data);
}

TEST(Headless, ScreenshotOfAFrame) {
  fs::path data = fresh_dir("shot");
  fs::create_directories(data);
  fs::path shot = data / "frame10.png";
  // Runs 12 frames so that frame 10 is reached before the game exits.
  Result r = run_game("--headless --frames 12 --data-dir " + data.string() + " --screenshot 10:" + shot.string());
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_TRUE(fs::exists(shot));
  std::ifstream in(shot, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  // A PNG file starts with an eight-byte signature whose first byte is not a letter, so the name
  // is read from the second byte on.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  fs::remove_all(data);
}

TEST(Headless, HelpAndBadFlags) {
  EXPECT_EQ(run_game("--help").exit_code, 0);
  EXPECT_NE(run_game("--help").out.find("--headless"), std::string::npos);
  EXPECT_EQ(run_game("--no-such-flag").exit_code, 2);
}

TEST(Headless, CorruptStoreIsMovedAsideAndTheGameStarts) {
  fs::path data = fresh_dir("corrupt");
  fs::create_directories(data);
  { std::ofstream(data / "prefs.sqlite") << "this is not a database, it is the player's file"; }
  Result r = run_game("--headless --frames 5 --report - --data-dir " + data.string());
  ASSERT_EQ(r.exit_code, 0);
  auto j = nlohmann::json::parse(r.out);
  // The replaced store is reported once, and the start still succeeds with exit code 0.
  ASSERT_EQ(j["errors"].size(), 1u);
  int kept = 0;
  // The set-aside file is matched by the start of its name, as anything may follow. Exactly one
  // must exist, so the player's old file is kept and not deleted.
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename().string().find("prefs.sqlite.corrupt") == 0) ++kept;
  EXPECT_EQ(kept, 1);
  fs::remove_all(data);
}

}  // namespace
