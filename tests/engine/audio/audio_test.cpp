/*
 * Plays generated sound files through AudioSource components and compares their state with the
 * expected one. A source asks the World's AudioSystem for its clip and a channel, and the same
 * tests run in silent, device and automatic mode, which must give the same answers. Tests about
 * when a sound ends run in silent mode, where step_frame moves the clock. The driver variable must
 * be set before the system is added, and the files are written to a scratch root for each test.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace bc {
namespace {

// WAV and Ogg store numbers with the low byte first; writing byte by byte keeps that independent
// of the host's byte order.
void put16(std::ofstream& o, uint16_t v) { o.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
void put32(std::ofstream& o, uint32_t v) {
  put16(o, v & 0xffff);
  put16(o, v >> 16);
}

/// A mono 16-bit PCM WAV of `frames` samples of a quiet square wave.
void write_wav(const std::filesystem::path& file, int rate, int frames) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream o(file, std::ios::binary);
  // Two bytes per sample, so 4000 frames give 8000 bytes.
  uint32_t data = static_cast<uint32_t>(frames) * 2;
  o.write("RIFF", 4);
  // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
  // the data chunk's header make 36.
  put32(o, 36 + data);
  o.write("WAVE", 4);
  o.write("fmt ", 4);
  // The format chunk has 16 bytes: format 1 for PCM, one channel, the sample rate, bytes per
  // second, bytes per frame and bits per sample. The byte rate is rate * 2 because a mono frame is
  // 2 bytes.
  put32(o, 16);
  put16(o, 1);
  put16(o, 1);
  put32(o, rate);
  put32(o, rate * 2);
  put16(o, 2);
  put16(o, 16);
  o.write("data", 4);
  put32(o, data);
  // The sign flips every 20 samples. The cast keeps the two's complement bits of -1000.
  for (int i = 0; i < frames; ++i) put16(o, static_cast<uint16_t>((i / 20) % 2 ? 1000 : -1000));
}

/// Two Ogg pages: the Vorbis identification header, then a last page whose granule position
/// says how many samples the stream holds. Enough for the header reader, not for a decoder.
void write_ogg_header(const std::filesystem::path& file, int rate, uint64_t samples) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream o(file, std::ios::binary);
  auto page = [&](uint64_t granule, const std::string& packet) {
    o.write("OggS", 4);
    o.put(0);
    o.put(0);
    put32(o, static_cast<uint32_t>(granule));
    put32(o, static_cast<uint32_t>(granule >> 32));
    put32(o, 1);
    put32(o, 0);
    put32(o, 0);  // serial, sequence, checksum
    // One segment per page, with its length in the single byte that follows. This holds for
    // packets shorter than 255 bytes, as both are here.
    o.put(1);
    o.put(static_cast<char>(packet.size()));
    o.write(packet.data(), static_cast<std::streamsize>(packet.size()));
  };
  std::string id("\x01vorbis", 7);
  id += std::string(4, '\0');  // version
  id += '\x02';                // channels
  id += std::string{static_cast<char>(rate & 0xff), static_cast<char>((rate >> 8) & 0xff),
                    static_cast<char>((rate >> 16) & 0xff), static_cast<char>(rate >> 24)};
  id += std::string(13, '\0');  // bitrates, block sizes, framing
  page(0, id);
  // The length comes from this position divided by the rate, so the packet's content can be zeros.
  page(samples, std::string(8, '\0'));
}

// The parameter is the mode handed to the AudioSystem, so each TEST_P runs once per mode.
class AudioTest : public ::testing::TestWithParam<AudioMode> {
 protected:
  void SetUp() override {
    // SDL looks at this variable when audio is opened, so it comes before add_audio_system. The
    // dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    register_audio_types();
    log::set_echo(false);
    log::clear_errors();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("bc_audio_") + info->name();
    // Names of parameterised tests contain a slash, which would otherwise turn into a nested
    // directory.
    std::replace(name.begin(), name.end(), '/', '_');
    root_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root_);
    resources::set_roots({root_});
    write_wav(root_ / "sounds/long.wav", 8000, 16000);  // 2 s
    write_wav(root_ / "sounds/beep.wav", 8000, 4000);   // 0.5 s
    add_audio_system(world, AudioOptions{GetParam()});
    // Owned by the World; valid for as long as the fixture's world is.
    audio = world.system<AudioSystem>();
  }
  void TearDown() override {
    log::set_echo(true);
    std::filesystem::remove_all(root_);
  }

  // Makes a source that is set up but not yet playing. An empty clip path suits tests that use
  // one-shots alone.
  AudioSource* source(const std::string& clip, bool loop = false) {
    GameObject* o = world.create_object("speaker");
    auto* s = o->add_component<AudioSource>();
    s->set_loop(loop);
    s->set_clip(clip);
    return s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step_frame(0.1);
  }
  // Counts matching messages, so that a test can demand exactly one. Callers include the quotes in
  // the text to match the whole name.
  [[nodiscard]] int errors_naming(const std::string& part) const {
    int n = 0;
    for (const auto& e : log::errors()) n += e.find(part) != std::string::npos;
    return n;
  }

  std::filesystem::path root_;
  World world;
  AudioSystem* audio = nullptr;
};

// Every mode: the silent bookkeeping and the mixer on the dummy driver must agree.
INSTANTIATE_TEST_SUITE_P(Modes, AudioTest, ::testing::Values(AudioMode::Silent, AudioMode::Device, AudioMode::Auto),
                         [](const auto& info) {
                           // The names end up in the test names, where googletest allows no
                           // punctuation such as dashes.
                           return std::string(info.param == AudioMode::Silent   ? "silent"
                                              : info.param == AudioMode::Device ? "device"
                                                                                : "auto");
                         });

// Automatic mode counts as silent here too: with the dummy driver selected it does not open the
// device.
TEST_P(AudioTest, OpensTheDeviceOnlyWhenAskedUnderTheDummyDriver) {
  EXPECT_EQ(audio->silent(), GetParam() != AudioMode::Device);
  EXPECT_TRUE(log::errors().empty());
}

// The bare path, the @ form and the clip reference must lead to the same object, not just to equal
// ones. A path that already has its extension is accepted as well. The length is 4000 samples /
// 8000 Hz = 0.5 s.
TEST_P(AudioTest, ClipsLoadOnceWithTheirLength) {
  auto a = audio->clip("sounds/beep");
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->length(), 0.5f);
  EXPECT_EQ(a->frequency(), 8000);
  EXPECT_EQ(a->channels(), 1);
  EXPECT_EQ(audio->clip("@sounds/beep"), a);
  EXPECT_EQ(AudioClipRef("@sounds/beep").get(), a);
  EXPECT_FLOAT_EQ(audio->clip("sounds/long.wav")->length(), 2.0f);
}

// Paused and stopped both read as not playing; is_paused() tells them apart, and stop() clears it.
TEST_P(AudioTest, PlayPauseStop) {
  AudioSource* s = source("sounds/long");
  EXPECT_FALSE(s->is_playing());
  s->play();
  EXPECT_TRUE(s->is_playing());
  s->pause();
  EXPECT_FALSE(s->is_playing());
  EXPECT_TRUE(s->is_paused());
  s->unpause();
  EXPECT_TRUE(s->is_playing());
  s->play();  // restart while playing
  EXPECT_TRUE(s->is_playing());
  s->stop();
  EXPECT_FALSE(s->is_playing());
  EXPECT_FALSE(s->is_paused());
}

// One-shots belong to the source that started them. Stopping s ends its two and leaves the other's
// running, so the system's total is 1.
TEST_P(AudioTest, OneShotsPlayOverTheSourceAndStopWithIt) {
  AudioSource* s = source("");
  s->play_one_shot("sounds/long", 0.5f);
  s->play_one_shot("@sounds/long");
  EXPECT_EQ(s->one_shots_playing(), 2);
  EXPECT_FALSE(s->is_playing()) << "one-shots are not the source's own clip";
  AudioSource* other = source("");
  other->play_one_shot("sounds/long");
  s->stop();
  EXPECT_EQ(s->one_shots_playing(), 0);
  EXPECT_EQ(other->one_shots_playing(), 1);
  EXPECT_EQ(audio->effects_playing(), 1);
}

// Three requests more than there are channels are dropped without an error. No frame runs, so no
// channel can fall free in between.
TEST_P(AudioTest, EffectChannelsRunOutQuietly) {
  AudioSource* s = source("");
  for (int i = 0; i < AudioSystem::kEffectChannels + 3; ++i) s->play_one_shot("sounds/long");
  EXPECT_EQ(s->one_shots_playing(), AudioSystem::kEffectChannels);
  EXPECT_TRUE(log::errors().empty());
}

// Setting the clip that is already set must not interrupt it. A different clip stops the sound,
// and the new one stays silent until play() is called.
TEST_P(AudioTest, SwappingTheClipOfALoopingSource) {
  write_wav(root_ / "sounds/engine2.wav", 8000, 8000);
  AudioSource* s = source("sounds/long", true);
  s->play();
  s->set_clip("sounds/long");  // the same clip: plays on
  EXPECT_TRUE(s->is_playing());
  s->set_clip("@sounds/engine2");
  EXPECT_FALSE(s->is_playing()) << "the old clip stops";
  s->play();
  EXPECT_TRUE(s->is_playing());
  // The stored path has lost the leading @.
  EXPECT_EQ(s->clip().path, "sounds/engine2");
  s->set_clip({});
  EXPECT_FALSE(s->is_playing());
}

// Four calls run into the missing file, counting set_clip in source(), yet its path is logged
// once.
TEST_P(AudioTest, MissingClipLogsItsPathOnceAndPlaysNothing) {
  AudioSource* s = source("sounds/nothing_here", true);
  s->play();
  s->play();
  s->play_one_shot("sounds/nothing_here");
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(s->one_shots_playing(), 0);
  EXPECT_EQ(errors_naming("\"sounds/nothing_here\""), 1);
}

// The file exists but cannot be read as a sound, which is handled like a missing one: null and a
// single error.
TEST_P(AudioTest, BrokenFileLogsItsPath) {
  std::filesystem::create_directories(root_ / "sounds");
  std::ofstream(root_ / "sounds/junk.wav") << "not a sound at all";
  EXPECT_EQ(audio->clip("sounds/junk"), nullptr);
  EXPECT_EQ(errors_naming("\"sounds/junk\""), 1);
}

// The refusal is logged with the object's name, as the clip itself is fine.
TEST_P(AudioTest, DisabledSourceDoesNotPlay) {
  AudioSource* s = source("sounds/long");
  s->set_enabled(false);
  s->play();
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(errors_naming("\"speaker\""), 1);
}

// play_on_awake takes effect each time the object becomes active, not just on the first occasion.
// The source without it loads the same clip and stays silent.
TEST_P(AudioTest, SceneDataFieldsAndPlayOnAwake) {
  auto roots = world.build_objects(nlohmann::json::parse(R"({"objects": [{"name": "music", "components": [
      {"type": "AudioSource", "clip": "@sounds/long", "volume": 0.4, "loop": true, "mute": true, "play_on_awake": true}]},
      {"name": "quiet", "components": [{"type": "AudioSource", "clip": "@sounds/long", "play_on_awake": false}]}]})"),
                                   "test-scene");
  ASSERT_EQ(roots.size(), 2u);
  auto* music = roots[0]->get_component<AudioSource>();
  EXPECT_EQ(music->clip().path, "sounds/long");
  EXPECT_FLOAT_EQ(music->volume(), 0.4f);
  EXPECT_TRUE(music->loop());
  EXPECT_TRUE(music->mute());
  EXPECT_TRUE(music->is_playing());
  EXPECT_FALSE(roots[1]->get_component<AudioSource>()->is_playing());
  roots[0]->set_active(false);
  EXPECT_FALSE(music->is_playing()) << "deactivating stops the sound";
  roots[0]->set_active(true);
  EXPECT_TRUE(music->is_playing()) << "and activating plays it again";
}

// Each round takes up the full number of source channels with looping sounds, which do not end by
// themselves. The second round can play only if the first gave its channels back.
TEST_P(AudioTest, DestroyedSourceGivesBackItsChannel) {
  for (int round = 0; round < 3; ++round) {
    std::vector<AudioSource*> all;
    for (int i = 0; i < AudioSystem::kSourceChannels; ++i) {
      all.push_back(source("sounds/long", true));
      all.back()->play();
      EXPECT_TRUE(all.back()->is_playing());
    }
    for (auto* s : all) world.destroy(&s->game_object());
    // Destroyed objects are freed at the end of a frame, so one has to pass before the next round.
    frames(1);
  }
  EXPECT_TRUE(log::errors().empty());
}

// With a driver SDL does not know, opening the device fails and the system falls back to silent
// mode without an error, although a device was asked for.
TEST(AudioWithoutDevice, RunsSilentWithoutErrors) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  register_audio_types();
  log::clear_errors();
  {
    // The inner scope destroys the World before the errors are counted, so a message logged on the
    // way down would fail the test as well.
    World world;
    add_audio_system(world, AudioOptions{AudioMode::Device});
    EXPECT_TRUE(world.system<AudioSystem>()->silent());
    auto* s = world.create_object("speaker")->add_component<AudioSource>();
    s->set_clip("sounds/none");  // no roots needed: a missing clip is the only error
    s->play();
    EXPECT_FALSE(s->is_playing());
  }
  ASSERT_EQ(log::errors().size(), 1u);
  EXPECT_NE(log::errors()[0].find("sounds/none"), std::string::npos);
  // The variable belongs to the whole process, so the usual driver is put back for what runs
  // later.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Silent bookkeeping follows the World's clock, so its ends are exact and testable.
class SilentAudioTest : public AudioTest {};
// A suite of its own, so that these tests run with the silent mode alone and not with the three
// modes above.
INSTANTIATE_TEST_SUITE_P(Silent, SilentAudioTest, ::testing::Values(AudioMode::Silent));

// The checks at 0.4 s and 0.6 s stand clear of the end at 0.5 s, where rounding of the 0.1 s steps
// could tip the result. The one-shot ends by the same clock as the source's own clip.
TEST_P(SilentAudioTest, ClipsEndAfterTheirLengthUnlessTheyLoop) {
  AudioSource* once = source("sounds/beep");
  AudioSource* looped = source("sounds/beep", true);
  once->play();
  looped->play();
  once->play_one_shot("sounds/beep");
  frames(4);  // 0.4 s
  EXPECT_TRUE(once->is_playing());
  EXPECT_EQ(once->one_shots_playing(), 1);
  frames(2);  // 0.6 s
  EXPECT_FALSE(once->is_playing());
  EXPECT_EQ(once->one_shots_playing(), 0);
  EXPECT_TRUE(looped->is_playing());
}

// 0.3 s before the pause and 0.1 s after it make 0.4 s, short of the 0.5 s clip. The second spent
// paused would have ended it.
TEST_P(SilentAudioTest, PausedTimeDoesNotCount) {
  AudioSource* s = source("sounds/beep");
  s->play();
  frames(3);
  s->pause();
  frames(10);
  s->unpause();
  frames(1);  // 0.4 s played
  EXPECT_TRUE(s->is_playing());
  frames(2);
  EXPECT_FALSE(s->is_playing());
}

// Six frames are 0.6 s of unscaled time, so the 0.5 s clip ends although scaled time stands still.
TEST_P(SilentAudioTest, TimeScaleDoesNotSlowSound) {
  AudioSource* s = source("sounds/beep");
  s->play();
  world.set_time_scale(0);
  frames(6);
  EXPECT_FALSE(s->is_playing());
}

// The length is read from the headers without decoding: 66150 samples / 44100 Hz = 1.5 s.
TEST_P(SilentAudioTest, OggVorbisLengthFromItsHeaders) {
  write_ogg_header(root_ / "sounds/music.ogg", 44100, 22050 * 3);
  auto c = audio->clip("sounds/music");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->frequency(), 44100);
  EXPECT_EQ(c->channels(), 2);
  EXPECT_FLOAT_EQ(c->length(), 1.5f);
}

}  // namespace
}  // namespace bc
