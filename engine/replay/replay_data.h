#pragma once
// What a replay holds: the picture of a run as it was drawn, sample by sample, never its inputs,
// so a later change to the physics or the content cannot break an old replay.
//
// A sample is taken at the end of every frame in which the physics stepped. It carries the run
// camera (centre and orthographic size), a game counter (the score of the moment), every drawn
// sprite's pose and colour (only what changed since the previous sample), every particle
// system's live particles and the sound effects started since the previous sample. Every
// kKeyframeEvery-th sample is a keyframe with the whole state, so a scrub decodes at most that
// many samples. Poses are quantised: positions to 1/1024 unit, angles to 1/65536 turn, scales
// to 1/4096.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace bc::replay {

inline constexpr uint32_t kFormatVersion = 1;
inline constexpr int kKeyframeEvery = 50;
inline constexpr float kPositionUnit = 1.0f / 1024.0f;
inline constexpr float kScaleUnit = 1.0f / 4096.0f;
inline constexpr float kParticleUnit = 1.0f / 256.0f;
/// Recording stops past this many bytes of samples; the stream's buffer never grows beyond
/// kStreamCapacityLimit, so a recording stays under 16 MB in memory.
inline constexpr size_t kMaxStreamBytes = 14u << 20;
inline constexpr size_t kStreamCapacityLimit = (14u << 20) + (512u << 10);

/// Facts about the run, written at the head of the file.
struct ReplayHeader {
  uint32_t version = kFormatVersion;
  int vehicle = 0, rider = 0, map = 0;
  int score = 0;
  std::string date;          // "YYYY-MM-DD HH:MM:SS", local time of the recording
  uint64_t first_frame = 0;  // the run's frame count at the first sample
  Color background = Color::black();
};

enum class TrackKind : uint8_t { Sprite = 0, Particles = 1 };

/// How one drawn thing looks, taken when it is first seen. Shapes use the sprite names
/// ("box", "rounded_box", "circle", "capsule", "polygon", "line"); particles "circle" or "box".
struct TrackLook {
  TrackKind kind = TrackKind::Sprite;
  uint64_t created = 0;   // creation order of the original, the last drawing-order key
  std::string name, tag;  // of the original's object, so a viewer can find the rider
  std::string shape = "box";
  Vec2 size{1, 1}, pivot{0.5f, 0.5f};
  float corner_radius = 0.1f;
  std::vector<Vec2> points;
  float line_width = 0.1f;
  Color outline_color = Color::black();
  float outline_width = 0;
  std::string image;
  bool flip_x = false, flip_y = false;
  std::string sorting_layer = "Default";
  int order_in_layer = 0;
};

/// A drawn thing's state in quantised units.
struct TrackState {
  int32_t x = 0, y = 0;
  uint16_t angle = 0;  // 65536 per turn
  int32_t sx = 4096, sy = 4096;
  uint32_t rgba = 0xFFFFFFFFu;  // r in the top byte
  bool visible = false;
  bool operator==(const TrackState&) const = default;
};

struct QuantParticle {
  int32_t x = 0, y = 0;  // 1/256 unit
  uint16_t size = 0;     // 1/256 unit
  uint32_t rgba = 0;
};

struct SoundEvent {
  uint32_t sample = 0;  // the sample it sounds with
  uint32_t clip = 0;    // index into Replay::clips
  float volume = 1;
};

/// A whole replay in memory: the same bytes the file holds, plus indexes built when loaded.
struct Replay {
  ReplayHeader header;
  std::vector<TrackLook> tracks;
  std::vector<std::string> clips;
  std::vector<SoundEvent> sounds;
  std::vector<uint8_t> stream;  // the encoded samples, one after another
  // Indexes (rebuilt from the stream by index_samples; not stored in the file).
  std::vector<uint32_t> sample_offsets;
  std::vector<uint32_t> sample_time_us;  // real time since the first sample

  [[nodiscard]] size_t sample_count() const { return sample_offsets.size(); }
  /// Length in seconds from the first to the last sample.
  [[nodiscard]] double duration() const { return sample_time_us.empty() ? 0.0 : sample_time_us.back() / 1e6; }
  /// The last sample at or before t seconds (0 before the first).
  [[nodiscard]] size_t sample_at(double t) const;
  /// Walks the stream and fills the indexes; false with error saying where it broke.
  bool index_samples(std::string& error);
};

/// A colour channel as a byte: clamped to [0, 1], times 255, rounded half up (lroundf's result for
/// these values: x + 0.5 is exact in double). NaN gives 0.
inline uint32_t colour_byte(float v) {
  const float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
  if (!(x == x)) return 0;
  return static_cast<uint32_t>(static_cast<double>(x) + 0.5);
}
inline uint32_t pack_rgba(Color c) {
  return colour_byte(c.r) << 24 | colour_byte(c.g) << 16 | colour_byte(c.b) << 8 | colour_byte(c.a);
}
Color unpack_rgba(uint32_t v);

}  // namespace bc::replay
