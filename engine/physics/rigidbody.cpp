// Rigidbody: motion, forces and poses of one body.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/physics/bullet_internal.h"

namespace bc {
namespace {

// The Rigidbody methods here go through this first, so edited plain fields reach the Bullet body
// before it is read or changed. Null means there is no body to act on, for example when the
// component has no physics world.
btRigidBody* body_of(const Rigidbody& b, PhysicsWorld* pw) { return pw ? pw->impl().ensure(b) : nullptr; }

/// World inertia tensor (the inverse of Bullet's inverse tensor, axis by axis for frozen axes).
btMatrix3x3 world_inertia(const btRigidBody& rb) {
  btVector3 inv = rb.getInvInertiaDiagLocal();
  // A frozen axis has inverse inertia 0; it becomes 0 here instead of a division by zero. An
  // inverse of 0.5 becomes 2.
  btVector3 diag(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
  const btMatrix3x3& r = rb.getWorldTransform().getBasis();
  // scaled() multiplies the columns, so this is R·D·Rᵀ, the local diagonal turned into world axes.
  return r.scaled(diag) * r.transpose();
}

}  // namespace

Vec3 Rigidbody::velocity() const {
  btRigidBody* rb = body_of(*this, pw_);
  return rb ? from_bt(rb->getLinearVelocity()) : Vec3{};
}

void Rigidbody::set_velocity(Vec3 v) {
  btRigidBody* rb = body_of(*this, pw_);
  if (!rb || is_kinematic) return;
  // Bullet does not integrate a sleeping body, so it is woken before the velocity is set.
  rb->activate();
  // Bullet's setter does not apply the linear factor, so it is applied here to drop motion along
  // axes whose factor is 0.
  rb->setLinearVelocity(to_bt(v) * rb->getLinearFactor());
}

Vec3 Rigidbody::angular_velocity() const {
  btRigidBody* rb = body_of(*this, pw_);
  return rb ? from_bt(rb->getAngularVelocity()) : Vec3{};
}

void Rigidbody::set_angular_velocity(Vec3 w) {
  btRigidBody* rb = body_of(*this, pw_);
  if (!rb || is_kinematic) return;
  rb->activate();
  rb->setAngularVelocity(to_bt(w) * rb->getAngularFactor());
}

Vec3 Rigidbody::point_velocity(Vec3 p) const {
  btRigidBody* rb = body_of(*this, pw_);
  // Despite Bullet's name, the offset is in world axes, measured from the centre of mass. A body
  // spinning at 2 about z carries a point 3 along +x at 6 along +y.
  return rb ? from_bt(rb->getVelocityInLocalPoint(to_bt(p) - rb->getCenterOfMassPosition())) : Vec3{};
}

void Rigidbody::add_force(Vec3 f, ForceMode mode) {
  btRigidBody* rb = body_of(*this, pw_);
  if (!rb || is_kinematic) return;
  rb->activate();
  btVector3 v = to_bt(f);
  // The mass is taken back from Bullet's inverse; an inverse of 0 gives 0, so the mass-scaled
  // modes then apply nothing.
  float m = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
  switch (mode) {
    case ForceMode::Force:
      rb->applyCentralForce(v);
      break;
    case ForceMode::Acceleration:
      // Multiplying by the mass cancels the division in the step: with mass 4, an acceleration of
      // 10 becomes a force of 40.
      rb->applyCentralForce(v * m);
      break;
    case ForceMode::Impulse:
      rb->applyCentralImpulse(v);
      break;
    case ForceMode::VelocityChange:
      // The apply calls above include the linear factor themselves; this direct write has to do
      // it.
      rb->setLinearVelocity(rb->getLinearVelocity() + v * rb->getLinearFactor());
      break;
  }
}

void Rigidbody::add_force_at_position(Vec3 f, Vec3 p, ForceMode mode) {
  btRigidBody* rb = body_of(*this, pw_);
  if (!rb || is_kinematic) return;
  rb->activate();
  btVector3 v = to_bt(f);
  // The lever arm runs from the centre of mass, not the object's origin, and adds spin unless the
  // force points along it.
  btVector3 rel = to_bt(p) - rb->getCenterOfMassPosition();
  float m = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
  switch (mode) {
    case ForceMode::Force:
      rb->applyForce(v, rel);
      break;
    case ForceMode::Acceleration:
      rb->applyForce(v * m, rel);
      break;
    case ForceMode::Impulse:
      rb->applyImpulse(v, rel);
      break;
    case ForceMode::VelocityChange:
      // An impulse of mass times v changes the centre's velocity by v and, unlike in add_force,
      // can also change the spin.
      rb->applyImpulse(v * m, rel);
      break;
  }
}

void Rigidbody::add_torque(Vec3 t, ForceMode mode) {
  btRigidBody* rb = body_of(*this, pw_);
  if (!rb || is_kinematic) return;
  rb->activate();
  btVector3 v = to_bt(t);
  switch (mode) {
    case ForceMode::Force:
      rb->applyTorque(v);
      break;
    case ForceMode::Acceleration:
      // The step multiplies torque by the inverse inertia, so the world tensor cancels it and
      // leaves the wanted angular acceleration.
      rb->applyTorque(world_inertia(*rb) * v);
      break;
    case ForceMode::Impulse:
      rb->applyTorqueImpulse(v);
      break;
    case ForceMode::VelocityChange:
      rb->setAngularVelocity(rb->getAngularVelocity() + v * rb->getAngularFactor());
      break;
  }
}

void Rigidbody::add_explosion_force(float strength, Vec3 centre, float radius, float upwards_modifier, ForceMode mode) {
  btRigidBody* rb = body_of(*this, pw_);
  if (!rb || is_kinematic) return;
  // The closest point of the body's solid shapes to the centre; the centre of mass when the
  // centre is inside, or when the body has no solid shape.
  Vec3 com = from_bt(rb->getCenterOfMassPosition());
  Vec3 point = com;
  float dist = (centre - com).length();
  std::vector<std::pair<const btConvexShape*, btTransform>> parts;
  const btCollisionShape* shape = rb->getCollisionShape();
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      parts.emplace_back(static_cast<const btConvexShape*>(compound->getChildShape(i)),
                         rb->getWorldTransform() * compound->getChildTransform(i));
  } else if (shape->isConvex()) {
    parts.emplace_back(static_cast<const btConvexShape*>(shape), rb->getWorldTransform());
  }
  if (!parts.empty()) {
    // A sphere of radius 0 is a single point, so the pair detector measures from the centre
    // itself.
    btSphereShape probe(0);
    btTransform at(btQuaternion::getIdentity(), to_bt(centre));
    dist = INFINITY;
    for (const auto& [convex, where] : parts) {
      btVoronoiSimplexSolver simplex;
      btGjkEpaPenetrationDepthSolver epa;
      btGjkPairDetector gjk(&probe, convex, &simplex, &epa);
      btGjkPairDetector::ClosestPointInput in;
      in.m_transformA = at;
      in.m_transformB = where;
      btPointCollector out;
      gjk.getClosestPoints(in, out, nullptr);
      if (!out.m_hasResult) continue;
      // Zero or negative distance means the centre is inside this part. No other part can be
      // closer, so the search ends with full strength at the centre of mass.
      if (out.m_distance <= 0) {
        point = com;
        dist = 0;
        break;
      }
      if (out.m_distance < dist) {
        dist = out.m_distance;
        point = from_bt(out.m_pointInWorld);
      }
    }
    // No part gave a result, so the centre of mass and its distance are used again.
    if (!std::isfinite(dist)) {
      point = com;
      dist = (centre - com).length();
    }
  }
  if (radius > 0 && dist > radius) return;
  // Strength 100 with radius 4 at distance 1 gives 75; at the radius itself it gives 0, and the
  // test below ends the call.
  float s = radius > 0 ? strength * (1 - dist / radius) : strength;
  // Lowering the origin tilts only the direction, as the distance was already measured: a centre
  // at (0,0), a modifier of 1 and a point at (1,0) push diagonally up.
  Vec3 from = centre - Vec3{0, upwards_modifier, 0};
  Vec3 dir = (point - from).normalized();
  if (dir.sqr_length() == 0 || s == 0) return;
  add_force_at_position(dir * s, point, mode);
}

void Rigidbody::sleep() {
  btRigidBody* rb = body_of(*this, pw_);
  if (!rb || is_kinematic) return;
  // The velocities are cleared first, otherwise the body would resume its old motion on waking.
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  rb->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wake_up() {
  // The true argument also wakes kinematic bodies, which a plain activate() skips.
  if (btRigidBody* rb = body_of(*this, pw_)) rb->activate(true);
}

bool Rigidbody::is_sleeping() const {
  btRigidBody* rb = body_of(*this, pw_);
  return rb && rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::move_position(Vec3 p) {
  btRigidBody* rb = body_of(*this, pw_);
  if (!rb) return;
  BodyState& s = *state_;
  if (!is_kinematic) {
    set_position(p);
    return;
  }
  // Position and rotation share one target. The half not given comes from a move already pending,
  // or else from the current pose, so move_position and move_rotation can be called in either
  // order before a step without undoing each other.
  s.move_target = {p, s.pending_move ? s.move_target.q : s.cur.q};
  s.pending_move = true;
  pw_->impl().moves_pending = true;
}

void Rigidbody::move_rotation(Quat q) {
  btRigidBody* rb = body_of(*this, pw_);
  if (!rb) return;
  BodyState& s = *state_;
  if (!is_kinematic) {
    set_rotation(q);
    return;
  }
  s.move_target = {s.pending_move ? s.move_target.p : s.cur.p, q.normalized()};
  s.pending_move = true;
  pw_->impl().moves_pending = true;
}

Vec3 Rigidbody::position() const {
  btRigidBody* rb = body_of(*this, pw_);
  // Reads the simulation's pose because an interpolated body's transform may hold a blended one.
  return rb ? pw_->impl().object_pose(*this).p : transform().position();
}

Quat Rigidbody::rotation() const {
  btRigidBody* rb = body_of(*this, pw_);
  return rb ? pw_->impl().object_pose(*this).q : transform().rotation();
}

void Rigidbody::set_position(Vec3 p) {
  btRigidBody* rb = body_of(*this, pw_);
  transform().set_position(p);
  // The pose is read back after the transform is set, so the teleport carries the new position
  // with the existing rotation. Without a body only the transform moves.
  if (rb) pw_->impl().teleport(*this, transform_pose(transform()));
}

void Rigidbody::set_rotation(Quat q) {
  btRigidBody* rb = body_of(*this, pw_);
  transform().set_rotation(q);
  if (rb) pw_->impl().teleport(*this, transform_pose(transform()));
}

Vec3 Rigidbody::centre_of_mass() const {
  // Called for its effect: it refreshes state_ before com is read.
  body_of(*this, pw_);
  if (state_ && state_->rb) return state_->com;
  return centre_of_mass_override.overridden ? centre_of_mass_override.local : Vec3{};
}

void Rigidbody::set_centre_of_mass(Vec3 local) {
  centre_of_mass_override = {true, local};
  // Applies the new override at once; without a world it stays in the field.
  body_of(*this, pw_);
}

void Rigidbody::reset_centre_of_mass() {
  centre_of_mass_override = {};
  body_of(*this, pw_);
}

Vec3 Rigidbody::world_centre_of_mass() const {
  btRigidBody* rb = body_of(*this, pw_);
  return rb ? from_bt(rb->getCenterOfMassPosition()) : transform().position();
}

Vec3 Rigidbody::inertia_tensor() const {
  body_of(*this, pw_);
  if (!state_ || !state_->rb) return {};
  // The stored inertia is for unit mass, so 0.5 with mass 4 gives 2. The floor keeps a zero or
  // negative mass from giving zero or negative moments.
  return state_->unit_inertia * std::max(mass, 1e-7f);
}

bool Rigidbody::in_simulation() const {
  body_of(*this, pw_);
  return state_ && state_->in_world;
}

}  // namespace bc
