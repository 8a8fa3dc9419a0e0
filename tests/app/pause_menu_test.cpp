// The run's pause panel, played headless: it pops up over the stopped world and comes to rest
// at its designed size; its RESTART starts the run again on the chosen map, unpaused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Played {
  nlohmann::json report;
  std::string log;
};

Played play(const std::string& script, int frames) {
  fs::path dir = fs::temp_directory_path() / ("bonecrash-pause-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "input.txt") << script;
  std::string cmd = std::string(BONECRASH_BINARY) + " --headless --seed 5 --size 1280x720 --data-dir " +
                    (dir / "data").string() + " --input-script " + (dir / "input.txt").string() + " --frames " +
                    std::to_string(frames) + " --pref selectMap=7 --report " + (dir / "report.json").string() +
                    " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  Played p;
  std::ifstream in(dir / "report.json");
  p.report = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  std::ifstream log(dir / "data" / "bonecrash.log");
  std::stringstream s;
  s << log.rdbuf();
  p.log = s.str();
  fs::remove_all(dir);
  return p;
}

const nlohmann::json* control(const nlohmann::json& r, const std::string& label) {
  for (const auto& c : r["ui"]["controls"])
    if (c["label"] == label) return &c;
  return nullptr;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

constexpr const char* kPause =
    "t=1.5 tap label=PLAY\n"
    "t=4 key_down key=escape\n"
    "t=4.05 key_up key=escape\n";

TEST(PauseMenu, PopsUpToItsOwnSizeWhileTheWorldStandsStill) {
  Played p = play(kPause, 300);  // a second after the pause
  ASSERT_TRUE(p.report.contains("ui")) << "no report";
  const nlohmann::json* resume = control(p.report, "RESUME");
  ASSERT_NE(resume, nullptr) << p.report["ui"]["controls"].dump(1);
  // 420 x 120 canvas units at 720 / 1080 pixels a unit.
  EXPECT_EQ((*resume)["rect"][2], 280);
  EXPECT_EQ((*resume)["rect"][3], 80);
}

TEST(PauseMenu, RestartPlaysTheRunAgainUnpaused) {
  Played p = play(std::string(kPause) + "t=5 tap label=RESTART\n", 420);
  ASSERT_TRUE(p.report.contains("ui")) << "no report";
  EXPECT_TRUE(p.report["errors"].empty()) << p.report["errors"].dump(1);
  EXPECT_EQ(p.report["scene"], "SampleScene");
  EXPECT_EQ(count(p.log, "scene: \"SampleScene\" loaded"), 2) << p.log;
  EXPECT_EQ(control(p.report, "RESUME"), nullptr) << "the pause panel is gone";
  EXPECT_NE(control(p.report, "HOLD"), nullptr) << "the launch control is back";
}

}  // namespace
