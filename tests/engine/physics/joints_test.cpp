/*
 * Checks hinge and fixed joints by running whole simulation steps and comparing the result with
 * closed formulas or simple mechanics. A test builds bodies, sets the joint's public fields, steps
 * the world and then reads angles, poses, forces or recorded events. Tests with a single run use
 * the fixture's world through steps(), while those that compare variants build a new World for
 * each pass, so nothing carries over. The later tests change a joint or its partner between steps
 * and check that the running simulation follows.
 */
#include <cmath>
#include <functional>
#include <vector>

#include "physics_fixture.h"

namespace bc::test {
namespace {

using Joints = PhysicsTest;

/// Exact response of I·θ'' = −k(θ − θt) − c·θ' from rest at θ0 (over-damped).
double exact_angle(double t, double i, double k, double c, double theta0, double target) {
  // Needs c² > 4ki: a smaller c gives the square root of a negative number, and equality makes s1
  // and s2 the same, so the return divides by zero.
  double root = std::sqrt(c * c - 4 * k * i);
  double s1 = (-c + root) / (2 * i), s2 = (-c - root) / (2 * i);
  // The two decaying terms are weighted so that the speed is zero at t = 0 and the fraction is 1
  // there, which gives theta0. The equation is linear, so angles may be in degrees as long as
  // theta0 and target both are.
  return target + (theta0 - target) * (s2 * std::exp(s1 * t) - s1 * std::exp(s2 * t)) / (s2 - s1);
}

// Leaves connected_body unset, so the hinge ties the body to the world. The anchor is in the
// body's own space, so {0, 0.25, 0} is the top end of a limb 0.5 high.
HingeJoint* hinge_to_world(Rigidbody* b, Vec3 anchor) {
  auto* h = b->game_object().add_component<HingeJoint>();
  h->anchor = anchor;
  return h;
}

TEST_F(Joints, PoseSpringTracksTheExactOverDampedResponse) {
  Rigidbody* limb = box("limb", {0, 0, 0}, {0.1f, 0.5f, 1}, 1, false);
  // The exact formula has no drag term, so drag would show up as error.
  limb->angular_drag = 0;
  HingeJoint* h = hinge_to_world(limb, {0, 0.25f, 0});
  h->use_spring = true;
  h->spring = {1000, 100, 45};
  // Inertia about the pivot at the limb's top end.
  double inertia = limb->inertia_tensor().z + 1.0 * 0.25 * 0.25;
  // Keeps the largest error over all 40 steps, so a wrong path towards the target fails even when
  // the end angle is right.
  double worst = 0;
  for (int n = 1; n <= 40; ++n) {
    steps(1);
    double expected = exact_angle(n * kDt, inertia, 1000, 100, 0, 45);
    worst = std::max(worst, std::fabs(h->angle() - expected));
  }
  EXPECT_LT(worst, 1.0) << "degrees off the exact response";
  // By now 0.8 s have passed. For a uniform box the inertia is about 0.084, the slower exponent
  // about -10 per second, and the exact angle within 0.02 degrees of 45.
  EXPECT_NEAR(h->angle(), 45, 0.2);
  EXPECT_NEAR(limb->transform().euler_angles().z, 45, 0.2) << "the limb itself turned anticlockwise";
}

TEST_F(Joints, PoseSpringHoldsItsTargetUnderGravity) {
  // The pass without a spring is the control: it shows that gravity does turn this limb, so
  // staying level in the other pass is the spring's work.
  for (bool spring : {true, false}) {
    SCOPED_TRACE(spring ? "spring on" : "spring off");
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* o = w.create_object("limb");
    o->add_component<BoxCollider>()->size = {0.5f, 0.1f, 1};
    o->add_component<Rigidbody>();
    auto* h = o->add_component<HingeJoint>();
    // The pivot is at the left end of a limb 0.5 long, so its weight acts 0.25 to the right and
    // turns it clockwise, towards negative angles.
    h->anchor = {-0.25f, 0, 0};
    h->use_spring = spring;
    h->spring = {1000, 100, 0};
    for (int i = 0; i < 100; ++i) w.step_frame(kDt);
    if (spring)
      EXPECT_NEAR(h->angle(), 0, 0.5);
    else
      EXPECT_LT(h->angle(), -60) << "without the spring the limb swings down";
  }
}

TEST_F(Joints, MotorReachesItsTargetSpeed) {
  GameObject* o = world.create_object("wheel");
  o->add_component<SphereCollider>()->radius = 0.5f;
  auto* rb = o->add_component<Rigidbody>();
  rb->use_gravity = false;
  auto* h = o->add_component<HingeJoint>();
  h->use_motor = true;
  h->motor = {360, 10, false};
  steps(50);
  // The hinge reports degrees per second and the body radians per second: 360 degrees is 2π, so
  // both lines check the same speed to about 1 percent.
  EXPECT_NEAR(h->velocity(), 360, 3.6);
  EXPECT_NEAR(rb->angular_velocity().z, 2 * kPi, 0.07f);
}

// Starts the wheel at twice the motor's target speed. The two passes differ only in the motor's
// last field, and the braking pass proves that the motor is strong enough to slow the wheel within
// the same 25 steps.
TEST_F(Joints, FreeSpinNeverBrakes) {
  for (bool free_spin : {true, false}) {
    SCOPED_TRACE(free_spin ? "free spin" : "braking");
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* o = w.create_object("wheel");
    o->add_component<SphereCollider>()->radius = 0.5f;
    auto* rb = o->add_component<Rigidbody>();
    rb->use_gravity = false;
    auto* h = o->add_component<HingeJoint>();
    h->use_motor = true;
    h->motor = {360, 10, free_spin};
    rb->set_angular_velocity({0, 0, 4 * kPi});  // 720 deg/s, faster than the target
    for (int i = 0; i < 25; ++i) w.step_frame(kDt);
    if (free_spin)
      EXPECT_GT(h->velocity(), 690);
    else
      EXPECT_NEAR(h->velocity(), 360, 3.6);
  }
}

TEST_F(Joints, LimitsStopTheHinge) {
  Rigidbody* limb = box("limb", {0, 0, 0}, {0.1f, 0.5f, 1}, 1, false);
  HingeJoint* h = hinge_to_world(limb, {0, 0.25f, 0});
  h->use_limits = true;
  h->limits = {-10, 20};
  h->use_motor = true;
  // At 200 degrees per second, 60 steps of 0.02 s would turn the limb 240 degrees, so it meets the
  // 20 degree limit early and the motor keeps pushing against it.
  h->motor = {200, 50, false};
  steps(60);
  EXPECT_NEAR(h->angle(), 20, 1.5);
  // Changes the target in place on the running joint. The limb then has 30 degrees to travel back
  // to the lower limit.
  h->motor.target_velocity = -200;
  steps(60);
  EXPECT_NEAR(h->angle(), -10, 1.5);
}

TEST_F(Joints, FixedJointHoldsBelowItsBreakForceAndBreaksAbove) {
  // The joint carries the whole weight, 2 × 9.81 = 19.62. The limits tried are about 20.6, which
  // holds, and 18.6, which breaks.
  const float mass = 2, load = mass * 9.81f;
  for (float factor : {1.05f, 0.95f}) {
    SCOPED_TRACE(testing::Message() << "break force " << factor << " × load");
    World w;
    auto* pw = w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* o = w.create_object("hanging");
    o->add_component<BoxCollider>();
    o->add_component<Rigidbody>()->mass = mass;
    auto* events = o->add_component<EventLog>();
    auto* joint = o->add_component<FixedJoint>();
    joint->break_force = factor * load;
    for (int i = 0; i < 50; ++i) w.step_frame(kDt);
    if (factor > 1) {
      EXPECT_TRUE(events->breaks.empty());
      EXPECT_EQ(o->get_component<FixedJoint>(), joint);
      EXPECT_EQ(pw->joint_count(), 1u);
      EXPECT_NEAR(o->transform().position().y, 0, 1e-3f);
      EXPECT_NEAR(joint->current_force().length(), load, 0.02f * load);
    } else {
      // ASSERT rather than EXPECT, because the next lines read breaks[0]. A size of 1 also shows
      // that the break is reported once over the 50 steps.
      ASSERT_EQ(events->breaks.size(), 1u);
      EXPECT_GT(events->breaks[0], factor * load);
      // The reported force is the load the joint carried, about 19.62, and not the limit of 18.6
      // that it passed.
      EXPECT_NEAR(events->breaks[0], load, 0.02f * load);
      EXPECT_EQ(o->get_component<FixedJoint>(), nullptr);
      EXPECT_EQ(pw->joint_count(), 0u);
      EXPECT_LT(o->transform().position().y, -1) << "it fell after the break";
    }
  }
}

// The callback looks up the joint on its own object and stores the answer, since the joint is gone
// by the time steps() returns.
TEST_F(Joints, JointStillExistsDuringTheBreakCallback) {
  class Checker : public Component {
   public:
    bool saw_joint = false;
    void on_joint_break(float) override { saw_joint = game_object().get_component<FixedJoint>() != nullptr; }
  };
  Rigidbody* b = box("b", {0, 0, 0});
  auto* check = b->game_object().add_component<Checker>();
  auto* joint = b->game_object().add_component<FixedJoint>();
  // The box has gravity and a mass of 1, so its weight of about 9.8 exceeds this limit in the
  // first step.
  joint->break_force = 1;
  steps(1);
  EXPECT_TRUE(check->saw_joint);
  EXPECT_EQ(b->game_object().get_component<FixedJoint>(), nullptr);
}

TEST_F(Joints, FixedJointAddedAtRunTimeKeepsTheRelativePose) {
  Rigidbody* a = box("a", {0, 0, 0}, {1, 1, 1}, 1, false);
  Rigidbody* b = box("b", {1.5f, 0.3f, 0}, {1, 1, 1}, 3, false);
  b->transform().set_rotation(Quat::from_z_deg(30));
  // Both bodies are already being simulated when the joint is made, so it has to take the relative
  // pose they have at that moment.
  steps(2);
  auto* joint = a->game_object().add_component<FixedJoint>();
  joint->connected_body = b;
  joint->break_force = 1e6f;
  steps(1);
  EXPECT_NEAR(a->transform().position().x, 0, 1e-4f);
  EXPECT_NEAR(b->transform().position().x, 1.5f, 1e-4f);
  EXPECT_NEAR(b->transform().euler_angles().z, 30, 0.01f) << "nothing jumps when the joint is made";
  // Only a is pushed, and the joint shares its momentum over a total mass of 4. The pair's centre
  // moves at 2 / 4 = 0.5 along x, about 0.2 in 20 steps.
  a->set_velocity({2, 1, 0});
  steps(20);
  // The pair also turns, because b is off the line of the push. The offset is therefore measured
  // in a's own space and the angle as a wrapped difference.
  Vec3 rel = a->transform().inverse_transform_point(b->transform().position());
  EXPECT_NEAR(rel.x, 1.5f, 2e-3f);
  EXPECT_NEAR(rel.y, 0.3f, 2e-3f);
  EXPECT_NEAR(wrap_deg180(b->transform().euler_angles().z - a->transform().euler_angles().z), 30, 0.2f);
  EXPECT_GT(b->transform().position().x, 1.6f) << "b was carried along";
}

TEST_F(Joints, LosingTheConnectedBodyAnchorsTheJointWhereItIs) {
  Rigidbody* a = box("a", {0, 0, 0}, {1, 1, 1}, 1, false);
  Rigidbody* b = box("b", {3, 0, 0}, {1, 1, 1}, 1, false);
  auto* joint = a->game_object().add_component<FixedJoint>();
  joint->connected_body = b;
  b->set_velocity({0, 2, 0});
  steps(10);
  Vec3 before = a->transform().position();
  world.destroy(&b->game_object());
  steps(1);
  // Gravity tests the new anchor: a free body would fall about 0.8 in these 20 steps, against the
  // 0.02 allowed.
  a->use_gravity = true;
  steps(20);
  EXPECT_TRUE(joint->in_simulation());
  EXPECT_NEAR((a->transform().position() - before).length(), 0, 0.02f) << "held in place, no jump";
}

TEST_F(Joints, JointedBodiesDoNotCollideUnlessAsked) {
  for (bool collide : {false, true}) {
    SCOPED_TRACE(collide ? "enable_collision" : "default");
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    auto make = [&](const char* n, Vec3 p) { return floating_box(w, n, p); };
    Rigidbody* a = make("a", {0, 0, 0});
    Rigidbody* b = make("b", {0.5f, 0, 0});  // overlapping halves
    auto* events = a->game_object().add_component<EventLog>();
    auto* h = a->game_object().add_component<HingeJoint>();
    h->connected_body = b;
    h->enable_collision = collide;
    for (int i = 0; i < 5; ++i) w.step_frame(kDt);
    // The hinge keeps the boxes overlapping, so the contact lasts through the steps and still
    // counts as one enter.
    EXPECT_EQ(events->enters.size(), collide ? 1u : 0u);
  }
}

// Joints are reconciled only when something they depend on changed; each change below must
// still reach the simulation after quiet steps in which queries found nothing to do.
TEST_F(Joints, ChangesAfterQuietStepsStillReachTheJoint) {
  // change runs once after the quiet steps, and joined_after is the in_simulation() value expected
  // afterwards. Disabling the joint or either body takes it out, while a destroyed or cleared
  // partner leaves it joined, tied to the world.
  struct Case {
    const char* name;
    bool partner_starts_inactive;
    std::function<void(FixedJoint&, Rigidbody& own, Rigidbody& partner, World&)> change;
    bool joined_after;
  };
  const std::vector<Case> cases = {
      {"joint disabled", false, [](FixedJoint& j, Rigidbody&, Rigidbody&, World&) { j.set_enabled(false); }, false},
      {"own body disabled", false, [](FixedJoint&, Rigidbody& a, Rigidbody&, World&) { a.set_enabled(false); }, false},
      {"partner disabled", false, [](FixedJoint&, Rigidbody&, Rigidbody& b, World&) { b.set_enabled(false); }, false},
      {"partner object deactivated", false,
       [](FixedJoint&, Rigidbody&, Rigidbody& b, World&) { b.game_object().set_active(false); }, false},
      {"partner destroyed: anchored to the world", false,
       [](FixedJoint&, Rigidbody&, Rigidbody& b, World& w) { w.destroy(&b.game_object()); }, true},
      {"partner that never took part freed", true,
       [](FixedJoint&, Rigidbody&, Rigidbody& b, World& w) { w.destroy(&b.game_object()); }, true},
      {"partner cleared", false, [](FixedJoint& j, Rigidbody&, Rigidbody&, World&) { j.connected_body = nullptr; },
       true},
      {"partner activated", true,
       [](FixedJoint&, Rigidbody&, Rigidbody& b, World&) { b.game_object().set_active(true); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    auto make = [&](const char* n, Vec3 p, bool active) {
      GameObject* o = w.create_object(n);
      o->set_active(active);  // before its components: an inactive one never joins the world
      o->transform().set_position(p);
      o->add_component<BoxCollider>();
      auto* rb = o->add_component<Rigidbody>();
      rb->use_gravity = false;
      return rb;
    };
    Rigidbody* a = make("a", {0, 0, 0}, true);
    Rigidbody* b = make("b", {2, 0, 0}, !c.partner_starts_inactive);
    auto* joint = a->game_object().add_component<FixedJoint>();
    joint->connected_body = b;
    for (int i = 0; i < 3; ++i) {
      w.step_frame(kDt);
      (void)a->velocity();  // a query: flushes with nothing to change
    }
    // Checks the starting state first, so that the later check shows the effect of the change.
    // With an inactive partner the joint is not yet simulated.
    EXPECT_EQ(joint->in_simulation(), !c.partner_starts_inactive);
    c.change(*joint, *a, *b, w);
    w.step_frame(kDt);
    w.step_frame(kDt);
    EXPECT_EQ(joint->in_simulation(), c.joined_after);
  }
}

TEST_F(Joints, SwitchingTheConnectedBodyMidRunMovesTheJoint) {
  Rigidbody* a = box("a", {0, 0, 0}, {1, 1, 1}, 1, false);
  Rigidbody* b = box("b", {2, 0, 0}, {1, 1, 1}, 1, false);
  Rigidbody* c = box("c", {-2, 0, 0}, {1, 1, 1}, 1, false);
  auto* joint = a->game_object().add_component<FixedJoint>();
  joint->connected_body = b;
  steps(3);
  joint->connected_body = c;
  // One step lets the joint take up c at its present distance of 2 before a is pushed.
  steps(1);
  a->set_velocity({0, 3, 0});
  steps(10);
  EXPECT_GT(a->transform().position().y, 0.2f);
  // The pair may turn as it moves, so the distance is compared and not the coordinates.
  EXPECT_NEAR((a->transform().position() - c->transform().position()).length(), 2, 0.01f)
      << "the new partner keeps its distance";
  EXPECT_NEAR(b->transform().position().y, 0, 1e-3f) << "the old one is let go";
}

TEST_F(Joints, EnablingCollisionMidRunLetsTheJointedPairTouch) {
  Rigidbody* a = box("a", {0, 0, 0}, {1, 1, 1}, 1, false);
  Rigidbody* b = box("b", {0.5f, 0, 0}, {1, 1, 1}, 1, false);  // overlapping halves
  auto* events = a->game_object().add_component<EventLog>();
  auto* h = a->game_object().add_component<HingeJoint>();
  h->connected_body = b;
  steps(5);
  // Shows that the overlap was ignored so far, so the single enter below comes from the switch,
  // although the boxes were already overlapping when it was made.
  EXPECT_TRUE(events->enters.empty());
  h->enable_collision = true;
  steps(3);
  EXPECT_EQ(events->enters.size(), 1u);
}

}  // namespace
}  // namespace bc::test
