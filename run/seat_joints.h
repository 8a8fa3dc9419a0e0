#pragma once
// The physics the run controller does on the rider's parts: seat joints to the vehicle, pose
// springs, and pushes.
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace seat {

/// Fastens part to the rigid body of car_point with a new fixed joint (default break force:
/// unbreakable). False when either has no rigid body.
bool fasten(bc::GameObject& part, bc::GameObject& car_point);
/// True while part still has its seat joint.
[[nodiscard]] bool fastened(const bc::GameObject& part);
/// Destroys part's seat joint, if it has one.
void release(bc::GameObject& part);
/// Sets the break force of part's seat joint, if it has one.
void set_break_force(bc::GameObject& part, float force);
/// Switches the spring of part's hinge joint (its pose spring), if it has one.
void set_pose_spring(bc::GameObject& part, bool on);
/// A continuous force on part's rigid body, acting over the next physics step.
void push(bc::GameObject& part, bc::Vec3 force);

}  // namespace seat
