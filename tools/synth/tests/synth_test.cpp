/*
 * Tests the synthesiser from single WAV bytes up to the finished catalogue and manifest. The
 * Rendered fixture renders all clips once into a static map, and its tests look samples up there
 * by name, so they must treat that data as read-only. The manifest tests render nothing: they give
 * each clip a made-up length, build the JSON and parse it back. The list of expected clips comes
 * from a file whose path is set by a macro.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tools/synth/catalogue.h"
#include "tools/synth/dsp.h"
#include "tools/synth/manifest.h"
#include "tools/synth/wav.h"

namespace bc::synth {
namespace {

// The top byte is cast to unsigned before its shift, because a value of 128 or more would not fit
// a signed int.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string tag_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

TEST(Wav, HeaderDescribesMono16BitPcm) {
  const auto wav = encode_wav({0, 16384, -32767, 5}, 22050);
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(tag_at(wav, 0), "RIFF");
  // The RIFF size leaves out the first 8 bytes: 52 in total gives 44.
  EXPECT_EQ(u32_at(wav, 4), 36u + 8u);
  EXPECT_EQ(tag_at(wav, 8), "WAVE");
  EXPECT_EQ(tag_at(wav, 12), "fmt ");
  EXPECT_EQ(u32_at(wav, 16), 16u);
  EXPECT_EQ(u16_at(wav, 20), 1u);  // PCM
  EXPECT_EQ(u16_at(wav, 22), 1u);  // mono
  EXPECT_EQ(u32_at(wav, 24), 22050u);
  EXPECT_EQ(u32_at(wav, 28), 44100u);
  EXPECT_EQ(u16_at(wav, 32), 2u);
  EXPECT_EQ(u16_at(wav, 34), 16u);
  EXPECT_EQ(tag_at(wav, 36), "data");
  EXPECT_EQ(u32_at(wav, 40), 8u);
  // The cast back to a signed type restores negative samples: -32767 is stored as 0x8001.
  EXPECT_EQ(static_cast<std::int16_t>(u16_at(wav, 44)), 0);
  EXPECT_EQ(static_cast<std::int16_t>(u16_at(wav, 46)), 16384);
  EXPECT_EQ(static_cast<std::int16_t>(u16_at(wav, 48)), -32767);
  EXPECT_EQ(static_cast<std::int16_t>(u16_at(wav, 50)), 5);
}

TEST(Wav, SamplesRoundAndClampToSixteenBits) {
  struct Case {
    float in;
    std::int16_t out;
  };
  // Full scale is symmetric, so -32768 is never expected. The two half-scale inputs fix how ties
  // round, and 1e-6 shows that tiny values become zero.
  const Case cases[] = {{0.0f, 0},       {1.0f, 32767}, {-1.0f, -32767}, {1.5f, 32767},
                        {-3.0f, -32767}, {0.5f, 16384}, {-0.5f, -16383}, {1e-6f, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(to_pcm16({c.in}).at(0), c.out) << "input " << c.in;
  }
}

TEST(Periodic, TwoPassesCarryFilterStateAcrossTheSeam) {
  // A lowpassed square: run once, the start has not settled and jumps against the end.
  const std::size_t n = 4000;
  Signal square(n);
  for (std::size_t i = 0; i < n; ++i) square[i] = loop_phase(i, n, 5.0) < 0.5 ? 1.0f : -1.0f;
  // Each run needs its own filter. With a shared one, the second run would begin with the state
  // left by the first.
  OnePole once, looped;
  once.set(50.0, 44100);
  looped.set(50.0, 44100);
  const Signal plain = transform(square, [&](double x) { return once.lowpass(x); });
  Signal seamless = square;
  process_periodic(seamless, [&](double x) { return looped.lowpass(x); });
  // First proves that a single pass does leave a clear jump; without this the next check could
  // pass on a signal that had no seam problem.
  EXPECT_GT(seam_step(plain), 10.0 * largest_step(plain));
  EXPECT_LE(seam_step(seamless), largest_step(seamless));
}

// One render of every clip, shared by the checks below.
class Rendered : public ::testing::Test {
 protected:
  // GoogleTest calls this once before the suite's first test, so the slow rendering is not
  // repeated for each test.
  static void SetUpTestSuite() {
    for (const auto& spec : clip_specs()) {
      pcm_[spec.name] = to_pcm16(render_clip(spec));
    }
  }
  // Uses at, which throws on an unknown name, so a misspelt clip fails the test instead of adding
  // an empty entry.
  static const std::vector<std::int16_t>& pcm(const std::string& name) { return pcm_.at(name); }
  static std::map<std::string, std::vector<std::int16_t>> pcm_;
};
std::map<std::string, std::vector<std::int16_t>> Rendered::pcm_;

// Renders some clips a second time, out of catalogue order, and compares them with the first
// render. State leaking from one clip into another would show up here.
TEST_F(Rendered, SameInputGivesTheSameSamples) {
  for (const char* name : {"bone_crack_2", "metal_wreck_1", "engine_cruiser", "wind_loop", "win_jingle"}) {
    const ClipSpec* spec = find_clip(name);
    ASSERT_NE(spec, nullptr) << name;
    EXPECT_EQ(to_pcm16(render_clip(*spec)), pcm(name)) << name;
  }
}

TEST_F(Rendered, VariantsOfAGroupDiffer) {
  for (const char* group : {"soft_impact", "bone_crack", "hard_impact", "metal_wreck"}) {
    const auto members = group_clips(group);
    // With fewer than two members the loops below would compare nothing and pass.
    ASSERT_GE(members.size(), 2u) << group;
    for (std::size_t a = 0; a < members.size(); ++a) {
      for (std::size_t b = a + 1; b < members.size(); ++b) {
        EXPECT_NE(pcm(members[a]->name), pcm(members[b]->name)) << members[a]->name << " vs " << members[b]->name;
      }
    }
  }
}

TEST_F(Rendered, LevelsAndLengthsSuitTheGame) {
  const double target = kPeakTarget * 32767.0;
  for (const auto& spec : clip_specs()) {
    const auto& s = pcm(spec.name);
    // Stops here on an empty clip, since the code below divides by the size and reads the first
    // and last samples.
    ASSERT_FALSE(s.empty()) << spec.name;
    double peak_abs = 0.0, sum = 0.0;
    for (auto v : s) {
      peak_abs = std::max(peak_abs, std::fabs(static_cast<double>(v)));
      sum += static_cast<double>(v) * v;
    }
    // Level relative to full scale: an RMS of 3277 is about -20 dB. Pure silence gives minus
    // infinity, which also fails the check.
    const double rms_db = 20.0 * std::log10(std::sqrt(sum / s.size()) / 32767.0);
    EXPECT_NEAR(peak_abs, target, 2.0) << spec.name << ": peaks at -1 dBFS";
    EXPECT_GT(rms_db, -35.0) << spec.name << " is nearly silent";
    const double seconds = static_cast<double>(s.size()) / spec.rate;
    if (spec.loop) {
      EXPECT_GE(seconds, 0.5) << spec.name;
    } else {
      EXPECT_LT(seconds, 1.5) << spec.name << ": one-shots stay short";
      EXPECT_EQ(s.front(), 0) << spec.name << " starts with a click";
      EXPECT_EQ(s.back(), 0) << spec.name << " ends with a click";
    }
  }
  // The 24 bars at 150 BPM last 38.4 s, within these limits.
  const auto& music = pcm("music_loop");
  const double music_seconds = static_cast<double>(music.size()) / find_clip("music_loop")->rate;
  EXPECT_GE(music_seconds, 30.0);
  EXPECT_LE(music_seconds, 60.0);
}

// The step across the seam (and the bend across it) must look like any step inside
// the loop: no larger than the 99.9th percentile of the loop's own steps.
double percentile(std::vector<double> v, double p) {
  // Sorts its own copy, so the caller's order is kept. The index is rounded down: for 10000 values
  // and p = 0.999 it is 9989, which leaves ten values above it. The list must not be empty.
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

TEST_F(Rendered, LoopsJoinWithoutASeam) {
  for (const auto& spec : clip_specs()) {
    if (!spec.loop) continue;
    const auto& s = pcm(spec.name);
    const std::size_t n = s.size();
    // Reads the loop as a circle, so at(-1) is the last sample. Adding n first matters because %
    // keeps the sign of a negative number.
    auto at = [&](long long i) {
      return static_cast<double>(
          s[static_cast<std::size_t>((i + static_cast<long long>(n)) % static_cast<long long>(n))]);
    };
    std::vector<double> steps, bends;
    // Stays inside the loop, so the seam is never part of the values it is judged against.
    for (long long i = 1; i + 1 < static_cast<long long>(n); ++i) {
      steps.push_back(std::fabs(at(i) - at(i - 1)));
      // The bend is the second difference: samples 3, 5, 7 give 0, while 3, 5, 4 give 3. It
      // catches a sudden change of slope even where the step itself is small.
      bends.push_back(std::fabs(at(i + 1) - 2.0 * at(i) + at(i - 1)));
    }
    EXPECT_LE(std::fabs(at(0) - at(-1)), percentile(steps, 0.999)) << spec.name;
    EXPECT_LE(std::fabs(at(1) - 2.0 * at(0) + at(-1)), percentile(bends, 0.999)) << spec.name;
  }
}

TEST(Catalogue, NamesAreSnakeCaseUniqueAndVariantsNumberedFromZero) {
  const std::regex snake("[a-z][a-z0-9_]*");
  std::set<std::string> names;
  std::map<std::string, std::vector<int>> variants;
  for (const auto& spec : clip_specs()) {
    EXPECT_TRUE(std::regex_match(spec.name, snake)) << spec.name;
    EXPECT_TRUE(names.insert(spec.name).second) << "duplicate " << spec.name;
    // Numbers are gathered in catalogue order, so a group listed as 1, 0 fails even though both
    // variants exist.
    variants[spec.group].push_back(spec.variant);
  }
  for (const auto& [group, list] : variants) {
    for (std::size_t k = 0; k < list.size(); ++k) EXPECT_EQ(list[k], static_cast<int>(k)) << group;
  }
}

TEST(Catalogue, MatchesTheClipListTheBuildReads) {
  std::ifstream in(BONECRASH_SYNTH_CLIP_LIST);
  ASSERT_TRUE(in) << BONECRASH_SYNTH_CLIP_LIST;
  std::set<std::string> listed, made;
  for (std::string line; std::getline(in, line);) {
    // Blank lines and those starting with # are skipped. The rest must match a clip name exactly,
    // including any trailing spaces.
    if (!line.empty() && line.front() != '#') listed.insert(line);
  }
  for (const auto& spec : clip_specs()) made.insert(spec.name);
  // Comparing whole sets catches both a clip missing from the list and a listed name that is no
  // longer made.
  EXPECT_EQ(listed, made);
}

// Gives every clip a quarter of a second. The entries hold pointers into clip_specs(), so those
// specs must stay alive until the JSON is built.
nlohmann::json manifest_of_catalogue() {
  std::vector<RenderedClip> clips;
  for (const auto& spec : clip_specs()) clips.push_back({&spec, frames(0.25, spec.rate)});
  return nlohmann::json::parse(manifest_json(clips));
}

TEST(Manifest, ListsEveryClipWithItsFile) {
  const auto m = manifest_of_catalogue();
  ASSERT_EQ(m["clips"].size(), clip_specs().size());
  for (std::size_t k = 0; k < clip_specs().size(); ++k) {
    const auto& c = m["clips"][k];
    const auto& spec = clip_specs()[k];
    EXPECT_EQ(c["name"], spec.name);
    EXPECT_EQ(c["file"], spec.name + ".wav");
    EXPECT_EQ(c["group"], spec.group);
    EXPECT_EQ(c["loop"], spec.loop);
    EXPECT_EQ(c["rate"], spec.rate);
    // The manifest prints four decimals and a clip has a whole number of frames, so the value can
    // be slightly off 0.25.
    EXPECT_NEAR(c["seconds"].get<double>(), 0.25, 1e-4);
  }
}

TEST(Manifest, CoversAllThirtyOneEffectIds) {
  std::vector<std::string> expected = {"button_click", "win", "XuongGay", "coin", "Vacham"};
  // An effect's id is its position here: the five names above take 0 to 4, XE1 to XE20 take 5 to
  // 24, and the last six take 25 to 30. Reordering the list changes the ids it expects.
  for (int k = 1; k <= 20; ++k) expected.push_back("XE" + std::to_string(k));
  for (const char* name : {"vachammanh", "noTNT", "cua", "xeVo", "nvbay", "dan"}) expected.push_back(name);
  ASSERT_EQ(expected.size(), 31u);

  const auto m = manifest_of_catalogue();
  std::set<std::string> clip_exists;
  for (const auto& c : m["clips"]) clip_exists.insert(c["name"].get<std::string>());
  ASSERT_EQ(m["effects"].size(), expected.size());
  for (std::size_t id = 0; id < expected.size(); ++id) {
    const auto& e = m["effects"][id];
    EXPECT_EQ(e["id"], static_cast<int>(id));
    EXPECT_EQ(e["effect"], expected[id]);
    ASSERT_FALSE(e["clips"].empty()) << expected[id];
    EXPECT_EQ(e["variants"], e["clips"].size()) << expected[id];
    for (const auto& clip : e["clips"])
      EXPECT_TRUE(clip_exists.count(clip.get<std::string>())) << expected[id] << ": " << clip;
  }
  // Where the game picks a variant at random, the group has that many clips.
  EXPECT_EQ(m["effects"][2]["variants"], 3);
  // Id 25 is vachammanh and id 28 below is xeVo.
  EXPECT_EQ(m["effects"][25]["variants"], 6);
  EXPECT_EQ(m["effects"][28]["variants"], 2);
}

TEST(Manifest, EveryVehicleHasAnEngineLoopEntry) {
  const auto m = manifest_of_catalogue();
  std::set<std::string> loops;
  for (const auto& c : m["clips"]) {
    // Collects looping clips only, so a vehicle or music entry that names a one-shot fails below.
    if (c["loop"].get<bool>()) loops.insert(c["name"].get<std::string>());
  }
  // Asserted before the loop, which indexes entries 0 to 21 directly.
  ASSERT_EQ(m["engine_loops"].size(), 22u);
  for (int v = 0; v < 22; ++v) {
    const auto& e = m["engine_loops"][static_cast<std::size_t>(v)];
    EXPECT_EQ(e["vehicle"], v);
    if (v == 0) {
      EXPECT_TRUE(e["clip"].is_null()) << "the rider alone has no engine";
    } else {
      ASSERT_TRUE(e["clip"].is_string()) << "vehicle " << v;
      EXPECT_TRUE(loops.count(e["clip"].get<std::string>())) << "vehicle " << v << " plays a loop clip";
    }
  }
  ASSERT_EQ(m["music"].size(), 1u);
  EXPECT_EQ(m["music"][0]["index"], 0);
  EXPECT_TRUE(loops.count(m["music"][0]["clip"].get<std::string>()));
}

}  // namespace
}  // namespace bc::synth
