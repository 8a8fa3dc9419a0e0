/*
 * Builds small scenes, steps them and checks what the physics world reports: contact and trigger
 * events collected by EventLog components, pairs and layers kept apart, and the answers of sphere,
 * point and ray queries. Tests share the fixture's world within one test, or build a local World
 * with its own PhysicsWorld where every table row needs a fresh scene. The raw pointers refer to
 * objects living in that World and must not be used after it, or after the object is destroyed.
 * The yes/no queries are checked against the full ones, which serve as the reference.
 */
#include <cmath>

#include "physics_fixture.h"

namespace bc::test {
namespace {

using Contacts = PhysicsTest;

// A box held 2 m above a thin shelf, with the ground 5 m under the shelf: it lands on the shelf
// unless the pair is ignored.
struct ShelfDrop {
  GameObject* box;
  BoxCollider* box_collider;
  Rigidbody* body;
  BoxCollider* shelf;
};
// The shelf is 0.5 m thick around y = 0, so its top is at 0.25 and the 1 m box comes to rest on it
// at 0.25 + 0.5 = 0.75. The ground is 1 m thick around -5.5, so its top is at -5 and the box rests
// there at -4.5. Tests tell the two outcomes apart by these heights.
ShelfDrop shelf_drop(World& w) {
  GameObject* shelf = w.create_object("shelf");
  auto* shelf_collider = shelf->add_component<BoxCollider>();
  shelf_collider->size = {4, 0.5f, 1};
  GameObject* ground = w.create_object("ground");
  ground->transform().set_position({0, -5.5f, 0});
  ground->add_component<BoxCollider>()->size = {20, 1, 1};
  GameObject* o = w.create_object("falling");
  o->transform().set_position({0, 2, 0});
  auto* c = o->add_component<BoxCollider>();
  auto* body = o->add_component<Rigidbody>();
  return {o, c, body, shelf_collider};
}

/// The game's contact classes by relative speed.
const char* classify(float speed) { return speed < 10 ? "light" : speed < 16 ? "hit" : "break"; }

TEST_F(Contacts, RelativeVelocityClassifiesImpactSpeeds) {
  struct Case {
    float speed;
    const char* expected;
  };
  // The speeds lie on and just below the limits of classify(): a speed equal to a limit belongs to
  // the harder class, so 10 is a hit and 16 a break.
  const Case cases[] = {{9.99f, "light"}, {10, "hit"}, {15.99f, "hit"}, {16, "break"}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed);
    // All cases share the fixture's world. Grounds 2 m wide set 10 m apart keep the boxes of
    // earlier cases away from later ones. The increment happens here, so the names below count
    // from 1.
    float x = 10.0f * static_cast<float>(i++);
    BoxCollider* ground = floor(0, "ground" + std::to_string(i));
    ground->transform().set_position({x, -0.5f, 0});
    ground->size = {2, 1, 1};
    auto* ground_log = ground->game_object().add_component<EventLog>();
    Rigidbody* b = box("b" + std::to_string(i), {x, 1.5f, 0}, {1, 1, 1}, 1, false);
    auto* log = b->game_object().add_component<EventLog>();
    b->set_velocity({0, -c.speed, 0});
    // The box's underside starts 1 m above the ground's top, so the steps must cover that distance
    // even at the slowest speed.
    steps(10);
    ASSERT_EQ(log->enters.size(), 1u);
    ASSERT_EQ(ground_log->enters.size(), 1u) << "both sides hear of the contact";
    float m = log->enters[0].relative_velocity.length();
    EXPECT_NEAR(m, c.speed, 0.01f * c.speed);
    // Much stricter than the 1 % check above: 9.99 may not drift up to 10, and 10 and 16 may not
    // come out even slightly lower, or the class changes.
    EXPECT_STREQ(classify(m), c.expected);
    EXPECT_EQ(log->enters[0].collider, ground);
    // The ground has a collider but no Rigidbody, so the box's event carries a null body, while
    // the ground's event names the box's.
    EXPECT_EQ(log->enters[0].rigidbody, nullptr);
    EXPECT_EQ(log->enters[0].game_object, &ground->game_object());
    EXPECT_EQ(ground_log->enters[0].rigidbody, b);
    EXPECT_GT(log->enters[0].relative_velocity.y, 0) << "other minus self: the ground rises towards the box";
    EXPECT_FLOAT_EQ(ground_log->enters[0].relative_velocity.y, -log->enters[0].relative_velocity.y);
    ASSERT_FALSE(log->enters[0].contacts.empty());
    EXPECT_NEAR(log->enters[0].contacts[0].normal.y, 1, 1e-3f) << "normal from the ground towards the box";
    EXPECT_NEAR(ground_log->enters[0].contacts[0].normal.y, -1, 1e-3f);
    // The box lands flat on the ground's top face, centred over it (a fast one sinks in by up to
    // one step's travel before the contact is seen).
    Vec3 hit = log->enters[0].point_or({-99, -99, -99});
    EXPECT_NEAR(hit.x, x, 0.05f);
    EXPECT_NEAR(hit.y, 0, c.speed / 60.0f);
  }
}

TEST_F(Contacts, DroppedBodyHitsAtItsFallingSpeed) {
  for (float speed : {10.0f, 16.0f}) {
    SCOPED_TRACE(testing::Message() << "impact speed " << speed);
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* ground = w.create_object("ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->add_component<BoxCollider>()->size = {10, 1, 1};
    GameObject* o = w.create_object("dropped");
    // Free fall from height h ends at speed sqrt(2 g h), so h = v * v / (2 g): 10 m/s needs 100 /
    // 19.62 = 5.10 m and 16 m/s needs 256 / 19.62 = 13.05 m.
    float height = speed * speed / (2 * 9.81f);
    o->transform().set_position({0, 0.5f + height, 0});
    o->add_component<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    o->add_component<BoxCollider>()->center = {0, -0.35f, 0};  // its lowest point is 0.5 m below the origin
    // Relies on get_components() listing colliders in the order they were added: index 1 is the
    // lower box whose centre was just set. The upper one reaches only 0.15 m below the origin, so
    // the lower one strikes first.
    o->get_components<BoxCollider>()[1]->size = {0.3f, 0.3f, 0.3f};
    o->add_component<Rigidbody>();
    auto* log = o->add_component<EventLog>();
    // Ends with the step that brings the first contact, so later bounces are not counted. The
    // longer fall lasts 16 / 9.81 = 1.63 s, which the 150 steps have to cover.
    for (int i = 0; i < 150 && log->enters.empty(); ++i) w.step_frame(kDt);
    ASSERT_EQ(log->enters.size(), 1u);
    EXPECT_NEAR(log->enters[0].relative_velocity.length(), speed, 0.01f * speed);
  }
}

TEST_F(Contacts, RestingBodyEntersOnceAndExitsWhenLifted) {
  floor(0);
  // Starts 0.1 m above its resting height of 0.5, so the contact begins during the steps and not
  // at creation.
  Rigidbody* b = box("b", {0, 0.6f, 0});
  auto* log = b->game_object().add_component<EventLog>();
  steps(200);
  EXPECT_EQ(log->enters.size(), 1u);
  EXPECT_TRUE(log->exits.empty()) << "a body at rest stays in contact";
  b->set_velocity({0, 5, 0});
  steps(5);
  EXPECT_EQ(log->exits.size(), 1u);
}

TEST_F(Contacts, ListenersThatComeDuringAContactHearItsEnd) {
  // While a box rests on the floor its object gains and loses components; the listener there at
  // the end hears the exit.
  class Other : public Component {};
  enum class Change { AddedLate, ReplacedAfterTheLastLeft, AnotherOneLeft };
  for (Change change : {Change::AddedLate, Change::ReplacedAfterTheLastLeft, Change::AnotherOneLeft}) {
    SCOPED_TRACE(static_cast<int>(change));
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* ground = w.create_object("ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->add_component<BoxCollider>()->size = {100, 1, 1};
    Rigidbody* b = floating_box(w, "b", {0, 0.5f, 0});
    b->use_gravity = true;
    GameObject& o = b->game_object();
    // Only in the AddedLate case does the contact begin with no listener on the object.
    if (change != Change::AddedLate) o.add_component<EventLog>();
    if (change == Change::AnotherOneLeft) o.add_component<Other>();
    for (int i = 0; i < 20; ++i) w.step_frame(kDt);
    // Null in the AddedLate case, where the switch below assigns it before it is used.
    EventLog* log = o.get_component<EventLog>();
    switch (change) {
      case Change::AddedLate:
        log = o.add_component<EventLog>();
        break;
      case Change::ReplacedAfterTheLastLeft:
        // Makes sure the contact had begun, and been heard, before its listener is taken away.
        ASSERT_EQ(log->enters.size(), 1u);
        w.destroy(log);
        // A frame runs between removal and replacement, so the old listener is gone before the new
        // one arrives.
        w.step_frame(kDt);
        log = o.add_component<EventLog>();
        break;
      case Change::AnotherOneLeft:
        w.destroy(o.get_component<Other>());
        break;
    }
    w.step_frame(kDt);
    b->set_velocity({0, 5, 0});
    for (int i = 0; i < 5; ++i) w.step_frame(kDt);
    // A listener that joins a running contact is not told of its start, so only the one present
    // from the beginning has an enter. All three hear the exit.
    EXPECT_EQ(log->enters.size(), change == Change::AnotherOneLeft ? 1u : 0u);
    EXPECT_EQ(log->exits.size(), 1u);
  }
}

TEST_F(Contacts, AColliderThatLeavesMidContactEndsItSilentlyAndEntersAgainOnReturn) {
  floor(0);
  Rigidbody* b = box("b", {0, 0.5f, 0});
  auto* log = b->game_object().add_component<EventLog>();
  auto* collider = b->game_object().get_component<BoxCollider>();
  steps(20);
  ASSERT_EQ(log->enters.size(), 1u);
  collider->set_enabled(false);
  // Clears what speed the box has, so that it is still at the floor when its collider returns one
  // step later.
  b->set_velocity({});
  steps(1);
  collider->set_enabled(true);
  // The second enter shows that the old contact was forgotten: had it been kept, the return would
  // count as a continuation and bring no event.
  steps(20);
  EXPECT_TRUE(log->exits.empty()) << "leaving the simulation is no exit";
  EXPECT_EQ(log->enters.size(), 2u) << "back in, touching again";
}

TEST_F(Contacts, TriggerEntersAndExitsOnceOnBothSides) {
  GameObject* zone = world.create_object("zone");
  // Keeps its default size and has no Rigidbody; the moving ball brings the body that the pair
  // needs.
  auto* trigger = zone->add_component<BoxCollider>();
  trigger->is_trigger = true;
  auto* zone_log = zone->add_component<EventLog>();
  GameObject* ball = world.create_object("ball");
  ball->transform().set_position({-3, 0, 0});
  auto* ball_collider = ball->add_component<SphereCollider>();
  auto* rb = ball->add_component<Rigidbody>();
  rb->use_gravity = false;
  auto* ball_log = ball->add_component<EventLog>();
  rb->set_velocity({5, 0, 0});
  steps(60);
  // Comparing the whole list checks count and order at once: a repeated enter, or an exit that
  // came first, would fail.
  EXPECT_EQ(ball_log->order, (std::vector<std::string>{"trigger_enter", "trigger_exit"}));
  EXPECT_EQ(zone_log->order, (std::vector<std::string>{"trigger_enter", "trigger_exit"}));
  // Each side is told of the other's collider, not of its own.
  EXPECT_EQ(ball_log->trigger_enters[0], trigger);
  EXPECT_EQ(zone_log->trigger_enters[0], ball_collider);
  EXPECT_NEAR(rb->velocity().x, 5, 1e-4f) << "a trigger does not push";
  EXPECT_GT(ball->transform().position().x, 2);
}

TEST_F(Contacts, TriggerCarriedByABodyFollowsIt) {
  // The body may carry its trigger from the start, or be seen carrying none for a while first.
  enum class Made { FromTheStart, AddedLater, SolidTurnedTrigger };
  for (Made made : {Made::FromTheStart, Made::AddedLater, Made::SolidTurnedTrigger}) {
    SCOPED_TRACE(static_cast<int>(made));
    World w;
    w.add_system(std::make_unique<PhysicsWorld>());
    GameObject* carrier = w.create_object("carrier");
    carrier->transform().set_position({-5, 0, 0});
    auto* rb = carrier->add_component<Rigidbody>();
    rb->use_gravity = false;
    carrier->add_component<SphereCollider>()->radius = 0.2f;
    auto add_sensor = [&] {
      auto* sensor = carrier->add_component<BoxCollider>();
      sensor->is_trigger = made != Made::SolidTurnedTrigger;
      // Reaches 1 m above and below the carrier. The post spans y = 0.6 to 0.8, so the sensor
      // sweeps over it while the ball, only 0.2 m in radius, passes beneath.
      sensor->size = {2, 2, 1};
      return sensor;
    };
    // Stays null in the AddedLater case until the loop creates the sensor at its sixth pass.
    BoxCollider* sensor = made == Made::AddedLater ? nullptr : add_sensor();
    GameObject* post = w.create_object("post");
    post->transform().set_position({0, 0.7f, 0});  // inside the sensor's path, clear of the solid ball
    post->add_component<BoxCollider>()->size = {0.2f, 0.2f, 1};
    auto* post_log = post->add_component<EventLog>();
    rb->set_velocity({10, 0, 0});
    for (int i = 0; i < 60; ++i) {
      // The change has to come before the sensor arrives: its front edge starts at x = -4 and the
      // post begins at -0.1, which is 3.9 m or 0.39 s away at 10 m/s.
      if (i == 5 && made == Made::AddedLater) sensor = add_sensor();
      if (i == 5 && made == Made::SolidTurnedTrigger) sensor->is_trigger = true;
      w.step_frame(kDt);
    }
    EXPECT_EQ(post_log->order, (std::vector<std::string>{"trigger_enter", "trigger_exit"}));
    // The collider belongs to the body on its object even when it was added after the body had
    // been simulated without it.
    EXPECT_EQ(sensor->attached_rigidbody(), rb);
  }
}

TEST_F(Contacts, IgnoredPairsNeverTouch) {
  for (bool ignore : {true, false}) {
    SCOPED_TRACE(ignore ? "ignored" : "colliding");
    World w;
    auto* pw = w.add_system(std::make_unique<PhysicsWorld>());
    const ShelfDrop drop = shelf_drop(w);
    GameObject* o = drop.box;
    BoxCollider* c = drop.box_collider;
    BoxCollider* shelf_collider = drop.shelf;
    auto* log = o->add_component<EventLog>();
    pw->ignore_collision(*c, *shelf_collider, ignore);
    // Asked with the two colliders swapped, since ignoring holds for the pair and not for one
    // direction.
    EXPECT_EQ(pw->is_ignoring(*shelf_collider, *c), ignore);
    for (int i = 0; i < 150; ++i) w.step_frame(kDt);
    // Says something only when the pair is ignored. For the colliding case the resting height
    // below is the proof.
    for (const Collision& col : log->enters) EXPECT_TRUE(!ignore || col.collider != shelf_collider);
    EXPECT_NEAR(o->transform().position().y, ignore ? -4.5f : 0.75f, 0.02f);
  }
}

TEST_F(Contacts, AnIgnoredPairStaysApartWhileTheWorldAroundItChanges) {
  // Just above the shelf the world changes for a frame and back: the box still falls through.
  enum class Change { NothingTouchingThePair, AnotherBodyComesAndGoes, ItsBodyOffAndOn };
  for (Change change : {Change::NothingTouchingThePair, Change::AnotherBodyComesAndGoes, Change::ItsBodyOffAndOn}) {
    SCOPED_TRACE(static_cast<int>(change));
    World w;
    auto* pw = w.add_system(std::make_unique<PhysicsWorld>());
    const ShelfDrop drop = shelf_drop(w);
    GameObject* o = drop.box;
    Rigidbody* body = drop.body;
    pw->ignore_collision(*drop.box_collider, *drop.shelf);
    for (int i = 0; i < 20; ++i) w.step_frame(kDt);
    // Guards the scenario: the box would rest on the shelf at 0.75, so above 0.8 the change comes
    // before the two could have met.
    ASSERT_GT(o->transform().position().y, 0.8f) << "still above the shelf";
    Rigidbody* other = nullptr;
    switch (change) {
      case Change::NothingTouchingThePair:
        floating_box(w, "bystander", {8, 0, 0});  // a flush that leaves the pair as it was
        break;
      case Change::AnotherBodyComesAndGoes:
        other = floating_box(w, "passing", {-8, 0, 0});
        break;
      case Change::ItsBodyOffAndOn:
        body->set_enabled(false);
        break;
    }
    w.step_frame(kDt);
    // The passing body exists for just one frame, so the ignored pair has to survive both its
    // arrival and its removal.
    if (other) w.destroy(&other->game_object());
    // Matters only for the case that switched the body off; in the others it is on already.
    body->set_enabled(true);
    for (int i = 0; i < 150; ++i) w.step_frame(kDt);
    EXPECT_NEAR(o->transform().position().y, -4.5f, 0.02f) << "through the shelf, onto the ground";
  }
}

TEST_F(Contacts, AGroupIgnoresEveryPairInIt) {
  // The shelf comes last in the group: every pair counts, not only those with the first.
  GameObject* o = world.create_object("falling");
  o->transform().set_position({0, 2, 0});
  auto* c = o->add_component<BoxCollider>();
  o->add_component<Rigidbody>();
  GameObject* side = world.create_object("side");
  side->transform().set_position({5, 0, 0});
  auto* side_box = side->add_component<BoxCollider>();
  BoxCollider* shelf = floor(0, "shelf");
  BoxCollider* ground = floor(-5.5f, "ground");
  // The box's collider is listed twice, so the group has to cope with a duplicate. Its distinct
  // pairs are side and box, side and shelf, box and shelf. The ground is left out and still stops
  // the fall.
  std::vector<Collider*> group{side_box, c, c, shelf};
  physics->ignore_collisions(group);
  EXPECT_TRUE(physics->is_ignoring(*c, *shelf));
  EXPECT_TRUE(physics->is_ignoring(*side_box, *shelf));
  EXPECT_TRUE(physics->is_ignoring(*side_box, *c));
  EXPECT_FALSE(physics->is_ignoring(*c, *ground));
  steps(150);
  // This ground has its top at -5.5, so the 1 m box rests at -5.5 + 0.5 = -5.
  EXPECT_NEAR(o->transform().position().y, -5.0f, 0.05f) << "through the shelf, onto the ground";
  // The same call with false lifts the rule from the group's pairs again.
  physics->ignore_collisions(group, false);
  EXPECT_FALSE(physics->is_ignoring(*c, *shelf));
  EXPECT_FALSE(physics->is_ignoring(*side_box, *c));
}

TEST_F(Contacts, AFastSmallBodyPassesThroughAnIgnoredPartner) {
  // Continuous collision sweeps small fast bodies; the sweep must not stop at what the body may
  // not touch.
  GameObject* limb = world.create_object("limb");
  auto* limb_box = limb->add_component<BoxCollider>();
  // Small against its speed: to get past x = 3 in ten steps it must move over 0.3 m a step, more
  // than its own 0.2 m. The wall spans x = 1.25 to 1.75, so a sweep that stopped there would leave
  // it far short.
  limb_box->size = {0.2f, 0.2f, 0.2f};
  auto* limb_body = limb->add_component<Rigidbody>();
  limb_body->use_gravity = false;
  GameObject* wall = world.create_object("wall");
  wall->transform().set_position({1.5f, 0, 0});
  auto* wall_box = wall->add_component<BoxCollider>();
  wall_box->size = {0.5f, 4, 4};
  physics->ignore_collision(*limb_box, *wall_box);
  steps(1);
  limb_body->set_velocity({30, 0, 0});
  steps(10);
  EXPECT_GT(limb->transform().position().x, 3.0f) << "ten steps at 30 m/s, through the wall";
}

TEST_F(Contacts, PartsThatOverlappedWhileJointedCollideOnceTheJointBreaks) {
  Rigidbody* a = box("a", {0, 0, 0}, {1, 1, 1}, 1, false);
  // Boxes 1 m wide with centres 0.6 m apart overlap by 0.4 m, which would push them apart if the
  // joint did not keep the pair from colliding.
  Rigidbody* b = box("b", {0.6f, 0, 0}, {1, 1, 1}, 1, false);
  auto* joint = a->game_object().add_component<FixedJoint>();
  joint->connected_body = b;
  steps(2);
  EXPECT_NEAR(b->transform().position().x, 0.6f, 1e-3f) << "jointed: they do not push each other apart";
  world.destroy(joint);
  steps(30);
  // Full separation would be 1 m between the centres; the limit of 0.95 leaves room for a small
  // remaining overlap.
  EXPECT_GT(b->transform().position().x - a->transform().position().x, 0.95f) << "apart: the overlap was resolved";
}

TEST_F(Contacts, IgnoringATouchingPairDropsItsContact) {
  BoxCollider* shelf = floor(0, "shelf");
  Rigidbody* b = box("b", {0, 0.5f, 0});
  // Lets the box settle, so that a contact exists when the pair becomes ignored. The rule must end
  // that contact, not merely prevent new ones.
  steps(20);
  ASSERT_NEAR(b->transform().position().y, 0.5f, 0.02f);
  physics->ignore_collision(*b->game_object().get_component<BoxCollider>(), *shelf);
  steps(20);
  EXPECT_LT(b->transform().position().y, -0.2f) << "no lingering contact holds it up";
}

TEST_F(Contacts, LayerMatrixKeepsLayersApart) {
  BoxCollider* ground = floor(0);
  ground->game_object().layer = 9;
  Rigidbody* b = box("b", {0, 1, 0});
  b->game_object().layer = 8;
  // Set as (8, 9) and read back as (9, 8): the matrix is symmetric. Layer 8 still collides with
  // itself, so only the named pair changes.
  physics->set_layer_collision(8, 9, false);
  EXPECT_FALSE(physics->layer_collision(9, 8));
  EXPECT_TRUE(physics->layer_collision(8, 8));
  steps(50);
  EXPECT_LT(b->transform().position().y, -1);
}

TEST_F(Contacts, OverlapQueriesHonourTheLayerMask) {
  // Places a default 1 m box without a body. The test never steps the world, so the queries have
  // to find new colliders on their own.
  auto put = [&](const char* name, Vec3 p, int layer) {
    GameObject* o = world.create_object(name);
    o->transform().set_position(p);
    o->layer = layer;
    return o->add_component<BoxCollider>();
  };
  BoxCollider* a = put("a", {0, 0, 0}, 0);
  BoxCollider* b = put("b", {1.2f, 0, 0}, 8);
  BoxCollider* c = put("c", {-1.2f, 0, 0}, 9);
  BoxCollider* far = put("far", {10, 0, 0}, 8);
  // A body with two colliders, both in reach: each reported once.
  Rigidbody* body = box("body", {0, 1.5f, 0}, {1, 1, 1}, 1, false);
  body->game_object().layer = 8;
  auto* second = body->game_object().add_component<BoxCollider>();
  second->center = {0.3f, 0, 0};
  (void)far;

  struct Case {
    // One bit for each layer: 1u << 8 selects layer 8 alone. An object outside the mask is not
    // reported even when it is in reach.
    uint32_t mask;
    std::vector<Collider*> expected;
  };
  // Index 0 is the collider that box() made, because the second one was added afterwards.
  BoxCollider* first = body->game_object().get_components<BoxCollider>()[0];
  const Case cases[] = {
      {kAllLayers, {a, b, c, first, second}},
      {1u << 8, {b, first, second}},
      {1u << 9, {c}},
      {1u << 3, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << k.mask);
    // The sphere spans x from -1.5 to 1.5 at its middle. The boxes at 1.2 and -1.2 begin 0.7 from
    // the centre line and are reached, while the one at 10 is not.
    auto hits = physics->overlap_sphere({0, 0.5f, 0}, 1.5f, k.mask);
    // The order of the hits is not part of the contract, so both lists are sorted by pointer
    // before they are compared.
    std::sort(hits.begin(), hits.end());
    auto expected = k.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hits, expected);
  }
  EXPECT_EQ(physics->overlap_point({1.2f, 0.1f}, kAllLayers), (std::vector<Collider*>{b}));
  EXPECT_TRUE(physics->overlap_point({1.2f, 0.1f}, 1u << 9).empty());
  EXPECT_TRUE(physics->overlap_point({5, 5}, kAllLayers).empty());

  auto hit = physics->raycast({-5, 0, 0}, {1, 0, 0}, 20, kAllLayers);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, c);
  // The nearest box is centred at x = -1.2, so its left face is at -1.7 and lies 5 - 1.7 = 3.3
  // from the origin of the ray. The normal points back towards that origin.
  EXPECT_NEAR(hit->distance, 5 - 1.7f, 1e-3f);
  EXPECT_NEAR(hit->normal.x, -1, 1e-3f);
  // The two nearer boxes lie on other layers, so the ray must go on through them instead of
  // reporting a miss at the first.
  auto masked = physics->raycast({-5, 0, 0}, {1, 0, 0}, 20, 1u << 8);
  ASSERT_TRUE(masked.has_value());
  EXPECT_EQ(masked->collider, b);
  // A reach of 2 ends at x = -3, still 1.3 short of the first face.
  EXPECT_FALSE(physics->raycast({-5, 0, 0}, {1, 0, 0}, 2, kAllLayers).has_value()) << "out of reach";
}

TEST_F(Contacts, YesNoQueriesAnswerAsTheFullOnes) {
  auto put = [&](const char* name, Vec3 p, int layer) {
    GameObject* o = world.create_object(name);
    o->transform().set_position(p);
    o->layer = layer;
    return o->add_component<BoxCollider>();
  };
  put("near", {2, 0, 0}, 8);
  put("behind", {4, 0, 0}, 9);
  put("far", {20, 0, 0}, 8);
  // A trigger pushes nothing but still counts as overlapped in the queries below.
  put("trigger", {0, 3, 0}, 10)->is_trigger = true;
  box("body", {0, -3, 0}, {1, 1, 1}, 1, false)->game_object().layer = 9;

  struct Sphere {
    Vec3 centre;
    float radius;
    uint32_t mask;
    bool expected;
  };
  // The sphere at x = 3 with radius 1 spans 2 to 4. It reaches into the box that ends at 2.5 and
  // the one that begins at 3.5, so a mask for the second alone must still say yes.
  const Sphere spheres[] = {
      {{3, 0, 0}, 1.0f, kAllLayers, true},                                          // touches two
      {{3, 0, 0}, 1.0f, 1u << 9, true},                                             // only the second of them counts
      {{3, 0, 0}, 1.0f, 1u << 3, false},      {{0, 3, 0}, 0.2f, kAllLayers, true},  // a trigger
      {{0, -3, 0}, 0.2f, 1u << 9, true},                                            // a body
      {{10, 10, 0}, 2.0f, kAllLayers, false},
  };
  for (const Sphere& k : spheres) {
    SCOPED_TRACE(testing::Message() << "sphere at " << k.centre.x << "," << k.centre.y << " mask " << k.mask);
    // Each row is checked against both forms, so the table fixes the right answer and not just
    // their agreement.
    EXPECT_EQ(physics->overlaps_sphere(k.centre, k.radius, k.mask), k.expected);
    EXPECT_EQ(!physics->overlap_sphere(k.centre, k.radius, k.mask).empty(), k.expected);
  }

  struct Ray {
    Vec3 origin, direction;
    float reach;
    uint32_t mask;
    bool expected;
  };
  // The first box begins at x = 1.5, which is 6.5 from an origin at -5, so a reach of 6 falls
  // short. A ray that starts inside a box does not hit that box, and a zero direction hits
  // nothing.
  const Ray rays[] = {
      {{-5, 0, 0}, {1, 0, 0}, 100, kAllLayers, true},  // three along the way
      {{-5, 0, 0}, {1, 0, 0}, 100, 1u << 9, true},     // past the first to the second
      {{-5, 0, 0}, {1, 0, 0}, 6, kAllLayers, false},   // stops short of the first
      {{-5, 0, 0}, {1, 0, 0}, INFINITY, 1u << 3, false},
      {{2, 0, 0}, {0, 1, 0}, 0.4f, 1u << 8, false},  // starts inside, meets nothing after
      {{2, 0, 0}, {1, 0, 0}, 10, 1u << 9, true},     // starts inside the first, meets the second
      {{0, 10, 0}, {0, -1, 0}, INFINITY, kAllLayers, true},
      {{0, 10, 0}, {0, 0, 0}, 100, kAllLayers, false},  // no direction
  };
  for (const Ray& k : rays) {
    SCOPED_TRACE(testing::Message() << "ray from " << k.origin.x << "," << k.origin.y << " reach " << k.reach
                                    << " mask " << k.mask);
    EXPECT_EQ(physics->raycast_hits(k.origin, k.direction, k.reach, k.mask), k.expected);
    EXPECT_EQ(physics->raycast(k.origin, k.direction, k.reach, k.mask).has_value(), k.expected);
  }
}

// The yes/no ray tests the pieces of what it reaches itself and stops at the first piece hit,
// trying the piece it met last first: every answer must still be the full cast's, whatever
// moved, appeared or went away since the last ray, over edges, gaps and corners.
TEST_F(Contacts, YesNoRayAnswersAsTheFullCastWhileWallsChange) {
  // Stairs: one concave outline, so several convex pieces in one collision object.
  GameObject* stairs = world.create_object("stairs");
  stairs->layer = 8;
  // Three treads, each 2 m wide, at heights 1, 2 and 3. The inner corners at (2, 1) and (4, 2)
  // make the outline concave.
  stairs->add_component<PolygonCollider>()->points = {{0, 0}, {6, 0}, {6, 3}, {4, 3}, {4, 2}, {2, 2}, {2, 1}, {0, 1}};
  auto wall = [&](const char* name, Vec3 p, Vec3 size, int layer) {
    GameObject* o = world.create_object(name);
    o->transform().set_position(p);
    o->layer = layer;
    auto* c = o->add_component<BoxCollider>();
    c->size = size;
    return c;
  };
  // Spans x = -3 to -1, which is why the rays below include -1.04, -1 and -0.96 around its right
  // edge.
  BoxCollider* ledge = wall("ledge", {-2, 4, 0}, {2, 0.5f, 1}, 8);
  BoxCollider* other_layer = wall("other layer", {-4, 1, 0}, {2, 0.5f, 1}, 9);
  Rigidbody* lift = box("lift", {8, 1, 0}, {1.5f, 0.5f, 1}, 1, false);
  // Kinematic, so it stays where it is put until the test moves it.
  lift->is_kinematic = true;
  lift->game_object().layer = 8;
  const uint32_t walls = 1u << 8;

  // Rays down over every edge, step and gap (and just beside them), up through the stairs from
  // below, sideways along the treads, at reaches that stop short of, on and past the surfaces.
  auto compare_all = [&](const char* after) {
    int checked = 0, hits = 0;
    const float xs[] = {-5.5f,   -3, -1.04f, -1,    -0.96f, -0.0001f, 0,    1, 1.96f, 2,
                        2.0001f, 3,  4,      5.99f, 6,      6.04f,    7.2f, 8, 9};
    // Straight down from y = 6 the top step at y = 3 is exactly 3 away: 2.9 ends short of it and 3
    // ends on its surface.
    const float reaches[] = {0.5f, 2.9f, 3, 4, 5.96f, 6, 9, INFINITY};
    // The walls' layer, both layers, then the other layer alone. Switching masks also means that a
    // piece which answered one ray may not be allowed to answer the next.
    for (const uint32_t mask : {walls, walls | (1u << 9), 1u << 9})
      for (const float x : xs)
        for (const float reach : reaches)
          for (const auto& [origin, direction] :
               {std::pair<Vec3, Vec3>{{x, 6, 0}, {0, -1, 0}}, std::pair<Vec3, Vec3>{{x, -2, 0}, {0, 1, 0}},
                std::pair<Vec3, Vec3>{{-7, x * 0.5f, 0}, {1, 0, 0}}, std::pair<Vec3, Vec3>{{x, 6, 0}, {0.3f, -1, 0}}}) {
            SCOPED_TRACE(testing::Message()
                         << after << ": ray from " << origin.x << "," << origin.y << " towards " << direction.x << ","
                         << direction.y << " reach " << reach << " mask " << mask);
            // The full cast is the reference here, so the test needs no table of expected answers
            // that would change with every move.
            const bool full = physics->raycast(origin, direction, reach, mask).has_value();
            EXPECT_EQ(physics->raycast_hits(origin, direction, reach, mask), full);
            ++checked;
            hits += full ? 1 : 0;
          }
    // Agreement alone would also hold if every ray missed. There are 3 * 19 * 8 * 4 = 1824 rays a
    // round, so more than 91 must hit and at least one must miss.
    EXPECT_GT(hits, checked / 20) << after << ": the table must hit often";
    EXPECT_LT(hits, checked) << after;
  };
  compare_all("at the start");
  steps(2);
  compare_all("after steps");
  lift->move_position({-1, 3.5f, 0});  // the lift rides up beside the ledge
  // The kinematic move is carried out by stepping, unlike the transform change below, which is
  // compared without a step.
  steps(3);
  compare_all("lift moved");
  // No step follows, so the queries themselves have to notice that the wall is elsewhere; an
  // answer from its old place would differ between the two forms.
  ledge->transform().set_position({1, 5, 0});  // a static wall moved by its transform
  compare_all("ledge moved");
  BoxCollider* added = wall("added", {3, 4.5f, 0}, {1, 0.3f, 1}, 8);
  compare_all("wall added");
  added->set_enabled(false);
  compare_all("wall disabled");
  // Switches off the whole object, where the case before disabled only a collider.
  ledge->game_object().set_active(false);
  compare_all("ledge deactivated");
  world.destroy(stairs);
  // Runs a frame so that the destruction has taken effect before the comparison. The stairs
  // pointer must not be used from here on.
  world.step_frame(kDt);
  compare_all("stairs destroyed");
  // The layer is a plain field, so no call announces the change. From now on the walls' mask alone
  // must find this box, and the mask for layer 9 must find nothing.
  other_layer->game_object().layer = 8;
  compare_all("wall changed layer");
}

// The yes/no sphere likewise tests the pieces near it itself, stopping at the first one touched:
// its answers must be the full query's for pieces of every kind, resting and moving, while walls
// come, go and change layer.
TEST_F(Contacts, YesNoSphereAnswersAsTheFullQueryWhileWallsChange) {
  GameObject* stairs = world.create_object("stairs");
  stairs->layer = 8;
  stairs->add_component<PolygonCollider>()->points = {{0, 0}, {6, 0}, {6, 3}, {4, 3}, {4, 2}, {2, 2}, {2, 1}, {0, 1}};
  GameObject* kinds = world.create_object("kinds");  // a collider of every other kind
  kinds->layer = 8;
  kinds->transform().set_position({-4, 0, 0});
  // Box, ball and capsule sit above one another on a single object, at y = 0, 2 and 4, so one
  // object holds pieces of different shapes.
  kinds->add_component<BoxCollider>()->size = {1, 0.5f, 1};
  auto* ball = kinds->add_component<SphereCollider>();
  ball->center = {0, 2, 0};
  ball->radius = 0.5f;
  auto* pill = kinds->add_component<CapsuleCollider>();
  pill->center = {0, 4, 0};
  GameObject* aside = world.create_object("other layer");
  aside->layer = 9;
  aside->transform().set_position({-8, 1, 0});
  aside->add_component<BoxCollider>()->size = {2, 0.5f, 1};
  Rigidbody* lift = box("lift", {8, 1, 0}, {1.5f, 0.5f, 1}, 1, false);
  lift->is_kinematic = true;
  lift->game_object().layer = 8;
  const uint32_t walls = 1u << 8;

  auto compare_all = [&](const char* after) {
    int checked = 0, hits = 0;
    // A grid over the whole scene. Some spheres lie wholly inside a solid, such as radius 0.05 at
    // (5, 1.25) in the highest step, and touch none of its faces.
    const float xs[] = {-8.5f, -6, -4.5f, -4, -3.5f, -2, -0.5f, 0, 1, 2, 3, 4, 5, 6, 6.5f, 8, 9.5f};
    const float ys[] = {-1, 0.5f, 1.25f, 2, 3, 4.5f, 6};
    // The radii run from nearly a point to 3 m, which takes in several pieces at once.
    for (const uint32_t mask : {walls, walls | (1u << 9), 1u << 9})
      for (const float radius : {0.05f, 0.5f, 1.0f, 3.0f})
        for (const float x : xs)
          for (const float y : ys) {
            SCOPED_TRACE(testing::Message()
                         << after << ": sphere at " << x << "," << y << " radius " << radius << " mask " << mask);
            const bool full = !physics->overlap_sphere({x, y, 0}, radius, mask).empty();
            EXPECT_EQ(physics->overlaps_sphere({x, y, 0}, radius, mask), full);
            ++checked;
            hits += full ? 1 : 0;
          }
    // The same guard as for the rays: of 3 * 4 * 17 * 7 = 1428 spheres, more than 71 must touch
    // something and at least one must not.
    EXPECT_GT(hits, checked / 20) << after << ": the table must touch often";
    EXPECT_LT(hits, checked) << after;
  };
  compare_all("at the start");
  steps(2);
  compare_all("after steps");
  lift->move_position({-1, 3.5f, 0});
  steps(3);
  compare_all("lift moved");
  // Moves all three pieces through their object's transform, and no step follows before the
  // comparison.
  kinds->transform().set_position({-3, 1, 0});  // a static object moved by its transform
  compare_all("kinds moved");
  GameObject* added = world.create_object("added");
  added->layer = 8;
  added->transform().set_position({3, 4.5f, 0});
  auto* added_box = added->add_component<BoxCollider>();
  compare_all("wall added");
  added_box->set_enabled(false);
  compare_all("wall disabled");
  // The box and the capsule on the same object stay in place and must still be found.
  ball->set_enabled(false);
  compare_all("one piece of an object disabled");
  kinds->set_active(false);
  compare_all("object deactivated");
  world.destroy(stairs);
  // As in the ray test, a frame lets the destruction take effect; the other changes are compared
  // without one.
  world.step_frame(kDt);
  compare_all("stairs destroyed");
  aside->layer = 8;
  compare_all("wall changed layer");
}

TEST_F(Contacts, DisabledColliderLeavesTheSimulation) {
  BoxCollider* ground = floor(0);
  Rigidbody* b = box("b", {0, 0.6f, 0});
  steps(20);
  ground->set_enabled(false);
  // Asked before any step: a disabled collider is gone from the queries at once.
  EXPECT_TRUE(physics->overlap_point({0, -0.5f}, kAllLayers).empty());
  steps(20);
  // On the floor the box would rest at 0.5, so a height below 0 means that nothing held it.
  EXPECT_LT(b->transform().position().y, 0);
  ground->set_enabled(true);
  // Three metres to the side of the box, which has sunk into the ground's space, so that the
  // ground is the only collider at the point.
  EXPECT_EQ(physics->overlap_point({3, -0.5f}, kAllLayers), (std::vector<Collider*>{ground}));
}

}  // namespace
}  // namespace bc::test
