// Scene objects a player taps (the hazard slots' rings in the placement view) carry a label:
// the UI report lists them with the controls, and input scripts tap them by it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

nlohmann::json play(const std::string& script, int frames) {
  fs::path dir = fs::temp_directory_path() / ("bonecrash-scene-tap-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "input.txt") << script;
  std::string cmd = std::string(BONECRASH_BINARY) + " --headless --seed 5 --size 1280x720 --data-dir " + dir.string() +
                    " --input-script " + (dir / "input.txt").string() + " --frames " + std::to_string(frames) +
                    " --pref selectMap=7 --report " + (dir / "report.json").string() + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(dir / "report.json");
  nlohmann::json r = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  fs::remove_all(dir);
  return r;
}

std::vector<std::string> paths_labelled(const nlohmann::json& r, const std::string& label) {
  std::vector<std::string> out;
  for (const auto& c : r["ui"]["controls"])
    if (c["label"] == label) out.push_back(c["path"]);
  return out;
}

constexpr const char* kPlacementView =
    "t=1.5 tap label=PLAY\n"
    "t=3.5 tap label=HAZARDS\n";

TEST(SceneTaps, TheHazardSlotsAreListedAndTappedByTheirLabel) {
  nlohmann::json r = play(kPlacementView, 300);
  ASSERT_TRUE(r.contains("ui")) << "no report";
  EXPECT_EQ(paths_labelled(r, "+"),
            (std::vector<std::string>{"Simple Stairs0/slots/slot0", "Simple Stairs0/slots/slot1",
                                      "Simple Stairs0/slots/slot2"}));

  r = play(std::string(kPlacementView) + "t=5 tap index=1 label=+\n", 360);
  ASSERT_TRUE(r.contains("ui")) << "no report";
  EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump(1);
  EXPECT_EQ(paths_labelled(r, "BUY"), std::vector<std::string>{"Canvas/ItemShop/Preview/Buy"})
      << "the item shop opened";
  EXPECT_TRUE(paths_labelled(r, "+").empty()) << "under the shop no slot can be tapped";
}

}  // namespace
