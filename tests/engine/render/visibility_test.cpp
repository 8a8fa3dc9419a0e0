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
