/*
 * Reads the bodies of the entering object and of its parent, lets hazard_rules::volcano_push
 * choose between them, and accelerates the chosen one upward. Only the figure case also touches
 * the score and places an effect.
 */
#include "hazards/NuiLua.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "hazards/hazard_rules.h"
#include "hazards/run_effects.h"
#include "run/controll_game.h"

namespace {
// With a physics step of 0.02 s this adds 1500 × 0.02 = 30 units/s.
constexpr float kThrow = 1500;  // upward acceleration for one physics step
}

void NuiLua::on_trigger_enter(bc::Collider& other) {
  bc::GameObject& o = other.game_object();
  bc::Rigidbody* own = o.get_component<bc::Rigidbody>();
  bc::Transform* parent = o.transform().parent();
  bc::Rigidbody* up = parent ? parent->game_object().get_component<bc::Rigidbody>() : nullptr;
  // The two flags vouch for the pointers used below: figure and wheel are returned only when own
  // is set, parent only when up is set, so the cases don't test for null again.
  switch (hazard_rules::volcano_push(o.tag, o.name, own != nullptr, up != nullptr, {tag1, tagStick, tagStickEnemy})) {
    case hazard_rules::VolcanoPush::figure:
      own->add_force(bc::Vec3::up() * kThrow, bc::ForceMode::Acceleration);
      if (controll_game* run = controll_game::instance.get()) {
        run->addscoreDame(5);
        run->addscoreall(0);
      }
      run_effects::place(5, transform().position());
      break;
    case hazard_rules::VolcanoPush::wheel:
      bc::log::info(o.name, " 3333 ");
      own->add_force(bc::Vec3::up() * kThrow, bc::ForceMode::Acceleration);
      break;
    case hazard_rules::VolcanoPush::parent:
      up->add_force(bc::Vec3::up() * kThrow, bc::ForceMode::Acceleration);
      break;
    case hazard_rules::VolcanoPush::none:
      break;
  }
}
