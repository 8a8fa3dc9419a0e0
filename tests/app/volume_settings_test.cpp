// The settings panel's volume sliders, played headless as a player would: the music slider
// dragged with the pointer, the effects slider stepped with the keyboard through the focus.
// The store keeps the new values and the sound controller's sources play at them at once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/scripted_play.h"

namespace {

nlohmann::json play(const std::string& script, const std::string& args) {
  return game_test::play_script(script, "--size 1280x720 " + args).report;
}

TEST(VolumeSettings, DraggedAndSteppedValuesAreStoredAndHeard) {
  // At 1280 x 720 the music slider spans x 657..910: x = 720 is a quarter along.
  const std::string script =
      "t=1.5 tap label=SETTINGS\n"
      "t=2.5 pointer_down ui=#Canvas/Settings/MusicVolume\n"
      "t=2.6 pointer_move x=720 y=300\n"
      "t=2.7 pointer_up\n"
      // Keys: the focus starts on SOUND ON; right is its slider, then two steps down.
      "t=3.0 key_down key=right\nt=3.05 key_up key=right\n"
      "t=3.2 key_down key=left\nt=3.25 key_up key=left\n"
      "t=3.4 key_down key=left\nt=3.45 key_up key=left\n";
  nlohmann::json r = play(script, "--frames 260 --pref sound_volume=100");
  ASSERT_TRUE(r.contains("prefs")) << "no report";
  EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump(1);
  ASSERT_TRUE(r["prefs"].contains("music_volume")) << r["prefs"].dump(1);
  const int music = r["prefs"]["music_volume"].get<int>();
  EXPECT_NEAR(music, 25, 2) << "the drag sets the value under the pointer";
  EXPECT_EQ(r["prefs"]["sound_volume"], 80) << "two steps of 10 down from 100";
  ASSERT_TRUE(r["sound"].is_object()) << r.dump(1);
  EXPECT_FLOAT_EQ(r["sound"]["music"].get<float>(), static_cast<float>(music) / 100.0f);
  EXPECT_FLOAT_EQ(r["sound"]["effects"].get<float>(), 0.8f);
  // The panel shows the values it keeps.
  bool shown = false;
  for (const auto& t : r["ui"]["texts"]) shown = shown || t["text"] == "SOUND 80";
  EXPECT_TRUE(shown) << r["ui"]["texts"].dump(1);
}

TEST(VolumeSettings, AGamepadStepsFromTheStoredValue) {
  // A stored 0 is where the slider starts: one step to the right is 10, heard at once.
  const std::string script =
      "t=1.5 tap label=SETTINGS\n"
      "t=2.0 pad_down button=dpad_down\nt=2.05 pad_up button=dpad_down\n"    // MUSIC ON
      "t=2.2 pad_down button=dpad_right\nt=2.25 pad_up button=dpad_right\n"  // its slider
      "t=2.4 pad_down button=dpad_right\nt=2.45 pad_up button=dpad_right\n";
  nlohmann::json r = play(script, "--frames 200 --pref music_volume=0");
  ASSERT_TRUE(r.contains("prefs")) << "no report";
  EXPECT_EQ(r["prefs"]["music_volume"], 10);
  EXPECT_FLOAT_EQ(r["sound"]["music"].get<float>(), 0.1f);
}

}  // namespace
