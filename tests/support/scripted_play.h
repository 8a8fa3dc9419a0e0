#pragma once
// Plays the game binary headless from an input script, as a player would, in a data folder of
// its own, and reads back its report and log: for tests that drive screens by taps and keys.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace game_test {

struct ScriptedPlay {
  nlohmann::json report;  // null when the game wrote none
  std::string log;
};

/// `flags`: the rest of the command line (frames, screen size, scene, prefs). The game must
/// exit 0; the folder is removed afterwards.
inline ScriptedPlay play_script(const std::string& script, const std::string& flags) {
  namespace fs = std::filesystem;
  static int plays = 0;
  const fs::path dir =
      fs::temp_directory_path() / ("bonecrash-play-" + std::to_string(getpid()) + "-" + std::to_string(++plays));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "input.txt") << script;
  const std::string cmd = std::string(BONECRASH_BINARY) + " --headless --seed 5 --data-dir " + (dir / "data").string() +
                          " --input-script " + (dir / "input.txt").string() + " --pref selectMap=7 --report " +
                          (dir / "report.json").string() + " " + flags + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  ScriptedPlay played;
  std::ifstream in(dir / "report.json");
  played.report = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  std::ifstream log(dir / "data" / "bonecrash.log");
  std::stringstream text;
  text << log.rdbuf();
  played.log = text.str();
  fs::remove_all(dir);
  return played;
}

}  // namespace game_test
