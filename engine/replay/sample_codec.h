#pragma once
// The byte layout of one sample, and the running state both sides keep to delta-code it.
// Layout: varint length of the rest, a flags byte (1: keyframe), time (µs since the first
// sample; a delta except in keyframes), camera x, y and size and the game counter (zigzag,
// deltas except in keyframes), the track changes (index gap, a mask, then the fields the mask
// names), then the particle sets (track, count, per particle position deltas, size, colour).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/replay/replay_data.h"

namespace bc::replay {

/// Everything a sample describes, in quantised units.
struct SampleState {
  uint32_t time_us = 0;
  int32_t cam_x = 0, cam_y = 0, cam_size = 0;  // 1/1024 unit
  int32_t counter = 0;
  std::vector<TrackState> tracks;  // by track index
  struct ParticleSet {
    uint32_t track = 0;
    uint32_t first = 0, count = 0;  // into particles
  };
  std::vector<ParticleSet> particle_sets;
  std::vector<QuantParticle> particles;
};

/// Appends one sample to out, coded against prev (which it then equals). Reuses out's capacity.
void encode_sample(const SampleState& cur, SampleState& prev, bool keyframe, std::vector<uint8_t>& out);
/// The same bytes for a sample that is not a keyframe and whose tracks differ from prev only at
/// the indexes in changed (ascending, each once; an unchanged one may be among them). Looks at
/// no other track: prev must equal cur everywhere else already.
void encode_sample(const SampleState& cur, SampleState& prev, std::span<const uint32_t> changed,
                   std::vector<uint8_t>& out);

/// Reads the sample at bytes[offset] into state (which holds the previous sample's state, or
/// anything when the sample is a keyframe). Returns the offset after it, or 0 when the bytes
/// end early or say something impossible (a track index beyond track_count).
size_t decode_sample(const std::vector<uint8_t>& bytes, size_t offset, size_t track_count, SampleState& state,
                     bool* was_keyframe = nullptr);

/// Reads only the length and the time field; 0 when broken. For indexing.
size_t skim_sample(const std::vector<uint8_t>& bytes, size_t offset, bool& keyframe, uint32_t& time_field);

/// Adding and then taking away 1.5 * 2^52 rounds a double below 2^51 in size to an integer in
/// the default rounding mode (nearest, ties to even), as nearbyint does, without a library call.
inline constexpr double kRoundingShift = 6755399441055744.0;

/// v / unit rounded to the nearest integer (ties to even) and clamped to int32; NaN gives 0.
inline int32_t quantise(float v, float unit) {
  const double q = static_cast<double>(v) / unit;
  // Nearly every value is well inside int32: one compare; NaN fails it too.
  if (std::fabs(q) < 2147483647.0) return static_cast<int32_t>((q + kRoundingShift) - kRoundingShift);
  if (!(q == q)) return 0;
  if (q <= -2147483648.0) return INT32_MIN;
  if (q >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>((q + kRoundingShift) - kRoundingShift);
}

/// An angle in turns as 1/65536 turns: rounded half away from zero as lround does, then wrapped.
inline uint16_t quantise_turns(double turns) {
  const double x = turns * 65536.0;
  // Huge values and NaN (never from an angle) take the library's way.
  if (!(std::fabs(x) < 0x1p51)) return static_cast<uint16_t>(static_cast<int32_t>(std::lround(x)) & 0xFFFF);
  double r = (x + kRoundingShift) - kRoundingShift;
  if (std::fabs(x - r) == 0.5) r = x + std::copysign(0.5, x);  // exact: x is n + 0.5
  return static_cast<uint16_t>(static_cast<int64_t>(r) & 0xFFFF);
}

/// The angle of the vector (x, y) in 1/65536 turns, as quantise_turns(std::atan2(y, x) / (2.0 * kPi))
/// gives it for the float atan2. Worked out in double without the library call; only an angle
/// within a small margin of a rounding boundary asks the library.
uint16_t quantise_angle(float y, float x);

}  // namespace bc::replay
