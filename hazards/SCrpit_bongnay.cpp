/*
 * Pushes a touching body away from its own position with an explosion force; a contact without a
 * rigidbody is ignored.
 */
#include "hazards/SCrpit_bongnay.h"

#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

void SCrpit_bongnay::on_collision_enter(const bc::Collision& c) {
  if (c.rigidbody)
    c.rigidbody->add_explosion_force(_blowForce, transform().position(), _blowRadius, 0, bc::ForceMode::Force);
}
