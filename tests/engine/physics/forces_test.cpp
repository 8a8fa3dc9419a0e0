/*
 * Checks what forces, kinematic moves and transform writes do to bodies, and that queries find
 * colliders where they now are. Most bodies are made with gravity off, so a velocity or position
 * can be compared with simple arithmetic at 0.02 s a step. Cases that share one world are placed
 * metres apart to keep them from touching. The later tests move static colliders, directly,
 * through a parent, or after their body has gone, and then use a small overlap query at the new
 * place to show that the collision world has kept up.
 */
#include <algorithm>
#include <cmath>

#include <functional>
#include <vector>

#include "physics_fixture.h"

namespace bc::test {
namespace {

using Forces = PhysicsTest;

// Separates the two kinds of mode: impulses and velocity changes show up at once, while forces and
// accelerations wait for the next step and are then used up.
struct ForceCase {
  ForceMode mode;
  float mass;
  float at_once;     // Δv right after the call
  float after_step;  // Δv after one step (and still after a second one)
};

TEST_F(Forces, EachModeChangesVelocityAsDocumented) {
  const float f = 8;
  // With f = 8 one step is worth 8 · 0.02 = 0.16. Force on mass 4 gives 0.04 and Acceleration
  // gives 0.16 whatever the mass; Impulse on mass 4 gives 2 and VelocityChange gives 8.
  const ForceCase cases[] = {
      {ForceMode::Force, 1, 0, f * kDt / 1},    {ForceMode::Force, 4, 0, f * kDt / 4},
      {ForceMode::Acceleration, 1, 0, f * kDt}, {ForceMode::Acceleration, 4, 0, f * kDt},
      {ForceMode::Impulse, 1, f / 1, f / 1},    {ForceMode::Impulse, 4, f / 4, f / 4},
      {ForceMode::VelocityChange, 1, f, f},     {ForceMode::VelocityChange, 4, f, f},
  };
  int i = 0;
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    Rigidbody* b = box("b" + std::to_string(i), {10.0f * static_cast<float>(i), 0, 0}, {1, 1, 1}, c.mass, false);
    ++i;
    b->add_force({f, 0, 0}, c.mode);
    EXPECT_NEAR(b->velocity().x, c.at_once, 1e-5f);
    steps(1);
    // The tolerance grows with the expected value but never drops below 1e-5, since float error is
    // relative for the larger results.
    EXPECT_NEAR(b->velocity().x, c.after_step, 1e-5f * std::max(1.0f, c.after_step));
    steps(1);
    EXPECT_NEAR(b->velocity().x, c.after_step, 1e-5f * std::max(1.0f, c.after_step)) << "a force acts for one step";
    EXPECT_NEAR(b->velocity().y, 0, 1e-6f);
  }
}

TEST_F(Forces, ForceWakesASleepingBody) {
  Rigidbody* b = box("b", {0, 0, 0}, {1, 1, 1}, 1, false);
  steps(1);
  b->sleep();
  ASSERT_TRUE(b->is_sleeping());
  b->add_force({100, 0, 0});
  steps(1);
  EXPECT_FALSE(b->is_sleeping());
  EXPECT_NEAR(b->velocity().x, 100 * kDt, 1e-5f);
}

TEST_F(Forces, TorqueModesSpinAboutZ) {
  Rigidbody* a = box("a", {0, 0, 0}, {1, 1, 1}, 2, false);
  Rigidbody* b = box("b", {5, 0, 0}, {1, 1, 1}, 2, false);
  float izz = a->inertia_tensor().z;
  // For mass 2 and a unit square this is 2 · 2/12 = 1/3, so the impulse of 3 below gives 9 rad/s,
  // while VelocityChange ignores inertia and gives 3.
  EXPECT_NEAR(izz, 2.0f / 12.0f * 2.0f, 1e-4f) << "box inertia m(w²+h²)/12";
  a->add_torque({0, 0, 3}, ForceMode::Impulse);
  b->add_torque({0, 0, 3}, ForceMode::VelocityChange);
  EXPECT_NEAR(a->angular_velocity().z, 3 / izz, 1e-3f);
  EXPECT_NEAR(b->angular_velocity().z, 3, 1e-5f);
  a->add_torque({5, 5, 0}, ForceMode::VelocityChange);
  EXPECT_NEAR(a->angular_velocity().x, 0, 1e-6f) << "planar bodies turn about z only";
}

struct BlastCase {
  float gap;  // distance from the centre to the body's near face
  float radius;
  float expected;  // velocity change from an impulse of strength 10 on mass 1
};

TEST_F(Forces, ExplosionFallsOffLinearlyAndStopsAtTheRadius) {
  // The push is 10 · (1 - gap/radius): a gap of 1 in a radius of 4 gives 7.5, and 3.9 gives 0.25.
  // Beyond the radius it is zero, not negative. A radius of 0 turns the falloff off, so a gap of
  // 30 still gets the full 10.
  const BlastCase cases[] = {
      {1.0f, 4, 7.5f}, {2.0f, 4, 5.0f}, {3.9f, 4, 0.25f}, {4.5f, 4, 0}, {30, 0, 10}, {0.0f, 4, 10},
  };
  int i = 0;
  for (const BlastCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << " radius " << c.radius);
    float y = 20.0f * static_cast<float>(i);
    // The gap is measured to the near face, so half the unit box's width is added to get its
    // centre.
    Rigidbody* b = box("b" + std::to_string(i++), {c.gap + 0.5f, y, 0}, {1, 1, 1}, 1, false);
    b->add_explosion_force(10, {0, y, 0}, c.radius, 0, ForceMode::Impulse);
    EXPECT_NEAR(b->velocity().x, c.expected, 2e-3f);
    EXPECT_NEAR(b->velocity().y, 0, 1e-4f);
    EXPECT_NEAR(b->angular_velocity().z, 0, 1e-3f) << "pushed through the centre line: no spin";
  }
}

TEST_F(Forces, UpwardModifierLiftsThePush) {
  Rigidbody* flat = box("flat", {2, 0, 0}, {1, 1, 1}, 1, false);
  Rigidbody* lifted = box("lifted", {2, 10, 0}, {1, 1, 1}, 1, false);
  flat->add_explosion_force(10, {0, 0, 0}, 4, 0, ForceMode::VelocityChange);
  lifted->add_explosion_force(10, {0, 10, 0}, 4, 1, ForceMode::VelocityChange);
  // Same strength (distance from the real centre), direction from a centre 1 m lower.
  float s = 10 * (1 - 1.5f / 4);
  // The near face is at x = 1.5, so the strength is 10 · (1 - 0.375) = 6.25. Seen from a centre 1
  // m lower, the direction is (1.5, 1) normalised, about (0.83, 0.55), which gives a velocity near
  // (5.2, 3.5).
  Vec3 dir = Vec3{1.5f, 1, 0}.normalized();
  EXPECT_NEAR(flat->velocity().y, 0, 1e-4f);
  EXPECT_NEAR(lifted->velocity().x, s * dir.x, 2e-3f);
  EXPECT_NEAR(lifted->velocity().y, s * dir.y, 2e-3f);
}

TEST_F(Forces, ExplosionFromInsideUsesTheCentreOfMass) {
  Rigidbody* b = box("b", {0, 0, 0}, {2, 2, 1}, 1, false);
  // The blast centre lies within the box, so the nearest point of the box is the centre itself and
  // the vector between them has no direction to offer.
  b->add_explosion_force(10, {-0.5f, 0, 0}, 5, 0, ForceMode::VelocityChange);
  EXPECT_NEAR(b->velocity().x, 10, 1e-3f) << "distance 0: full strength, from the centre towards the centre of mass";
}

TEST_F(Forces, KinematicBodyKeepsItsPoseAndCanBeReleased) {
  floor(-5);
  Rigidbody* k = box("k", {0, 0, 0}, {2, 0.5f, 1});
  k->is_kinematic = true;
  Rigidbody* load = box("load", {0, 2, 0});
  steps(100);
  // Exact equality: neither gravity nor the weight of the load may shift a kinematic body at all.
  // Its top is at 0.25, so the unit load rests at 0.75.
  EXPECT_EQ(k->transform().position(), (Vec3{0, 0, 0}));
  EXPECT_NEAR(load->transform().position().y, 0.75f, 0.02f) << "the load rests on the kinematic body";
  k->is_kinematic = false;
  steps(100);
  EXPECT_NEAR(k->transform().position().y, -4.75f, 0.02f) << "released, it falls to the floor";
}

TEST_F(Forces, GravitySwitchAtRunTime) {
  Rigidbody* b = box("b", {0, 0, 0}, {1, 1, 1}, 1, false);
  steps(10);
  EXPECT_EQ(b->transform().position(), (Vec3{0, 0, 0}));
  b->use_gravity = true;
  steps(10);
  // Ten steps add 9.81 · 0.02 each, about 1.96 m/s in total.
  EXPECT_NEAR(b->velocity().y, -9.81f * 10 * kDt, 1e-3f);
}

TEST_F(Forces, KinematicMovePositionPushesWhatItMeets) {
  Rigidbody* pusher = box("pusher", {0, 0, 0}, {1, 1, 1}, 1, false);
  pusher->is_kinematic = true;
  Rigidbody* ball = box("ball", {1.2f, 0, 0}, {1, 1, 1}, 1, false);
  for (int i = 1; i <= 20; ++i) {
    // A new target is set before each step, 0.05 m further on, which amounts to 2.5 m/s. The
    // pusher ends at x = 1 with its face at 1.5, so the other box's centre must be near 2 or
    // beyond; 1.9 allows for a little overlap.
    pusher->move_position({0.05f * static_cast<float>(i), 0, 0});
    steps(1);
  }
  EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-5f);
  EXPECT_GT(ball->transform().position().x, 1.9f) << "pushed ahead of the kinematic body";
}

TEST_F(Forces, KinematicMoveMadeWhileOutOfTheWorldWaitsForItsReturn) {
  Rigidbody* mover = box("mover", {0, 0, 0}, {1, 1, 1}, 1, false);
  mover->is_kinematic = true;
  steps(2);
  mover->set_enabled(false);
  // The target is set while the body is disabled. The three steps that follow must not use it up
  // or drop it, and the first step after the return must apply it.
  mover->move_position({3, 0, 0});
  steps(3);
  mover->set_enabled(true);
  steps(1);
  EXPECT_NEAR(mover->transform().position().x, 3, 1e-5f);
}

TEST_F(Forces, SmallFastBodiesDoNotTunnel) {
  GameObject* wall = world.create_object("wall");
  wall->transform().set_position({5, 0, 0});
  wall->add_component<BoxCollider>()->size = {0.1f, 4, 1};
  Rigidbody* shot = box("shot", {0, 0, 0}, {0.1f, 0.1f, 0.1f}, 0.05f, false);
  auto* log = shot->game_object().add_component<EventLog>();
  // Without a swept test the shot would be at x = 4 after one step and 8 after the next, never
  // overlapping the wall between 4.95 and 5.05.
  shot->set_velocity({200, 0, 0});  // 4 m per step
  steps(10);
  EXPECT_LT(shot->transform().position().x, 5);
  EXPECT_EQ(log->enters.size(), 1u);
}

TEST_F(Forces, EulerZReadsBackInRangeAndRotationStaysAboutZ) {
  Rigidbody* b = box("b", {0, 0, 0}, {1, 1, 1}, 1, false);
  // The expected angle below assumes a constant spin, so drag has to be off.
  b->angular_drag = 0;
  b->set_angular_velocity({0, 0, -3});
  // Each step turns the body about -3.44 degrees, so 200 steps make nearly two full turns and the
  // reading wraps past 0 on the way.
  for (int i = 0; i < 200; ++i) {
    steps(1);
    Quat q = b->transform().rotation();
    float z = b->transform().euler_angles().z;
    ASSERT_GE(z, 0.0f);
    ASSERT_LT(z, 360.0f);
    ASSERT_EQ(q.x, 0.0f);
    ASSERT_EQ(q.y, 0.0f);
    float expected = wrap_deg360(-3 * kDt * static_cast<float>(i + 1) * kRad2Deg);
    // Compares around the circle: 359.99 against 0.01 is a difference of 0.02, not almost 360.
    float diff = std::fabs(wrap_deg180(z - expected));
    ASSERT_LT(diff, 0.05f) << "step " << i;
  }
}

TEST_F(Forces, InterpolatedBodiesDrawBetweenTheLastTwoSteps) {
  Rigidbody* smooth = box("smooth", {0, 0, 0}, {1, 1, 1}, 1, false);
  Rigidbody* plain = box("plain", {0, 5, 0}, {1, 1, 1}, 1, false);
  smooth->interpolate = true;
  smooth->set_velocity({1, 0, 0});
  plain->set_velocity({1, 0, 0});
  world.step_frame(0.03);  // one step, half a step left over
  EXPECT_NEAR(plain->transform().position().x, 0.02f, 1e-5f);
  // The drawn pose lies between the previous and the latest step's pose, by the fraction of a step
  // left over. Here 0.01 of 0.02 is left, so it is half way from 0 to 0.02.
  EXPECT_NEAR(smooth->transform().position().x, 0.01f, 1e-5f);
  EXPECT_NEAR(smooth->position().x, 0.02f, 1e-5f) << "the body itself is at the step's pose";
  world.step_frame(0.01);  // the second step, nothing left over: drawn at the older pose
  EXPECT_NEAR(smooth->position().x, 0.04f, 1e-5f);
  EXPECT_NEAR(smooth->transform().position().x, 0.02f, 1e-5f);
  world.step_frame(0.01);  // no step, half way
  EXPECT_NEAR(smooth->transform().position().x, 0.03f, 1e-5f);
}

TEST_F(Forces, MovingTheTransformTeleportsTheBody) {
  Rigidbody* b = box("b", {0, 0, 0}, {1, 1, 1}, 1, false);
  b->set_velocity({1, 0, 0});
  steps(5);
  b->transform().set_position({7, 3, 0});
  steps(1);
  // The step starts from the pose written to the transform and then moves on at 1 m/s, hence 7 +
  // 0.02.
  EXPECT_NEAR(b->position().x, 7.02f, 1e-4f);
  EXPECT_NEAR(b->position().y, 3, 1e-5f);
  EXPECT_NEAR(b->velocity().x, 1, 1e-5f) << "velocity kept across a teleport";
}

TEST_F(Forces, MovedStaticColliderIsFoundAtItsNewPlace) {
  BoxCollider* wall = floor(0, "wall");
  wall->transform().set_position({50, 50, 0});
  // No step runs between the move and the query, so the query itself must see the new pose.
  auto hits = physics->overlap_sphere({50, 50, 0}, 0.2f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], wall);
  EXPECT_TRUE(physics->overlap_sphere({0, -0.5f, 0}, 0.2f).empty());
}

TEST_F(Forces, StaticColliderPutUnderAMovingBodyIsFoundWhereItIsCarried) {
  // Nothing but the carrier's own pose writes moves it, step after step.
  World w;
  PhysicsWorld* pw = w.add_system(std::make_unique<PhysicsWorld>());
  Rigidbody* carrier = floating_box(w, "carrier", {0, 5, 0});
  GameObject* post = w.create_object("post");
  post->transform().set_position({3, 5, 0});
  auto* collider = post->add_component<SphereCollider>();
  collider->radius = 0.25f;
  // Quiet steps first, with the post still on its own, so that becoming a child comes as a later
  // change.
  for (int i = 0; i < 5; ++i) w.step_frame(kDt);
  post->transform().set_parent(&carrier->transform());
  carrier->set_velocity({0, -5, 0});
  for (int i = 0; i < 10; ++i) w.step_frame(kDt);
  const Vec3 at = post->transform().position();
  // Guards the test itself: the post must really have been carried down, from 5 to about 4. A
  // collider left at its old height would be out of reach of the query.
  ASSERT_LT(at.y, 4.5f);
  const auto hits = pw->overlap_sphere(at, 0.05f);
  EXPECT_NE(std::find(hits.begin(), hits.end(), collider), hits.end());
}

// Colliders that become their own collision object after quiet steps are placed from their
// transforms like the ones that were there from the start.
TEST_F(Forces, CollidersLeftStaticLateAreFoundWhereTheyAreMoved) {
  struct Case {
    const char* name;
    std::function<Collider*(World&)> make;  // runs after 10 quiet steps
  };
  const std::vector<Case> cases = {
      {"added late",
       [](World& w) { return static_cast<Collider*>(w.create_object("late")->add_component<SphereCollider>()); }},
      {"its body destroyed",
       [](World& w) {
         // The collider is fetched first and stays valid, because only the carrier's Rigidbody is
         // destroyed. The sphere was part of that body's shape and now has to stand on its own.
         Collider* c = w.find("carried")->get_component<Collider>();
         w.destroy(w.find("carrier")->get_component<Rigidbody>());
         return c;
       }},
      {"its body disabled",
       [](World& w) {
         Collider* c = w.find("carried")->get_component<Collider>();
         w.find("carrier")->get_component<Rigidbody>()->set_enabled(false);
         return c;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    PhysicsWorld* pw = w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* carrier = w.create_object("carrier");
    carrier->transform().set_position({0, 3, 0});
    carrier->add_component<BoxCollider>();
    // Kinematic, so the carrier hangs in place without a floor during the quiet steps.
    carrier->add_component<Rigidbody>()->is_kinematic = true;
    GameObject* carried = w.create_object("carried");
    carried->transform().set_parent(&carrier->transform());
    carried->transform().set_position({0, 5, 0});
    carried->add_component<SphereCollider>()->radius = 0.3f;
    for (int i = 0; i < 10; ++i) w.step_frame(kDt);
    Collider* loose = c.make(w);
    for (int i = 0; i < 3; ++i) w.step_frame(kDt);
    // Detached and moved only after three more steps, by which time the collider has been taken
    // over as a static one. The write to its transform is then the only sign that it moved.
    loose->transform().set_parent(nullptr);
    loose->transform().set_position({30, 30, 0});
    w.step_frame(kDt);
    auto hits = pw->overlap_sphere({30, 30, 0}, 0.1f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], loose);
  }
}

}  // namespace
}  // namespace bc::test
