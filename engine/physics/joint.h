#pragma once
// Joints between this object's body and `connected_body` (or the world when it is empty).
// Frames come from the poses at the moment the joint first takes part in the simulation, so
// nothing jumps. A joint whose force or torque in a step exceeds its break values sends
// on_joint_break(force) to the components of its object, then is removed.
#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/live.h"
#include "engine/core/math.h"

namespace bc {

class PhysicsWorld;
class Rigidbody;
struct JointState;
struct PhysicsWorldImpl;

/// Counts every assignment to a joint setting below (in any world): while the count stands, none
/// of them can differ from what the worlds last saw, and their many queries need not look.
void note_joint_setting_changed();

/// A joint setting that reads as its value and tells note_joint_setting_changed of each assignment.
template <class T>
class JointSetting {
 public:
  JointSetting() = default;
  JointSetting(T v) : value_(std::move(v)) {}  // NOLINT: reads as a plain field
  JointSetting(const JointSetting&) = default;
  JointSetting& operator=(const JointSetting& o) { return *this = o.value_; }
  JointSetting& operator=(T v) {
    value_ = std::move(v);
    note_joint_setting_changed();
    return *this;
  }
  operator const T&() const { return value_; }  // NOLINT
  [[nodiscard]] const T& value() const { return value_; }
  [[nodiscard]] auto get() const { return value_.get(); }
  auto operator->() const { return value_.get(); }
  /// For data loading, which writes the value in place (a reference once its file is built).
  T& loaded_value() {
    note_joint_setting_changed();
    return value_;
  }

 private:
  T value_{};
};

/// Drives the hinge towards target_position (degrees). Realised as a stiff first-order drive:
/// the angle relaxes towards the target with time constant damper/spring.
struct JointSpring {
  float spring = 0;
  float damper = 0;
  float target_position = 0;
  constexpr bool operator==(const JointSpring&) const = default;
};

/// target_velocity in degrees per second, force the largest torque; with free_spin the motor
/// only accelerates, it never brakes.
struct JointMotor {
  float target_velocity = 0;
  float force = 0;
  bool free_spin = false;
  constexpr bool operator==(const JointMotor&) const = default;
};

/// Degrees from the rest angle.
struct JointLimits {
  float min = 0;
  float max = 0;
  constexpr bool operator==(const JointLimits&) const = default;
};

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  JointSetting<Ref<Rigidbody>> connected_body;
  /// In this object's local space.
  Vec3 anchor;
  Vec3 axis{0, 0, 1};
  float break_force = INFINITY;
  float break_torque = INFINITY;
  /// Whether the two jointed bodies collide with each other.
  JointSetting<bool> enable_collision = false;

  /// Force and torque (about the anchor) the joint applied to this body in the last step.
  [[nodiscard]] Vec3 current_force() const;
  [[nodiscard]] Vec3 current_torque() const;
  /// True while the joint takes part in the simulation.
  [[nodiscard]] bool in_simulation() const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 protected:
  friend struct PhysicsWorldImpl;
  friend class PhysicsWorld;
  PhysicsWorld* pw_ = nullptr;
  std::unique_ptr<JointState> state_;
  // The two settings above as the last reconcile saw them (the Ref as stored, not looked up);
  // kept beside them, as every query compares them.
  Ref<Rigidbody> seen_connected_;
  bool seen_collide_ = false;
};

class HingeJoint final : public Joint {
 public:
  bool use_spring = false;
  JointSpring spring;
  /// Wins over the spring when both are on.
  bool use_motor = false;
  JointMotor motor;
  bool use_limits = false;
  JointLimits limits;

  /// Degrees from the rest angle, in (−180, 180]; positive when this body has turned
  /// anticlockwise (about +axis) relative to the connected one.
  [[nodiscard]] float angle() const;
  /// Degrees per second, same sense as angle().
  [[nodiscard]] float velocity() const;
};

class FixedJoint final : public Joint {};

}  // namespace bc
