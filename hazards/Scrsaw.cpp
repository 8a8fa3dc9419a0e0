/*
 * Turns the saw frame by frame until the run's stop flag is set, and answers a contact with a
 * push, a sound and an effect chosen by tag. Contacts are handled whether or not the flag is set.
 */
#include "hazards/Scrsaw.h"

#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "hazards/run_effects.h"
#include "presentation/controll_sound.h"
#include "run/controll_game.h"

void Scrsaw::update() {
  if (controll_game::check_stop) return;
  // The turn is added to the current rotation without delta time, so the rate follows the frame
  // rate: a speed of 6 makes a full turn in 60 frames.
  transform().set_local_rotation(transform().local_rotation() * bc::Quat::from_z_deg(static_cast<float>(speed)));
}

void Scrsaw::on_collision_enter(const bc::Collision& c) {
  // A body-less object cannot be pushed; it still sounds and sparks.
  if (c.rigidbody)
    c.rigidbody->add_explosion_force(_blowForce, transform().position(), _blowRadius, 0, bc::ForceMode::Force);
  controll_sound::Play2D(EffectName::cua, 0, 1.0f);
  bc::GameObject* other = c.game_object;
  if (!other) return;
  if (other->compare_tag("StickMan")) {
    if (controll_game* run = controll_game::instance.get()) run->addscoreDame(4);
    run_effects::place(0, other->transform().position());
  } else {
    run_effects::place(3, other->transform().position());
  }
}
