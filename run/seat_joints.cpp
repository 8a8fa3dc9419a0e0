/*
 * Wraps the joint and rigid body calls made on rider parts. The seat is a fixed joint and the pose
 * spring belongs to a hinge joint, so releasing the seat leaves the hinge alone. A part without
 * the needed component is left unchanged.
 */
#include "run/seat_joints.h"

#include "engine/core/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace seat {

// Both bodies are checked before the joint is added, so a failure changes nothing. Each successful
// call adds another joint.
bool fasten(bc::GameObject& part, bc::GameObject& car_point) {
  auto* body = part.get_component<bc::Rigidbody>();
  auto* car_body = car_point.get_component<bc::Rigidbody>();
  if (!body || !car_body) return false;
  auto* joint = part.add_component<bc::FixedJoint>();
  joint->connected_body = car_body;
  return true;
}

bool fastened(const bc::GameObject& part) { return part.get_component<bc::FixedJoint>() != nullptr; }

void release(bc::GameObject& part) {
  if (auto* joint = part.get_component<bc::FixedJoint>()) part.world().destroy(joint);
}

void set_break_force(bc::GameObject& part, float force) {
  if (auto* joint = part.get_component<bc::FixedJoint>()) joint->break_force = force;
}

void set_pose_spring(bc::GameObject& part, bool on) {
  if (auto* hinge = part.get_component<bc::HingeJoint>()) hinge->use_spring = on;
}

void push(bc::GameObject& part, bc::Vec3 force) {
  if (auto* body = part.get_component<bc::Rigidbody>()) body->add_force(force, bc::ForceMode::Force);
}

}  // namespace seat
