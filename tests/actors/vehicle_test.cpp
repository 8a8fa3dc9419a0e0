// The vehicle controller and its companions: per-map tuning, launch pushes, roll-over, the boost
// trigger, the hard obstacle and wrecks.
#include <cmath>

#include "actors/car_controll.h"
#include "actors/gravity_Car.h"
#include "actors/scrpit_box.h"
#include "actors/scrpit_bx.h"
#include "actors/StickManRigibody.h"
#include "actors_fixture.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "progression/controll_home.h"
#include "content/pref_keys.h"

namespace {

// Builds small vehicles by hand in place of the templates. The run is made in SetUp; a test then
// makes a vehicle, adds any seated parts, and runs a frame to start the components. car and
// control point to the vehicle made last.
class Vehicle : public ActorsTest {
 protected:
  void SetUp() override {
    ActorsTest::SetUp();
    // This flag is static and outlives the world, so it is reset before and after each test. Left
    // true, it would keep the obstacle in a later test from arming.
    scrpit_box::vacham = false;
    make_run();
  }
  void TearDown() override {
    scrpit_box::vacham = false;
    controll_home::checkrdmap = false;
    ActorsTest::TearDown();
  }

  /// A vehicle body with two wheels (hinges) and two parts (fixed joints), not yet started.
  car_controll* make_car() {
    car = make_body("car", "boxxe", {}, true);
    control = car->add_component<car_controll>();
    // Two candidate centres of mass: the map tuning test expects abc where forceFly is 1 and
    // abcLao where it is 8.
    control->abc = {0.5f, 0.1f, 0};
    control->abcLao = {-0.3f, 0.7f, 0};
    // The body is its own force point, so launch pushes act directly on the body whose velocity
    // the tests read.
    control->targetaddForce.emplace_back(car);
    // Wheels go into rigiCar first and the parts after them, so entries 0 and 1 have hinges and
    // entries 2 and 3 have fixed joints. joint_break() and several tests index by this order.
    for (const char* n : {"wheelB", "wheelF"}) {
      bc::GameObject* w = make_body(n, "boxxe", {}, true);
      w->add_component<bc::SphereCollider>()->radius = 0.3f;
      w->add_component<bc::HingeJoint>()->connected_body = car->get_component<bc::Rigidbody>();
      control->banhxe.emplace_back(w);
      control->rigiCar.emplace_back(w->get_component<bc::Rigidbody>());
    }
    for (const char* n : {"seat", "lamp"}) {
      bc::GameObject* p = make_body(n, "boxxe", {}, true);
      p->add_component<bc::FixedJoint>()->connected_body = car->get_component<bc::Rigidbody>();
      control->rigiCar.emplace_back(p->get_component<bc::Rigidbody>());
    }
    control->checkBanhxe = true;
    car->add_component<bc::BoxCollider>();
    return control;
  }

  /// A rider part fastened to the vehicle with a seat joint, listed in PointCharHinge.
  bc::GameObject* seat_rider_part(const char* name) {
    bc::GameObject* p = make_body(name, "StickMan");
    p->add_component<StickManRigibody>();
    p->add_component<bc::FixedJoint>()->connected_body = car->get_component<bc::Rigidbody>();
    run->PointCharHinge.push_back(std::to_string(p->get_component<StickManRigibody>()->idchidChar));
    return p;
  }

  // An infinite result means the joint cannot break. The part must still have its FixedJoint, so
  // this is no use after a roll-over has removed the seats.
  float seat_break(bc::GameObject* part) { return part->get_component<bc::FixedJoint>()->break_force; }
  // The caller says which joint type the entry has: true for entries 0 and 1, false for 2 and 3.
  float joint_break(size_t entry, bool hinge) {
    bc::GameObject& o = control->rigiCar[entry]->game_object();
    return hinge ? o.get_component<bc::HingeJoint>()->break_force : o.get_component<bc::FixedJoint>()->break_force;
  }
  // The collider is passed by hand to the controller's trigger methods, which makes the tag the
  // thing under test and needs no real overlap.
  bc::Collider* trigger(const char* tag) {
    bc::GameObject* o = world.create_object(std::string("trigger ") + tag);
    o->tag = tag;
    auto* c = o->add_component<bc::BoxCollider>();
    c->is_trigger = true;
    return c;
  }

  /// A vehicle body alone: pushes and impulses show on it undivided.
  car_controll* make_bare_car(bool wheels) {
    car = make_body("bare", "boxxe", {}, true);
    control = car->add_component<car_controll>();
    control->checkBanhxe = wheels;
    control->targetaddForce.emplace_back(car);
    car->add_component<bc::BoxCollider>();
    return control;
  }

  bc::GameObject* car = nullptr;
  car_controll* control = nullptr;
};

// Each row is expected to give the same tuning with random mode on or off: map 6 has forceFly 1 in
// both. The map is stored before the vehicle is made, because the first frame is when the
// controller takes its tuning.
TEST_F(Vehicle, MapTuningFollowsTheStoredMap) {
  struct Case {
    int map;
    bool random_mode;
    int forceFly;
    bc::Vec3 com;
  } cases[] = {{6, false, 1, {0.5f, 0.1f, 0}},
               {7, false, 8, {-0.3f, 0.7f, 0}},
               {13, false, 1, {0.5f, 0.1f, 0}},
               {6, true, 1, {0.5f, 0.1f, 0}},
               {0, true, 8, {-0.3f, 0.7f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("map " + std::to_string(c.map));
    bc::PrefStore::instance().set_int(PrefKeys::Save_MapPlay, c.map);
    controll_home::checkrdmap = c.random_mode;
    make_car();
    frames(1);
    EXPECT_EQ(control->forceFly, c.forceFly);
    EXPECT_EQ(control->boolcheckDH, c.forceFly == 1);
    EXPECT_EQ(car->get_component<bc::Rigidbody>()->centre_of_mass(), c.com);
    // The slot for the single vehicle has to be freed, or the next row's vehicle would remove
    // itself.
    world.destroy(car);
    frames(1);
  }
}

// The newcomer loses: its whole object disappears, the first controller stays as instance, and the
// run's list of force points is unchanged.
TEST_F(Vehicle, StartRegistersForcePointsAndASecondVehicleRemovesItself) {
  make_car();
  car_controll* first = control;
  frames(1);
  ASSERT_EQ(run->CarPointFore.size(), 1u);
  EXPECT_EQ(run->CarPointFore[0].get(), car);
  bc::GameObject* second = world.create_object("second");
  second->add_component<car_controll>();
  frames(1);
  EXPECT_EQ(car_controll::instance.get(), first);
  EXPECT_EQ(world.find("second"), nullptr);
  EXPECT_EQ(run->CarPointFore.size(), 1u);
}

TEST_F(Vehicle, WheeledLaunchGivesFivePushesOfFourHundredTimesTheStrength) {
  make_bare_car(true);
  frames(1);
  control->offforce = true;  // watch the pushes alone
  control->dellrigi(0.5f);
  auto* rb = car->get_component<bc::Rigidbody>();
  // Forty frames leave time for every push. Since the total must be 20 m/s, a missing push or a
  // sixth one would each be off by 4, far beyond the tolerance.
  for (int i = 0; i < 40; ++i) frames(1);
  // Each push: 400 · 0.5 for one 0.02 s step = 4 m/s.
  EXPECT_NEAR(rb->velocity().x, 5 * 4.0f, 0.05f);
  // addOthor ends at 0 once the pushes are spent; another test sets it to 0 beforehand to have
  // none at all.
  EXPECT_FLOAT_EQ(control->addOthor, 0);
  EXPECT_FALSE(rb->is_kinematic);
}

// No frame runs between the launch and the checks, so dellrigi must switch all the bodies itself,
// not leave it to a later update.
TEST_F(Vehicle, LaunchHandsEveryPartToPhysics) {
  make_car();
  frames(1);
  control->dellrigi(1.0f);
  for (const auto& p : control->rigiCar) {
    EXPECT_FALSE(p->is_kinematic);
    EXPECT_TRUE(p->use_gravity);
    EXPECT_TRUE(p->interpolate);
  }
  EXPECT_FALSE(car->get_component<bc::Rigidbody>()->is_kinematic);
}

TEST_F(Vehicle, PlainLaunchPushesFiveTimesAt4000) {
  make_bare_car(false);
  frames(1);
  control->offforce = true;
  control->dellrigi(0.25f);
  frames(40);
  // One push gives 4000 * 0.25 * 0.02 = 20 m/s, so five give 100. Without wheels the factor is ten
  // times that of the wheeled launch.
  EXPECT_NEAR(car->get_component<bc::Rigidbody>()->velocity().x, 5 * 4000 * 0.25f * 0.02f, 0.5f);
  EXPECT_FLOAT_EQ(control->addOthor, 0);
}

TEST_F(Vehicle, DriveGrowsAfterLaunchAndStopsWhenWrecked) {
  make_bare_car(true);
  frames(1);
  // With the pushes gone, any forward speed comes from the drive that grows in ccc.
  control->addOthor = 0;  // no pushes
  control->dellrigi(1.0f);
  auto* rb = car->get_component<bc::Rigidbody>();
  frames(10);
  EXPECT_GT(control->ccc, 0);
  EXPECT_GT(rb->velocity().x, 0);
  control->checkoffaddfoce();
  // The wreck freezes ccc at its current value and does not reset it, so the value is kept and
  // compared after more frames.
  float c = control->ccc;
  frames(5);
  EXPECT_FLOAT_EQ(control->ccc, c);
}

// phyt selects this launch. Five lifts of 800 * 0.02 = 16 add up to 80 m/s upwards, and a single
// forward push of 1400 * 0.02 gives 28 m/s.
TEST_F(Vehicle, LiftingLaunchLiftsFiveTimesAndPushesForwardOnce) {
  car = make_body("ufo", "boxxe", {}, true);
  control = car->add_component<car_controll>();
  control->phyt = true;
  control->targetaddForce.emplace_back(car);
  car->add_component<bc::BoxCollider>();
  frames(1);
  control->offforce = true;
  control->dellrigi(1.0f);
  auto* rb = car->get_component<bc::Rigidbody>();
  // Gravity would eat into the upward speed during the 40 frames. It is turned off after dellrigi
  // because a launch turns gravity on.
  rb->use_gravity = false;
  frames(40);
  EXPECT_NEAR(rb->velocity().y, 5 * 800 * 0.02f, 0.1f);
  EXPECT_NEAR(rb->velocity().x, 1400 * 0.02f, 0.1f);
  EXPECT_TRUE(control->sdasda);
}

// At 100 degrees nothing happens; 150 lies within the 135 to 290 range, so the seat joints are
// removed outright and objAll[8] is hidden. destroyFix then latches the event.
TEST_F(Vehicle, RollOverThrowsTheRiderOffOnce) {
  make_car();
  bc::GameObject* hip = seat_rider_part("spine1");
  bc::GameObject* hand = seat_rider_part("armLL");
  frames(1);
  controll_game::playgame = true;
  run->objAll[8]->set_active(true);
  car->transform().set_rotation(bc::Quat::from_z_deg(100));
  frames(1);
  EXPECT_FALSE(control->destroyFix);
  car->transform().set_rotation(bc::Quat::from_z_deg(150));
  frames(2);
  EXPECT_TRUE(control->destroyFix);
  EXPECT_EQ(hip->get_component<bc::FixedJoint>(), nullptr);
  EXPECT_EQ(hand->get_component<bc::FixedJoint>(), nullptr);
  EXPECT_FALSE(run->objAll[8]->active_self());
  // The object is shown again while the vehicle is still at 150 degrees. A second throw would hide
  // it, so its staying visible proves the latch.
  run->objAll[8]->set_active(true);
  frames(2);
  EXPECT_TRUE(run->objAll[8]->active_self()) << "at most once per vehicle";
}

// vacham tells whether the boost is on. The test moves through three stages: a foreign tag while
// it is off, the boost tag twice, then leaving by a foreign tag and by the boost tag. Finite
// limits are set before several steps so that a change to infinity can be seen.
TEST_F(Vehicle, BoostTriggerEnterAndExitRules) {
  make_car();
  bc::GameObject* hip = seat_rider_part("spine1");
  frames(1);
  bc::Collider* boost = trigger("item1");
  bc::Collider* other = trigger("boxbg");

  // Another tag while not boosting: the seat joints become unbreakable, the vehicle's stay.
  run->fixHingeNew(1500);
  control->on_trigger_enter(*other);
  EXPECT_FALSE(control->vacham);
  EXPECT_TRUE(std::isinf(seat_break(hip)));
  EXPECT_TRUE(std::isinf(joint_break(0, true))) << "joints start at their template value";
  // Gives the vehicle's joints finite limits, so the infinite values after the boost starts must
  // come from the boost.
  control->fixfixjointcar();
  control->on_trigger_exit(*other);
  EXPECT_TRUE(std::isinf(seat_break(hip))) << "leaving it makes nothing breakable";

  control->on_trigger_enter(*boost);
  EXPECT_TRUE(control->vacham);
  EXPECT_TRUE(std::isinf(joint_break(0, true)));
  EXPECT_TRUE(std::isinf(joint_break(1, true)));
  EXPECT_TRUE(std::isinf(joint_break(2, false)));
  EXPECT_TRUE(std::isinf(joint_break(3, false)));

  // Entering again while boosting changes nothing.
  run->fixHingeNew(1500);
  control->on_trigger_enter(*boost);
  EXPECT_FLOAT_EQ(seat_break(hip), 1500);

  control->on_trigger_exit(*other);
  EXPECT_TRUE(control->vacham) << "only item1 or StickEnemy ends the boost";
  // Leaving the boost makes the vehicle breakable again, with 8000 for the wheel hinges and 10000
  // for the fixed part joints.
  control->on_trigger_exit(*boost);
  EXPECT_FALSE(control->vacham);
  EXPECT_FLOAT_EQ(seat_break(hip), 1500);
  EXPECT_FLOAT_EQ(joint_break(0, true), 8000);
  EXPECT_FLOAT_EQ(joint_break(1, true), 8000);
  EXPECT_FLOAT_EQ(joint_break(2, false), 10000);
  EXPECT_FLOAT_EQ(joint_break(3, false), 10000);
}

TEST_F(Vehicle, BoostImpulsePushesEveryStep) {
  make_bare_car(true);
  auto* rb = car->get_component<bc::Rigidbody>();
  rb->is_kinematic = false;
  rb->mass = 4;
  frames(1);
  control->on_trigger_enter(*trigger("item1"));
  frames(1);  // the kinematic switch takes effect at this step
  float v0 = rb->velocity().x;
  frames(1);
  // An impulse changes speed by its size over the mass: 80 / 4 = 20 m/s in this one step. Taking
  // v0 after the boost has begun shows that it repeats, not that it fires once on entry.
  EXPECT_NEAR(rb->velocity().x - v0, 80.0f / 4, 0.01f);
}

// With the wheel flag off, the fixed joints get 8000 too, where the wheeled case gives them 10000.
TEST_F(Vehicle, WithoutWheelsEveryJointGets8000) {
  make_car();
  control->checkBanhxe = false;
  control->fixfixjointcar();
  for (size_t i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(joint_break(i, true), 8000);
  for (size_t i = 2; i < 4; ++i) EXPECT_FLOAT_EQ(joint_break(i, false), 8000);
}

// Three conditions are tried in turn: speed just too low, fast enough but a rider's part, then a
// vehicle part at exactly 16. Arming makes both the seats and the vehicle's joints breakable.
TEST_F(Vehicle, HardObstacleArmsOncePerRunFrom16) {
  make_car();
  bc::GameObject* hip = seat_rider_part("spine1");
  frames(1);
  auto* wall = world.create_object("wall")->add_component<scrpit_box>();
  bc::GameObject* part = &control->rigiCar[2]->game_object();
  wall->on_collision_enter(hit(part, 15.99f));
  EXPECT_FALSE(scrpit_box::vacham);
  EXPECT_TRUE(std::isinf(seat_break(hip)));
  wall->on_collision_enter(hit(hip, 30));
  EXPECT_FALSE(scrpit_box::vacham) << "only vehicle parts";
  wall->on_collision_enter(hit(part, 16));
  EXPECT_TRUE(scrpit_box::vacham);
  EXPECT_FLOAT_EQ(seat_break(hip), 1500);
  EXPECT_FLOAT_EQ(joint_break(2, false), 10000);
  // The seats go back to infinity so that a second arming would be visible. The flag is static, so
  // it also binds a different wall hit at a higher speed.
  run->fixHingeInfinity();
  auto* other_wall = world.create_object("wall2")->add_component<scrpit_box>();
  other_wall->on_collision_enter(hit(part, 40));
  EXPECT_TRUE(std::isinf(seat_break(hip))) << "a later hit in the same run does nothing";
}

TEST_F(Vehicle, EveryBreakingPartScoresAWreckAndCutsTheDrive) {
  make_car();
  frames(1);
  auto* lamp = control->rigiCar[3]->game_object().add_component<scrpit_bx>();
  // The break callback is called directly, twice on the same part, and each call counts as a wreck
  // of its own. The score must therefore be at least 2 * 75 = 150, written as more than 149.
  lamp->on_joint_break(12000);
  lamp->on_joint_break(12000);
  EXPECT_EQ(run->intVeh, 2);
  EXPECT_GT(run->scorexevo, 2 * 75 - 1);
  EXPECT_TRUE(run->checkCarDie);
  EXPECT_TRUE(control->offforce);
  EXPECT_FLOAT_EQ(bc::Time::time_scale(), 1);
}

TEST_F(Vehicle, AWreckAtHomeOnlySlowsTime) {
  ASSERT_TRUE(world.load_scene_now("home"));
  // The home screen's decorative vehicle holds the single vehicle slot: this test's own takes it.
  if (bc::GameObject* decor = world.find("HomeCar")) world.destroy(decor);
  // The removal of the decorative vehicle has to finish first, or the test's own vehicle would
  // find the slot taken and remove itself.
  frames(1);
  make_run();
  make_car();
  frames(1);
  auto* lamp = control->rigiCar[3]->game_object().add_component<scrpit_bx>();
  lamp->on_joint_break(12000);
  frames(1);
  // Slow motion is the one effect expected at home; the wreck count, score, wreck flag and drive
  // must stay as they were.
  EXPECT_FLOAT_EQ(bc::Time::time_scale(), 0.2f);
  EXPECT_EQ(run->intVeh, 0);
  EXPECT_EQ(run->scoreInGame, 0);
  EXPECT_FALSE(run->checkCarDie);
  EXPECT_FALSE(control->offforce);
  // The time scale is global, so leaving it at 0.2 would slow the tests that follow.
  bc::Time::set_time_scale(1);
}

TEST_F(Vehicle, GravityCarMakesItsBodyWeightless) {
  bc::GameObject* o = make_body("float", "Untagged");
  // Gravity is switched on first, so finding it off later shows the component's work; the
  // unchanged vertical speed shows it acted before gravity could pull.
  o->get_component<bc::Rigidbody>()->use_gravity = true;
  o->add_component<gravity_Car>();
  frames(5);
  EXPECT_FALSE(o->get_component<bc::Rigidbody>()->use_gravity);
  EXPECT_NEAR(o->get_component<bc::Rigidbody>()->velocity().y, 0, 1e-6);
}

}  // namespace
