/*
 * Tests the sound of videos from the ring buffer up to a player in a running world. Clips are made
 * in memory and served over loopback HTTP; a stream decodes them, and its sound is pulled either
 * directly by the test or through the audio system. The pictures follow the clock of the sound
 * that was pulled, so the tests compare both. A post-mix hook collects what the mixer sends out,
 * and the power at the clip's tone frequency tells whether the tone is in it. Most waits have a
 * time limit, so that a hang ends as a failed expectation.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/register.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/sample_ring.h"
#include "engine/media/video_player.h"
#include "engine/media/video_stream.h"
#include "support/loopback_server.h"
#include "support/video_clip.h"

namespace {

using Server = test_support::LoopbackServer;
using Clock = std::chrono::steady_clock;

/// The power of one frequency in the first channel of interleaved samples (Goertzel).
double tone_power(const std::vector<int16_t>& s, int channels, int rate, double hz) {
  // The filter needs only this one factor for its frequency, so a single tone is measured without
  // a full Fourier transform.
  const double c = 2 * std::cos(2 * std::numbers::pi * hz / rate);
  double s1 = 0, s2 = 0;
  size_t n = 0;
  // Steps a whole frame at a time to stay in the first channel; n counts frames, not samples.
  for (size_t i = 0; i < s.size(); i += static_cast<size_t>(channels), ++n) {
    const double s0 = s[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // Dividing by n squared makes the result independent of the length: a steady sine of amplitude A
  // gives about A * A / 4. No samples give 0, not a division by zero.
  return n ? (s1 * s1 + s2 * s2 - c * s1 * s2) / (double(n) * double(n)) : 0;
}

void expect_tone(const std::vector<int16_t>& s, int channels, int rate, double hz) {
  // By that measure, a power of 1000 means an amplitude of about 63 out of 32767.
  const double at = tone_power(s, channels, rate, hz);
  EXPECT_GT(at, 1000.0) << "the tone is there";
  // None of these factors is a whole number, so harmonics of the tone do not fall on them. For 440
  // Hz they are 264, 748 and 1364 Hz.
  for (double other : {hz * 0.6, hz * 1.7, hz * 3.1})
    EXPECT_GT(at, 100 * tone_power(s, channels, rate, other)) << other;
}

/// Serves clips from a table of paths.
struct ClipServer {
  Server s;
  void serve(const std::string& path, std::string bytes) {
    // The handler owns its bytes, because requests come in after serve has returned.
    s.server.Get(path, [b = std::move(bytes)](const httplib::Request&, httplib::Response& r) {
      r.set_content(b, "video/x-matroska");
    });
  }
};

TEST(SampleRing, WrapsRefusesWhatDoesNotFitAndReadsSilenceWhenEmpty) {
  // Room for 4 frames of 2 channels, so 8 samples; writes and reads count in frames.
  bc::media::SampleRing ring(4, 2);
  const int16_t in[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(ring.write(in, 3), 3);
  // Two frames are offered, 7 8 and 9 10. Only the first fits; the rest is refused and nothing
  // stored is overwritten.
  EXPECT_EQ(ring.write(in + 6, 2), 1) << "one frame of room left";
  int16_t out[8] = {};
  // Takes out 1 to 4. The ring then holds 5 to 8, and the next write puts 1 to 4 behind them.
  EXPECT_EQ(ring.read(out, 2), 2);
  EXPECT_EQ(ring.write(in, 2), 2) << "written across the end of the buffer";
  EXPECT_EQ(ring.read(out, 4), 4);
  EXPECT_EQ(std::vector<int16_t>(out, out + 8), (std::vector<int16_t>{5, 6, 7, 8, 1, 2, 3, 4}));
  // The return value counts real frames only. The buffer still held 5 6 7 8 1 2 from the last
  // read, so the zeros must have been written by this one.
  EXPECT_EQ(ring.read(out, 3), 0);
  EXPECT_EQ(std::vector<int16_t>(out, out + 6), std::vector<int16_t>(6, 0)) << "an empty ring reads as silence";
}

// The stream alone, pulled as the mixer would: the tone comes out resampled to the output
// format, as long as the clip, and the pictures follow the sound's clock.
TEST(VideoStream, DecodesTheSoundTrackIntoTheOutputFormat) {
  struct Case {
    const char* name;
    test_support::ClipSpec clip;
    bc::AudioOutputFormat out;
  } cases[] = {
      {"no sound track", {.frames = 25}, {44100, 2}},
      {"48 kHz mono to 44.1 kHz stereo", {.frames = 25, .tone_hz = 440}, {44100, 2}},
      {"to 22.05 kHz mono", {.frames = 25, .tone_hz = 1000}, {22050, 1}},
  };
  ClipServer server;
  for (size_t i = 0; i < std::size(cases); ++i)
    server.serve("/c" + std::to_string(i) + ".mkv", test_support::make_clip(cases[i].clip));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    bc::media::VideoStream v(server.s.url("/c" + std::to_string(i) + ".mkv"), 64, 64, c.out);
    // Sized for the largest pull: 1024 frames with all their channels.
    std::vector<int16_t> heard, block(1024 * static_cast<size_t>(c.out.channels));
    double last_picture = -1, t = 0;
    // A limit, so that a stream that never finishes fails the test instead of hanging it.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (!v.finished() && Clock::now() < end) {
      const int n = v.sound()->pull(block.data(), 1024);
      // A pull may give fewer frames than asked for, so only the first n are kept; the rest of the
      // block is not part of the track.
      heard.insert(heard.end(), block.begin(), block.begin() + n * c.out.channels);
      // A clock of its own for clips without sound, about 23 ms a round at 44.1 kHz. Once there is
      // sound, the sound's clock decides which picture is due.
      t += 1024.0 / c.out.rate;
      bc::media::VideoFrame f;
      if (v.take_frame_due(v.has_sound() ? v.sound()->clock() : t, f)) {
        if (v.has_sound()) {
          EXPECT_LE(f.time, v.sound()->clock() + 1e-9) << "no picture ahead of its sound";
        }
        last_picture = f.time;
      }
      // Leaves the decoder time to refill. The loop still asks for sound much faster than real
      // time, so the test does not have to last as long as the clip.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(v.finished());
    EXPECT_FALSE(v.failed()) << v.error();
    EXPECT_EQ(v.frames_decoded(), 25);
    // Pictures come at 25 a second counting from 0, so the last of 25 is due at 0.96 s.
    EXPECT_NEAR(last_picture, 24 / 25.0, 1e-3);
    EXPECT_EQ(v.has_sound(), c.clip.tone_hz > 0);
    if (!v.has_sound()) {
      EXPECT_TRUE(heard.empty());
      continue;
    }
    // Samples divided by channels are frames, and frames divided by the rate are seconds.
    const double seconds = double(heard.size() / size_t(c.out.channels)) / c.out.rate;
    EXPECT_NEAR(seconds, 1.0, 0.05) << "as long as the clip";
    EXPECT_EQ(v.sound()->frames_heard(), int64_t(heard.size()) / c.out.channels);
    expect_tone(heard, c.out.channels, c.out.rate, c.clip.tone_hz);
    if (c.out.channels == 2) {
      int differ = 0;
      // Each comparison adds 0 or 1, so this counts the frames whose left and right samples
      // differ.
      for (size_t k = 0; k + 1 < heard.size(); k += 2) differ += heard[k] != heard[k + 1];
      EXPECT_EQ(differ, 0) << "a mono track plays on both sides";
    }
  }
}

/// What the mixer sends to the device, kept by a post-mix hook.
struct MixTap {
  // The hook runs on the audio thread while the test takes samples on its own, so both lock this.
  std::mutex m;
  std::vector<int16_t> samples;
  // Static because SDL_mixer calls a plain C function; the tap itself comes back through the user
  // pointer.
  static void hook(void* self, Uint8* stream, int len) {
    auto* t = static_cast<MixTap*>(self);
    std::lock_guard lock(t->m);
    auto* s = reinterpret_cast<int16_t*>(stream);
    // len is in bytes and a sample has two, hence the half.
    t->samples.insert(t->samples.end(), s, s + len / 2);
  }
  std::vector<int16_t> take() {
    std::lock_guard lock(m);
    // Leaves an empty list behind, so the next take returns only what was mixed since this one.
    return std::exchange(samples, {});
  }
};

class VideoPlayerSound : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be set before the audio device is opened, since SDL picks its driver at that point.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    bc::log::set_echo(false);
  }
  void TearDown() override {
    // The rule is static and a test may have set it to a lambda that refers to its own locals, so
    // it must not outlive the test.
    bc::VideoPlayer::sound_level = nullptr;
    bc::log::set_echo(true);
  }
  /// Steps the world in real time until the player finishes or `seconds` pass.
  static std::optional<bool> run(bc::World& world, std::optional<bool>& finished, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    // finished is a reference that the player's callback fills in during step_frame, which is how
    // the loop learns of the end.
    while (!finished && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const auto now = Clock::now();
      // Passes the time that really went by and not a nominal 5 ms, because a sleep can last
      // longer and the device pulls sound in real time.
      world.step_frame(std::chrono::duration<double>(now - last).count());
      last = now;
    }
    return finished;
  }
};

// Through the audio system, with a device (the dummy driver, pulled in real time) and running
// silent: the sound is pulled to its end either way, the pictures follow it, and with a device
// the tone is in the mix at the level the game's rule sets.
TEST_F(VideoPlayerSound, PlaysThroughTheMixerOrSilentToItsEnd) {
  struct Case {
    const char* name;
    bc::AudioMode mode;
    int tone_hz;
    float level;  // the game's rule
  } cases[] = {
      {"device", bc::AudioMode::Device, 440, 1.0f},
      {"device, muted by the game", bc::AudioMode::Device, 440, 0.0f},
      {"device, no sound track", bc::AudioMode::Device, 0, 1.0f},
      {"silent", bc::AudioMode::Silent, 440, 1.0f},
  };
  ClipServer server;
  server.serve("/tone.mkv", test_support::make_clip({.frames = 25, .tone_hz = 440}));
  server.serve("/mute.mkv", test_support::make_clip({.frames = 25}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bc::World world;
    bc::add_audio_system(world, {c.mode});
    auto* audio = world.system<bc::AudioSystem>();
    // Checked first because the mode decides which of the later expectations apply.
    ASSERT_EQ(audio->silent(), c.mode == bc::AudioMode::Silent);
    MixTap tap;
    if (!audio->silent()) Mix_SetPostMix(MixTap::hook, &tap);
    bc::VideoPlayer::sound_level = [&] { return c.level; };
    auto* player = world.create_object("video")->add_component<bc::VideoPlayer>();
    std::optional<bool> finished;
    player->on_finished = [&](bool ok) { finished = ok; };
    player->url = server.s.url(c.tone_hz ? "/tone.mkv" : "/mute.mkv");
    player->play();
    run(world, finished, 15);
    // The tap is declared after the world and is destroyed before it, so the hook must be gone by
    // then. It is removed ahead of the assertions, which may return early.
    if (!audio->silent()) Mix_SetPostMix(nullptr, nullptr);
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(*finished);
    // Well below 25, since a picture may be passed over when the loop runs late.
    EXPECT_GE(player->frames_shown(), 10);
    const bc::AudioOutputFormat out = audio->output_format();
    if (c.tone_hz == 0) {
      EXPECT_EQ(player->sound_frames(), 0);
      continue;
    }
    EXPECT_NEAR(double(player->sound_frames()) / out.rate, 1.0, 0.05) << "the whole track was pulled";
    EXPECT_GE(player->clock(), 0.95) << "the pictures kept to the sound";
    if (audio->silent()) continue;
    const std::vector<int16_t> mix = tap.take();
    // The size counts the samples of all channels, so with two of them this asks for a little over
    // half a second of output.
    ASSERT_GT(mix.size(), size_t(out.rate)) << "the mixer ran all along";
    if (c.level > 0)
      expect_tone(mix, out.channels, out.rate, c.tone_hz);
    else
      EXPECT_LT(tone_power(mix, out.channels, out.rate, c.tone_hz), 1.0) << "the game's rule muted it";
  }
}

// A stream that stops sending halfway: the frame loop keeps its pace, the mixer gets silence,
// and stopping the player silences it at once and does not wait for the server.
TEST_F(VideoPlayerSound, AStalledStreamNeitherBlocksNorKeepsSoundingAfterStop) {
  // 100 pictures at 25 a second make a clip of 4 s.
  const std::string clip = test_support::make_clip({.frames = 100, .tone_hz = 440});
  Server s;
  s.server.Get("/stall.mkv", [&](const httplib::Request&, httplib::Response& r) {
    // The full size is announced although only a third is sent, so the client goes on expecting
    // the rest.
    r.set_content_provider(clip.size(), "video/x-matroska", [&](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset >= clip.size() / 3) {
        s.stall(20);
        return false;
      }
      // Sends whatever is left of the first third, counted from the offset the server has reached.
      sink.write(clip.data() + offset, clip.size() / 3 - offset);
      return true;
    });
  });
  bc::World world;
  bc::add_audio_system(world, {bc::AudioMode::Device});
  auto* audio = world.system<bc::AudioSystem>();
  ASSERT_FALSE(audio->silent());
  MixTap tap;
  Mix_SetPostMix(MixTap::hook, &tap);
  auto* player = world.create_object("video")->add_component<bc::VideoPlayer>();
  std::optional<bool> finished;
  player->on_finished = [&](bool ok) { finished = ok; };
  player->url = s.url("/stall.mkv");
  player->play();
  // Until no sound has come for 0.3 s: the part that arrived has been heard.
  int frames = 0;
  // Starts at -1 so that the first look always counts as a change, even when it finds 0 frames.
  int64_t heard = -1;
  const auto begin = Clock::now();
  for (auto quiet_since = begin; Clock::now() < begin + std::chrono::seconds(10); ++frames) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    world.step_frame(0.005);
    if (player->sound_frames() != heard) {
      heard = player->sound_frames();
      quiet_since = Clock::now();
    } else if (heard > 0 && Clock::now() - quiet_since > std::chrono::milliseconds(300)) {
      break;
    }
  }
  const double waited = std::chrono::duration<double>(Clock::now() - begin).count();
  // With 5 ms sleeps the loop could make up to 200 rounds a second. A tenth of that is enough for
  // a slow machine, but not for a loop held up by the network.
  EXPECT_GT(frames, waited * 20) << "the frame loop never waited on the network";
  EXPECT_FALSE(finished.has_value()) << "still waiting for the rest";
  EXPECT_GT(heard, 0) << "the part that came was heard";
  EXPECT_LT(double(heard) / audio->output_format().rate, 3.5) << "and no more";
  const double clock_at_stall = player->clock();
  // Offers the player 20 * 0.05 = 1 s of world time. The clock must not use it, as it follows the
  // sound and none arrives.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    world.step_frame(0.05);
  }
  EXPECT_DOUBLE_EQ(player->clock(), clock_at_stall) << "pictures wait with the sound";

  const auto t0 = Clock::now();
  player->stop();
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 2.0) << "stop did not wait for the server";
  // Throws away what was mixed up to the stop, so that only later output is judged.
  tap.take();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const std::vector<int16_t> after = tap.take();
  Mix_SetPostMix(nullptr, nullptr);
  // Needed beside the next check, because all_of is also true for an empty list.
  EXPECT_FALSE(after.empty()) << "the mixer kept running";
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t v) { return v == 0; })) << "silent after stop";
  EXPECT_FALSE(player->is_playing());
}

// A connection dropped halfway: what came plays, sound and pictures, and the video ends.
TEST_F(VideoPlayerSound, ADroppedStreamPlaysWhatCameAndEnds) {
  const std::string clip = test_support::make_clip({.frames = 100, .tone_hz = 440});
  Server s;
  s.server.Get("/drop.mkv", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content_provider(clip.size(), "video/x-matroska", [&](size_t offset, size_t, httplib::DataSink& sink) {
      // Unlike the stalled server, this one gives up: returning false ends the response before the
      // announced size is reached.
      if (offset >= clip.size() / 2) return false;  // the connection goes
      sink.write(clip.data() + offset, clip.size() / 2 - offset);
      return true;
    });
  });
  bc::World world;
  bc::add_audio_system(world, {bc::AudioMode::Silent});
  auto* player = world.create_object("video")->add_component<bc::VideoPlayer>();
  std::optional<bool> finished;
  player->on_finished = [&](bool ok) { finished = ok; };
  player->url = s.url("/drop.mkv");
  player->play();
  run(world, finished, 15);
  ASSERT_TRUE(finished.has_value());
  // A cut stream counts as a normal end once its part has played, not as a failure.
  EXPECT_TRUE(*finished) << "what was read played";
  const double heard = double(player->sound_frames()) / world.system<bc::AudioSystem>()->output_format().rate;
  // Half the bytes hold roughly 2 of the 4 seconds; the limits are wide because bytes and playing
  // time do not match exactly.
  EXPECT_GT(heard, 0.5);
  EXPECT_LT(heard, 3.5) << "of a 4 s clip cut in half";
  EXPECT_GT(player->frames_shown(), 10);
}

// Stopping in the middle of a sounding clip: nothing of it is heard afterwards, and the
// channel is free again for the next one.
TEST_F(VideoPlayerSound, StoppingSilencesAtOnceAndFreesTheChannel) {
  ClipServer server;
  server.serve("/tone.mkv", test_support::make_clip({.frames = 100, .tone_hz = 440}));
  bc::World world;
  bc::add_audio_system(world, {bc::AudioMode::Device});
  MixTap tap;
  Mix_SetPostMix(MixTap::hook, &tap);
  auto* player = world.create_object("video")->add_component<bc::VideoPlayer>();
  player->url = server.s.url("/tone.mkv");
  // Runs one round more than there are source channels. If each stop kept its channel, the last
  // round would find none left.
  for (int round = 0; round <= bc::AudioSystem::kSourceChannels; ++round) {
    player->play();
    const auto end = Clock::now() + std::chrono::seconds(5);
    // 4410 frames are a tenth of a second at 44.1 kHz, enough to know that the sound is running
    // before it is stopped.
    while (player->sound_frames() < 4410 && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      world.step_frame(0.005);
    }
    ASSERT_GE(player->sound_frames(), 4410) << "round " << round << ": the sound plays";
    player->stop();
    // Drops the sound from before the stop; the 60 ms that follow are what has to be silent.
    tap.take();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::vector<int16_t> after = tap.take();
    ASSERT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t v) { return v == 0; })) << "round " << round;
  }
  Mix_SetPostMix(nullptr, nullptr);
}

}  // namespace
