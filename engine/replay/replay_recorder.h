#pragma once
// Records what a World draws: at the end of every frame in which the physics stepped (after the
// camera brain has placed the view), one sample of the main camera, every enabled sprite and
// particle system and the sound effects asked for since the last sample. Headless runs record
// the same, as they run the same stages without rasterising. Objects on the replay layer (a
// replay being shown) are never recorded.
//
// After warm-up a sample allocates nothing: the state buffers are reused and the sample bytes
// go into a stream reserved ahead (reserve()); past kMaxStreamBytes recording stops with a log
// line and the replay keeps what it has.
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/live.h"
#include "engine/core/system.h"
#include "engine/replay/replay_data.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/replay/sample_codec.h"

namespace bc {

class World;
class Renderer;
class AudioSystem;
class ParticleSystem;

namespace replay {

/// The layer a shown replay's objects are on; the recorder skips it.
inline constexpr int kReplayLayer = 30;

class ReplayRecorder : public EngineSystem {
 public:
  explicit ReplayRecorder(World& world);
  ~ReplayRecorder() override;

  /// Starts a new recording (forgetting the last one); the first sample is taken at the end of
  /// this frame, whether or not the physics stepped.
  void start(ReplayHeader header);
  /// Stops; the replay stays readable through replay() until the next start().
  void stop();
  [[nodiscard]] bool recording() const { return recording_; }
  /// The recording so far (indexes up to date).
  [[nodiscard]] const Replay& replay() const { return replay_; }
  [[nodiscard]] Replay& replay() { return replay_; }

  /// Recorders made while this is false never record (benchmarks compare runs without).
  static inline bool default_enabled = true;
  /// When false, start() does nothing.
  bool enabled = default_enabled;
  /// Read at every sample: the game's number of the moment (the score).
  std::function<int()> counter_source;

  /// Reserves the sample stream for about this many bytes ahead.
  void reserve(size_t stream_bytes) { replay_.stream.reserve(stream_bytes); }
  /// Bytes held now: the stream and indexes plus the running state.
  [[nodiscard]] size_t memory_bytes() const;

  /// Takes one sample now (the frame stage calls it; tests may too).
  void capture();

  void render() override;
  /// After the renderer and the UI: the cameras have been placed for this frame.
  [[nodiscard]] int order() const override { return 150; }

 private:
  void take_sounds(uint32_t sample);
  /// Puts a track in this sample with state st, noting it when it changed.
  [[gnu::always_inline]] inline void show(uint32_t track, const TrackState& st, uint32_t stamp);

  World& world_;
  Ref<AudioSystem> audio_;  // told of effects while recording; may go before the recorder
  Replay replay_;
  SampleState cur_, prev_;
  // Per track, the sample (+1) it was last shown in; the tracks whose state differs from the
  // last sample's; how many tracks the last sample showed, and this one (and of those, how many
  // the last one showed too).
  std::vector<uint32_t> shown_at_, changed_;
  size_t shown_count_ = 0, shown_now_ = 0, shown_again_ = 0;
  struct Known {
    uint32_t track;
    bool sprite;
    // The sprite's last sampled pose, kept while its world pose has not changed (most scenery).
    uint64_t pose_version = 0;
    bool pose_valid = false;
    TrackState pose{};
    // The colour last packed (bit for bit) and its packed value: most colours never change.
    uint32_t colour_bits[4]{};
    uint32_t rgba = 0;
    bool rgba_valid = false;
    // The look fields that start a new track when they change, as the track has them.
    SpriteShape shape{};
    Vec2 size{};
    int order_in_layer = 0;
    bool flip_x = false, flip_y = false;
    std::string sorting_layer;
    Affine2 frame;  // the world frame pose was worked out from (read only when the pose moved)
  };
  // Known entries in the order first seen (which is mostly renderer order, so the walk reads
  // them nearly in sequence), and where each renderer's is, by its creation index.
  std::vector<Known> knowns_;
  std::unordered_map<uint64_t, uint32_t> known_;
  // Per position in the renderer list of the last sample, the renderer seen there and its
  // entry: the list rarely changes, so most renderers are found without hashing (checked by
  // creation index). kCannotRedraw marks a renderer kind the replay cannot draw.
  static constexpr uint32_t kCannotRedraw = UINT32_MAX;
  static constexpr uint64_t kNothingSeen = UINT64_MAX;  // no renderer has this creation index
  // A sprite's drawn fields, from its layer name to its colour, in one run of bytes (the
  // renderer classes keep them together): copied and compared whole.
  static constexpr size_t kLookBytes = 88;
  // Two cache lines a slot; the look bytes first, so they are compared as aligned 16-byte chunks.
  struct alignas(16) Seen {
    // A sprite's inputs as the last sample read them. When all still hold and its track was
    // shown last sample, the track's state is what it was: the sample only marks it shown.
    unsigned char look[kLookBytes]{};
    uint64_t created = kNothingSeen;
    const GameObject* object = nullptr;
    // The renderer whose look bytes and pose version are kept here; null when they are not.
    const Renderer* still_of = nullptr;
    uint64_t pose_version = 0;
    uint32_t known = kCannotRedraw;
    uint32_t track = 0;
  };
  static_assert(sizeof(Seen) == 128);
  std::vector<Seen> seen_;
  /// From slot i on, marks shown the tracks of the sprites whose look bytes, pose version (the
  /// pass's with kPosesKept) and object are as the last sample saw them and whose track it
  /// showed; returns the first slot that needs more (or the slot count), with look_kept when that
  /// slot's sprite has the look bytes noted.
  template <bool kPosesKept, bool kDestroys>
  size_t still_run(size_t i, const RenderRegistry& reg, uint32_t stamp, bool& look_kept);
  /// Samples every slot of the renderer list; kDestroys: some object is being destroyed.
  template <bool kPosesKept, bool kDestroys>
  void sample_slots(const RenderRegistry& reg, uint32_t stamp);
  /// Samples the renderer at slot i of the renderer list the full way.
  void sample_renderer(Renderer& r, Seen& seen, const RenderRegistry& reg, size_t i, uint32_t stamp, bool destroys);
  /// A sprite at the slot noted, with the look bytes noted (most often it moved).
  void sample_kept_look(const SpriteRenderer& s, Seen& seen, const RenderRegistry::Seen& pass, uint32_t stamp,
                        bool destroys);
  /// Shows the sprite's track (entry index) with its state now; returns the world version read.
  uint64_t sample_sprite(const SpriteRenderer& s, const RenderRegistry::Seen& pass, uint32_t index, uint32_t stamp);
  void sample_particles(const ParticleSystem& ps, uint32_t track, uint32_t stamp);
  void remember(Seen& seen, const SpriteRenderer& s, uint32_t track, uint64_t pose_version);
  /// Every renderer of the first sample gets a track: room for them and a quarter more, made at
  /// once rather than grown track by track.
  void reserve_tracks(size_t renderers);
  /// The entry for renderer r, a new track when it is new or its look changed; its index.
  uint32_t track_for(const Renderer& r, bool is_sprite);
  struct PendingSound {
    std::string clip;
    float volume;
  };
  std::vector<PendingSound> pending_sounds_;
  size_t pending_count_ = 0;
  std::unordered_map<std::string, uint32_t> clip_ids_;
  bool recording_ = false;
  bool first_pending_ = false;
  uint64_t last_steps_ = 0;
  double start_time_ = 0;
};

}  // namespace replay
}  // namespace bc
