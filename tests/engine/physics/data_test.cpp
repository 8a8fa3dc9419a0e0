/*
 * Checks how scene data and edits to components reach the simulation: bodies loaded from JSON,
 * compound and concave shapes, and bodies added, removed, switched off or re-parented while the
 * world runs. A test typically builds objects, runs steps of 0.02 s, then compares transforms with
 * the resting height worked out from the box sizes. Tests that loop over whole scenes make their
 * own World with a PhysicsWorld system, so nothing carries over from one case to the next; the
 * others share the fixture's world. Step counts matter, because a body needs time to land and
 * settle before its height is read.
 */
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/physics/polygon.h"
#include "physics_fixture.h"

namespace bc::test {
namespace {

using Data = PhysicsTest;

TEST_F(Data, JsonLoadedBodiesFallAndHang) {
  // The numbers fix the expected poses. The ground's centre is at -0.5 with height 1, so its top
  // is y = 0 and the unit crate settles at 0.5. The arm at y = 4 has its anchor 1 m up, which is
  // exactly the Anchor object's position (5, 5), so the hinge starts with no error to correct and
  // the arm should not move.
  auto scene = nlohmann::json::parse(R"({"objects": [
    {"name": "Ground", "transform": {"position": [0, -0.5]},
     "components": [{"type": "BoxCollider", "size": [40, 1], "material": {"friction": 0.9}}]},
    {"name": "Crate", "layer": 8, "transform": {"position": [0, 3], "rotation": 0},
     "components": [{"type": "Rigidbody", "mass": 2, "drag": 0.1, "interpolate": true},
                    {"type": "BoxCollider", "size": [1, 1]}]},
    {"name": "Anchor", "transform": {"position": [5, 5]},
     "components": [{"type": "Rigidbody", "is_kinematic": true}, {"type": "SphereCollider", "radius": 0.2}]},
    {"name": "Arm", "transform": {"position": [5, 4]},
     "components": [{"type": "Rigidbody", "freeze": "planar", "centre_of_mass": [0, 0.1]},
                    {"type": "CapsuleCollider", "radius": 0.1, "height": 2, "direction": 1},
                    {"type": "HingeJoint", "connected_body": "#Anchor", "anchor": [0, 1],
                     "use_spring": true, "spring": {"spring": 1000, "damper": 100, "target_position": 0},
                     "use_limits": true, "limits": {"min": -45, "max": 45}, "break_force": 5000}]}
  ]})");
  auto roots = world.build_objects(scene, "inline");
  // An assertion rather than an expectation, because the lines below dereference what find()
  // returns. On failure the last logged error is printed with it.
  ASSERT_EQ(roots.size(), 4u) << (log::errors().empty() ? "" : log::errors().back());
  auto* crate = world.find("Crate")->get_component<Rigidbody>();
  auto* arm = world.find("Arm")->get_component<Rigidbody>();
  auto* hinge = world.find("Arm")->get_component<HingeJoint>();
  EXPECT_EQ(crate->mass, 2);
  EXPECT_TRUE(crate->interpolate);
  EXPECT_EQ(world.find("Ground")->get_component<BoxCollider>()->material.friction, 0.9f);
  EXPECT_TRUE(arm->centre_of_mass_override.overridden);
  // The string "#Anchor" has to resolve to the Rigidbody component of the object with that name,
  // not merely to the object.
  EXPECT_EQ(hinge->connected_body.get(), world.find("Anchor")->get_component<Rigidbody>());
  EXPECT_EQ(hinge->spring.spring, 1000);
  EXPECT_EQ(hinge->limits.min, -45);
  // 150 steps are 3 s, ample for the crate to drop 2.5 m and settle.
  steps(150);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(arm->transform().position().y, 4, 0.01f) << "the arm hangs from the kinematic anchor";
  EXPECT_NEAR(hinge->angle(), 0, 0.5f);
  EXPECT_TRUE(hinge->in_simulation());
  EXPECT_NEAR(arm->centre_of_mass().y, 0.1f, 1e-6f);
}

// The spring object has no field called stiffness. One unknown field makes the whole build return
// no roots, and the logged error must hold the dotted path to the field, so that a scene's author
// can find it.
TEST_F(Data, BadPhysicsFieldsNameThePlace) {
  auto scene = nlohmann::json::parse(R"({"objects": [
    {"name": "Bad", "components": [{"type": "HingeJoint", "spring": {"stiffness": 3}}]}]})");
  EXPECT_TRUE(world.build_objects(scene, "bad.json").empty());
  ASSERT_FALSE(log::errors().empty());
  EXPECT_NE(log::errors().back().find("spring.stiffness"), std::string::npos) << log::errors().back();
}

// The foot has no Rigidbody of its own, so its box belongs to the nearest body above it. It hangs
// 1 m below the body and starts with its underside at 0.5; the pair therefore drops 0.5 m and
// stops with the foot's centre at 0.5 and the body's at 1.5.
TEST_F(Data, ChildCollidersJoinTheirBodysShape) {
  floor(0);
  Rigidbody* body = box("body", {0, 2, 0}, {1, 1, 1});
  GameObject* foot = world.create_object("foot", &body->transform());
  foot->transform().set_local_position({0, -1, 0});
  auto* foot_box = foot->add_component<BoxCollider>();
  auto* body_log = body->game_object().add_component<EventLog>();
  auto* foot_log = foot->add_component<EventLog>();
  steps(150);
  EXPECT_EQ(foot_box->attached_rigidbody(), body);
  ASSERT_EQ(foot_log->enters.size(), 1u);
  ASSERT_EQ(body_log->enters.size(), 1u) << "the body's object hears of its child collider's contact";
  // The event goes to the body's object, yet this_collider must still name the child's box that
  // really touched.
  EXPECT_EQ(body_log->enters[0].contacts[0].this_collider, foot_box);
  EXPECT_NEAR(body->transform().position().y, 1.5f, 0.02f) << "the child's box rests on the floor";
  // The mass of 1 splits evenly, 0.5 per box, each box centre lying 0.5 m from the shared centre.
  // About z that gives 2 · 0.5/6 = 0.167 for the boxes themselves plus 2 · 0.5 · 0.25 = 0.25 for
  // the offsets, 0.417 in all.
  EXPECT_NEAR(body->centre_of_mass().y, -0.5f, 1e-4f) << "centre of mass between two equal boxes";
  // Two unit boxes 1 m apart: 2·(1/6) own + 2·0.5·0.25 offset, for mass 1.
  EXPECT_NEAR(body->inertia_tensor().z, 2 * (1.0f / 12.0f) * 0.5f * 2 + 2 * 0.5f * 0.25f, 1e-4f);
}

TEST_F(Data, CentreOfMassOverrideMovesTheBalancePoint) {
  // A long bar on a pivot tips towards its heavy side.
  for (float com_x : {0.8f, -0.8f}) {
    // Names the side in failure output, since both passes run the same expectations.
    SCOPED_TRACE(testing::Message() << "centre of mass x " << com_x);
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* bar = w.create_object("bar");
    bar->add_component<BoxCollider>()->size = {2, 0.1f, 1};
    auto* rb = bar->add_component<Rigidbody>();
    rb->set_centre_of_mass({com_x, 0, 0});
    bar->add_component<HingeJoint>();  // pivot at the bar's middle
    for (int i = 0; i < 20; ++i) w.step_frame(kDt);
    // euler_angles() reads back in 0 to 360, so a tilt of -5 degrees would appear as 355. Wrapping
    // to the signed range lets the sign show the direction: weight at +x turns the bar clockwise,
    // which is negative z.
    float z = wrap_deg180(bar->transform().euler_angles().z);
    if (com_x > 0)
      EXPECT_LT(z, -5);
    else
      EXPECT_GT(z, 5);
    // The override is given in local space, so it has to turn with the bar instead of staying at
    // its world position from the start.
    EXPECT_NEAR(rb->world_centre_of_mass().x, bar->transform().transform_point({com_x, 0, 0}).x, 1e-4f);
  }
}

TEST_F(Data, PolygonOutlinesSplitIntoConvexParts) {
  struct Case {
    const char* name;
    std::vector<Vec2> outline;
    // A range, because a concave outline can be cut in more than one valid way; the test limits
    // the number of parts without fixing where the cuts go.
    size_t min_parts, max_parts;
  };
  const Case cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1},
      {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1, 1},
      {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2, 2},
      {"stairs", {{0, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 3}, {0, 3}}, 3, 4},
      {"comb", {{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parts = polygon::convex_parts(c.outline);
    EXPECT_GE(parts.size(), c.min_parts);
    EXPECT_LE(parts.size(), c.max_parts);
    // The parts' areas must add up to the outline's, so a lost or doubled piece shows. The comb,
    // for instance, is a 5 × 1 base plus three unit teeth, 8 in all. The outline's own area goes
    // through fabs because a clockwise outline gives a negative one, while each part must come out
    // positive.
    float area = 0;
    for (const auto& p : parts) {
      EXPECT_TRUE(polygon::is_convex(p));
      EXPECT_GT(polygon::signed_area(p), 0) << "anticlockwise";
      area += polygon::signed_area(p);
    }
    EXPECT_NEAR(area, std::fabs(polygon::signed_area(c.outline)), 1e-4f);
  }
  // The first edge, (0,0) to (1,1), crosses the third, (1,0) to (0,1), at (0.5, 0.5). Such an
  // outline has no valid split, and the answer is an empty list.
  EXPECT_TRUE(polygon::convex_parts({{0, 0}, {1, 1}, {1, 0}, {0, 1}}).empty()) << "a crossed outline";
}

TEST_F(Data, ConcavePolygonGroundHoldsBodiesInItsNotch) {
  // A U-shaped ground: a box dropped into the notch rests on the notch floor, not on the hull.
  GameObject* ground = world.create_object("ground");
  auto* poly = ground->add_component<PolygonCollider>();
  // The notch spans x from -1 to 1 with its floor at y = 0 and walls up to y = 2. A box 0.5 high
  // rests at 0.25 in it; on a convex hull it would stop at 2.25.
  poly->points = {{-3, -1}, {3, -1}, {3, 2}, {1, 2}, {1, 0}, {-1, 0}, {-1, 2}, {-3, 2}};
  Rigidbody* b = box("b", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
  steps(150);
  EXPECT_NEAR(b->transform().position().y, 0.25f, 0.03f);
  // Whole vectors are compared, so a hit must be listed exactly once and nothing else may be
  // listed. The same holds for the polygon two lines on.
  EXPECT_EQ(physics->overlap_point(b->transform().position().xy(), kAllLayers),
            (std::vector<Collider*>{b->game_object().get_component<BoxCollider>()}));
  EXPECT_TRUE(physics->overlap_point({0, 1.5f}, kAllLayers).empty()) << "the notch is open";
  EXPECT_EQ(physics->overlap_point({2, 1}, kAllLayers), (std::vector<Collider*>{poly}));
}

TEST_F(Data, RigidbodyAddedAtRunTimeTakesOverTheCollider) {
  GameObject* o = world.create_object("crate");
  o->transform().set_position({0, 2, 0});
  auto* c = o->add_component<BoxCollider>();
  steps(5);
  EXPECT_EQ(c->attached_rigidbody(), nullptr);
  EXPECT_EQ(o->transform().position().y, 2);
  auto* rb = o->add_component<Rigidbody>();
  // Checked with no step in between: the collider must report its new body as soon as the
  // component is added.
  EXPECT_EQ(c->attached_rigidbody(), rb);
  rb->set_velocity({0, 3, 0});
  steps(5);
  // At 3 m/s for 0.1 s the crate rises 0.3 m and gravity takes back about 0.05, so 2.1 leaves a
  // margin.
  EXPECT_GT(o->transform().position().y, 2.1f);
  world.destroy(rb);
  // The height is sampled one step after the destroy, so the test does not depend on the body
  // vanishing before that step. From then on the value must stay exactly equal.
  steps(1);
  float y = o->transform().position().y;
  steps(5);
  EXPECT_EQ(c->attached_rigidbody(), nullptr);
  EXPECT_EQ(o->transform().position().y, y) << "static again once the body is gone";
}

TEST_F(Data, DestroyingObjectsInTheirOwnContactIsSafe) {
  // Destroys its own object from inside the collision callback, while the contact that caused the
  // call is still being reported.
  class Shatter : public Component {
   public:
    void on_collision_enter(const Collision&) override { world().destroy(&game_object()); }
  };
  floor(0);
  for (int i = 0; i < 10; ++i) {
    Rigidbody* b =
        box("b" + std::to_string(i), {static_cast<float>(i) * 1.5f - 7, 1 + 0.1f * static_cast<float>(i), 0});
    b->game_object().add_component<Shatter>();
    // Each box is joined to the one before it, so destroying one also takes away the body that its
    // neighbour's joint is connected to. At 1.5 m spacing the unit boxes do not touch each other,
    // and the rising start heights leave the lowest undersides nearest the floor.
    if (i > 0)
      b->game_object().add_component<FixedJoint>()->connected_body =
          world.find("b" + std::to_string(i - 1))->get_component<Rigidbody>();
  }
  steps(60);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(world.find("b" + std::to_string(i)), nullptr);
  // No joint may outlive the bodies it linked.
  EXPECT_EQ(physics->joint_count(), 0u);
  EXPECT_EQ(physics->body_count(), 1u) << "only the floor is left";
}

TEST_F(Data, DeactivatedBodyLeavesAndComesBack) {
  floor(0);
  Rigidbody* b = box("b", {0, 3, 0});
  steps(5);
  b->game_object().set_active(false);
  // Sampled while inactive and compared exactly later: 20 steps must not move the body at all. It
  // then resumes its fall from this height.
  float y = b->transform().position().y;
  steps(20);
  EXPECT_EQ(b->transform().position().y, y);
  EXPECT_FALSE(b->in_simulation());
  b->game_object().set_active(true);
  steps(150);
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.02f);
}

// Steps in which nothing moved keep what they checked; a change after them must still land.
TEST_F(Data, GroundChangedAfterQuietStepsIsRebuilt) {
  struct Case {
    const char* name;
    // Selects which collider the loop builds. It has to agree with narrow, whose static_cast
    // assumes that type; a mismatch would be undefined behaviour.
    bool polygon;
    // The falling box spans x from 2.5 to 3.5. The size and outline edits shrink the ground to -1
    // to 1, the centre edit shifts it to 10 to 110, and the trigger edit leaves the shape alone
    // but stops it from holding anything up.
    std::function<void(Collider&)> narrow;  // leaves no ground under x = 3
  };
  const std::vector<Case> cases = {
      {"box size", false,
       [](Collider& c) {
         static_cast<BoxCollider&>(c).size = {2, 1, 1};
       }},
      {"box centre", false,
       [](Collider& c) {
         c.center = {60, 0, 0};
       }},
      {"polygon outline", true,
       [](Collider& c) {
         static_cast<PolygonCollider&>(c).points = {{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {-1, 0.5f}};
       }},
      {"made a trigger", false, [](Collider& c) { c.is_trigger = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* ground = w.create_object("ground");
    ground->transform().set_position({0, -0.5f, 0});
    Collider* shape = nullptr;
    if (c.polygon) {
      auto* p = ground->add_component<PolygonCollider>();
      p->points = {{-50, -0.5f}, {50, -0.5f}, {50, 0.5f}, {-50, 0.5f}};
      shape = p;
    } else {
      auto* b = ground->add_component<BoxCollider>();
      b->size = {100, 1, 1};
      shape = b;
    }
    GameObject* o = w.create_object("b");
    o->transform().set_position({3, 0.5f, 0});
    o->add_component<BoxCollider>();
    auto* body = o->add_component<Rigidbody>();
    // Long enough for the box, placed exactly at its resting height, to go quiet. The edit then
    // arrives after steps in which nothing changed.
    for (int i = 0; i < 100; ++i) w.step_frame(kDt);
    ASSERT_NEAR(o->transform().position().y, 0.5f, 0.02f) << "resting on the ground";
    c.narrow(*shape);
    // The box may be asleep by now. Waking it makes sure it is simulated, so the result depends on
    // whether the ground was rebuilt.
    body->wake_up();
    // 30 steps are 0.6 s, a free fall of about 1.8 m: from 0.5 to roughly -1.3, past the limit of
    // -1.
    for (int i = 0; i < 30; ++i) w.step_frame(kDt);
    EXPECT_LT(o->transform().position().y, -1) << "no ground left under it";
  }
}

TEST_F(Data, SleepingBodyFollowsItsMovedParent) {
  floor(0);
  GameObject* parent = world.create_object("parent");
  Rigidbody* b = box("b", {0, 0.5f, 0});
  b->transform().set_parent(&parent->transform());
  steps(150);
  ASSERT_TRUE(b->is_sleeping());
  // Only the parent's transform is written. The child's local pose is unchanged, so the new world
  // pose has to be noticed even though the body sleeps.
  parent->transform().set_position({5, 0, 0});
  steps(1);
  EXPECT_NEAR(b->position().x, 5, 1e-4f) << "the body was moved with its transform";
  EXPECT_NEAR(b->transform().position().x, 5, 1e-4f);
  steps(5);
  EXPECT_NEAR(b->transform().position().x, 5, 1e-3f) << "and the steps kept it there";
}

// The counterpart of the test above: here the parent is moved by the simulation, not by a
// transform write from outside, and the sleeping child must not be carried along.
TEST_F(Data, SleepingChildOfAMovingBodyStaysWhereItSleeps) {
  floor(0);
  Rigidbody* carrier = box("carrier", {5, 10, 0}, {1, 1, 1}, 1, false);
  Rigidbody* b = box("b", {0, 0.5f, 0});
  b->transform().set_parent(&carrier->transform());
  steps(150);
  ASSERT_TRUE(b->is_sleeping());
  carrier->set_velocity({2, 0, 0});
  // 50 steps at 2 m/s bring the carrier from x = 5 to about 7.
  steps(50);
  EXPECT_GT(carrier->transform().position().x, 6.5f);
  EXPECT_NEAR(b->transform().position().x, 0, 1e-3f) << "its own pose is written back over the carrier's move";
  EXPECT_NEAR(b->position().x, 0, 1e-3f);
}

// The cheap shape comparison a step makes must agree with building the description.
TEST_F(Data, HasShapeAgreesWithTheShapeItDescribes) {
  GameObject* o = world.create_object("shapes");
  auto* box = o->add_component<BoxCollider>();
  auto* sphere = o->add_component<SphereCollider>();
  auto* capsule = o->add_component<CapsuleCollider>();
  auto* polygon = o->add_component<PolygonCollider>();
  polygon->points = {{0, 0}, {1, 0}, {0, 1}};
  std::vector<Collider*> all = {box, sphere, capsule, polygon};
  // Descriptions pile up and are never dropped, so each collider is also compared with its own
  // outdated shapes and with those of the other types. has_shape() must say no to those and yes to
  // equal ones.
  std::vector<ShapeDesc> descs;
  for (Collider* c : all) descs.push_back(c->shape());
  // Variants of each: every field the description holds, and the defaults it fills in.
  const std::vector<std::function<void()>> edits = {
      [&] { box->size = {2, 1, 1}; },  [&] { box->size = {1, 1, 0}; },    [&] { box->size = {1, 1, -2}; },
      [&] { sphere->radius = 0.25f; }, [&] { capsule->radius = 0.1f; },   [&] { capsule->height = 3; },
      [&] { capsule->direction = 7; }, [&] { capsule->direction = 0; },   [&] { polygon->depth = 0; },
      [&] { polygon->depth = 2; },     [&] { polygon->points[1].x = 2; }, [&] { polygon->points.push_back({-1, 0}); },
  };
  auto check = [&] {
    for (Collider* c : all)
      for (const ShapeDesc& d : descs) EXPECT_EQ(c->has_shape(d), c->shape() == d);
  };
  check();
  // The edits are cumulative: each one works on what the earlier ones left. Four descriptions are
  // added per edit, so twelve edits leave 4 + 48 = 52 for the last check.
  for (const auto& edit : edits) {
    edit();
    for (Collider* c : all) descs.push_back(c->shape());
    check();
  }
}

TEST_F(Data, BodyUnderAnotherBodyMovesOnItsOwn) {
  // The child is made first, so the list starts with it: poses must still be written parents
  // first, also when it is put under the other after steps that settled the order.
  for (int before : {0, 10}) {
    SCOPED_TRACE(before);
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    auto make = [&](const char* n, Vec3 p) { return floating_box(w, n, p); };
    Rigidbody* child = make("child", {0, 5, 0});
    Rigidbody* carrier = make("carrier", {10, 5, 0});
    for (int i = 0; i < before; ++i) w.step_frame(kDt);
    child->transform().set_parent(&carrier->transform());
    child->set_velocity({1, 0, 0});
    carrier->set_velocity({0, -2, 0});
    for (int i = 0; i < 25; ++i) w.step_frame(kDt);
    // 25 steps are 0.5 s: the child moves 1 · 0.5 along x and the carrier falls 2 · 0.5 to y = 4.
    // If the child's pose were written before the carrier's, the carrier's later move would drag
    // the child down with it.
    EXPECT_NEAR(child->transform().position().x, 0.5f, 1e-3f);
    EXPECT_NEAR(child->transform().position().y, 5, 1e-3f) << "the carrier's fall is not passed on";
    EXPECT_NEAR(carrier->transform().position().y, 4, 1e-3f);
  }
}

}  // namespace
}  // namespace bc::test
