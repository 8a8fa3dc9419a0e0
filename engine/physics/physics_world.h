#pragma once
// The physics room: one Bullet world stepped once per fixed step. Add it to a World with
//   world.add_system(std::make_unique<bc::PhysicsWorld>());
// and reach it from game code with bc::PhysicsWorld::current() (the current World's).
//
// Per fixed step, after the physics-step callbacks: structure and settings are brought up to
// date (bodies, colliders, joints, teleported transforms), the world is stepped, poses are written
// to the transforms, then joint breaks, trigger enter/exit and contact enter/exit are delivered.
// After the physics loop, bodies with interpolation get poses blended by the World's fixed alpha.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/debug_draw.h"
#include "engine/core/math.h"
#include "engine/core/system.h"
#include "engine/physics/collision.h"

namespace bc {

class Collider;
struct PhysicsWorldImpl;

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/// Every layer but "Ignore Raycast" (2): what queries look at unless told otherwise.
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  /// The current World's physics, or null when it has none.
  [[nodiscard]] static PhysicsWorld* current();

  void physics_step(float dt) override;
  void pointer_events() override;
  [[nodiscard]] int order() const override { return -100; }

  [[nodiscard]] Vec3 gravity() const;
  void set_gravity(Vec3 g);

  // --- Queries (triggers included) -------------------------------------------------------------
  /// Colliders overlapping the sphere, each once, on layers in layer_mask.
  std::vector<Collider*> overlap_sphere(Vec3 centre, float radius, uint32_t layer_mask = kDefaultRaycastLayers);
  /// Whether overlap_sphere would find any collider; stops at the first one.
  [[nodiscard]] bool overlaps_sphere(Vec3 centre, float radius, uint32_t layer_mask = kDefaultRaycastLayers);
  /// Colliders whose outline contains the point (whatever their z), each once, nearest +z first.
  std::vector<Collider*> overlap_point(Vec2 point, uint32_t layer_mask = kDefaultRaycastLayers);
  /// The first collider along the ray; a ray that starts inside a collider does not hit it.
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance = INFINITY,
                                    uint32_t layer_mask = kDefaultRaycastLayers);
  /// Whether raycast would hit anything; stops at the first hit found, not the nearest.
  [[nodiscard]] bool raycast_hits(Vec3 origin, Vec3 direction, float max_distance = INFINITY,
                                  uint32_t layer_mask = kDefaultRaycastLayers);

  // --- Collision filtering ----------------------------------------------------------------------
  /// The pair never touches while ignored. Both ways; lost when either collider is disabled.
  /// Colliders of one body share its filter: ignoring one of them ignores the body.
  void ignore_collision(Collider& a, Collider& b, bool ignore = true);
  /// The same for every pair of a group, with one update of the world for them all (a figure's
  /// fourteen parts make 91 pairs).
  void ignore_collisions(std::span<Collider* const> group, bool ignore = true);
  [[nodiscard]] bool is_ignoring(const Collider& a, const Collider& b) const;
  /// Layers from GameObject::layer; every pair collides by default.
  void set_layer_collision(int layer_a, int layer_b, bool collide);
  [[nodiscard]] bool layer_collision(int layer_a, int layer_b) const;

  // --- Debug overlay --------------------------------------------------------------------------
  /// Collider outlines, joints (anchor and lines to the bodies), this step's contact points and
  /// the last step time.
  void draw_debug(DebugDraw& d);
  /// Wall time of the last step (stepping and bookkeeping, not the game's callbacks).
  [[nodiscard]] double last_step_ms() const;
  /// Bodies, static or trigger objects and joints now in the simulation.
  [[nodiscard]] size_t body_count() const;
  [[nodiscard]] size_t joint_count() const;

  [[nodiscard]] PhysicsWorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace bc
