#pragma once
// The follow camera: a VirtualCamera says where the view should be (its follow target plus an
// offset, damped per axis) and how large (its lens size); each frame after the late frame
// callbacks the camera brain applies the live one (highest priority, enabled, the most
// recently enabled among equals) to the main camera. A CameraConfiner2D on the same object
// keeps the whole view inside a polygon.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/render_types.h"

namespace bc {

class World;

class VirtualCamera : public Component {
 public:
  /// What the view centres on (plus offset). When empty, look_at is used; with neither, the
  /// view stays where the virtual camera's object is.
  Ref<GameObject> follow;
  Ref<GameObject> look_at;
  /// Lens: half the visible height in world units. The game may set it every frame.
  float orthographic_size = 5;
  /// Per axis, about the seconds the view takes to close (99 % of) the gap to its target;
  /// 0 follows at once. Counted in scaled time, so the view stands still at time scale 0.
  Vec2 damping{1, 1};
  /// Added to the target's world position.
  Vec3 offset{};
  int priority = 10;

  void set_follow(GameObject* target) { follow = target; }
  void set_follow(Transform* target);
  void set_look_at(GameObject* target) { look_at = target; }
  void set_look_at(Transform* target);
  /// The next update places the view on its target without damping.
  void cut() { state_valid_ = false; }
  /// Applied to the main camera at the last update.
  [[nodiscard]] bool is_live() const;

  ~VirtualCamera() override;
  void on_enable() override;
  void on_disable() override;

 private:
  friend void update_virtual_cameras(World&, float);
  friend VirtualCamera* live_virtual_camera(World&);
  struct RenderRegistry* registry_ = nullptr;
  uint64_t enable_order_ = 0;
  bool state_valid_ = false;
};

class CameraConfiner2D : public Component {
 public:
  /// The confining polygon: world points, or points local to bounding_object when it is set
  /// (so a moved map carries its shape along).
  std::vector<Vec2> points;
  Ref<GameObject> bounding_object;

  /// Confines by a polygon local to object (e.g. a copy of its collider's points).
  void set_shape(GameObject* object, std::vector<Vec2> local_points);
  [[nodiscard]] std::vector<Vec2> world_points() const;
  [[nodiscard]] Rect bounds() const;
  /// The view centre nearest to centre that keeps a view of half_view inside the shape. In an
  /// axis where the view is larger than the shape, the view is centred on the shape there.
  /// Concave shapes confine by their convex hull.
  [[nodiscard]] Vec2 confine(Vec2 centre, Vec2 half_view) const;

 private:
  // The shape's hull and the centres allowed for a view size, worked out again only when the
  // shape, its object's pose or the view size changed (the brain confines every frame).
  struct Fitted {
    bool valid = false;
    uint64_t pose = 0;
    std::vector<Vec2> points;
    Vec2 half;
    std::vector<Vec2> hull;
    Rect bounds;
    bool pin_x = false, pin_y = false;
    std::vector<Vec2> allowed;
  };
  mutable Fitted fitted_;
  [[nodiscard]] const Fitted& fitted(Vec2 half) const;
};

/// The camera brain: moves the live virtual camera toward its target and applies it to the
/// main camera (position x/y and orthographic size). The RenderSystem calls it each frame
/// before drawing; dt is the scaled frame time.
void update_virtual_cameras(World& world, float dt);
/// The virtual camera the brain would apply now; null when none is enabled.
[[nodiscard]] VirtualCamera* live_virtual_camera(World& world);

}  // namespace bc
