/*
 * Drives the home scene from a timed chain: start schedules the rider's pinning and then the car's
 * release, and the release starts a routine that makes the joints breakable and the wheels spin.
 * The steps share rider_pins_, filled by the first and read by the last, so their order matters.
 * Apart from that chain, showCoinDaily shows the daily amount and passes the payment to the coin
 * payout functions.
 */
#include "progression/controll_home.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "progression/coin_payout.h"
#include "progression/Loading.h"

void controll_home::awake() {
  if (instance) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
}

void controll_home::start() {
  // The decorative rider is not the player's: no arrow marks it.
  if (RiderFigure* rider = Stick.get())
    if (bc::GameObject* arrow = rider->objArow.get()) arrow->set_active(false);
  force = 500;
  targetVelocityy = -1000;
  // The rider is pinned at 2.1 s, before the bodies turn dynamic at 2.2 s; the other way round the
  // car would start moving without him. The strings match the method names registered in
  // register.cpp.
  invoke("showRigibodyStick", 2.1f);
  invoke("showRigibodycar", 2.2f);
  // Every arrival at home starts the next run with no hazard placed; the run refills the list.
  if (Loading* holder = Loading::instance.get()) {
    holder->listItem.clear();
    holder->checkaddList = false;
    if (holder->checkshowMap)
      if (bc::GameObject* shop = shopmap.get()) shop->set_active(true);
  }
}

void controll_home::on_destroy() {
  if (instance.get() == this) instance = nullptr;
}

// The panel is switched on first because the coins start from its place on screen. The text shows
// the amount at once, before the balance changes.
void controll_home::showCoinDaily(int coinx) {
  if (bc::GameObject* panel = objBlackdaily.get()) panel->set_active(true);
  fly_five_coins(objBlackdaily.get(), ObjPrefabsCoin, EndRun);
  if (bc::Text* t = txtCoinBlackdaily.get()) t->text = std::to_string(coinx);
  addeffct1111CoinShopDaily(1, coinx);
}

void controll_home::addeffct1111CoinShopDaily(float seconds, int coinx) {
  start_routine(pay_after(seconds, coinx, objBlackdaily));
}

// Ties three of the rider's parts to the car's body with fixed joints. Without a rider or a body
// on carx nothing is pinned and the animator keeps running.
void controll_home::showRigibodyStick() {
  RiderFigure* rider = Stick.get();
  bc::Rigidbody* body = carx ? carx->get_component<bc::Rigidbody>() : nullptr;
  if (!rider || !body) return;
  for (size_t part : {size_t{0}, size_t{1}, size_t{7}}) {
    bc::GameObject* part_object = rider->part_object(part);
    if (!part_object) continue;
    bc::GameObject& o = *part_object;
    auto* pin = o.add_component<bc::FixedJoint>();
    pin->connected_body = body;
    rider_pins_.emplace_back(pin);
  }
  // The animator is switched off so that it no longer poses the parts that the joints now hold.
  if (auto* anim = rider->game_object().get_component_in_children<bc::Animator>(true)) anim->set_enabled(false);
}

void controll_home::showRigibodycar() {
  for (auto& r : rigiCar)
    if (bc::Rigidbody* b = r.get()) {
      b->is_kinematic = false;
      b->use_gravity = true;
      b->interpolate = true;
    }
  start_routine(showoffslowGame(0.5f, 1));
}

bc::Routine controll_home::showoffslowGame(float timex, float xx) {
  co_await bc::seconds(timex);
  // The first three entries of rigiCar are left out: their joints keep the break force they had.
  for (size_t i = 3; i < rigiCar.size(); ++i)
    if (bc::Rigidbody* b = rigiCar[i].get())
      if (auto* j = b->game_object().get_component<bc::FixedJoint>()) j->break_force = 5000;
  for (auto& w : banhxe) {
    auto* hinge = w ? w->get_component<bc::HingeJoint>() : nullptr;
    if (!hinge) continue;
    hinge->break_force = 5000;
    bc::JointMotor m = hinge->motor;
    // With the xx of 1 passed by showRigibodycar both values double: force goes from 500 to 1000
    // and target velocity from -1000 to -2000. The motor is edited as a copy and has to be
    // assigned back.
    m.force = force + force * xx;
    m.target_velocity = targetVelocityy + targetVelocityy * xx;
    m.free_spin = true;
    hinge->motor = m;
    hinge->use_motor = true;
  }
  // The pins get a lower limit than the car's 5000, so the rider tears off under a smaller load
  // than the wheels. A pin that is already gone is skipped.
  for (auto& pin : rider_pins_)
    if (bc::FixedJoint* j = pin.get()) j->break_force = 2000;
}
