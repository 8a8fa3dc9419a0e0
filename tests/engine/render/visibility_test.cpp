// Became-visible / became-invisible notifications.
#include <functional>
#include <string>
#include <vector>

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

// Objects that do not listen are not looked at each pass; what they answer and what the others
// hear must still be what a test of every renderer against every camera at each drawn frame
// gives, whatever moves, whatever stays, while the camera pans over them.
class LogListener : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  void on_became_visible() override { log->push_back(name() + " +"); }
  void on_became_invisible() override { log->push_back(name() + " -"); }
};

TEST_F(RenderTest, VisibilityMatchesAFullTestOfEveryRendererEachFrame) {
  struct Piece {
    SpriteRenderer* sprite;
    bool listens, moves;
    bool expected = false;  // by the full test at the last pass
  };
  std::vector<std::string> heard, expected_heard;
  std::vector<Piece> pieces;
  GameObject* rig = world.create_object("rig");  // moves its children through their parent
  for (int i = 0; i < 48; ++i) {
    const bool listens = i % 3 == 0, moves = i % 4 < 2, child = i % 8 == 1;
    const std::string name = "p" + std::to_string(i);
    SpriteRenderer* s = sprite(name, i % 2 ? SpriteShape::Circle : SpriteShape::Box,
                               {static_cast<float>(i) * 1.5f - 20, static_cast<float>(i % 5) - 2}, {1, 1}, kRed);
    if (child) s->transform().set_parent(&rig->transform());
    if (listens) s->game_object().add_component<LogListener>()->log = &heard;
    pieces.push_back({s, listens, moves && !child});
  }
  auto full_test = [&](const SpriteRenderer& s) {
    Rect b;
    return s.world_bounds(b) && camera->visible_rect().overlaps(b);
  };
  auto move = [&](int frame) {
    for (size_t k = 0; k < pieces.size(); ++k)
      if (pieces[k].moves) {
        Vec3 p = pieces[k].sprite->transform().position();
        pieces[k].sprite->transform().set_position(
            {p.x + ((frame / 20 + static_cast<int>(k)) % 2 ? 0.9f : -0.9f), p.y, 0});
      }
    rig->transform().set_position({std::sin(frame * 0.3f) * 12, 0, 0});
  };
  for (int frame = 0; frame < 120; ++frame) {
    // The camera sweeps right and back, sometimes standing still.
    const float x = frame < 60 ? frame * 0.6f - 18 : (120 - frame) * 0.6f - 18;
    if (frame % 10 != 5) camera->transform().set_position({x, 0, -10});
    if (frame == 40) pieces[2].sprite->size = {60, 1};  // a still one grows into view
    if (frame == 70) {                                  // one starts listening, from the answer it had
      pieces[22].sprite->game_object().add_component<LogListener>()->log = &heard;
      pieces[22].listens = true;
    }
    frames();
    for (Piece& p : pieces) {
      const bool now = full_test(*p.sprite);
      if (p.listens && now != p.expected) expected_heard.push_back(p.sprite->name() + (now ? " +" : " -"));
      p.expected = now;
    }
    ASSERT_EQ(heard, expected_heard) << "frame " << frame;
    // Read after things moved again, as a script's update would: still the drawn frame's answer.
    move(frame);
    for (const Piece& p : pieces)
      ASSERT_EQ(p.sprite->is_visible(), p.expected) << p.sprite->name() << " frame " << frame;
  }
  EXPECT_GT(heard.size(), 10u);
}

// A kept renderer hears of its moves through its transform (one renderer per transform does):
// as renderers come, go, share an object or change parent, each must still answer what a full
// test at the last pass gave, and the listeners must hear what that test says.
TEST_F(RenderTest, KeptAnswersHoldAsRenderersComeGoAndShareObjects) {
  struct Piece {
    SpriteRenderer* sprite;
    bool listens;
    bool moves;
    bool expected = false;  // by the full test at the last pass
  };
  struct Scene {
    std::vector<Piece> pieces;
    GameObject* rig = nullptr;
  };
  struct Case {
    const char* what;
    std::function<void(Scene&, int frame)> change;  // before the frame
  };
  std::vector<std::string> heard;
  auto add_sprite = [&](Scene& scene, GameObject& o, Vec2 size, bool moves) {
    auto* s = o.add_component<SpriteRenderer>();
    s->size = size;
    scene.pieces.push_back({s, false, moves});
  };
  auto forget = [](Scene& scene, const SpriteRenderer* s) {
    std::erase_if(scene.pieces, [s](const Piece& p) { return p.sprite == s; });
  };
  const std::vector<Case> cases = {
      {"a second sprite on a moving object, then the first one destroyed",
       [&](Scene& scene, int frame) {
         SpriteRenderer* first = scene.pieces[1].sprite;
         if (frame == 5) add_sprite(scene, first->game_object(), {3, 0.5f}, true);
         if (frame == 30) {
           world.destroy(first);
           forget(scene, first);
         }
       }},
      {"the watching sprite switched off and on again while it moves",
       [&](Scene& scene, int frame) {
         if (frame == 10 || frame == 25) scene.pieces[3].sprite->set_enabled(frame == 25);
       }},
      {"sprites destroyed from the middle of the list",
       [&](Scene& scene, int frame) {
         if (frame % 8 == 4 && scene.pieces.size() > 4) {
           SpriteRenderer* s = scene.pieces[2].sprite;
           world.destroy(&s->game_object());
           forget(scene, s);
         }
       }},
      {"moved under a moving parent and out again",
       [&](Scene& scene, int frame) {
         if (frame == 10) scene.pieces[5].sprite->transform().set_parent(&scene.rig->transform());
         if (frame == 35) scene.pieces[5].sprite->transform().set_parent(nullptr);
       }},
      {"a listener taken away, then kept once components are added elsewhere",
       [&](Scene& scene, int frame) {
         Piece& p = scene.pieces[6];  // in view then, and still
         // Freed as frame 10 ends: it still hears that frame.
         if (frame == 10) world.destroy(p.sprite->game_object().get_component<LogListener>());
         if (frame == 11) p.listens = false;
         if (frame == 12) scene.rig->add_component<EventCounter>();
       }},
  };
  for (const Case& k : cases) {
    Scene scene;
    scene.rig = world.create_object("rig");
    for (int i = 0; i < 13; ++i) {  // the last a listener: it changes slot as others go
      SpriteRenderer* s = sprite("p" + std::to_string(i), SpriteShape::Box,
                                 {static_cast<float>(i) * 2 - 12, static_cast<float>(i % 3) - 1}, {1, 1}, kRed);
      const bool listens = i % 3 == 0;
      if (listens) s->game_object().add_component<LogListener>()->log = &heard;
      scene.pieces.push_back({s, listens, i % 2 == 1});
    }
    heard.clear();
    std::vector<std::string> expected_heard;
    for (int frame = 0; frame < 50; ++frame) {
      camera->transform().set_position({frame < 25 ? frame * 0.8f - 10 : (50 - frame) * 0.8f - 10, 0, -10});
      k.change(scene, frame);
      frames();
      for (Piece& p : scene.pieces) {
        Rect b;
        const bool now = p.sprite->enabled() && p.sprite->world_bounds(b) && camera->visible_rect().overlaps(b);
        if (p.listens && p.sprite->enabled() && now != p.expected)
          expected_heard.push_back(p.sprite->name() + (now ? " +" : " -"));
        p.expected = now;
      }
      ASSERT_EQ(heard, expected_heard) << k.what << ", frame " << frame;
      // Read after things moved again: still the last pass's answer.
      for (Piece& p : scene.pieces)
        if (p.moves) {
          const Vec3 at = p.sprite->transform().position();
          p.sprite->transform().set_position({at.x + (frame / 10 % 2 ? 0.7f : -0.7f), at.y, 0});
        }
      scene.rig->transform().set_position({std::sin(frame * 0.3f) * 8, 0, 0});
      for (const Piece& p : scene.pieces)
        ASSERT_EQ(p.sprite->is_visible(), p.expected) << k.what << ": " << p.sprite->name() << ", frame " << frame;
    }
    for (const Piece& p : scene.pieces) world.destroy(&p.sprite->game_object());
    world.destroy(scene.rig);
    frames();
  }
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
