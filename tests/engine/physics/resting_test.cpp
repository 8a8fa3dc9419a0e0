// Kinematic bodies left standing: steps pass over them once they rest, so every way of moving
// one again (or of moving what it hangs under) must still be seen.
#include <functional>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace bc::test {
namespace {

using Resting = PhysicsTest;

/// A kinematic box that has stood for long enough to be passed over by the steps.
Rigidbody* standing(World& w, const std::string& name, Vec3 at) {
  GameObject* o = w.create_object(name);
  o->transform().set_position(at);
  o->transform().set_rotation(Quat::from_z_deg(33));
  o->add_component<BoxCollider>();
  auto* rb = o->add_component<Rigidbody>();
  rb->is_kinematic = true;
  return rb;
}

TEST_F(Resting, EveryWayOfMovingARestingKinematicBodyIsFollowed) {
  struct Case {
    std::string name;
    std::function<void(Rigidbody&)> act;
    Vec3 expect;  // where the object stands 10 steps later
  };
  const std::vector<Case> cases = {
      {"move_position",
       [](Rigidbody& b) {
         b.move_position({3, 2, 0});
       },
       {3, 2, 0}},
      {"set_position",
       [](Rigidbody& b) {
         b.set_position({-2, 5, 0});
       },
       {-2, 5, 0}},
      {"transform moved",
       [](Rigidbody& b) {
         b.transform().set_position({1, 7, 0});
       },
       {1, 7, 0}},
      {"parent moved",
       [](Rigidbody& b) {
         b.transform().parent()->set_position({4, 0, 0});
       },
       {4, 5, 0}},
      {"re-parented",
       [](Rigidbody& b) {
         GameObject* other = b.world().create_object("other");
         other->transform().set_position({-3, 1, 0});
         b.transform().set_parent(&other->transform(), false);
       },
       {-3, 6, 0}},
      {"moved while disabled",
       [](Rigidbody& b) {
         b.game_object().set_active(false);
         b.transform().set_position({6, 5, 0});
         b.game_object().set_active(true);
       },
       {6, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* holder = w.create_object("holder");
    Rigidbody* b = standing(w, "b", {0, 5, 0});
    b->transform().set_parent(&holder->transform());
    for (int i = 0; i < 20; ++i) w.step_frame(kDt);
    c.act(*b);
    for (int i = 0; i < 10; ++i) w.step_frame(kDt);
    EXPECT_NEAR(b->transform().position().x, c.expect.x, 1e-4f);
    EXPECT_NEAR(b->transform().position().y, c.expect.y, 1e-4f);
    EXPECT_NEAR(b->position().x, c.expect.x, 1e-4f) << "the simulation has it there too";
    EXPECT_NEAR(b->position().y, c.expect.y, 1e-4f);
  }
}

TEST_F(Resting, ARestingBodyReleasedFallsAndItsVelocityStaysPlanar) {
  Rigidbody* b = standing(world, "b", {0, 5, 0});
  steps(20);
  const Vec3 w = b->angular_velocity();
  EXPECT_EQ(w.x, 0.0f);
  EXPECT_EQ(w.y, 0.0f);
  EXPECT_EQ(b->velocity().z, 0.0f);
  b->is_kinematic = false;
  steps(20);
  EXPECT_LT(b->transform().position().y, 4.5f) << "released, it falls";
  EXPECT_NEAR(b->transform().position().y, b->position().y, 1e-5f);
}

TEST_F(Resting, ARestingBodyUnderAMovingBodyStaysWhereItIs) {
  // Writing the carrier's pose moves everything below it; the kinematic child is written back
  // each step, whether the carrier had its body from the start or was given one later.
  for (bool body_later : {false, true}) {
    SCOPED_TRACE(body_later ? "carrier's body added after the child rested" : "carrier with a body from the start");
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* carrier = w.create_object("carrier");
    carrier->transform().set_position({10, 5, 0});
    auto give_body = [&] {
      carrier->add_component<SphereCollider>()->radius = 0.25f;
      auto* rb = carrier->add_component<Rigidbody>();
      rb->use_gravity = false;
      rb->interpolate = true;
      return rb;
    };
    Rigidbody* carrier_body = body_later ? nullptr : give_body();
    Rigidbody* b = standing(w, "b", {0, 5, 0});
    b->transform().set_parent(&carrier->transform());
    for (int i = 0; i < 20; ++i) w.step_frame(kDt);
    if (body_later) {
      carrier_body = give_body();
      w.step_frame(kDt);
    }
    carrier_body->set_velocity({0, -2, 0});
    for (int i = 0; i < 25; ++i) w.step_frame(kDt);
    EXPECT_LT(carrier->transform().position().y, 4.2f) << "the carrier moved";
    EXPECT_NEAR(b->transform().position().y, 5, 1e-4f) << "the carrier's move is not passed on";
    EXPECT_NEAR(b->position().y, 5, 1e-4f);
  }
}

}  // namespace
}  // namespace bc::test
