// Became-visible / became-invisible notifications.
#include "engine/render/particle_system.h"
#include "render_fixture.h"

namespace bc::test {
namespace {

class VisibilityTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    box = sprite("box", SpriteShape::Box, {0, 0}, {1, 1}, kRed);
    counter = box->game_object().add_component<EventCounter>();
    second = box->game_object().add_component<EventCounter>();
  }
  SpriteRenderer* box = nullptr;
  EventCounter* counter = nullptr;
  EventCounter* second = nullptr;
};

TEST_F(VisibilityTest, SeenLeftAndBackAgain) {
  frames();
  EXPECT_TRUE(box->is_visible());
  EXPECT_EQ(counter->visible, 1);
  EXPECT_EQ(second->visible, 1);  // every component of the object
  box->transform().set_position({30, 0, 0});
  frames(3);
  EXPECT_FALSE(box->is_visible());
  EXPECT_EQ(counter->invisible, 1);
  EXPECT_EQ(second->invisible, 1);
  box->transform().set_position({0, 0, 0});
  frames();
  EXPECT_EQ(counter->visible, 2);
  EXPECT_EQ(counter->invisible, 1);
}

TEST_F(VisibilityTest, PartlyOnScreenCountsAsSeen) {
  // The view's right edge is at 5 × 16/9 = 8.89.
  box->transform().set_position({9.3f, 0, 0});
  frames();
  EXPECT_EQ(counter->visible, 1);
  box->transform().set_position({9.5f, 0, 0});
  frames();
  EXPECT_EQ(counter->invisible, 1);
}

TEST_F(VisibilityTest, AnyCameraKeepsItVisible) {
  GameObject* o = world.create_object("second camera");
  o->transform().set_position({30, 0, -10});
  o->add_component<Camera>()->depth = -1;
  frames();
  box->transform().set_position({30, 0, 0});
  frames(2);
  EXPECT_EQ(counter->invisible, 0);
  box->transform().set_position({60, 0, 0});
  frames();
  EXPECT_EQ(counter->invisible, 1);
}

TEST_F(VisibilityTest, SwitchedOffObjectsGetNoCallbacks) {
  frames();
  box->game_object().set_active(false);
  frames(2);
  EXPECT_EQ(counter->invisible, 0);
  box->game_object().set_active(true);
  frames();
  EXPECT_EQ(counter->visible, 2);  // seen again after coming back
}

TEST_F(VisibilityTest, CallbacksMayDestroyTheObject) {
  struct Killer : Component {
    void on_became_invisible() override { world().destroy(&game_object()); }
  };
  box->game_object().add_component<Killer>();
  SpriteRenderer* other = sprite("other", SpriteShape::Box, {40, 0}, {1, 1}, kRed);
  auto* other_counter = other->game_object().add_component<EventCounter>();
  frames();
  box->transform().set_position({30, 0, 0});
  other->transform().set_position({0, 0, 0});
  frames(2);
  EXPECT_EQ(world.find("box"), nullptr);
  EXPECT_EQ(other_counter->visible, 1);
}

TEST_F(VisibilityTest, ParticleSystemIsSeenThroughItsParticles) {
  GameObject* o = world.create_object("fx");
  auto* c = o->add_component<EventCounter>();
  auto* ps = o->add_component<ParticleSystem>();
  ps->rate_over_time = 0;
  ps->looping = false;
  ps->duration = 0.1f;
  ps->bursts = {{0, 3, 3, 1, 0}};
  ps->start_speed = 0;
  ps->start_lifetime = 0.3f;
  frames(1, 0.05);
  EXPECT_EQ(c->visible, 1);
  frames(10, 0.05);  // particles gone
  EXPECT_EQ(c->invisible, 1);
  EXPECT_EQ(c->stopped, 1);
}

}  // namespace
}  // namespace bc::test

namespace bc::test {
namespace {

// Culling keeps each sprite's world bounds between frames: every change that moves the drawn
// shape must reach them, including a move of a parent and a change of the shape's fields.
TEST_F(RenderTest, WorldBoundsFollowEveryChangeOfPoseOrShape) {
  struct Case {
    const char* what;
    std::function<void(SpriteRenderer&, Transform& parent)> change;
    Rect expected;
  };
  const std::vector<Case> cases = {
      {"parent moved",
       [](SpriteRenderer&, Transform& p) {
         p.set_position({3, 0, 0});
       },
       {{3.5f, 1.5f}, {4.5f, 2.5f}}},
      {"parent scaled",
       [](SpriteRenderer&, Transform& p) {
         p.set_local_scale({2, 2, 1});
       },
       {{1, 3}, {3, 5}}},
      {"parent turned a half turn",
       [](SpriteRenderer&, Transform& p) { p.set_rotation(Quat::from_z_deg(180)); },
       {{-1.5f, -2.5f}, {-0.5f, -1.5f}}},
      {"size grown",
       [](SpriteRenderer& s, Transform&) {
         s.size = {3, 1};
       },
       {{-0.5f, 1.5f}, {2.5f, 2.5f}}},
      {"pivot moved",
       [](SpriteRenderer& s, Transform&) {
         s.pivot = {0, 0};
       },
       {{1, 2}, {2, 3}}},
      {"made a polygon",
       [](SpriteRenderer& s, Transform&) {
         s.shape = SpriteShape::Polygon;
         s.points = {{0, 0}, {4, 0}, {0, 1}};
       },
       {{1, 2}, {5, 3}}},
      {"flipped",
       [](SpriteRenderer& s, Transform&) {
         s.pivot = {0, 0};
         s.flip_x = true;
       },
       {{0, 2}, {1, 3}}},
  };
  for (const Case& k : cases) {
    GameObject* parent = world.create_object("parent");
    GameObject* child = world.create_object("child", &parent->transform());
    child->transform().set_local_position({1, 2, 0});
    auto* s = child->add_component<SpriteRenderer>();
    Rect before;
    ASSERT_TRUE(s->world_bounds(before));  // cached now
    k.change(*s, parent->transform());
    Rect after;
    ASSERT_TRUE(s->world_bounds(after)) << k.what;
    EXPECT_NEAR(after.min.x, k.expected.min.x, 1e-4f) << k.what;
    EXPECT_NEAR(after.min.y, k.expected.min.y, 1e-4f) << k.what;
    EXPECT_NEAR(after.max.x, k.expected.max.x, 1e-4f) << k.what;
    EXPECT_NEAR(after.max.y, k.expected.max.y, 1e-4f) << k.what;
    world.destroy(parent);
    frames();
  }
}

}  // namespace
}  // namespace bc::test
