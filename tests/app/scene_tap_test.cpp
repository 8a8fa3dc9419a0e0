// Scene objects a player taps (the hazard slots' rings in the placement view) carry a label:
// the UI report lists them with the controls, and input scripts tap them by it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/map_counts.h"
#include "support/scripted_play.h"

namespace {

nlohmann::json play(const std::string& script, int frames, const std::string& flags = "--size 1280x720") {
  return game_test::play_script(script, flags + " --frames " + std::to_string(frames)).report;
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

// On a screen narrower than 16:9 the placement view widens, so every map still shows all its
// slots (at 4:3 the third slot of most maps lay off the screen's right edge).
struct PlacementCase {
  std::string size;
  int map;
};

class PlacementView : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementView, ShowsEverySlotOfTheMap) {
  const PlacementCase& c = GetParam();
  nlohmann::json r = play("frame=120 tap label=HAZARDS\n", 300,
                          "--size " + c.size + " --scene SampleScene --pref Save_MapPlay=" + std::to_string(c.map));
  ASSERT_TRUE(r.contains("ui")) << "no report";
  EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump(1);
  EXPECT_EQ(paths_labelled(r, "+").size(), 3u) << "slots on screen at " << c.size << " on map " << c.map;
}

std::vector<PlacementCase> placement_cases() {
  std::vector<PlacementCase> all;
  for (int m = 0; m < kMapCount; ++m) all.push_back({"960x720", m});
  for (int m : {0, 10}) all.push_back({"480x720", m});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Screens, PlacementView, testing::ValuesIn(placement_cases()),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                           return "map" + std::to_string(info.param.map) + "_" +
                                  info.param.size.substr(0, info.param.size.find('x'));
                         });

}  // namespace
