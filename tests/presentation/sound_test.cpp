/*
 * Drives the sound controller over a silent audio system and checks clips, volumes, one-shots and
 * loops on its AudioSources. make_controller builds one controller with four child sources, and
 * the static calls then reach it through controll_sound::instance. Settings come from the shared
 * PrefStore, so a test that needs stored values writes them before it makes the controller. A
 * source's volume is the level asked for times the stored percentage, and music is lowered further
 * while a feed plays.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_feed.h"
#include "engine/audio/register.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "presentation/controll_sound.h"
#include "presentation/register.h"

namespace {

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    // Types are registered once for the whole process, although SetUp runs before each test.
    static bool once = [] {
      bc::register_audio_types();
      register_presentation_types();
      return true;
    }();
    (void)once;
    bc::log::set_echo(false);
    bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
    // The preference store and the controller instance outlive a test, so both are cleared here.
    // Otherwise one test's volumes, switches or controller would carry over to the next.
    bc::PrefStore::instance().close();
    bc::PrefStore::instance().remove_all();
    controll_sound::instance.reset();
  }
  void TearDown() override { bc::log::set_echo(true); }

  // May be called more than once in a test, to imitate a relaunch or a rival controller. Returns
  // the new root's controller, or null when the scene produced no root.
  controll_sound* make_controller() {
    bc::AudioOptions silent;
    silent.mode = bc::AudioMode::Silent;
    // A later call in the same world reuses the audio system already there.
    if (!world.system<bc::AudioSystem>()) bc::add_audio_system(world, silent);
    // All four sources have play_on_awake off, so whatever is heard was started by the controller.
    // The "#S/..." entries refer to the children by their path under the root.
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [{"name": "S",
      "components": [{"type": "controll_sound", "musicSource": "#S/Music", "effectSourse": "#S/Effects",
                      "xeLoop": "#S/Loop", "Itemlaze": "#S/Engine"}],
      "children": [
        {"name": "Music", "components": [{"type": "AudioSource", "loop": true, "play_on_awake": false}]},
        {"name": "Effects", "components": [{"type": "AudioSource", "play_on_awake": false}]},
        {"name": "Loop", "components": [{"type": "AudioSource", "loop": true, "play_on_awake": false}]},
        {"name": "Engine", "components": [{"type": "AudioSource", "loop": true, "play_on_awake": false}]}]}]})");
    auto roots = world.build_objects(scene, "sound-test");
    return roots.empty() ? nullptr : roots[0]->get_component<controll_sound>();
  }

  bc::World world;
};

TEST_F(Sound, EffectTableComesFromTheManifestWithItsVariants) {
  controll_sound* s = make_controller();
  ASSERT_NE(s, nullptr);
  // The checks below index as far as entry 28, so a shorter table must end the test here.
  ASSERT_EQ(s->lstSound.size(), 31u);
  EXPECT_EQ(s->lstSound[2].lstClip.size(), 3u);   // bone cracks
  EXPECT_EQ(s->lstSound[25].lstClip.size(), 6u);  // hard impacts
  EXPECT_EQ(s->lstSound[28].lstClip.size(), 2u);  // wrecks
  // An index beyond the variants plays the last one; an effect with one clip always plays it.
  EXPECT_EQ(s->pick(EffectName::XuongGay, 7), &s->lstSound[2].lstClip.back());
  EXPECT_EQ(s->pick(EffectName::XuongGay, 1), &s->lstSound[2].lstClip[1]);
  // With a single clip, index 3 falls back to clip 0.
  EXPECT_EQ(s->pick(EffectName::win, 3), &s->lstSound[1].lstClip[0]);
  EXPECT_TRUE(bc::log::errors().empty());
}

TEST_F(Sound, FreshInstallPlaysMusicAndEffects) {
  controll_sound* s = make_controller();
  EXPECT_FALSE(s->musicOff);
  EXPECT_FALSE(s->effectOff);
  // Nothing has asked for music yet: the controller starts it by itself when the scene is built.
  EXPECT_TRUE(s->musicSource->is_playing());
  controll_sound::Play2D(EffectName::coin, 0, 1.0f);
  EXPECT_EQ(s->effectSourse->one_shots_playing(), 1);
}

// First the conversion of stored values to factors, then its effect on each kind of source.
// Percentages are held to 0 to 100, so 250 gives 1.0 and -20 gives 0.0, and a missing value counts
// as full volume.
TEST_F(Sound, VolumeSettingsScaleMusicEffectsAndLoops) {
  struct Case {
    int stored;  // -1: not stored
    float factor;
  } cases[] = {{-1, 1.0f}, {100, 1.0f}, {40, 0.4f}, {0, 0.0f}, {250, 1.0f}, {-20, 0.0f}};
  for (const Case& c : cases) {
    bc::PrefStore::instance().remove_all();
    if (c.stored != -1) bc::PrefStore::instance().set_int("sound_volume", c.stored);
    EXPECT_FLOAT_EQ(controll_sound::volume_setting("sound_volume"), c.factor) << c.stored;
  }
  bc::PrefStore::instance().remove_all();
  bc::PrefStore::instance().set_int("music_volume", 25);
  bc::PrefStore::instance().set_int("sound_volume", 50);
  controll_sound* s = make_controller();
  ASSERT_NE(s, nullptr);
  controll_sound::PlayMusic(0);
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 0.25f);
  // 0.8 asked for times the stored 50 percent gives 0.4.
  controll_sound::Play2D(EffectName::coin, 0, 0.8f);
  EXPECT_FLOAT_EQ(s->effectSourse->volume(), 0.4f);
  controll_sound::Play2DLoopItem(3, true);
  EXPECT_FLOAT_EQ(s->Itemlaze->volume(), 0.5f);
}

// Both switches are turned off, checked in the store, and then read back by a second controller.
TEST_F(Sound, SwitchesAreStoredAndRestored) {
  controll_sound* s = make_controller();
  s->clickMusicMain();
  s->clickSoundMain();
  EXPECT_FALSE(s->musicSource->is_playing()) << "music stops at once";
  EXPECT_EQ(bc::PrefStore::instance().get_string("is_saved"), "true");
  EXPECT_EQ(bc::PrefStore::instance().get_int("music_off"), 1);
  EXPECT_EQ(bc::PrefStore::instance().get_int("sound_off"), 1);
  controll_sound::Play2D(EffectName::coin, 0, 1.0f);
  EXPECT_EQ(s->effectSourse->one_shots_playing(), 0) << "no one-shot while effects are off";

  // The next launch reads them back: no music at start.
  world.destroy(&s->game_object());
  world.step_frame(1.0 / 60);
  controll_sound::instance.reset();
  controll_sound* again = make_controller();
  EXPECT_TRUE(again->musicOff);
  EXPECT_TRUE(again->effectOff);
  EXPECT_FALSE(again->musicSource->is_playing());
  // The call returns the new "off" state, so false means that music is on again.
  EXPECT_FALSE(controll_sound::TurnOnOffMusic());
  EXPECT_TRUE(again->musicSource->is_playing()) << "music switched on starts again";
}

TEST_F(Sound, EngineLoopByVehicleNumberAndItsStop) {
  controll_sound* s = make_controller();
  controll_sound::Play2DLoopItem(15, true);
  EXPECT_EQ(s->Itemlaze->clip(), s->musicClips[15]);
  // Guards the comparison above, which two empty names would also satisfy.
  EXPECT_FALSE(s->musicClips[15].empty());
  EXPECT_TRUE(s->Itemlaze->is_playing());
  // Effects switched off while the loop runs: it runs on until its next stop.
  controll_sound::TurnOnOffEffect();
  EXPECT_TRUE(s->Itemlaze->is_playing());
  // Effects are switched on again, so the stop below is tested under normal conditions.
  controll_sound::TurnOnOffEffect();
  // The stop names vehicle 1 while the loop of 15 is running: the number does not have to match.
  // The clip is cleared as well as stopped.
  controll_sound::Play2DLoopItem(1, false);
  EXPECT_FALSE(s->Itemlaze->is_playing());
  EXPECT_TRUE(s->Itemlaze->clip().empty());
}

TEST_F(Sound, PauseStopsEveryEffect) {
  controll_sound* s = make_controller();
  controll_sound::Play2D(EffectName::coin, 0, 1.0f);
  controll_sound::Play2D(EffectName::win, 0, 1.0f);
  // Names an effect that is not playing, yet both running one-shots end: the argument does not
  // select which ones stop.
  controll_sound::Pause2D(EffectName::button_click, 0);
  EXPECT_EQ(s->effectSourse->one_shots_playing(), 0);
}

// A video's sound (a feed) over a frozen game: the music falls to a quarter of the stored
// volume on the real clock, a slider moved meanwhile stays ducked, and the music comes back
// once the feed stops. The stored volume is never touched.
TEST_F(Sound, MusicStepsBackWhileAVideosSoundPlays) {
  // An endless feed. It fills two samples per frame, left and right, and always reports the full
  // count, so it ends only through stop_feed.
  struct Tone : bc::AudioFeed {
    int pull(int16_t* out, int frames) override {
      std::fill(out, out + frames * 2, int16_t{1000});
      return frames;
    }
  };
  bc::PrefStore::instance().set_int("music_volume", 80);
  controll_sound* s = make_controller();
  ASSERT_NE(s, nullptr);
  // Frozen game time shows that the fade runs on real time; a fade on scaled time would never
  // move.
  world.set_time_scale(0);
  // Adding 0.5 rounds to the nearest whole step, so 0.1 s is 6 steps even if the product falls
  // just short of 6.
  auto frames = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) world.step_frame(1.0 / 60);
  };
  frames(0.5);
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 0.8f) << "no video: the stored level";

  auto* audio = world.system<bc::AudioSystem>();
  const int channel = audio->play_feed(std::make_shared<Tone>(), 1.0f);
  ASSERT_GE(channel, 0);
  EXPECT_EQ(audio->feeds_playing(), 1);
  // After 0.1 s the volume is between 0.8 and its ducked level. By 0.4 s it has reached 0.8 × 0.25
  // = 0.2.
  frames(0.1);
  EXPECT_LT(s->musicSource->volume(), 0.8f) << "falling";
  EXPECT_GT(s->musicSource->volume(), 0.2f) << "not at once";
  frames(0.3);
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 0.2f);

  bc::PrefStore::instance().set_int("music_volume", 40);
  // Applies the new setting to the playing source at once: 0.4 × 0.25 = 0.1, with no step in
  // between.
  controll_sound::apply_volumes();
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 0.1f) << "a new setting is heard ducked";
  controll_sound::PlayMusic(0);
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 0.1f) << "a restarted tune too";

  audio->stop_feed(channel);
  EXPECT_EQ(audio->feeds_playing(), 0);
  // The fall was over within 0.4 s, but 0.5 s is not enough for the rise, which is complete by 1.1
  // s.
  frames(0.5);
  EXPECT_GT(s->musicSource->volume(), 0.1f) << "rising";
  EXPECT_LT(s->musicSource->volume(), 0.4f) << "more slowly than it fell";
  frames(0.6);
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 0.4f);
  EXPECT_EQ(bc::PrefStore::instance().get_int("music_volume"), 40);
  EXPECT_TRUE(s->musicSource->is_playing());
  world.set_time_scale(1);
}

TEST_F(Sound, SecondControllerDestroysItself) {
  controll_sound* first = make_controller();
  make_controller();
  // The surplus controller is gone only after a step. The instance must still be the first one,
  // not the newcomer or empty.
  world.step_frame(1.0 / 60);
  EXPECT_EQ(controll_sound::instance.get(), first);
}

}  // namespace
