// The run camera's zoom controller: the start transition, the blast pulse (alone, replaced and
// overlapping), the late pulse and the zoom-out, each counted in scaled time.
#include <string>

#include "camera/scrpit_Camera.h"
#include "camera_fixture.h"
#include "engine/core/time.h"

namespace {

// The tests call the zoom controller's methods and count frames until the size the player sees
// reaches an expected value. The controller writes the lens size, and drawing a frame carries it
// to the main camera, so a change made by a call is read from the lens at once and from seen()
// after a frame. The pulses and the zoom-out are chains of timed steps that keep their progress in
// addOthor, which is why a second call can replace a chain or run alongside it. Waits are in
// scaled time, so a stopped clock holds them.
class Zoom : public CameraTest {
 protected:
  /// The zoom controller on the run camera, after its start transition when `settle`.
  scrpit_Camera* make_zoom(bool settle = true) {
    zoom = world.create_object("Zoom")->add_component<scrpit_Camera>();
    zoom->cameraGame = lens;
    // 40 frames of 0.02 s are 0.8 s, just past the 0.75 s start transition, so the pulses begin
    // from a steady 14.
    if (settle) frames(40);
    return zoom;
  }

  scrpit_Camera* zoom = nullptr;
};

TEST_F(Zoom, StartSettlesOnFourteenInThreeQuartersOfASecond) {
  camera->orthographic_size = 5;
  lens->orthographic_size = 5;
  make_zoom(false);
  // 1/40 s frames: the start frame and 29 more make 0.75 s.
  frames(15, 1.0 / 40);
  // Half of the 30 frames are done, so half of the 9 units from 5 to 14 are covered: 9.5.
  EXPECT_NEAR(seen(), 5 + 9 * 0.5f, 1e-4);
  // At 29 of 30 frames the size is 5 + 9 * 29 / 30 = 13.7.
  frames(14, 1.0 / 40);
  EXPECT_LT(seen(), 14);
  EXPECT_GT(seen(), 13.6f);
  frames(1, 1.0 / 40);
  EXPECT_EQ(seen(), 14.0f) << "the last size written is exactly the end size";
  frames(10, 1.0 / 40);
  EXPECT_EQ(seen(), 14.0f);
}

TEST_F(Zoom, PulseShowsSixteenAndRelaxesByATenthEveryFiftiethOfASecond) {
  struct Case {
    double dt;
    float time_scale;
    int frames_per_step;  // 0.02 s of scaled time
  } cases[] = {{0.02, 1, 1}, {0.01, 1, 2}, {0.02, 0.3f, 4}};
  make_zoom();
  // At time scale 0.3 a frame adds 0.006 s: three give 0.018, too little for the 0.02 s wait, so
  // the step falls on the fourth. The surplus is not carried over, or some later steps would come
  // after three frames.
  for (const auto& c : cases) {
    const std::string label = "frame " + std::to_string(c.dt) + " s at time scale " + std::to_string(c.time_scale);
    world.set_time_scale(c.time_scale);
    frames(1, c.dt);
    zoom->settingSize();
    EXPECT_EQ(lens->orthographic_size, 16.0f) << label << ": at once";
    for (int step = 1; step <= 20; ++step) {
      // Where a step takes several frames, the size must still be the previous one just before the
      // last of them, which catches a step that comes too early.
      if (c.frames_per_step > 1) {
        frames(c.frames_per_step - 1, c.dt);
        EXPECT_NEAR(seen(), 16 - 0.1f * (step - 1), 1e-4) << label << ", before step " << step;
      }
      frames(1, c.dt);
      EXPECT_NEAR(seen(), 16 - 0.1f * step, 1e-4) << label << ", step " << step;
    }
    EXPECT_EQ(seen(), 14.0f) << label << ": ends on exactly 14";
    frames(10 * c.frames_per_step, c.dt);
    EXPECT_EQ(seen(), 14.0f) << label << ": and stays there";
    EXPECT_LE(zoom->addOthor, 0) << label;
    // Twenty subtractions of 0.1 from 2 may not land exactly on 0, so a small remainder below it
    // is accepted.
    EXPECT_GT(zoom->addOthor, -0.05f) << label;
  }
}

TEST_F(Zoom, PulseStandsStillWhileTimeDoes) {
  make_zoom();
  zoom->settingSize();
  frames(3);
  world.set_time_scale(0);
  frames(100);
  // Three steps before the stop give 16 - 0.3 = 15.7; the 17 steps after it complete the twenty.
  EXPECT_NEAR(seen(), 15.7f, 1e-4);
  world.set_time_scale(1);
  frames(17);
  EXPECT_EQ(seen(), 14.0f);
}

TEST_F(Zoom, SecondPulseBeforeTheFirstStepReplacesIt) {
  make_zoom();
  zoom->settingSize();
  zoom->settingSize();
  frames(10);
  // Two chains running together would already be at 14 after these ten frames.
  EXPECT_NEAR(seen(), 15.0f, 1e-4) << "one chain: ten steps of 0.1";
  frames(10);
  EXPECT_EQ(seen(), 14.0f);
  frames(10);
  EXPECT_EQ(seen(), 14.0f);
}

TEST_F(Zoom, SecondPulseAfterAStepRestartsAtSixteenAndBothChainsRelax) {
  make_zoom();
  zoom->settingSize();
  frames(1);
  EXPECT_NEAR(seen(), 15.9f, 1e-4);
  zoom->settingSize();
  EXPECT_EQ(lens->orthographic_size, 16.0f);
  for (int k = 1; k <= 9; ++k) {
    frames(1);
    EXPECT_NEAR(seen(), 16 - 0.2f * k, 1e-4) << "two steps of 0.1 per 0.02 s, frame " << k;
  }
  // Nine frames of two steps leave 14.2. The tenth brings the size to about 14, and as two chains
  // are stepping, the last step may carry it one tenth beyond.
  frames(1);
  EXPECT_LE(seen(), 14.0f);
  EXPECT_GE(seen(), 13.9f) << "at most one step below 14";
  const float last = seen();
  frames(20);
  EXPECT_EQ(seen(), last) << "both chains have ended";
}

TEST_F(Zoom, LatePulseStartsAStepLaterAndRelaxesEveryFortiethOfASecond) {
  make_zoom();
  zoom->returnCame();
  EXPECT_EQ(lens->orthographic_size, 14.0f) << "nothing changes at once";
  EXPECT_FLOAT_EQ(zoom->addOthor, 2);
  // The wait is 0.025 s, so one frame of 0.02 s is not enough and the step comes with the second;
  // from then on a step takes two frames.
  frames(1);
  EXPECT_EQ(seen(), 14.0f);
  frames(1);
  EXPECT_NEAR(seen(), 15.9f, 1e-4) << "first step after 0.04 s";
  frames(19);
  // 21 frames have passed since the call, which makes ten steps, the first of them the one to
  // 15.9.
  EXPECT_NEAR(seen(), 15.9f - 0.9f, 1e-4);
  frames(20);
  EXPECT_EQ(seen(), 14.0f) << "20 steps, 0.8 s";
  frames(10);
  EXPECT_EQ(seen(), 14.0f);
}

TEST_F(Zoom, ZoomOutGrowsByHalvesToThirtyTwoAndAHalf) {
  make_zoom();
  zoom->returnCameshow();
  EXPECT_EQ(lens->orthographic_size, 14.0f);
  frames(1);
  EXPECT_EQ(seen(), 14.5f);
  frames(9);
  EXPECT_EQ(seen(), 19.0f);
  frames(27);
  // 37 steps of 0.5 add 18.5 to the starting 14.
  EXPECT_EQ(seen(), 32.5f) << "37 steps";
  frames(20);
  EXPECT_EQ(seen(), 32.5f);
}

TEST_F(Zoom, ZoomOutStopEndsItAtItsNextStepAndItCanStartAgain) {
  make_zoom();
  zoom->returnCameshow();
  frames(10);
  ASSERT_EQ(seen(), 19.0f);
  zoom->returnCameshowStop();
  // 18.5 is the full growth, 32.5 - 14, so the chain finds itself finished at its next step and
  // leaves the size at 19.
  EXPECT_FLOAT_EQ(zoom->addOthor, 18.5f);
  frames(20);
  EXPECT_EQ(seen(), 19.0f) << "stays where it was stopped";
  zoom->returnCameshow();
  frames(1);
  // The size jumps from 19 to 14.5 because a new zoom-out counts from 14 again, not from the size
  // on screen.
  EXPECT_EQ(seen(), 14.5f) << "a new zoom-out starts over";
}

TEST_F(Zoom, SecondZoomControllerRemovesItself) {
  scrpit_Camera* first = make_zoom();
  bc::GameObject* spare = world.create_object("Zoom2");
  spare->add_component<scrpit_Camera>();
  // The spare's removal is complete after a frame, while instance still names the first
  // controller.
  frames(1);
  EXPECT_EQ(scrpit_Camera::instance.get(), first);
  EXPECT_EQ(world.find("Zoom2"), nullptr);
}

}  // namespace
