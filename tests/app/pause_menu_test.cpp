// The run's pause panel, played headless: it pops up over the stopped world and comes to rest
// at its designed size; its RESTART starts the run again on the chosen map, unpaused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/scripted_play.h"

namespace {

using Played = game_test::ScriptedPlay;

Played play(const std::string& script, int frames) {
  return game_test::play_script(script, "--size 1280x720 --frames " + std::to_string(frames));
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
