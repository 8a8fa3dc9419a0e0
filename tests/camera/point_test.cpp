// The camera point and the view switch: the home spot on the vehicle's start marker, the glide
// to the placement spot with the widening to 25, and the return with the settling on 14.
#include <cmath>
#include <string>

#include "camera/move_camePoint.h"
#include "camera/scrpit_Camera.h"
#include "camera_fixture.h"
#include "run/controll_game.h"
#include "run/scrpit_position.h"

namespace {

// The fixture builds a small play scene by hand: a run controller with its slots and vehicle
// markers, two item slots, the zoom controller and the camera point. The tests then call
// check_run1 for the placement view and check_run2 for the return, and step frames to follow two
// motions that run side by side: the lens size, which takes a fixed time, and the point's glide,
// which is smoothed. Frames of 1/40 s make both fixed times whole numbers of frames, so the end
// sizes can be compared exactly.
constexpr double kFrame = 1.0 / 40;  // 0.75 s = 30 frames, 0.25 s = 10

class Point : public CameraTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it makes the camera and the lens that run and zoom are
    // given below.
    CameraTest::SetUp();
    run = world.create_object("Run")->add_component<controll_game>();
    run->set_enabled(false);  // no set-up of a run; the view switch only
    // The tests read two of these: index 0, the launch controls, and index 2, the placement
    // controls.
    for (int i = 0; i < 10; ++i) run->objAll.emplace_back(world.create_object("slot" + std::to_string(i)));
    run->objAll[2]->set_active(false);  // placement controls start hidden
    run->cameraGame = lens;
    rider = world.create_object("rider");
    rider_root = world.create_object("spine1", &rider->transform());
    run->objchar = rider;
    run->intCar = 2;
    bc::GameObject* markers = world.create_object("markers");
    // The offset parent makes local and world positions differ: marker 2 is at (7, 3) locally but
    // at (107, -47) in the world, so the home spot shows which one was used.
    markers->transform().set_position({100, -50, 0});
    for (int v = 0; v < 4; ++v) {
      bc::GameObject* m = world.create_object("p" + std::to_string(v), &markers->transform());
      // With intCar at 2 the selected marker has x = 2 + 5 = 7 and y = 3.
      m->transform().set_local_position({static_cast<float>(v) + 5, 3, 0});
      run->positioncar.emplace_back(m);
    }
    world.create_object("point_setup")->transform().set_position({30, 12, 0});

    holder = world.create_object("Item")->add_component<scrpit_position>();
    for (int i = 0; i < 2; ++i) {
      bc::GameObject* slot = world.create_object("itemslot" + std::to_string(i));
      slot->set_active(false);
      holder->objClickItem.emplace_back(slot);
    }
    zoom = world.create_object("Zoom")->add_component<scrpit_Camera>();
    zoom->cameraGame = lens;
    point = world.create_object("point_Now")->add_component<move_camePoint>();
    // 40 frames are 1 s, longer than the 0.75 s start transition, which would otherwise still be
    // writing the lens size that the tests measure.
    frames(40, kFrame);  // the zoom controller's start transition is over
    point->ddasd();
  }

  [[nodiscard]] bool slots_shown() const {
    return holder->objClickItem[0]->active_self() && holder->objClickItem[1]->active_self();
  }
  // This is not the negation of slots_shown: with one slot shown and the other hidden both return
  // false, so a half-done switch fails either check.
  [[nodiscard]] bool slots_hidden() const {
    return !holder->objClickItem[0]->active_self() && !holder->objClickItem[1]->active_self();
  }

  controll_game* run = nullptr;
  bc::GameObject* rider = nullptr;
  bc::GameObject* rider_root = nullptr;
  scrpit_position* holder = nullptr;
  scrpit_Camera* zoom = nullptr;
  move_camePoint* point = nullptr;
};

TEST_F(Point, HomeSpotIsTheSelectedVehiclesMarkerLocalPosition) {
  EXPECT_EQ(point->point1, (bc::Vec3{7, 3, 0})) << "marker 2's local position, used as a world position";
  EXPECT_EQ(point->transform().position(), (bc::Vec3{7, 3, 0}));
  EXPECT_EQ(point->point2, (bc::Vec3{30, 12, 0})) << "the placement spot";
  EXPECT_FALSE(point->runCame1);
  EXPECT_FALSE(point->runCame2);
  frames(20, kFrame);
  EXPECT_EQ(point->transform().position(), (bc::Vec3{7, 3, 0})) << "no glide until asked";
  EXPECT_EQ(error_lines(), "");
}

TEST_F(Point, PlacementViewWidensToTwentyFiveInThreeQuartersOfASecond) {
  ASSERT_EQ(seen(), 14.0f);
  point->check_run1();
  EXPECT_TRUE(point->runCame1);
  EXPECT_FALSE(point->runCame2);
  EXPECT_TRUE(run->objAll[2]->active_self()) << "placement controls";
  EXPECT_FALSE(run->objAll[0]->active_self()) << "launch controls";
  EXPECT_EQ(lens->follow.get(), &point->game_object());
  EXPECT_EQ(lens->look_at.get(), &point->game_object());
  EXPECT_TRUE(slots_shown());

  // The frame of the call is the first of the 30.
  frames(14, kFrame);
  // The call's own frame and these 14 make 15 of 30, half of the way from 14 to 25: 19.5.
  EXPECT_NEAR(seen(), 14 + 11 * 0.5f, 1e-4);
  // Now 29 of 30 frames are done, and 14 + 11 * 29 / 30 is about 24.63, inside the two bounds.
  frames(14, kFrame);
  EXPECT_LT(seen(), 25);
  EXPECT_GT(seen(), 24.5f);
  frames(1, kFrame);
  EXPECT_EQ(seen(), 25.0f);
  frames(10, kFrame);
  EXPECT_EQ(seen(), 25.0f);
}

TEST_F(Point, PlacementGlideIsCriticallyDampedAndNeverEndsByItself) {
  point->check_run1();
  const bc::Vec3 from{7, 3, 0}, to{30, 12, 0};
  frames(20, kFrame);  // one smoothing time of 0.5 s
  // Critically damped from rest: (1 + 2) e^−2 of the way is left after one smoothing time.
  const float left = bc::Vec3::distance(point->transform().position(), to) / bc::Vec3::distance(from, to);
  // 3 * e^-2 is about 0.41, so roughly 10 of the 24.7 units between the two spots are still to go.
  EXPECT_NEAR(left, 3 * std::exp(-2.0f), 0.01);
  // Ten more seconds bring the point practically onto the spot, yet runCame1 must stay set.
  frames(400, kFrame);
  EXPECT_TRUE(point->runCame1) << "only the return ends it";
  EXPECT_NEAR(bc::Vec3::distance(point->transform().position(), to), 0, 1e-3);
}

TEST_F(Point, ReturnSettlesOnFourteenInAQuarterSecondAndTheGlideStopsAtHome) {
  point->check_run1();
  // One second covers the whole widening and two smoothing times of the glide, so the return
  // starts at size 25 and far from home.
  frames(40, kFrame);
  ASSERT_EQ(seen(), 25.0f);
  const bc::Vec3 away = point->transform().position();
  ASSERT_GT(bc::Vec3::distance(away, point->point1), 10);

  point->check_run2();
  EXPECT_FALSE(point->runCame1) << "cleared at once";
  EXPECT_TRUE(point->runCame2);
  EXPECT_FALSE(run->objAll[2]->active_self());
  EXPECT_TRUE(run->objAll[0]->active_self());
  EXPECT_EQ(lens->follow.get(), rider_root) << "the camera follows the rider again";
  EXPECT_TRUE(slots_hidden());
  // The transition starts from the size on screen (25), not from the 14 just written to the lens.
  EXPECT_NEAR(lens->orthographic_size, 25 - 11 * 0.1f, 1e-4);
  // The call counted as the first frame, so this is the ninth of ten: 25 - 11 * 0.9 = 15.1, still
  // above 14.
  frames(8, kFrame);
  EXPECT_GT(seen(), 14);
  frames(1, kFrame);
  EXPECT_EQ(seen(), 14.0f) << "10 frames of 1/40 s";

  int frames_home = 0;
  // The limit of 2000 frames, 50 s, turns a glide that never ends into a failed check instead of
  // an endless loop.
  while (point->runCame2 && frames_home < 2000) {
    frames(1, kFrame);
    ++frames_home;
  }
  EXPECT_FALSE(point->runCame2) << "the glide home ends by itself";
  EXPECT_EQ(point->transform().position(), point->point1);
  const bc::Vec3 rest = point->transform().position();
  frames(20, kFrame);
  EXPECT_EQ(point->transform().position().x, rest.x);
  EXPECT_EQ(point->transform().position().y, rest.y);
  EXPECT_EQ(seen(), 14.0f);
}

TEST_F(Point, SecondCameraPointRemovesItself) {
  world.create_object("point_Now2")->add_component<move_camePoint>();
  // The frame lets the removal finish; after it the object can no longer be found by name.
  frames(1, kFrame);
  EXPECT_EQ(move_camePoint::instance.get(), point);
  EXPECT_EQ(world.find("point_Now2"), nullptr);
}

}  // namespace
