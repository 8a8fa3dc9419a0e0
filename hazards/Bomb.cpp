/*
 * A contact that hazard_rules judges hard enough calls Blow, which plays the sound, shakes the
 * camera and then searches a sphere around the bomb. The first collider found with a rigidbody
 * takes the push, the score and the effects. Blow is also registered by name, so it can run
 * without a contact.
 */
#include "hazards/Bomb.h"

#include "camera/CameraShake.h"
#include "camera/scrpit_Camera.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "hazards/hazard_rules.h"
#include "hazards/run_effects.h"
#include "presentation/controll_sound.h"
#include "run/controll_game.h"

void Bomb::on_collision_enter(const bc::Collision& c) {
  if (hazard_rules::bomb_sets_off(c.relative_velocity.length(), _triggerForce)) Blow();
}

void Bomb::Blow() {
  // In the scene named "home" a blast does nothing, not even make a sound.
  if (world().scene_name() == "home") return;
  controll_sound::Play2D(EffectName::noTNT, 0, 1.0f);
  if (auto* shake = world().find_object_of_type<mycamshake::CameraShake>()) shake->AddShake(bc::Vec3::up(), 0.5f);
  bc::PhysicsWorld* physics = bc::PhysicsWorld::current();
  if (!physics) return;
  const bc::Vec3 here = transform().position();
  for (bc::Collider* hit : physics->overlap_sphere(here, _blowRadius, xx)) {
    bc::Rigidbody* body = hit->game_object().get_component<bc::Rigidbody>();
    // A collider without a body leaves checkBoom false and the search goes on: with a wall, body A
    // and body B found in that order, A alone is pushed.
    if (!body || checkBoom) continue;
    checkBoom = true;
    if (scrpit_Camera* zoom = scrpit_Camera::instance.get()) zoom->settingSize();
    body->add_explosion_force(_blowForce, here, _blowRadius, 10, bc::ForceMode::Force);
    run_effects::place(1, here);
    if (body->game_object().get_component("StickManRigibody")) {
      if (controll_game* run = controll_game::instance.get()) {
        run->addscoreDame(5);
        run->addscoreall(0);
      }
      run_effects::place(5, here);
    }
    game_object().set_active(false);
  }
}
