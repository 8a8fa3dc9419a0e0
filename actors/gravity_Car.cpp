/*
 * Turns gravity off once at start; an object without a Rigidbody is left as it is.
 */
#include "actors/gravity_Car.h"

#include "engine/physics/rigidbody.h"

void gravity_Car::start() {
  m_rb = game_object().get_component<bc::Rigidbody>();
  if (bc::Rigidbody* body = m_rb.get()) body->use_gravity = false;
}
