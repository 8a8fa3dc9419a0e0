/*
 * Holds the rider's parts as one figure, so they can be painted together and handed from animation
 * to physics together. The parts add themselves to listRigibody in their own start through
 * StickMan::instance, which is why awake sets the instance first. In the home scene the figure
 * plays its pose and then frees its own bodies.
 */
#include "actors/StickMan.h"

#include "actors/StickManRigibody.h"
#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "run/controll_game.h"

void StickMan::awake() {
  if (!instance) instance = this;
  bc::PhysicsWorld* pw = bc::PhysicsWorld::current();
  if (!pw) return;
  pw->ignore_collisions(game_object().get_components_in_children<bc::Collider>(true));
}

void StickMan::on_destroy() {
  if (instance.get() == this) instance.reset();
}

void StickMan::start() {
  if (world().scene_name() != "home") return;
  if (auto* anim = game_object().get_component_in_children<bc::Animator>(true)) anim->play("nv_16_anim_0");
  // The pose runs for 2 s with the bodies as they were, then physics takes over.
  invoke("hindeRigibody", 2.0f);
}

void StickMan::hindeRigibody() {
  for (const auto& part : listRigibody)
    if (StickManRigibody* p = part.get())
      if (bc::Rigidbody* rb = p->thisRigibody.get()) {
        rb->is_kinematic = false;
        rb->interpolate = true;
      }
}

bc::GameObject* StickMan::part_object(size_t i) const {
  // The index follows the order in which parts registered, not their part id. Past the end, or for
  // a part that is gone, the result is null.
  StickManRigibody* p = i < listRigibody.size() ? listRigibody[i].get() : nullptr;
  return p ? &p->game_object() : nullptr;
}

void StickMan::setcolor() {
  if (colorThis.empty()) return;
  start_routine(lolo(0.1f, bc::random::range(0, static_cast<int>(colorThis.size()))));
}

bc::Routine StickMan::lolo(float timex, int idcolor) {
  co_await bc::seconds(timex);
  // The palette may have changed during the wait, so the index drawn earlier is checked again.
  if (idcolor < 0 || idcolor >= static_cast<int>(colorThis.size())) co_return;
  for (const auto& part : listRigibody)
    if (StickManRigibody* p = part.get())
      if (bc::SpriteRenderer* s = p->spriteThis.get()) s->color = colorThis[static_cast<size_t>(idcolor)];
}

void StickMan::checkArrowScrpit() {
  if (controll_game* run = controll_game::instance.get()) run->checkArow = true;
}
