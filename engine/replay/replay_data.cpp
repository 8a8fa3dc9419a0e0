/*
 * Rebuilds a replay's lookup indexes by skimming its encoded stream, and finds samples by time
 * from them. index_samples has to succeed before sample_at is useful; it fills both index vectors
 * in step, one entry per sample.
 */
#include "engine/replay/replay_data.h"

#include <algorithm>
#include <cmath>

#include "engine/replay/sample_codec.h"

namespace bc::replay {

size_t Replay::sample_at(double t) const {
  if (sample_time_us.empty()) return 0;
  const double us = t * 1e6 + 0.5;  // a frame's clock may fall a hair short of a sample's time
  // Finds the first sample later than us; the one before it is the answer. With times 0, 20000 and
  // 40000, t = 0.02 gives 20000.5 and so sample 1.
  auto it = std::upper_bound(sample_time_us.begin(), sample_time_us.end(), us,
                             [](double v, uint32_t s) { return v < static_cast<double>(s); });
  if (it == sample_time_us.begin()) return 0;
  return static_cast<size_t>(it - sample_time_us.begin()) - 1;
}

bool Replay::index_samples(std::string& error) {
  sample_offsets.clear();
  sample_time_us.clear();
  size_t pos = 0;
  uint32_t time = 0;
  while (pos < stream.size()) {
    bool key = false;
    uint32_t field = 0;
    size_t next = skim_sample(stream, pos, key, field);
    if (next == 0) {
      error = "sample " + std::to_string(sample_offsets.size()) + " at byte " + std::to_string(pos) +
              " of the sample data is cut short or malformed";
      return false;
    }
    const size_t n = sample_offsets.size();
    if (n == 0 && !key) {
      error = "the first sample is not a keyframe";
      return false;
    }
    // A keyframe carries its absolute time, any other sample the gap since the one before.
    uint32_t t = key ? field : time + field;
    // For a gap this is true only when the 32-bit sum wrapped.
    if (n > 0 && t < time) {
      error = "sample " + std::to_string(n) + " goes back in time";
      return false;
    }
    time = t;
    sample_offsets.push_back(static_cast<uint32_t>(pos));
    sample_time_us.push_back(time);
    pos = next;
  }
  return true;
}

// Inverse of pack_rgba: byte 128 becomes about 0.502, which packs to 128 again.
Color unpack_rgba(uint32_t v) {
  return {static_cast<float>((v >> 24) & 0xFF) / 255.0f, static_cast<float>((v >> 16) & 0xFF) / 255.0f,
          static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
}

}  // namespace bc::replay
