#pragma once
// Collision shapes. A collider belongs to the nearest body on its object or above it; without
// one it is static. Shapes lie in the XY plane and are extruded along z (depth 1 m by default).
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bc {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;
struct PhysicsWorldImpl;

/// Friction and bounciness; a contact uses the average of the two colliders' values.
struct PhysicMaterial {
  float friction = 0.6f;
  float bounciness = 0;
  constexpr bool operator==(const PhysicMaterial&) const = default;
};

/// The geometry of a collider, in its object's unscaled local space (before `center`).
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Polygon };
  Kind kind = Kind::Box;
  Vec3 size{1, 1, 1};        // Box
  float radius = 0.5f;       // Sphere, Capsule
  float height = 2;          // Capsule, end to end
  int direction = 1;         // Capsule axis: 0 x, 1 y, 2 z
  std::vector<Vec2> points;  // Polygon outline
  float depth = 1;           // Polygon extrusion along z
  bool operator==(const ShapeDesc& o) const;
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  /// Reports enter/exit to both sides instead of pushing back.
  bool is_trigger = false;
  /// Offset of the shape in the object's local space.
  Vec3 center;
  PhysicMaterial material;

  /// The body this collider is part of, or null when it is static.
  [[nodiscard]] Rigidbody* attached_rigidbody() const;
  [[nodiscard]] virtual ShapeDesc shape() const = 0;
  /// shape() == d, without building the description.
  [[nodiscard]] virtual bool has_shape(const ShapeDesc& d) const { return shape() == d; }

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend struct PhysicsWorldImpl;
  friend class PhysicsWorld;
  PhysicsWorld* pw_ = nullptr;
  std::unique_ptr<ColliderState> state_;
};

class BoxCollider final : public Collider {
 public:
  /// A z size of 0 (a size given as [w, h]) means 1 m deep.
  Vec3 size{1, 1, 1};
  [[nodiscard]] ShapeDesc shape() const override;
  [[nodiscard]] bool has_shape(const ShapeDesc& d) const override;
};

/// A sphere; in the game's flat world, a circle.
class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  [[nodiscard]] ShapeDesc shape() const override;
  [[nodiscard]] bool has_shape(const ShapeDesc& d) const override;
};

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  /// End to end, caps included.
  float height = 2;
  /// 0 x, 1 y, 2 z.
  int direction = 1;
  [[nodiscard]] ShapeDesc shape() const override;
  [[nodiscard]] bool has_shape(const ShapeDesc& d) const override;
};

/// A convex outline in the XY plane, extruded along z. A concave outline is split into convex parts.
class PolygonCollider final : public Collider {
 public:
  std::vector<Vec2> points;
  float depth = 1;
  [[nodiscard]] ShapeDesc shape() const override;
  [[nodiscard]] bool has_shape(const ShapeDesc& d) const override;
};

}  // namespace bc
