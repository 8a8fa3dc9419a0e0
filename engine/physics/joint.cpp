// Joint readings: forces of the last step, hinge angle and speed.
#include "engine/physics/bullet_internal.h"

namespace bc {

// The flush comes first because it can create or drop the constraint; without one the result is
// zero.
Vec3 Joint::current_force() const {
  if (pw_ && state_) pw_->impl().flush();
  if (!state_ || !state_->constraint) return {};
  // While load_pending is set the stored force is not yet current, so it is settled before being
  // read.
  if (state_->load_pending) PhysicsWorldImpl::settle_load(*state_);
  return state_->force;
}

Vec3 Joint::current_torque() const {
  if (pw_ && state_) pw_->impl().flush();
  if (!state_ || !state_->constraint) return {};
  if (state_->load_pending) PhysicsWorldImpl::settle_load(*state_);
  return state_->torque;
}

bool Joint::in_simulation() const {
  if (pw_ && state_) pw_->impl().flush();
  return state_ && state_->constraint != nullptr;
}

float HingeJoint::angle() const {
  if (pw_ && state_) pw_->impl().flush();
  if (!state_ || !state_->constraint) return 0;
  auto* hc = static_cast<btHingeConstraint*>(state_->constraint.get());
  // Bullet gives radians; 190 degrees wraps to -170.
  return wrap_deg180(hc->getHingeAngle() * kRad2Deg);
}

float HingeJoint::velocity() const {
  if (pw_ && state_) pw_->impl().flush();
  if (!state_ || !state_->constraint) return 0;
  auto* hc = static_cast<btHingeConstraint*>(state_->constraint.get());
  // A Bullet hinge turns about its frame's z axis, column 2, rotated here into world space to
  // match the angular velocities.
  btVector3 axis = hc->getRigidBodyA().getWorldTransform().getBasis() * hc->getAFrame().getBasis().getColumn(2);
  // With A at 3 rad/s and B at 1 about the axis, this gives 2 rad/s, about 114.6 degrees per
  // second.
  return (hc->getRigidBodyA().getAngularVelocity() - hc->getRigidBodyB().getAngularVelocity()).dot(axis) * kRad2Deg;
}

Rigidbody* Collider::attached_rigidbody() const {
  if (pw_ && state_) {
    // Flushing first makes the owner current; it stays null for a static collider.
    pw_->impl().flush();
    return state_ ? state_->owner : nullptr;
  }
  return nullptr;
}

}  // namespace bc
