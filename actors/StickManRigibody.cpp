/*
 * Runs one body part of the rider: it registers the part, sets up its pose spring and carries out
 * the reaction that actor_rules picks for a contact. Awake derives the id that later decides
 * whether the part takes a slot in the run's list, gets a spring and runs the air and speed tests.
 * A contact sets vacham, which blocks the next ones until offColor or offColorx clears it. In the
 * home scene the part neither registers with the run nor scores, and its effects come from
 * home_effall.
 */
#include "actors/StickManRigibody.h"

#include "actors/StickEnemyRigibody.h"
#include "actors/StickMan.h"
#include "actors/StickManEnemy.h"
#include "actors/StickManXuong.h"
#include "actors/actor_rules.h"
#include "actors/car_controll.h"
#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "presentation/controll_sound.h"
#include "pools/PoolsControll.h"
#include "run/controll_game.h"

namespace {

bool in_home(const bc::Component& c) { return c.world().scene_name() == "home"; }

// CarPointFore is filled when the vehicle starts, so an empty list means there are no vehicle
// force points and the joint limits are left alone.
void vehicle_joints(controll_game* run) {
  if (run && !run->CarPointFore.empty())
    if (car_controll* car = car_controll::instance.get()) car->fixfixjointcar();
}

}  // namespace

void StickManRigibody::setid() { idchidChar = actor_rules::part_id(name()); }

void StickManRigibody::awake() {
  // The id must be known before the test below. The part "head", id 6, goes into slot 6 and needs
  // a list of at least 7 entries; with a shorter list it is not registered. The vehicle later
  // finds seat joints through these slots.
  setid();
  if (in_home(*this) || idchidChar <= 0) return;
  if (controll_game* run = controll_game::instance.get())
    if (static_cast<int>(run->listIDpart.size()) > idchidChar) run->listIDpart[static_cast<size_t>(idchidChar)] = this;
}

void StickManRigibody::start() {
  thisRigibody = game_object().get_component<bc::Rigidbody>();
  spriteThis = game_object().get_component<bc::SpriteRenderer>();
  if (StickMan* figure = StickMan::instance.get()) figure->listRigibody.emplace_back(this);
  if (bc::Rigidbody* rb = thisRigibody.get()) rb->interpolate = false;
  game_object().tag = "StickMan";
  checkHead = name() == "head";
  // Part 1, the root, gets no spring. The others get theirs configured but switched off until
  // dellSpring turns it on.
  if (idchidChar != 1)
    if (auto* hinge = game_object().get_component<bc::HingeJoint>()) {
      // The rotation's z component stands in for the target angle: nearly 0, the pose the
      // joint was made in.
      hinge->spring = bc::JointSpring{1000, 100, transform().rotation().z};
      hinge->use_spring = false;
    }
  invoke("colors", 1.0f);
}

void StickManRigibody::faleSpring() {
  if (auto* hinge = game_object().get_component<bc::HingeJoint>()) hinge->use_spring = false;
}

// Switches the pose spring on, the opposite of faleSpring; the strength and target set in start
// are kept.
void StickManRigibody::dellSpring() {
  if (auto* hinge = game_object().get_component<bc::HingeJoint>()) hinge->use_spring = true;
}

// Runs 1 s after start, so a palette colour applied before then is what offColor later restores.
void StickManRigibody::colors() {
  if (bc::SpriteRenderer* s = spriteThis.get()) colorThis = s->color;
}

void StickManRigibody::UpdateColor(bc::Color newColor) {
  if (bc::SpriteRenderer* s = spriteThis.get()) s->color = newColor;
}

void StickManRigibody::update() {
  if (idchidChar == 1 && controll_game::playgame) checkAir();
}

void StickManRigibody::checkAir() {
  controll_game* run = controll_game::instance.get();
  if (!run || !run->scoring_open()) return;
  if (bc::PhysicsWorld* pw = bc::PhysicsWorld::current()) {
    // Being static, the mask is shared by all parts and built once, on first use.
    static bc::layers::NamedMask walls{"boxTuong"};
    const bool ground = pw->overlaps_sphere(transform().position(), _blowRadius, walls.get());
    run->checkFly(!ground);
  }
  // Without a body the spin counts as 0 and the accumulator stays where it is.
  float spin = 0;
  if (bc::Rigidbody* rb = thisRigibody.get()) spin = rb->angular_velocity().z;
  actor_rules::FlipStep f = actor_rules::flip_step(_rotation, spin);
  _rotation = f.rotation;
  if (f.flipped) {
    ++run->intFlip;
    run->addscoreall(2);
  }
}

void StickManRigibody::fixed_update() {
  if (idchidChar != 1 || !controll_game::playgame) return;
  bc::Rigidbody* rb = thisRigibody.get();
  controll_game* run = controll_game::instance.get();
  if (!rb || !run) return;
  float speed = rb->velocity().length();
  bc::GameObject* countdown = run->txtAnim.get();
  // dmmx remembers the last state, so the countdown object is switched only when the speed crosses
  // 1. Dropping from 1.5 to exactly 1 shows it; it then stays shown until the speed is above 1
  // again.
  if (speed <= 1 && !dmmx) {
    dmmx = true;
    if (countdown && !countdown->active_self()) countdown->set_active(true);
  } else if (speed > 1 && dmmx) {
    dmmx = false;
    if (countdown && countdown->active_self()) countdown->set_active(false);
  }
}

bc::Routine StickManRigibody::offColor(float seconds) {
  if (bc::SpriteRenderer* s = spriteThis.get()) s->color = bc::Color{1, 0, 0, 1};
  co_await bc::seconds(seconds);
  // The colour comes back and the part becomes ready in the same step, so a new hit cannot start
  // from a red sprite that is still waiting to be restored.
  if (vacham) {
    if (bc::SpriteRenderer* s = spriteThis.get()) s->color = colorThis;
    vacham = false;
  }
}

bc::Routine StickManRigibody::offColorx(float seconds) {
  co_await bc::seconds(seconds);
  if (vacham) vacham = false;
}

void StickManRigibody::place_effect(int entry, bool home, bc::Vec3 at) {
  if (entry < 0) return;
  const std::vector<bc::TemplateRef>* list = nullptr;
  if (home)
    list = &home_effall;
  else if (controll_game* run = controll_game::instance.get())
    list = &run->effall;
  // A list that is too short or an empty entry means no effect, just as a negative entry does.
  if (!list || static_cast<int>(list->size()) <= entry || (*list)[static_cast<size_t>(entry)].empty()) return;
  if (bc::GameObject* fx = PoolsControll::GetObjectPool((*list)[static_cast<size_t>(entry)]))
    fx->transform().set_position(at);
}

void StickManRigibody::on_collision_enter(const bc::Collision& c) {
  if (vacham) return;
  // Taken before the reaction is worked out, so a second contact in the same step finds the part
  // busy.
  vacham = true;
  bc::GameObject* other = c.game_object;
  if (!other) return;
  const float m = c.relative_velocity.length();
  const bool home = in_home(*this);
  // A vehicle part with a joint of its own becomes vehicle_jointed, for which rider_reaction
  // returns an empty reaction with no routine to clear vacham.
  bool jointed = other->get_component<bc::HingeJoint>() || other->get_component<bc::FixedJoint>();
  actor_rules::Tags tags{tag0, tag1, tag2, tag3};
  actor_rules::Block block = actor_rules::block_of(other->tag, jointed, tags, true);
  actor_rules::RiderReaction r =
      actor_rules::rider_reaction(block, actor_rules::contact_class(m, MinForce, MaxForce), home);
  // Left null at home, which switches off every score, spring and vehicle call below.
  controll_game* run = home ? nullptr : controll_game::instance.get();

  if (r.sound) controll_sound::Play2D(r.sound->effect, bc::random::range(0, r.sound->clips), 1.0f);
  if (r.red_now)
    if (bc::SpriteRenderer* s = spriteThis.get()) s->color = bc::Color{1, 0, 0, 1};
  if (r.bone != actor_rules::Bone::none)
    if (bc::SpriteRenderer* bone = spriteBone.get()) {
      bone->game_object().set_active(true);
      if (r.bone == actor_rules::Bone::show)
        if (auto* x = bone->game_object().get_component<StickManXuong>()) x->showBone();
    }
  if (r.bone_counted && run && run->scoring_open()) ++run->intBra;
  switch (r.cooldown) {
    case actor_rules::Cooldown::off_color_kept:
      // Stopping the earlier routine keeps it from clearing vacham or the red colour in the middle
      // of this cooldown.
      coroutineX.stop();
      coroutineX = start_routine(offColor(1));
      break;
    case actor_rules::Cooldown::off_color:
      start_routine(offColor(1));
      break;
    case actor_rules::Cooldown::off_colorx:
      start_routine(offColorx(1));
      break;
    case actor_rules::Cooldown::forever:
      break;
  }
  if (run) {
    for (int kind : r.dame) {
      // A bone break on the head is scored as kind 2 in place of kind 1 and slows the game. The
      // break's dame list {1} thus becomes addscoreDame(2), while its addscoreall kinds are
      // unchanged.
      bool head_break = kind == 1 && r.bone_counted && checkHead;
      run->addscoreDame(head_break ? 2 : kind);
      if (head_break) run->slowGame();
    }
    for (int kind : r.all) run->addscoreall(kind);
  }
  // The hit shows where the shapes met, not at the part's joint end.
  place_effect(r.effect, home, c.point_or(transform().position()));
  if (run && r.release_springs) {
    run->fixUseSpring();
    run->fixHingeNew(1500);
  }
  if (r.car_joints) vehicle_joints(run);
  if (r.fling && !home)
    if (auto* part = other->get_component<StickEnemyRigibody>())
      if (StickManEnemy* figure = part->stickEnemy.get()) figure->offCheckVC(other->transform().position(), m);
}

void StickManRigibody::on_joint_break(float) {
  // The home scene has no run to update, so a broken joint there has no further consequence.
  if (in_home(*this)) return;
  if (controll_game* run = controll_game::instance.get()) {
    run->fixUseSpring();
    run->abccheckJoint();
  }
}
