#pragma once
// A rigid body on its object. Colliders on the object and on child objects without a body of
// their own make up its shape. Bodies move in the XY plane unless `freeze` says otherwise.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bc {

class PhysicsWorld;
struct BodyState;
struct PhysicsWorldImpl;

enum class ForceMode {
  Force,           // Δv = F·dt/m over the next step
  Acceleration,    // Δv = a·dt over the next step, whatever the mass
  Impulse,         // Δv = J/m at once
  VelocityChange,  // Δv at once, whatever the mass
};

/// World axes a body may not move along or turn about (bits as the reference engine numbers them).
struct Freeze {
  static constexpr uint32_t kPositionX = 2, kPositionY = 4, kPositionZ = 8;
  static constexpr uint32_t kRotationX = 16, kRotationY = 32, kRotationZ = 64;
  static constexpr uint32_t kNone = 0;
  static constexpr uint32_t kPlanar = kPositionZ | kRotationX | kRotationY;
  static constexpr uint32_t kPosition = kPositionX | kPositionY | kPositionZ;
  static constexpr uint32_t kRotation = kRotationX | kRotationY | kRotationZ;
  static constexpr uint32_t kAll = kPosition | kRotation;

  uint32_t bits = kPlanar;
  [[nodiscard]] bool has(uint32_t b) const { return (bits & b) == b; }
  /// No z motion and no turning about x or y: the pose is re-projected onto the plane each step.
  [[nodiscard]] bool planar() const { return has(kPlanar); }
  constexpr bool operator==(const Freeze&) const = default;
};

/// A centre of mass set by hand, in the object's rotated frame (metres, not scaled).
struct CentreOfMass {
  bool overridden = false;
  Vec3 local;
  constexpr bool operator==(const CentreOfMass& o) const {
    return overridden == o.overridden &&
           (!overridden || (local.x == o.local.x && local.y == o.local.y && local.z == o.local.z));
  }
};

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Settings. Plain fields: a change takes effect at the next physics step, or at once when a
  // method below is called.
  float mass = 1;
  /// Linear velocity lost per second: v *= 1 − drag·dt each step.
  float drag = 0;
  float angular_drag = 0.05f;
  bool use_gravity = true;
  bool is_kinematic = false;
  /// Draw between the last two physics poses instead of the last one.
  bool interpolate = false;
  Freeze freeze;
  CentreOfMass centre_of_mass_override;

  // Motion.
  [[nodiscard]] Vec3 velocity() const;
  void set_velocity(Vec3 v);
  /// Radians per second (about z for a planar body).
  [[nodiscard]] Vec3 angular_velocity() const;
  void set_angular_velocity(Vec3 w);
  /// Velocity of a world point carried by the body.
  [[nodiscard]] Vec3 point_velocity(Vec3 world_point) const;

  void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
  void add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode = ForceMode::Force);
  void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
  /// A push away from centre: strength·(1 − d/radius) at the body's closest point (d its distance
  /// from centre; nothing beyond radius; radius 0 = full strength anywhere), directed from the
  /// centre moved down by upwards_modifier towards that point.
  void add_explosion_force(float strength, Vec3 centre, float radius, float upwards_modifier = 0,
                           ForceMode mode = ForceMode::Force);

  void sleep();
  void wake_up();
  [[nodiscard]] bool is_sleeping() const;

  /// Kinematic bodies move there during the next step (pushing what they meet); others are placed there.
  void move_position(Vec3 p);
  void move_rotation(Quat q);
  /// The body's pose in the simulation (the object's origin, not the centre of mass).
  [[nodiscard]] Vec3 position() const;
  void set_position(Vec3 p);
  [[nodiscard]] Quat rotation() const;
  void set_rotation(Quat q);

  /// The centre of mass in the object's rotated frame: computed from the colliders unless overridden.
  [[nodiscard]] Vec3 centre_of_mass() const;
  void set_centre_of_mass(Vec3 local);
  void reset_centre_of_mass();
  [[nodiscard]] Vec3 world_centre_of_mass() const;
  /// Principal moments about the centre of mass (kg·m²).
  [[nodiscard]] Vec3 inertia_tensor() const;
  /// True while the body takes part in the simulation.
  [[nodiscard]] bool in_simulation() const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend struct PhysicsWorldImpl;
  friend class PhysicsWorld;
  PhysicsWorld* pw_ = nullptr;
  std::unique_ptr<BodyState> state_;
};

}  // namespace bc
