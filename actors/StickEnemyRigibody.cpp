/*
 * Turns what strikes one body part of a bystander into sound, a shown bone, an effect and a blow
 * passed on to the whole figure. On start a part adds itself to the list held by its stickEnemy,
 * which uses that list to recolour the parts and free their bodies. A contact is classed by tag
 * and speed through actor_rules and the resulting reaction is carried out here, while vacham shuts
 * out further contacts until a routine clears it.
 */
#include "actors/StickEnemyRigibody.h"

#include "actors/StickManEnemy.h"
#include "actors/StickManXuong.h"
#include "actors/actor_rules.h"
#include "actors/car_controll.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "presentation/controll_sound.h"
#include "pools/PoolsControll.h"
#include "run/controll_game.h"

void StickEnemyRigibody::setid() { idchidChar = actor_rules::part_id(name()); }

void StickEnemyRigibody::awake() { setid(); }

void StickEnemyRigibody::start() {
  thisRigibody = game_object().get_component<bc::Rigidbody>();
  spriteThis = game_object().get_component<bc::SpriteRenderer>();
  if (StickManEnemy* figure = stickEnemy.get()) figure->listRigibody.emplace_back(this);
  if (bc::Rigidbody* rb = thisRigibody.get()) rb->interpolate = false;
  game_object().tag = "StickEnemy";
  if (idchidChar != 1)
    if (auto* hinge = game_object().get_component<bc::HingeJoint>()) {
      hinge->spring = bc::JointSpring{1000, 100, transform().rotation().z};
      hinge->use_spring = false;
    }
  // Reads the colour late because the figure paints its palette colour 0.1 s after its own start;
  // an immediate read would keep the unpainted one.
  invoke("colors", 1.0f);
}

void StickEnemyRigibody::colors() {
  if (bc::SpriteRenderer* s = spriteThis.get()) colorThis = s->color;
}

bc::Routine StickEnemyRigibody::offColorx(float seconds) {
  co_await bc::seconds(seconds);
  if (vacham) vacham = false;
}

void StickEnemyRigibody::on_collision_enter(const bc::Collision& c) {
  if (vacham) return;
  vacham = true;
  bc::GameObject* other = c.game_object;
  if (!other) return;
  const float m = c.relative_velocity.length();
  actor_rules::Tags tags{tag0, tag1, tag2, tag3};
  // Both flags are false: enemy_reaction treats jointed and plain vehicle parts alike, and tag3,
  // here "StickMan", has to come out as the rider.
  actor_rules::Block block = actor_rules::block_of(other->tag, false, tags, false);
  actor_rules::EnemyReaction r = actor_rules::enemy_reaction(block, actor_rules::contact_class(m, MinForce, MaxForce),
                                                             world().scene_name() == "home");
  controll_game* run = controll_game::instance.get();

  if (r.sound) controll_sound::Play2D(r.sound->effect, bc::random::range(0, r.sound->clips), 1.0f);
  if (r.bone == actor_rules::Bone::show)
    if (bc::SpriteRenderer* bone = spriteBone.get()) {
      bone->game_object().set_active(true);
      if (auto* x = bone->game_object().get_component<StickManXuong>()) x->showBone();
    }
  if (r.effect >= 0 && run && static_cast<int>(run->effall.size()) > r.effect)
    if (bc::GameObject* fx = PoolsControll::GetObjectPool(run->effall[static_cast<size_t>(r.effect)]))
      fx->transform().set_position(c.point_or(transform().position()));
  if (r.car_joints && run && !run->CarPointFore.empty())
    if (car_controll* car = car_controll::instance.get()) car->fixfixjointcar();
  // Only a light contact with the vehicle or the rider asks for this routine. After any other
  // reaction vacham stays true and the part ignores later contacts.
  if (r.cooldown == actor_rules::Cooldown::off_colorx) start_routine(offColorx(1));
  StickManEnemy* figure = stickEnemy.get();
  // The bodies are freed before the fling, since a kinematic body does not respond to the push
  // offCheckVC adds.
  if (r.release && figure) figure->hindeRigibody();
  if (r.fling && figure) figure->offCheckVC(other->transform().position(), m);
}

void StickEnemyRigibody::on_joint_break(float) {
  if (world().scene_name() == "home") return;
  if (controll_game* run = controll_game::instance.get()) {
    run->fixUseSpring();
    run->abccheckJoint();
  }
}
