// The free camera controls: CameraController's edge bands, axes and wheel, EnableControls, and
// CameraFl's follow with its size widening by the distance still to cover.
#include <memory>

#include "camera/CameraController.h"
#include "camera/CameraFl.h"
#include "camera_fixture.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

namespace {

using bc::InputEvent;
using bc::InputSystem;
using bc::Key;
using bc::Vec2;
using bc::Vec3;

// The tests drive two camera components through whole world frames and read back their public
// state. In the first fixture, posted input events wait until the next frame, where the controller
// turns them into movement of the rig; the view is 1000 by 600, which fixes where the edge bands
// lie. The second fixture has no input at all: it moves a target object and checks how the follow
// camera's position and size respond. Both fixtures reset the environment before building their
// scene, because the follow camera, the input and the clock are reached through static members.
class FreeCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset_environment();
    world.add_system(std::make_unique<InputSystem>());
    auto* rs = world.add_system(bc::RenderSystem::create_headless(1000, 600));
    rs->draw_enabled = false;
    rig = world.create_object("rig")->add_component<CameraController>();
    // The pointer starts mid-screen and a frame delivers it, so no edge band pans the rig before a
    // test moves the pointer itself.
    pointer({500, 300});
    frame();
  }
  void pointer(Vec2 at) { InputSystem::post({InputEvent::Type::PointerMove, at, Key::None, 0}); }
  void key(Key k, bool down) {
    InputSystem::post({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, {}, k, 0});
  }
  void frame(double dt = 0.1) { world.step_frame(dt); }
  /// Moves the pointer and returns the rig's displacement over the next frame of 0.1 s.
  Vec3 moved_over_a_frame() {
    // The result is a difference, not a position, because the rig keeps what earlier cases moved
    // it by.
    const Vec3 before = rig->transform().position();
    frame();
    return rig->transform().position() - before;
  }

  bc::World world;
  CameraController* rig = nullptr;
};

TEST_F(FreeCamera, EdgeBandsPanAtTheScrollSpeed) {
  struct {
    Vec2 at;
    Vec3 per_frame;  // 0.1 s at 10 units a second
  } cases[] = {
      {{5, 300}, {-1, 0, 0}},    // left band
      {{990, 300}, {1, 0, 0}},   // right band: at or beyond width - 10
      {{500, 300}, {0, 0, 0}},   // middle
      {{500, 595}, {0, 0, -1}},  // bottom band (y counts down the screen)
      {{500, 3}, {0, 0, 1}},     // top band
      {{995, 595}, {1, 0, -1}},  // a corner pans both ways
  };
  for (const auto& c : cases) {
    pointer(c.at);
    // This frame may already pan, so it is kept out of the measurement; the next one runs wholly
    // with the pointer in place.
    frame();  // the pointer arrives
    const Vec3 d = moved_over_a_frame();
    EXPECT_NEAR(d.x, c.per_frame.x, 1e-4) << c.at.x << "," << c.at.y;
    EXPECT_NEAR(d.y, c.per_frame.y, 1e-4) << c.at.x << "," << c.at.y;
    EXPECT_NEAR(d.z, c.per_frame.z, 1e-4) << c.at.x << "," << c.at.y;
    EXPECT_EQ(rig->mousePos, c.at);
  }
}

TEST_F(FreeCamera, TheAxisAddsToTheEdgeWhenCombinedAndReplacesItOtherwise) {
  pointer({995, 300});
  key(Key::D, true);
  // The axis ramps up instead of jumping, so D is held for ten frames, one second, before the sums
  // are checked.
  for (int i = 0; i < 10; ++i) frame();  // the axis has reached 1
  ASSERT_NEAR(bc::Input::axis("Horizontal"), 1, 1e-6);
  EXPECT_FLOAT_EQ(rig->xMove, 2);
  // The edge gives 1 and the axis 1, so xMove is 2, and 2 * 10 units a second * 0.1 s is 2 units.
  EXPECT_NEAR(moved_over_a_frame().x, 2.0, 1e-4);  // 20 units a second

  // The pointer is still in the right band and D is still held, so a result of 1 instead of 2
  // shows that the two are no longer added.
  rig->CombinedMovement = false;
  frame();
  EXPECT_FLOAT_EQ(rig->xMove, 1);
  key(Key::D, false);
}

TEST_F(FreeCamera, TheWheelMovesDownWhenTurnedAwayAndUpWhenTurnedBack) {
  struct {
    float notches;
    float y_move;
  } cases[] = {{1, -1}, {-1, 1}, {0, 0}};
  for (const auto& c : cases) {
    // The last case posts nothing: yMove must fall back to 0 although the frame before had a
    // notch, so a turn of the wheel lasts one frame.
    if (c.notches != 0) InputSystem::post({InputEvent::Type::Scroll, {}, Key::None, c.notches});
    frame();
    EXPECT_FLOAT_EQ(rig->yMove, c.y_move) << c.notches;
    EXPECT_NEAR(rig->moveVector.y, c.y_move * 10 * 0.1f, 1e-5) << c.notches;
  }
}

TEST_F(FreeCamera, EnableControlsFalseStopsEveryMovement) {
  rig->EnableControls(false);
  EXPECT_FALSE(rig->MoveEnabled);
  EXPECT_FALSE(rig->ZoomEnabled);
  EXPECT_FALSE(rig->CombinedMovement);
  // The point (2, 2) lies in both the left and the top band; with D held and the wheel turned,
  // edge, axis and wheel input are all present at once.
  pointer({2, 2});
  key(Key::D, true);
  InputSystem::post({InputEvent::Type::Scroll, {}, Key::None, 1});
  frame();
  const Vec3 d = moved_over_a_frame();
  EXPECT_EQ(d, Vec3(0, 0, 0));
  EXPECT_FLOAT_EQ(rig->xMove, 0);
  EXPECT_FLOAT_EQ(rig->yMove, 0);
  EXPECT_FLOAT_EQ(rig->zMove, 0);
  rig->EnableControls(true);
  EXPECT_TRUE(rig->MoveEnabled && rig->ZoomEnabled && rig->CombinedMovement);
  key(Key::D, false);
}

class Follow : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset_environment();
    bc::GameObject* eye = world.create_object("Follow Camera");
    eye->add_component<bc::Camera>()->orthographic_size = 8;
    fl = eye->add_component<CameraFl>();
    target = world.create_object("rider");
    // The depth of 2 is there to show up in Offset: the camera stays at z = -10, and -10 - 2 gives
    // the -12 expected after SetTarGet.
    target->transform().set_position({3, 4, 2});
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step_frame(0.02);
  }
  bc::World world;
  CameraFl* fl = nullptr;
  bc::GameObject* target = nullptr;
};

TEST_F(Follow, SetTarGetJumpsOntoTheTargetAtSizeEight) {
  fl->originOrtho = 20;
  fl->SetTarGet(target);
  EXPECT_EQ(fl->Target.get(), target);
  EXPECT_EQ(fl->transform().position(), Vec3(3, 4, -10));
  EXPECT_EQ(fl->Offset, Vec3(0, 0, -12));
  EXPECT_FLOAT_EQ(fl->originOrtho, 8);
}

TEST_F(Follow, FiveUnitsBehindTheTargetItAimsAtTwelve) {
  fl->SetTarGet(target);
  // With the clock stopped the smoothing stays where it is: 5 units (3, 4) from the target.
  target->transform().set_position({6, 8, 0});
  // SetTarGet has put the camera at (3, 4), and a stopped clock keeps it there, so the gap stays
  // at exactly 5 while newOrtho is still worked out: 12, which is 4 above the size held on the
  // target.
  bc::Time::set_time_scale(0);
  frames(2);
  EXPECT_EQ(fl->newPosi, Vec3(3, 4, -10));
  EXPECT_FLOAT_EQ(fl->newOrtho, 12);
  // The scale is set through a static call, not on this world, so it is put back for the tests
  // that follow.
  bc::Time::set_time_scale(1);
}

TEST_F(Follow, ItCatchesUpAndNarrowsBackToTheSizeOnTarget) {
  fl->SetTarGet(target);
  fl->OrthoSize(8);
  target->transform().set_position({13, 4, 0});
  // One frame leaves most of the 10-unit gap open, so the size must be above 8; the 600 frames
  // after it give 12 s to close the gap.
  frames(1);
  const float wide = fl->newOrtho;
  EXPECT_GT(wide, 8);
  frames(600);
  EXPECT_NEAR(fl->transform().position().x, 13, 1e-2);
  EXPECT_NEAR(fl->OrthoSize(), 8, 1e-2);
}

TEST_F(Follow, NoTargetClearsTheTargetAndStopsFollowing) {
  fl->SetTarGet(target);
  fl->SetTarGet(nullptr);
  EXPECT_FALSE(fl->Target);
  const Vec3 at = fl->transform().position();
  // The target goes far away, so any following left over would show within the 20 frames.
  target->transform().set_position({50, 50, 0});
  frames(20);
  EXPECT_EQ(fl->transform().position(), at);
}

TEST_F(Follow, ASecondFollowCameraRemovesItsOwnObject) {
  EXPECT_EQ(CameraFl::instance.get(), fl);
  bc::GameObject* other = world.create_object("second");
  other->add_component<CameraFl>();
  // No frame has been stepped yet: the second camera asks for its removal while it is being added.
  EXPECT_TRUE(other->destroying());
  EXPECT_EQ(CameraFl::instance.get(), fl);
}

}  // namespace
