/*
 * Keeps a bystander's parts together so that one blow to any part scores and throws the whole
 * figure. The parts fill listRigibody from their own start, and both the delayed repaint and the
 * release from kinematic mode walk that list, skipping parts or components that are gone.
 */
#include "actors/StickManEnemy.h"

#include "actors/StickEnemyRigibody.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "run/controll_game.h"

void StickManEnemy::awake() {
  if (!instance) instance = this;
}

void StickManEnemy::on_destroy() {
  if (instance.get() == this) instance.reset();
}

void StickManEnemy::start() {
  if (colorThis.empty()) return;
  start_routine(lolo(0.1f, bc::random::range(0, static_cast<int>(colorThis.size()))));
}

void StickManEnemy::offCheckVC(bc::Vec3 posOther, float foc) {
  if (check) return;
  // Set before anything else, so several parts struck in the same blow score only once.
  check = true;
  if (controll_game* run = controll_game::instance.get()) {
    run->addscoreDame(8);
    run->addscoreall(0);
  }
  if (transform().child_count() == 0) return;
  // The push goes to the first child's body and grows with distance as well as speed, as the
  // offset is not normalised: a figure 1 unit to the right of the blow at speed 5 gains 10 units
  // of speed to the right.
  if (auto* rb = transform().child(0)->game_object().get_component<bc::Rigidbody>())
    rb->add_force((transform().position() - posOther) * foc * 2.0f, bc::ForceMode::VelocityChange);
}

void StickManEnemy::hindeRigibody() {
  for (const auto& part : listRigibody)
    if (StickEnemyRigibody* p = part.get())
      if (bc::Rigidbody* rb = p->thisRigibody.get()) {
        rb->is_kinematic = false;
        rb->interpolate = true;
      }
}

bc::Routine StickManEnemy::lolo(float timex, int idcolor) {
  co_await bc::seconds(timex);
  if (idcolor < 0 || idcolor >= static_cast<int>(colorThis.size())) co_return;
  for (const auto& part : listRigibody)
    if (StickEnemyRigibody* p = part.get())
      if (bc::SpriteRenderer* s = p->spriteThis.get()) s->color = colorThis[static_cast<size_t>(idcolor)];
}
