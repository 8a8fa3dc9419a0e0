// A sample is written into room worked out ahead; the biggest values of every field must fit it
// and come back as they went in.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/replay/sample_codec.h"

namespace bc::test {
namespace {

using replay::SampleState;
using replay::TrackState;

TrackState extreme_track(bool high) {
  TrackState t;
  t.x = high ? INT32_MAX : INT32_MIN;
  t.y = high ? INT32_MIN : INT32_MAX;
  t.angle = high ? 0xFFFF : 0x8000;
  t.sx = high ? INT32_MIN : INT32_MAX;
  t.sy = high ? INT32_MAX : INT32_MIN;
  t.rgba = 0xFFFFFFFFu;
  t.visible = true;
  return t;
}

SampleState extreme_sample(bool high, size_t tracks) {
  SampleState s;
  s.time_us = high ? UINT32_MAX : 0;
  s.cam_x = s.cam_size = high ? INT32_MAX : INT32_MIN;
  s.cam_y = s.counter = high ? INT32_MIN : INT32_MAX;
  for (size_t i = 0; i < tracks; ++i) s.tracks.push_back(extreme_track(high == (i % 2 == 0)));
  s.particle_sets.push_back({static_cast<uint32_t>(tracks - 1), 0, 3});
  for (int k = 0; k < 3; ++k)
    s.particles.push_back({k % 2 ? INT32_MIN : INT32_MAX, k % 2 ? INT32_MAX : INT32_MIN, 0xFFFF, 0xFFFFFFFFu});
  return s;
}

void expect_same(const SampleState& a, const SampleState& b) {
  EXPECT_EQ(a.time_us, b.time_us);
  EXPECT_EQ(a.cam_x, b.cam_x);
  EXPECT_EQ(a.cam_y, b.cam_y);
  EXPECT_EQ(a.cam_size, b.cam_size);
  EXPECT_EQ(a.counter, b.counter);
  ASSERT_EQ(a.tracks.size(), b.tracks.size());
  for (size_t i = 0; i < a.tracks.size(); ++i) EXPECT_TRUE(a.tracks[i] == b.tracks[i]) << "track " << i;
  ASSERT_EQ(a.particles.size(), b.particles.size());
  for (size_t i = 0; i < a.particles.size(); ++i) {
    EXPECT_EQ(a.particles[i].x, b.particles[i].x);
    EXPECT_EQ(a.particles[i].y, b.particles[i].y);
    EXPECT_EQ(a.particles[i].size, b.particles[i].size);
    EXPECT_EQ(a.particles[i].rgba, b.particles[i].rgba);
  }
}

TEST(SampleCodec, TheBiggestValuesOfEveryFieldFitTheirRoomAndComeBack) {
  constexpr size_t kTracks = 2000;  // far past any room left over from earlier samples
  std::vector<uint8_t> bytes;
  SampleState prev, decoded;
  // A keyframe of absolute values, then every track and field moving as far as it can (deltas
  // of the full 32 bits), coded through the list of changed tracks.
  const SampleState key = extreme_sample(true, kTracks), next = extreme_sample(false, kTracks);
  replay::encode_sample(key, prev, true, bytes);
  std::vector<uint32_t> changed(kTracks);
  for (uint32_t i = 0; i < kTracks; ++i) changed[i] = i;
  replay::encode_sample(next, prev, changed, bytes);
  replay::encode_sample(key, prev, false, bytes);

  size_t at = replay::decode_sample(bytes, 0, kTracks, decoded);
  ASSERT_NE(at, 0u);
  expect_same(key, decoded);
  at = replay::decode_sample(bytes, at, kTracks, decoded);
  ASSERT_NE(at, 0u);
  expect_same(next, decoded);
  at = replay::decode_sample(bytes, at, kTracks, decoded);
  ASSERT_EQ(at, bytes.size());
  expect_same(key, decoded);
}

}  // namespace
}  // namespace bc::test
