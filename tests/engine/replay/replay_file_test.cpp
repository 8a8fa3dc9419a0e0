// Replay files: what is recorded comes back from the file as it was drawn, and every kind of
// bad file is refused with a message that says what is wrong and names the file.
#include <fstream>

#include "engine/replay/replay_file.h"
#include "engine/replay/replay_stage.h"
#include "replay_fixture.h"

namespace bc::test {
namespace {

using replay::Replay;

// Fixture for the file tests. Each test calls record_scene first, which fills the recorder and
// notes in expected what the scene looked like at each sample, so expected[i] belongs to sample i
// of the replay.
class ReplayFile : public ReplayTest {
 protected:
  /// Records 120 samples of a small scene: a spinning, flipped box that fades, a polygon that
  /// hides for a while, a line, a particle burst and a moving camera.
  void record_scene() {
    box = sprite("box", {1, 2, 0});
    box->color = {1, 0, 0, 1};
    box->order_in_layer = 3;
    box->sorting_layer = "fg";
    poly = sprite("poly", {-2, 0, 0}, SpriteShape::Polygon);
    poly->points = {{0, 0}, {1, 0}, {0.5f, 1}};
    auto* line = sprite("line", {0, -1, 0}, SpriteShape::Line);
    line->points = {{0, 0}, {2, 1}, {3, 0}};
    line->line_width = 0.2f;
    GameObject* po = world.create_object("sparks");
    sparks = po->add_component<ParticleSystem>();
    // With no looping and a rate of zero, the only particles are the twelve emitted by hand at
    // step 10, so the test knows in which samples the track may be seen.
    sparks->looping = false;
    sparks->rate_over_time = 0;
    sparks->start_lifetime = 1.0f;
    sparks->start_speed = 3.0f;
    sparks->start_size = 0.3f;
    sparks->play();
    header.vehicle = 5;
    header.rider = 2;
    header.map = 11;
    header.score = 4321;
    header.date = "2026-12-24 20:00:00";
    recorder->start(header);
    for (int i = 0; i < 120; ++i) {
      box->transform().set_position({1 + i * 0.05f, 2 - i * 0.01f, 0});
      // The half turn about y shows the back of the box, which mirrors its x axis as drawn, on top
      // of 7 more degrees of spin each sample.
      box->transform().set_rotation(Quat::from_z_deg(i * 7.0f) * Quat::angle_axis(180, {0, 1, 0}));
      box->transform().set_local_scale({1 + i * 0.01f, 2, 1});
      // Alpha falls from 1 at step 0 to 0.405 at step 119, so the box fades but never vanishes.
      box->color.a = 1 - i / 200.0f;
      // Hidden in samples 40 to 79 and back from 80 on, so the track must survive a gap.
      poly->game_object().set_active(i < 40 || i >= 80);
      if (i == 10) sparks->emit(12);
      camera->transform().set_position({i * 0.1f, 0, -10});
      // Everything above is set before the frame, because the sample is taken inside it. One frame
      // and one push per turn keep expected in step with the samples.
      frame();
      expected.push_back({box->transform().position().xy(), box->color.a, poly->game_object().active_self(),
                          camera->transform().position().x});
    }
    recorder->stop();
  }

  // What the scene showed when one sample was taken, to compare with what the stage shows at that
  // sample's time.
  struct Expect {
    Vec2 box;
    float alpha;
    bool poly_shown;
    float cam_x;
  };
  SpriteRenderer* box = nullptr;
  SpriteRenderer* poly = nullptr;
  ParticleSystem* sparks = nullptr;
  replay::ReplayHeader header;
  std::vector<Expect> expected;
};

// Goes from recorder to file to a loaded replay, compares the data, then plays the loaded replay
// on a stage and compares each sample with the scene as it was.
TEST_F(ReplayFile, RoundTripKeepsHeaderLooksAndEverySampleAsDrawn) {
  record_scene();
  const Replay& rec = recorder->replay();
  ASSERT_EQ(rec.sample_count(), 120u);
  std::string error;
  const auto file = dir / "run.bcreplay";
  ASSERT_TRUE(replay::save(rec, file, error)) << error;
  // A finished save must not leave its temporary file beside the target.
  EXPECT_FALSE(std::filesystem::exists(dir / "run.bcreplay.tmp"));
  auto back = replay::load(file, error);
  ASSERT_TRUE(back) << error;

  EXPECT_EQ(back->header.vehicle, 5);
  EXPECT_EQ(back->header.rider, 2);
  EXPECT_EQ(back->header.map, 11);
  EXPECT_EQ(back->header.score, 4321);
  EXPECT_EQ(back->header.date, "2026-12-24 20:00:00");
  EXPECT_EQ(back->header.version, replay::kFormatVersion);
  ASSERT_EQ(back->tracks.size(), rec.tracks.size());
  EXPECT_EQ(back->sample_time_us, rec.sample_time_us);
  // The streams must match byte for byte, so the playback checks below speak for the recorded
  // replay as well as the loaded one.
  EXPECT_EQ(back->stream, rec.stream);

  // The box's look, as the stage rebuilds it.
  int box_track = -1, poly_track = -1, sparks_track = -1;
  // Tracks are looked up by name, as their order is not assumed. A name that is not found leaves
  // -1, and the asserts below stop the test before that is used as an index.
  for (size_t i = 0; i < back->tracks.size(); ++i) {
    if (back->tracks[i].name == "box") box_track = static_cast<int>(i);
    if (back->tracks[i].name == "poly") poly_track = static_cast<int>(i);
    if (back->tracks[i].name == "sparks") sparks_track = static_cast<int>(i);
  }
  ASSERT_GE(box_track, 0);
  ASSERT_GE(poly_track, 0);
  ASSERT_GE(sparks_track, 0);
  EXPECT_EQ(back->tracks[sparks_track].kind, replay::TrackKind::Particles);
  EXPECT_EQ(back->tracks[box_track].sorting_layer, "fg");
  EXPECT_EQ(back->tracks[box_track].order_in_layer, 3);
  EXPECT_EQ(back->tracks[poly_track].points.size(), 3u);

  replay::ReplayStage stage(world, *back);
  stage.set_visible(true);
  for (size_t i = 0; i < expected.size(); ++i) {
    // The stage takes seconds while the samples hold microseconds, hence the division.
    stage.show(back->sample_time_us[i] / 1e6);
    Vec2 at;
    ASSERT_TRUE(stage.track_position(static_cast<size_t>(box_track), at)) << "sample " << i;
    EXPECT_NEAR(at.x, expected[i].box.x, 1e-3) << "sample " << i;
    EXPECT_NEAR(at.y, expected[i].box.y, 1e-3) << "sample " << i;
    // The result of track_position tells whether the track is shown, so it must be false just
    // where the polygon was inactive.
    EXPECT_EQ(stage.track_position(static_cast<size_t>(poly_track), at), expected[i].poly_shown) << "sample " << i;
    EXPECT_NEAR(stage.run_camera().centre.x, expected[i].cam_x, 1e-3);
    // The burst of sample 10 lives a second (50 samples).
    const bool sparks_shown = stage.track_position(static_cast<size_t>(sparks_track), at);
    // Emitted before sample 10 is taken, the burst ends near sample 60. Samples 10 and 58 to 62
    // are left unchecked, since the exact first and last frame may vary a little.
    if (i < 10 || i > 62) {
      EXPECT_FALSE(sparks_shown) << "sample " << i;
    } else if (i >= 11 && i < 58) {
      EXPECT_TRUE(sparks_shown) << "sample " << i;
    }
  }
  // Halfway between two samples the pose is halfway too.
  const double t0 = back->sample_time_us[60] / 1e6, t1 = back->sample_time_us[61] / 1e6;
  stage.show((t0 + t1) / 2);
  Vec2 mid;
  ASSERT_TRUE(stage.track_position(static_cast<size_t>(box_track), mid));
  // The box moves 0.05 per sample, from x = 4.00 at sample 60 to 4.05 at 61, so x must be 4.025.
  // Snapping to either sample would be off by 0.025, far beyond the tolerance.
  EXPECT_NEAR(mid.x, (expected[60].box.x + expected[61].box.x) / 2, 1e-3);
}

// Each case but the plain text and the empty one starts from the same good bytes and spoils them
// in one way, so the message can be tied to that one defect.
TEST_F(ReplayFile, BadFilesAreRefusedWithTheirReason) {
  record_scene();
  const std::vector<uint8_t> good = replay::encode_file(recorder->replay());
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
  auto flipped = [&](size_t at) {
    auto b = good;
    // XOR with a nonzero mask changes the byte whatever it held.
    b[at] ^= 0x5A;
    return b;
  };
  auto newer = good;
  // Only this byte is changed and nothing else is adjusted to fit, yet load must speak of the
  // newer version and not of a corrupt file.
  newer[8] = static_cast<uint8_t>(replay::kFormatVersion + 1);
  const std::string text = "hello, not a replay";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "not a replay file"},
      {"other file", std::vector<uint8_t>(text.begin(), text.end()), "not a replay file"},
      {"cut in the header", cut(12), "truncated"},
      {"cut in the description", cut(40), "truncated"},
      {"cut in the samples", cut(good.size() / 2), "truncated"},
      {"checksum cut off", cut(good.size() - 2), "truncated"},
      {"a sample byte changed", flipped(good.size() - 40), "corrupt"},
      {"a description byte changed", flipped(30), "corrupt"},
      {"newer format", newer, "newer version"},
  };
  for (const Case& c : cases) {
    const auto file = dir / (std::string(c.what) + ".bcreplay");
    {
      // The inner block closes the stream, so all bytes are written out before load opens the
      // file.
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    // A fresh string for each case, so a message left by an earlier one cannot satisfy the checks.
    std::string error;
    EXPECT_FALSE(replay::load(file, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(file.string()), std::string::npos) << c.what << ": " << error;
  }

  // Absurdly large: refused from its size, before anything is read.
  const auto huge = dir / "huge.bcreplay";
  { std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), 16); }
  // Resizing takes the file one byte past the limit without writing its content. It still begins
  // with 16 good bytes, so it cannot be refused for a wrong beginning.
  std::filesystem::resize_file(huge, replay::kMaxFileBytes + 1);
  std::string error;
  EXPECT_FALSE(replay::load(huge, error));
  EXPECT_NE(error.find("more than any run records"), std::string::npos) << error;

  EXPECT_FALSE(replay::load(dir / "missing.bcreplay", error));
  // The string still holds the message about the huge file, which lacks this name, so the check
  // passes only if load writes a new one.
  EXPECT_NE(error.find("missing.bcreplay"), std::string::npos) << error;
}

TEST_F(ReplayFile, AFailedWriteLeavesTheOldFileWhole) {
  record_scene();
  const auto file = dir / "keep.bcreplay";
  std::string error;
  ASSERT_TRUE(replay::save(recorder->replay(), file, error)) << error;
  const auto size = std::filesystem::file_size(file);
  // The temporary name is taken by a folder, so the write cannot happen.
  std::filesystem::create_directories(dir / "keep.bcreplay.tmp");
  EXPECT_FALSE(replay::save(recorder->replay(), file, error));
  EXPECT_NE(error.find("keep.bcreplay"), std::string::npos) << error;
  // The size alone could match by chance, so the file must also still load.
  EXPECT_EQ(std::filesystem::file_size(file), size);
  EXPECT_TRUE(replay::load(file, error)) << error;
}

// Worked cases: 0.03 s is 30000 us, between samples 1 and 2, and gives 1. Samples 2 and 3 share
// 40000 us, and 0.04 s gives the later, 3. Times before the first or past the last sample clamp to
// 0 and 4. 0.0199999 s is 19999.9 us and already counts as 20000, so a time that rounding left a
// hair short still finds its sample.
TEST(ReplaySamples, SampleAtFindsTheLastSampleAtOrBeforeATime) {
  Replay r;
  r.sample_time_us = {0, 20000, 40000, 40000, 100000};
  r.sample_offsets.resize(r.sample_time_us.size());
  struct {
    double t;
    size_t sample;
  } cases[] = {{-1, 0}, {0, 0}, {0.0199999, 1}, {0.03, 1}, {0.04, 3}, {0.0999, 3}, {0.1, 4}, {5, 4}};
  for (const auto& c : cases) EXPECT_EQ(r.sample_at(c.t), c.sample) << "t = " << c.t;
}

}  // namespace
}  // namespace bc::test
