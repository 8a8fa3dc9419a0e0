// Orthographic mapping, aspect, main-camera choice.
#include "render_fixture.h"

namespace bc::test {
namespace {

// Tests cameras in a plain World, giving it a screen size directly where one is needed. Types are
// registered before make() adds a Camera.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { register_render_types(); }
  Camera* make(const char* name, float size, Vec2 pos, float depth = 0) {
    GameObject* o = world.create_object(name);
    o->transform().set_position({pos.x, pos.y, -10});
    auto* c = o->add_component<Camera>();
    c->orthographic_size = size;
    c->depth = depth;
    return c;
  }
  World world;
};

TEST_F(CameraTest, SizeIsHalfTheHeightAndWidthFollowsTheAspect) {
  struct Case {
    ScreenSize screen;
    float size;
    Vec2 centre;
    Vec2 half;  // expected half extents of the visible rectangle
  };
  // The half width is size × width / height. The second case has 5 × 320 / 180 = 8.89 around x =
  // 3, so it sees x from -5.89 to 11.89 and y from -7 to 3.
  const Case cases[] = {
      {{1920, 1080}, 14, {0, 0}, {14 * 16.0f / 9.0f, 14}},
      {{320, 180}, 5, {3, -2}, {5 * 16.0f / 9.0f, 5}},
      {{1080, 1920}, 10, {0, 0}, {10 * 9.0f / 16.0f, 10}},
      {{500, 500}, 2.5f, {-1, 1}, {2.5f, 2.5f}},
  };
  for (const Case& c : cases) {
    set_screen_size_of(world, c.screen);
    Camera* cam = make("cam", c.size, c.centre);
    Rect r = cam->visible_rect();
    EXPECT_NEAR(r.min.x, c.centre.x - c.half.x, 1e-4f);
    EXPECT_NEAR(r.max.x, c.centre.x + c.half.x, 1e-4f);
    EXPECT_NEAR(r.min.y, c.centre.y - c.half.y, 1e-4f);
    EXPECT_NEAR(r.max.y, c.centre.y + c.half.y, 1e-4f);
    EXPECT_NEAR(cam->aspect(), static_cast<float>(c.screen.width) / c.screen.height, 1e-6f);

    // Corners of the screen are the corners of the visible rectangle; y grows downward on screen.
    Vec2 tl = cam->world_to_screen({r.min.x, r.max.y, 0});
    Vec2 br = cam->world_to_screen({r.max.x, r.min.y, 0});
    EXPECT_NEAR(tl.x, 0, 1e-3f);
    EXPECT_NEAR(tl.y, 0, 1e-3f);
    EXPECT_NEAR(br.x, c.screen.width, 1e-2f);
    EXPECT_NEAR(br.y, c.screen.height, 1e-2f);
    // Uses a different fraction on each axis, so swapped axes would show. In the second case pixel
    // (80, 135) is the world point (-1.44, -4.5).
    Vec3 back = cam->screen_to_world({c.screen.width * 0.25f, c.screen.height * 0.75f});
    Vec2 again = cam->world_to_screen(back);
    EXPECT_NEAR(again.x, c.screen.width * 0.25f, 1e-2f);
    EXPECT_NEAR(again.y, c.screen.height * 0.75f, 1e-2f);
    EXPECT_NEAR(cam->screen_to_world({c.screen.width * 0.5f, c.screen.height * 0.5f}).x, c.centre.x, 1e-4f);
    // Removes this pass's camera before the next pass makes its own.
    world.destroy(&cam->game_object());
    world.step_frame(0.016);
  }
}

// Each step changes one thing. Depth 3 beats 0, a disabled camera is passed over, the tag beats a
// greater depth, and a tagged camera on an inactive object gives way to the other. b is enabled
// again before a is tagged, so a can only win by its tag.
TEST_F(CameraTest, MainIsTheTaggedOneOrTheDeepestEnabled) {
  EXPECT_EQ(Camera::main(world), nullptr);
  Camera* a = make("a", 5, {0, 0}, 0);
  Camera* b = make("b", 5, {0, 0}, 3);
  EXPECT_EQ(Camera::main(world), b);
  b->set_enabled(false);
  EXPECT_EQ(Camera::main(world), a);
  b->set_enabled(true);
  a->game_object().tag = "MainCamera";
  EXPECT_EQ(Camera::main(world), a);
  a->game_object().set_active(false);
  EXPECT_EQ(Camera::main(world), b);
  EXPECT_EQ(Camera::main(), b);  // the current World
}

TEST_F(RenderTest, SystemConversionsUseTheMainCameraAndTheRealScreen) {
  EXPECT_EQ(rs->screen_size(), (ScreenSize{320, 180}));
  camera->transform().set_position({2, 1, -10});
  // The screen is 180 high and shows 2 × 2.5 = 5 units, hence 180 / 5 = 36.
  camera->orthographic_size = 2.5f;  // 36 px per unit
  frames();
  EXPECT_EQ(screen_size_of(world), (ScreenSize{320, 180}));
  // This point is one unit right of and above the camera, so it lands 36 pixels right of and above
  // the screen centre (160, 90).
  Vec2 p = rs->world_to_screen({3, 2, 0});
  EXPECT_NEAR(p.x, 160 + 36, 1e-3f);
  EXPECT_NEAR(p.y, 90 - 36, 1e-3f);
  // The way back: 72 pixels left is 2 units, so x = 2 - 2 = 0, and 18 pixels down is half a unit,
  // so y = 1 - 0.5.
  Vec3 w = rs->screen_to_world({160 - 72, 90 + 18});
  EXPECT_NEAR(w.x, 0, 1e-4f);
  EXPECT_NEAR(w.y, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace bc::test
