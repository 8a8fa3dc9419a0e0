#pragma once
// Position, rotation and scale of a GameObject, local to its parent; world values derived and
// cached: a change marks the transform and everything below it stale, and the world pose is
// worked out again (from the parent's cached one) only when it is next read.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace bc {

class GameObject;
class Component;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  // One per object, in place: a copy would carry the owner, the children and the move watch.
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform() { unwatch_moves(); }

  [[nodiscard]] GameObject& game_object() const { return *owner_; }

  [[nodiscard]] Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p) {
    local_position_ = p;
    mark_world_stale();
  }
  [[nodiscard]] Quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quat q) {
    local_rotation_ = q.normalized();
    mark_world_stale();
  }
  [[nodiscard]] Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) {
    local_scale_ = s;
    mark_world_stale();
  }
  /// Local Euler angles in degrees, each in [0, 360).
  [[nodiscard]] Vec3 local_euler_angles() const { return local_rotation_.euler_deg(); }
  void set_local_euler_angles(Vec3 deg) { set_local_rotation(Quat::euler(deg.x, deg.y, deg.z)); }

  [[nodiscard]] Vec3 position() const {
    refresh_world();
    return world_position_;
  }
  void set_position(Vec3 p);
  [[nodiscard]] Quat rotation() const {
    refresh_world();
    return world_rotation_;
  }
  void set_rotation(Quat q);
  /// set_position(p) then set_rotation(q), bit for bit, with the world pose worked out at once
  /// (as a read right after would): one visit to the parent instead of three.
  void set_pose(Vec3 p, Quat q);
  /// World Euler angles in degrees, each in [0, 360).
  [[nodiscard]] Vec3 euler_angles() const { return rotation().euler_deg(); }
  void set_euler_angles(Vec3 deg) { set_rotation(Quat::euler(deg.x, deg.y, deg.z)); }
  /// World scale, ignoring rotation between levels (as the reference engine's lossy scale).
  [[nodiscard]] Vec3 lossy_scale() const {
    refresh_world();
    return world_scale_;
  }
  /// A number that changes whenever the world pose (or scale) may have changed: a reader that
  /// keeps something derived from the pose compares it to know when to work it out again.
  [[nodiscard]] uint64_t world_version() const {
    refresh_world();
    return world_version_;
  }
  /// Grows whenever any transform whose world pose had been read since its last change changes:
  /// a reader that read a set of poses knows none of them moved while this stays the same.
  [[nodiscard]] static uint64_t pose_changes();
  /// Grows whenever any transform gets another parent, or loses it as objects are freed: depths
  /// in the hierarchy stay as they were while this stays the same.
  [[nodiscard]] static uint64_t hierarchy_changes();

  /// One component that keeps something per world pose of this transform may have it put on
  /// `moves` whenever that pose changes, instead of reading every pose it keeps each frame. It
  /// is put there once until the watcher takes it off (take_move), and at once when watching
  /// starts (nothing is kept yet).
  void watch_moves(Component& watcher, std::vector<Transform*>& moves);
  /// Stops the watch; the transform leaves the list if it is on it.
  void unwatch_moves();
  [[nodiscard]] Component* move_watcher() const { return move_watcher_; }
  /// Puts the transform on its watcher's list as if its pose had changed (when not there yet).
  void note_move() {
    if (moves_ && !move_listed_) list_move();
  }
  /// Called by the watcher for each transform it takes off its list.
  void take_move() { move_listed_ = false; }

  [[nodiscard]] Vec3 right() const { return rotation() * Vec3::right(); }
  [[nodiscard]] Vec3 up() const { return rotation() * Vec3::up(); }
  [[nodiscard]] Vec3 forward() const { return rotation() * Vec3::forward(); }

  [[nodiscard]] Vec3 transform_point(Vec3 local) const;
  [[nodiscard]] Vec3 inverse_transform_point(Vec3 world) const;
  [[nodiscard]] Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
  [[nodiscard]] Vec3 inverse_transform_direction(Vec3 world) const { return rotation().inverse() * world; }

  void translate(Vec3 world_delta) { set_position(position() + world_delta); }
  /// Rotates about the world z axis by deg degrees.
  void rotate_z(float deg) { set_rotation(Quat::from_z_deg(deg) * rotation()); }

  [[nodiscard]] Transform* parent() const;
  /// Re-parents; with world_position_stays the world pose is kept.
  void set_parent(Transform* parent, bool world_position_stays = true);
  [[nodiscard]] Transform* root();
  [[nodiscard]] int child_count() const { return static_cast<int>(children_.size()); }
  [[nodiscard]] Transform* child(int index) const;
  /// The child by name, or a path of names "a/b/c" below this transform; null when absent.
  [[nodiscard]] Transform* find(std::string_view path) const;
  [[nodiscard]] int sibling_index() const;
  void set_sibling_index(int index);
  [[nodiscard]] bool is_child_of(const Transform& other) const;
  [[nodiscard]] const std::vector<GameObject*>& children() const { return children_; }

 private:
  friend class World;
  friend class GameObject;
  /// Marks this transform and every one below it stale (a stale transform has only stale ones below).
  void mark_world_stale();
  void refresh_world() const {
    if (world_stale_) recompute_world();
  }
  void recompute_world() const;
  /// set_pose's shortcut under a parent turned by nothing at scale one; false (nothing written)
  /// when the values are not plain enough for it to give the general steps' bits.
  bool set_pose_in_plain_frame(const Transform& up, Vec3 p, Quat q);
  /// For parents set other than through set_parent (objects being freed let go of theirs).
  static void count_hierarchy_change();
  void list_move();

  GameObject* owner_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Vec3 local_position_{};
  Quat local_rotation_{};
  Vec3 local_scale_{1, 1, 1};
  mutable Vec3 world_position_{};
  mutable Quat world_rotation_{};
  mutable Vec3 world_scale_{1, 1, 1};
  uint64_t world_version_ = 0;
  mutable bool world_stale_ = true;
  bool move_listed_ = false;
  Component* move_watcher_ = nullptr;
  std::vector<Transform*>* moves_ = nullptr;
};

}  // namespace bc
