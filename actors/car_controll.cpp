/*
 * Drives the vehicle: dellrigi frees its bodies and starts a chain of timed pushes, and each
 * physics step adds a growing forward drive. Trigger zones tagged "item1" add a steady impulse and
 * lift the joint limits, which are made finite again on the way out. Rolling over cuts the rider
 * loose once. One instance is kept, and its start hands the force points to the run and takes the
 * map's tuning before setting the centre of mass.
 */
#include "actors/car_controll.h"

#include <cmath>

#include "actors/actor_rules.h"
#include "progression/stored_choice.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "pools/PoolsControll.h"
#include "run/controll_game.h"

namespace {

void set_break(bc::Rigidbody* body, bool hinge, bool fixed, float force) {
  if (!body) return;
  bc::GameObject& o = body->game_object();
  if (hinge)
    if (auto* h = o.get_component<bc::HingeJoint>()) h->break_force = force;
  if (fixed)
    if (auto* f = o.get_component<bc::FixedJoint>()) f->break_force = force;
}

}  // namespace

void car_controll::awake() {
  if (instance && instance.get() != this) {
    // Marks the extra vehicle so that start and fixed_update do nothing if they still run before
    // it is gone.
    duplicate_ = true;
    world().destroy(&game_object());
    return;
  }
  instance = this;
}

void car_controll::on_destroy() {
  if (instance.get() == this) instance.reset();
}

void car_controll::start() {
  if (duplicate_) return;
  controll_game* run = controll_game::instance.get();
  if (run)
    for (const auto& p : targetaddForce) run->CarPointFore.push_back(p);
  rb = game_object().get_component<bc::Rigidbody>();

  if (soundCar && run) run->runsoundCar(stored_vehicle());

  // The object's own boolcheckDH goes in as the fallback, so it survives on maps without special
  // tuning.
  actor_rules::MapTuning t = actor_rules::map_tuning(stored_map(), boolcheckDH);
  forceFly = t.forceFly;
  boolcheckDH = t.boolcheckDH;
  if (bc::Rigidbody* body = rb.get()) body->set_centre_of_mass(boolcheckDH ? abc : abcLao);
}

void car_controll::dellrigi(float xx) {
  // Stored first because every timed push is scaled by xy. The pushes begin 0.1 s later, when the
  // bodies below are no longer kinematic.
  xy = xx;
  addForeCar();
  auto wake = [](bc::Rigidbody* body) {
    if (!body) return;
    body->is_kinematic = false;
    body->use_gravity = true;
    body->interpolate = true;
  };
  for (const auto& body : rigiCar) wake(body.get());
  for (const auto& point : targetaddForce)
    if (point) wake(point->get_component<bc::Rigidbody>());
  // The second argument only selects the overload that places effects at the wheels; its value is
  // not used.
  start_routine(showoffslowGame(0.5f, xx));
}

void car_controll::addForeCar() {
  coroutineX.stop();
  coroutineX = start_routine(showoffslowGame(0.1f));
}

// One link of the push chain: it waits, spends one addOthor, pushes and starts the next link. With
// addOthor at 3 the pushes come after about 0.1, 0.2 and 0.3 s, and the fourth link finds 0 and
// ends the chain.
bc::Routine car_controll::showoffslowGame(float timex) {
  co_await bc::seconds(timex);
  bc::Rigidbody* body = rb.get();
  if (checkBanhxe) {
    if (addOthor > 0) {
      addOthor -= 1;
      if (body) body->add_force({400.0f * xy, 0, 0}, bc::ForceMode::Acceleration);
      start_routine(showoffslowGame(0.1f));
    } else {
      coroutineX.stop();
    }
    co_return;
  }
  if (addOthor <= 0) co_return;
  addOthor -= 1;
  if (phyt) {
    if (body) body->add_force({0, 800.0f * xy, 0}, bc::ForceMode::Acceleration);
    if (sdasda) {
      start_routine(showoffslowGame(0.1f));
      co_return;
    }
    // In this mode every link pushes upwards, but the forward push is given only by the first;
    // sdasda remembers that it has been spent.
    sdasda = true;
    if (body) body->add_force({1400.0f * xy, 0, 0}, bc::ForceMode::Acceleration);
  } else if (body) {
    body->add_force({4000.0f * xy, 0, 0}, bc::ForceMode::Acceleration);
  }
  start_routine(showoffslowGame(0.1f));
}

bc::Routine car_controll::showoffslowGame(float timex, float) {
  co_await bc::seconds(timex);
  controll_game* run = controll_game::instance.get();
  if (!run || run->effall.size() <= 4) co_return;
  for (const auto& wheel : banhxe) {
    if (!wheel) continue;
    if (bc::GameObject* fx = PoolsControll::GetObjectPool(run->effall[4]))
      fx->transform().set_position(wheel->transform().position());
  }
}

void car_controll::fixed_update() {
  if (duplicate_) return;
  bc::Rigidbody* body = rb.get();
  // Applied on every physics step spent inside the zone, even after offforce has stopped the
  // regular drive.
  if (vacham && body) body->add_force({80, 0, 0}, bc::ForceMode::Impulse);
  if (!offforce) {
    ccc = actor_rules::drive_grow(ccc, xy, world().delta_time(), forceFly);
    if (body) body->add_force({ccc, 0, 0}, bc::ForceMode::VelocityChange);
  }
  if (controll_game::playgame && !destroyFix && actor_rules::rolled_over(transform().euler_angles().z))
    throw_rider_off();
}

void car_controll::throw_rider_off() {
  // Set first, so the seats are released only once even though the vehicle stays rolled over for
  // many steps.
  destroyFix = true;
  controll_game* run = controll_game::instance.get();
  if (!run) return;
  for (const std::string& piece : run->PointCharHinge) {
    int id = std::atoi(piece.c_str());
    // Text that is not a number becomes 0 and is skipped, as is an id beyond the list. "6" would
    // release the fixed joint of the part registered in slot 6.
    if (id <= 0 || id >= static_cast<int>(run->listIDpart.size())) continue;
    if (bc::Component* part = run->listIDpart[static_cast<size_t>(id)].get())
      if (auto* seat = part->game_object().get_component<bc::FixedJoint>()) world().destroy(seat);
  }
  if (run->objAll.size() > 8 && run->objAll[8]) run->objAll[8]->set_active(false);
}

void car_controll::on_trigger_enter(bc::Collider& other) {
  if (vacham) return;
  if (other.game_object().compare_tag("item1")) {
    vacham = true;
    if (checkBanhxe) arm_own_joints_unbreakable();
  }
  // Reached for any trigger entered while vacham is false, not just "item1".
  if (controll_game* run = controll_game::instance.get()) run->fixHingeInfinity();
}

void car_controll::arm_own_joints_unbreakable() {
  for (size_t i = 0; i < rigiCar.size(); ++i) {
    // The first wheel_count() bodies have their hinges changed and those from index 2 on their
    // fixed joints; a body in both ranges gets both. No finite force reaches an infinite limit.
    if (i < wheel_count()) set_break(rigiCar[i].get(), true, false, INFINITY);
    if (i >= 2) set_break(rigiCar[i].get(), false, true, INFINITY);
  }
}

void car_controll::on_trigger_exit(bc::Collider& other) {
  if (!vacham) return;
  if (!other.game_object().compare_tag("item1") && !other.game_object().compare_tag("StickEnemy")) return;
  vacham = false;
  // Brings back the finite limits that entering the zone may have removed; without it the joints
  // would stay unbreakable.
  fixfixjointcar();
  if (controll_game* run = controll_game::instance.get()) run->fixHingeNew(1500);
}

void car_controll::fixfixjointcar() {
  for (size_t i = 0; i < rigiCar.size(); ++i) {
    // The index ranges must match those in arm_own_joints_unbreakable, or a joint made unbreakable
    // there would not be reset here. Without checkBanhxe every body gets 8000 on both kinds of
    // joint.
    if (checkBanhxe) {
      if (i < wheel_count()) set_break(rigiCar[i].get(), true, false, 8000);
      if (i >= 2) set_break(rigiCar[i].get(), false, true, 10000);
    } else {
      set_break(rigiCar[i].get(), true, true, 8000);
    }
  }
}

// Ends the growth and the regular push from the next physics step; ccc keeps its value.
void car_controll::checkoffaddfoce() { offforce = true; }
