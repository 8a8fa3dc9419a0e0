#pragma once
// Registers the physics components and their data fields, so scenes and templates can use them:
// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, PolygonCollider, HingeJoint, FixedJoint.
namespace bc {

/// Once per process, before loading data; later calls do nothing.
void register_physics_types();

}  // namespace bc
