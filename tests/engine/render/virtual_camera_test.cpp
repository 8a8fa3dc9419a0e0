// The camera brain, damping, priorities and the confiner.
#include "engine/render/virtual_camera.h"

#include <functional>

#include "render_fixture.h"

namespace bc::test {
namespace {

// Runs whole frames with a virtual camera in the world and reads back where the main camera ended
// up and what size it took. The setup leaves one virtual camera with a lens of 4 following a
// target object; a test then changes the target, lens, damping, priority or confiner and runs
// frames before it looks, since positions are read from the main camera. The last two tests use
// neither fixture nor frames: they put their questions straight to a confiner in a world of their
// own.
class VirtualCameraTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    target = world.create_object("target");
    vcam = world.create_object("CM vcam")->add_component<VirtualCamera>();
    vcam->follow = target;
    vcam->orthographic_size = 4;
  }
  Vec2 camera_xy() const { return camera->transform().position().xy(); }
  GameObject* target = nullptr;
  VirtualCamera* vcam = nullptr;
};

TEST_F(VirtualCameraTest, LiveCameraPlacesTheMainCameraAndSetsItsSize) {
  target->transform().set_position({3, -2, 0});
  // Added to the target's position: y is -2 + 1 = -1, while x stays at 3.
  vcam->offset = {0, 1, 0};
  frames();
  EXPECT_TRUE(vcam->is_live());
  EXPECT_NEAR(camera_xy().x, 3, 1e-5f);  // first frame cuts to the target
  EXPECT_NEAR(camera_xy().y, -1, 1e-5f);
  EXPECT_FLOAT_EQ(camera->transform().position().z, -10);
  EXPECT_FLOAT_EQ(camera->orthographic_size, 4);
  vcam->orthographic_size = 14;
  frames();
  EXPECT_FLOAT_EQ(camera->orthographic_size, 14);
}

TEST_F(VirtualCameraTest, AParentOfTheCameraOffsetsTheViewOnTopOfTheFollow) {
  GameObject* rig = world.create_object("rig");
  camera->transform().set_parent(&rig->transform());
  target->transform().set_position({3, -2, 0});
  frames();
  EXPECT_NEAR(camera_xy().x, 3, 1e-5f);
  EXPECT_NEAR(camera_xy().y, -2, 1e-5f);
  // The follow has to come out relative to the parent: -2 from the target plus 0.5 from the rig
  // gives -1.5. A follow that wrote a plain world position would cancel the kick and still read
  // -2.
  rig->transform().set_position({0, 0.5f, 0});  // a shake kicks the rig up
  frames();
  EXPECT_NEAR(camera_xy().x, 3, 1e-5f);
  EXPECT_NEAR(camera_xy().y, -1.5f, 1e-5f);
  EXPECT_FLOAT_EQ(camera->transform().position().z, -10);
}

TEST_F(VirtualCameraTest, DampingClosesMostOfTheGapInTheDampingTime) {
  vcam->damping = {1, 0};
  // Spends the first frame, which cuts, on the target at the origin. Without it the jump to (10,
  // 10) would itself be a cut and no damping would show.
  frames();
  target->transform().set_position({10, 10, 0});
  frames(1, 0.1);
  float after_one = camera_xy().x;
  EXPECT_GT(after_one, 0.5f);
  EXPECT_LT(after_one, 9.0f);
  EXPECT_NEAR(camera_xy().y, 10, 1e-4f);  // no damping in y
  frames(9, 0.1);                         // one second in all
  // About 1% of the gap of 10 is left after the damping time. Spread evenly over ten steps that is
  // a factor of 0.63 a step, so roughly 3.7 after the first one, well within the loose bounds
  // above.
  EXPECT_NEAR(camera_xy().x, 9.9f, 0.05f);
}

TEST_F(VirtualCameraTest, StandsStillAtTimeScaleZero) {
  vcam->damping = {0.5f, 0.5f};
  frames();
  // Damping moves the camera by elapsed time, and here none elapses: ten frames must leave x at 0
  // with the target at 5.
  world.set_time_scale(0);
  target->transform().set_position({5, 0, 0});
  frames(10);
  EXPECT_NEAR(camera_xy().x, 0, 1e-6f);
  vcam->orthographic_size = 9;  // the lens still applies
  frames();
  EXPECT_FLOAT_EQ(camera->orthographic_size, 9);
}

TEST_F(VirtualCameraTest, FollowsWhatLateCallbacksMoved) {
  struct Mover : Component {
    void late_update() override { transform().set_position({7, 0, 0}); }
  };
  target->add_component<Mover>();
  vcam->damping = {0, 0};
  frames(2);
  EXPECT_NEAR(camera_xy().x, 7, 1e-5f);
}

TEST_F(VirtualCameraTest, HighestPriorityWinsAndASwitchCuts) {
  GameObject* other_target = world.create_object("other");
  other_target->transform().set_position({-6, 0, 0});
  auto* second = world.create_object("second")->add_component<VirtualCamera>();
  second->follow = other_target;
  // The first camera keeps its default priority, which the expectations place between this 5 and
  // the later 20.
  second->priority = 5;
  // Heavy damping makes the cut visible: a damped move could not cover the 6 units in the one
  // frame after the switch.
  second->damping = {2, 2};
  frames();
  EXPECT_TRUE(vcam->is_live());
  EXPECT_NEAR(camera_xy().x, 0, 1e-5f);
  second->priority = 20;
  frames();
  EXPECT_TRUE(second->is_live());
  EXPECT_FALSE(vcam->is_live());
  EXPECT_NEAR(camera_xy().x, -6, 1e-5f);
  // A disabled camera drops out of the choice even with the highest priority, so the lower one
  // goes live again.
  second->set_enabled(false);
  frames();
  EXPECT_TRUE(vcam->is_live());
}

TEST_F(VirtualCameraTest, LookAtServesWhenThereIsNoFollow) {
  vcam->follow = nullptr;
  vcam->set_look_at(&target->transform());
  target->transform().set_position({1, 2, 0});
  frames();
  EXPECT_NEAR(camera_xy().x, 1, 1e-5f);
  EXPECT_NEAR(camera_xy().y, 2, 1e-5f);
}

// 320 × 180 screen: a lens of 4 shows 8 units high and 14.2 wide.
TEST_F(VirtualCameraTest, ConfinerKeepsTheWholeViewInsideTheShape) {
  auto* confiner = vcam->game_object().add_component<CameraConfiner2D>();
  confiner->points = {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}};
  // Half the view's width: 4 × 16/9 = 7.11. The centre may therefore go no further than 20 - 7.11
  // = 12.89 in x and 10 - 4 = 6 in y.
  const float hw = 4 * 320.0f / 180.0f;
  struct Case {
    Vec2 target, expected;
  };
  // In order: a target that needs no confining, one past a side, one past a corner, and one inside
  // the shape but so near its corner that the view would stick out. The last gives (12.89, 6), not
  // (19, 9).
  const Case cases[] = {
      {{0, 0}, {0, 0}},
      {{30, 0}, {20 - hw, 0}},
      {{-30, -30}, {-20 + hw, -10 + 4}},
      {{19, 9}, {20 - hw, 10 - 4}},
  };
  for (const Case& c : cases) {
    target->transform().set_position(c.target);
    // Each case gets a single frame, so the camera has to jump there from wherever the case before
    // left it.
    vcam->cut();
    frames();
    EXPECT_NEAR(camera_xy().x, c.expected.x, 1e-3f) << c.target.x << "," << c.target.y;
    EXPECT_NEAR(camera_xy().y, c.expected.y, 1e-3f) << c.target.x << "," << c.target.y;
    // Checks the resulting view itself as well, apart from the arithmetic behind the expected
    // centres.
    Rect view = camera->visible_rect();
    EXPECT_GE(view.min.x, -20 - 1e-3f);
    EXPECT_LE(view.max.x, 20 + 1e-3f);
    EXPECT_GE(view.min.y, -10 - 1e-3f);
    EXPECT_LE(view.max.y, 10 + 1e-3f);
  }
}

TEST_F(VirtualCameraTest, ConfinerCentresAViewLargerThanTheShape) {
  auto* confiner = vcam->game_object().add_component<CameraConfiner2D>();
  confiner->points = {{0, 0}, {10, 0}, {10, 40}, {0, 40}};  // narrower than the view, taller
  // The axes are settled separately. The view is 14.2 wide against 10, so x goes to the middle, 5;
  // it is 8 high against 40, so y is only held back to 36.
  target->transform().set_position({-50, 100, 0});
  frames();
  EXPECT_NEAR(camera_xy().x, 5, 1e-4f);
  EXPECT_NEAR(camera_xy().y, 40 - 4, 1e-4f);
  // The view becomes 60 high and 106.7 wide, so y gives up its edge and takes the middle of 0 to
  // 40.
  vcam->orthographic_size = 30;  // now larger in both axes
  frames();
  EXPECT_NEAR(camera_xy().x, 5, 1e-4f);
  EXPECT_NEAR(camera_xy().y, 20, 1e-4f);
}

TEST_F(VirtualCameraTest, ConfinerPointsCanBeLocalToAMovedObject) {
  GameObject* map = world.create_object("box Map");
  map->transform().set_position({100, 0, 0});
  auto* confiner = vcam->game_object().add_component<CameraConfiner2D>();
  // The points are relative to the map, so in the world the shape spans x from 80 to 120. The
  // target at 0 lies left of it, which pins the camera at 80 + 7.11 = 87.11.
  confiner->set_shape(map, {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}});
  target->transform().set_position({0, 0, 0});
  frames();
  EXPECT_NEAR(camera_xy().x, 80 + 4 * 320.0f / 180.0f, 1e-3f);
  Rect b = confiner->bounds();
  EXPECT_FLOAT_EQ(b.min.x, 80);
  EXPECT_FLOAT_EQ(b.max.x, 120);
}

TEST(ConfinerTest, SlantedShapeKeepsTheViewInside) {
  // A diamond: a view of half size 1 × 1 must keep all four corners inside |x| + |y| <= 10.
  World world;
  auto* c = world.create_object("c")->add_component<CameraConfiner2D>();
  c->points = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
  for (Vec2 want : {Vec2{20, 0}, Vec2{7, 7}, Vec2{0, -15}, Vec2{1, 1}}) {
    Vec2 got = c->confine(want, {1, 1});
    // The view's furthest corner is at (|x| + 1, |y| + 1), hence the 2: the centre must stay
    // within |x| + |y| <= 8. Wanting (7, 7), a sum of 14, has to be pulled in.
    EXPECT_LE(std::fabs(got.x) + std::fabs(got.y) + 2, 10 + 1e-3f) << want.x << "," << want.y;
  }
  // Here the furthest corner sums to 4, so the wish must come back exactly as given.
  EXPECT_EQ(c->confine({1, 1}, {1, 1}), (Vec2{1, 1}));
}

// The confiner keeps its fitted shape between calls: after each kind of change it must answer
// bit for bit as a confiner seeing the shape for the first time.
TEST(ConfinerTest, AnswersAsAFreshConfinerAfterEveryChange) {
  World world;
  GameObject* map = world.create_object("box Map");
  GameObject* other = world.create_object("other map");
  other->transform().set_position({-40, 5, 0});
  auto* kept = world.create_object("kept")->add_component<CameraConfiner2D>();
  kept->set_shape(map, {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}});
  // Builds a new confiner for each question, so it has nothing kept to answer from. It copies the
  // present points and object, which makes it follow the steps without being told of them.
  auto answer_fresh = [&](Vec2 centre, Vec2 half) {
    auto* fresh = world.create_object("fresh")->add_component<CameraConfiner2D>();
    fresh->points = kept->points;
    fresh->bounding_object = kept->bounding_object;
    return fresh->confine(centre, half);
  };
  // Steps build on one another: each change lands on the shape the earlier ones left, so their
  // order is part of the test. The view's half size belongs to a step because a change of it must
  // also be noticed.
  struct Step {
    const char* change;
    std::function<void()> apply;
    Vec2 half;
  };
  const Step steps[] = {
      {"first call", [] {}, {6, 4}},
      {"nothing changed", [] {}, {6, 4}},
      {"object moved",
       [&] {
         map->transform().set_position({30, -3, 0});
       },
       {6, 4}},
      {"object turned",
       [&] {
         map->transform().set_euler_angles({0, 0, 30});
       },
       {6, 4}},
      {"parent moved", [&] { map->transform().set_parent(&other->transform()); }, {6, 4}},
      {"parent moved again",
       [&] {
         // Only the parent moves; the map's own local pose is untouched, yet its points land
         // elsewhere in the world.
         other->transform().set_position({-10, 0, 0});
       },
       {6, 4}},
      {"point moved",
       [&] {
         // Written straight into the field, with no call that could tell the confiner about it.
         kept->points[1] = {25, -12};
       },
       {6, 4}},
      {"point added",
       [&] {
         kept->points.push_back({0, 14});
       },
       {6, 4}},
      {"view wider than the shape", [] {}, {40, 4}},
      {"view smaller", [] {}, {2, 1}},
      {"object cleared", [&] { kept->bounding_object = nullptr; }, {2, 1}},
      {"other object", [&] { kept->bounding_object = other; }, {2, 1}},
  };
  for (const Step& s : steps) {
    s.apply();
    for (Vec2 centre : {Vec2{0, 0}, Vec2{50, 20}, Vec2{50, -20}, Vec2{-35, -8}}) {
      const Vec2 got = kept->confine(centre, s.half), want = answer_fresh(centre, s.half);
      EXPECT_EQ(got, want) << s.change << " at " << centre.x << "," << centre.y;
    }
  }
}

}  // namespace
}  // namespace bc::test
