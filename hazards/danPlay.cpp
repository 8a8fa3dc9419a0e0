/*
 * Flies a pooled bullet from its launch to its return. setVel stores the direction and gives the
 * body its launch velocity; from the next frame update holds it at normal speed, or at zero while
 * the run is stopped. A trigger contact or leaving the view ends the flight through RePool.
 */
#include "hazards/danPlay.h"

#include <bit>

#include "engine/core/world.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "hazards/hazard_rules.h"
#include "hazards/run_effects.h"
#include "presentation/controll_sound.h"
#include "run/controll_game.h"

namespace {
// Compares bit patterns, not values: 0.0 and -0.0 count as different, so update skips a write only
// when it would pass exactly the same bits.
bool same_bits(bc::Vec3 a, bc::Vec3 b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}
}  // namespace

void danPlay::start() { rigid = game_object().get_component<bc::Rigidbody>(); }

// Forgets the held step, so the first update after reuse can't mistake an old velocity for the
// current one.
void danPlay::on_disable() { held_since_step_ = kNotHeld; }

void danPlay::setVel(bc::Vec3 target) {
  // While the run is stopped a launch is ignored: vel and the body keep what they had.
  if (controll_game::check_stop) return;
  vel = target.normalized();
  fired_frame_ = bc::Time::frame_count();
  held_since_step_ = kNotHeld;
  // Looked up here as well as in start, because the gun calls setVel right after taking the bullet
  // from the pool, which can be before start has run.
  rigid = game_object().get_component<bc::Rigidbody>();
  // vel has unit length, so speed 10 launches at 100 units/s and update later lowers it to 10.
  if (bc::Rigidbody* rb = rigid.get()) rb->set_velocity(vel * speed * 10.0f);
  transform().set_rotation(bc::Quat::from_z_deg(hazard_rules::up_along_deg(vel)));
}

void danPlay::update() {
  bc::Rigidbody* rb = rigid.get();
  // Fired during this frame's callbacks: the launch speed must last until the next physics steps.
  if (!rb || bc::Time::frame_count() == fired_frame_) return;
  const bc::Vec3 want = controll_game::check_stop ? bc::Vec3{} : vel * speed;
  // Only a physics step changes the velocity set here: in a frame with no step since the last
  // call, setting the same value again would change nothing.
  const uint64_t step = world().physics_steps();
  // All of these must match to skip the write; a new physics step, another body or a changed
  // velocity, such as a stop, forces it.
  if (held_since_step_ == step && held_body_ == rb && same_bits(want, held_velocity_)) return;
  rb->set_velocity(want);
  held_since_step_ = step;
  held_body_ = rb;
  held_velocity_ = want;
}

void danPlay::on_trigger_enter(bc::Collider& other) {
  const bc::Vec3 here = transform().position();
  switch (hazard_rules::bullet_hit(other.tag(), {EnemyTarget, BgLayer, BgSprite})) {
    case hazard_rules::BulletHit::hurt:
      controll_sound::Play2D(EffectName::dan, 0, 1.0f);
      if (controll_game* run = controll_game::instance.get()) {
        if (hazard_rules::bullet_scores_damage(idDan)) run->addscoreDame(1);
        run->addscoreall(0);
      }
      run_effects::place(5, here);
      run_effects::place(1, here);
      RePool();
      break;
    case hazard_rules::BulletHit::stop:
      run_effects::place(1, here);
      controll_sound::Play2D(EffectName::dan, 0, 1.0f);
      RePool();
      break;
    case hazard_rules::BulletHit::vanish:
      RePool();
      break;
    case hazard_rules::BulletHit::pass:
      break;
  }
}

// Replaces the base version, which returns the object only for PoolType::hidden: a bullet goes
// back whatever its poolType.
void danPlay::on_became_invisible() { RePool(); }
