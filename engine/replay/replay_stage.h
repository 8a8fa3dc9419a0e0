#pragma once
// Shows a replay in a World: one object per recorded track, all on the replay layer under one
// root, posed for any moment of the replay. Between two samples poses, scales and colours are
// blended, so a replay slowed to 1/16 still moves smoothly; particle clouds are blended when
// both samples hold the same particles, else shown as the earlier sample drew them.
#include <cstddef>
#include <vector>

#include "engine/core/live.h"
#include "engine/core/math.h"
#include "engine/replay/replay_data.h"
#include "engine/replay/sample_codec.h"

namespace bc {

class World;
class GameObject;
class SpriteRenderer;

namespace replay {

class ReplayParticles;

/// Decodes the state of any sample, from the keyframe at or before it when jumping.
class ReplayCursor {
 public:
  explicit ReplayCursor(const Replay& r) : r_(&r) {}
  /// Moves to sample i (clamped to the last); false when the data does not decode.
  bool seek(size_t i);
  [[nodiscard]] size_t index() const { return index_; }
  [[nodiscard]] const SampleState& state() const { return s_; }

 private:
  const Replay* r_;
  SampleState s_;
  size_t index_ = static_cast<size_t>(-1);
};

/// The run camera of a moment: centre and orthographic size.
struct CameraPose {
  Vec2 centre;
  float size = 5;
};

class ReplayStage {
 public:
  /// Builds the objects (inactive until the first show). The replay must outlive the stage.
  ReplayStage(World& world, const Replay& replay);
  ~ReplayStage();
  ReplayStage(const ReplayStage&) = delete;
  ReplayStage& operator=(const ReplayStage&) = delete;

  /// Poses everything as drawn t seconds after the first sample.
  void show(double t);
  /// Hides or shows every object of the stage.
  void set_visible(bool visible);

  /// The sample at or before the time last shown.
  [[nodiscard]] size_t sample() const { return a_.index(); }
  [[nodiscard]] CameraPose run_camera() const { return camera_; }
  /// The game's counter (score) at the sample last shown.
  [[nodiscard]] int counter() const { return a_.state().counter; }
  /// World position of a track as last shown; none when hidden then.
  [[nodiscard]] bool track_position(size_t track, Vec2& out) const;
  /// The first track whose object had this tag and name; -1 when none.
  [[nodiscard]] int find_track(std::string_view tag, std::string_view name) const;
  [[nodiscard]] GameObject* root() const { return root_.get(); }

 private:
  void pose_sprite(size_t track, const TrackState& a, const TrackState* b, float f);

  World& world_;
  const Replay& replay_;
  Ref<GameObject> root_;
  std::vector<Ref<GameObject>> objects_;
  std::vector<SpriteRenderer*> sprites_;     // by track; null for particle tracks
  std::vector<ReplayParticles*> particles_;  // by track; null for sprite tracks
  std::vector<Vec2> shown_at_;
  std::vector<bool> shown_;
  ReplayCursor a_, b_;
  CameraPose camera_;
};

}  // namespace replay
}  // namespace bc
