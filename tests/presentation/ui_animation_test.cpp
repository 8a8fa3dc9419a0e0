// UIAnimation's kinds on small objects, and the frame-rate figures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "presentation/FPSDisplay.h"
#include "presentation/UIAnimation.h"
#include "support/game_test_env.h"

namespace {

// Holds one animated object at a time: make() points obj and image at the newest one, and alpha()
// reads that image.
class Anim : public ::testing::Test {
 protected:
  void SetUp() override { game_test::reset_environment(); }

  /// An inactive object with an image and the component; activate() starts it.
  UIAnimation* make(UIAnim kind, const char* name = "thing") {
    obj = world.create_object(name);
    // Deactivated before the component is added, so a test can fill in its fields before the
    // animation starts and reads them.
    obj->set_active(false);
    image = obj->add_component<bc::Image>();
    auto* a = obj->add_component<UIAnimation>();
    a->type = kind;
    return a;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step_frame(1.0 / 60);
  }
  float alpha() const { return image->color.a; }

  bc::World world;
  bc::GameObject* obj = nullptr;
  bc::Image* image = nullptr;
};

// RunningAnimByControll is given numbers that start no animation. Each must still end the looping
// rotation already under way.
TEST_F(Anim, KindsThatStartNothingStillStopTheRunningOne) {
  for (int kind : {18, 19, 99}) {
    SCOPED_TRACE(kind);
    UIAnimation* a = make(UIAnim::rotate);
    a->isLoop = true;
    a->speedMove = 3;
    obj->set_active(true);
    frames(5);
    const bc::Quat turned = obj->transform().rotation();
    // Shows that the object really was turning; without this, the unchanged angle below would
    // prove nothing.
    EXPECT_GT(std::fabs(turned.euler_deg().z), 1.0f);
    a->RunningAnimByControll(kind);
    frames(5);
    EXPECT_NEAR(obj->transform().rotation().euler_deg().z, turned.euler_deg().z, 1e-3f) << "rotation stopped";
    // The next round makes a new object and overwrites obj, so this one is removed while it can
    // still be reached.
    world.destroy(obj);
    frames(1);
  }
}

// With timeAlive 2, each direction has 1 s for a full alpha of 1. Going from 1 to 0.3 takes 0.7 /
// 0.02 = 35 steps, or 0.7 s, and the way back takes as long.
TEST_F(Anim, FadeInOutGoesDownToTheFloorAndBack) {
  UIAnimation* a = make(UIAnim::fade_in_out);
  a->valueScale = 0.3f;
  a->timeAlive = 2;
  obj->set_active(true);
  // 50 physics steps a second; each step moves 0.02 / 1 = 0.02 of alpha.
  double t_low = -1, t_back = -1, t = 0;
  float lowest = 1;
  // Ends as soon as alpha is back at the top, or after 2 s if it never gets there.
  for (int i = 0; i < 120 && t_back < 0; ++i) {
    frames(1);
    t += 1.0 / 60;
    lowest = std::min(lowest, alpha());
    if (t_low < 0 && alpha() <= 0.3f) t_low = t;
    if (t_low >= 0 && alpha() >= 0.999f) t_back = t;
  }
  EXPECT_LE(lowest, 0.3f);
  // Alpha may pass the floor by about one step of 0.02, but no further.
  EXPECT_GT(lowest, 0.25f);
  EXPECT_NEAR(t_low, 0.7, 0.05);
  EXPECT_NEAR(t_back - t_low, 0.7, 0.05);
}

TEST_F(Anim, ChildrenInARowOneAfterAnother) {
  UIAnimation* a = make(UIAnim::move_child_horizontal, "row");
  a->timeExtra = 0.5f;
  a->speedMove = 1000;
  auto* left = world.create_object("left", &obj->transform());
  auto* right = world.create_object("right", &obj->transform());
  // An odd starting place, so that the reset to posStart on activation can be seen.
  left->transform().set_local_position({50, 9, 0});
  obj->set_active(true);
  EXPECT_EQ(left->transform().local_position(), bc::Vec3{}) << "every child starts at posStart";
  // 25 frames are 0.42 s, still inside the 0.5 s wait. Ten more make 0.58 s, when the left child
  // is on its way.
  frames(25);
  EXPECT_EQ(left->transform().local_position(), bc::Vec3{}) << "waits timeExtra first";
  frames(10);
  EXPECT_LT(left->transform().local_position().x, 0.0f);
  EXPECT_EQ(right->transform().local_position(), bc::Vec3{}) << "the second waits for the first";
  frames(40);
  // Two children end up 310 apart and centred on the parent, at -155 and 155.
  EXPECT_EQ(left->transform().local_position(), (bc::Vec3{-155, 0, 0}));
  EXPECT_EQ(right->transform().local_position(), (bc::Vec3{155, 0, 0}));
}

TEST_F(Anim, StampGrowsShrinksShakesAndRests) {
  UIAnimation* a = make(UIAnim::stamp);
  a->valueScale = 0.5f;
  obj->set_active(true);
  EXPECT_NEAR(obj->transform().local_scale().x, 1.5f, 1e-5f);
  // Each frame takes off 10 / 60 = 0.167, so the extra 0.5 is gone after three frames and the
  // fourth leaves a margin.
  frames(4);  // 10 × dt a frame: back within 0.05 s
  EXPECT_NEAR(obj->transform().local_scale().x, 1.0f, 1e-5f);
  float widest = 0;
  for (int i = 0; i < 12; ++i) {
    frames(1);
    float z = obj->transform().rotation().euler_deg().z;
    // Angles are reported from 0 to 360, so a small turn the other way reads as, say, 359.5.
    // Subtracting 360 makes it -0.5 before the widest swing is taken.
    if (z > 180) z -= 360;
    widest = std::max(widest, std::fabs(z));
  }
  EXPECT_LE(widest, 1.0f + 1e-4f);
  frames(30);
  EXPECT_NEAR(obj->transform().rotation().euler_deg().z, 0.0f, 1e-4f) << "rests at angle 0";
}

TEST_F(Anim, PopUpOverAPausedGameComesToRestAtItsSize) {
  // The pause panel pops in while the time scale is 0: the overshoot must still settle.
  bc::Time::set_time_scale(0.0f);
  UIAnimation* a = make(UIAnim::scaleFrom2);
  a->valueScale = 0.8f;
  a->timeAlive = 0.3f;
  obj->set_active(true);
  // Checked before any frame has run: activation itself must set the small size, or the panel
  // would flash at full size.
  EXPECT_LT(obj->transform().local_scale().x, 0.9f) << "starts small";
  float largest = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    largest = std::max(largest, obj->transform().local_scale().x);
  }
  EXPECT_GT(largest, 1.0f) << "it overshoots on the way";
  EXPECT_NEAR(obj->transform().local_scale().x, 1.0f, 1e-5f) << "and rests at its own size";
  // The time scale is static and outlives this world, so it is put back for later tests.
  bc::Time::set_time_scale(1.0f);
}

// 2048 / 1536 is 1.33 and moves y from posStart's 20 to 220. 1920 / 1080 is 1.78 and gives
// posStart itself. The portrait ratio of 0.56 matches no rule, so postOne keeps its 7s.
TEST_F(Anim, ScreenRatioRuleOfTheTwoNamedObjects) {
  struct Case {
    const char* name;
    float w, h;
    bc::Vec3 post;
  } cases[] = {
      {"Panel_Leftxx", 2048, 1536, {10, 220, 0}},  // 4:3
      {"xemvideoxx", 1920, 1080, {10, 20, 0}},     // 16:9
      {"Panel_Leftxx", 1080, 1920, {7, 7, 7}},     // portrait: none of the tests, unchanged
      {"other", 2048, 1536, {7, 7, 7}},            // other names never
  };
  for (const Case& c : cases) {
    UIAnimation* a = make(UIAnim::move_to_local, c.name);
    a->posStart = {10, 20, 0};
    a->postOne = {7, 7, 7};
    if (a->name() == "Panel_Leftxx" || a->name() == "xemvideoxx") a->apply_screen_ratio(c.w, c.h);
    EXPECT_EQ(a->postOne, c.post) << c.name << " " << c.w << "x" << c.h;
  }
}

TEST_F(Anim, EdgeCasesThatEndAtOnceOrAreRefused) {
  UIAnimation* sv = make(UIAnim::scale_vibrate);
  sv->isLoop = false;
  obj->set_active(true);
  frames(10);
  EXPECT_EQ(obj->transform().local_scale(), bc::Vec3::one()) << "scale_vibrate without isLoop changes nothing";
  EXPECT_EQ(obj->transform().rotation().euler_deg().z, 0.0f);

  // make() replaces obj and image, so alpha() below reads the Badge. With a timeAlive of zero the
  // fade is refused: the image stays opaque and the error names the object.
  UIAnimation* bad = make(UIAnim::fade_out, "Badge");
  bad->timeAlive = 0;
  obj->set_active(true);
  frames(3);
  EXPECT_EQ(alpha(), 1.0f);
  // Calling back() on an empty list is undefined, so the test has to stop here if nothing was
  // logged.
  ASSERT_FALSE(bc::log::errors().empty());
  EXPECT_NE(bc::log::errors().back().find("\"Badge\""), std::string::npos) << bc::log::errors().back();
}

TEST_F(Anim, DeactivatingLeavesItHalfFadedAndReactivatingRestarts) {
  UIAnimation* a = make(UIAnim::move_and_fade_out);
  a->posTarget = {0, 0, 0};
  obj->set_active(true);
  // 15 frames are 0.25 s, which at 2 per second takes alpha to about 0.5.
  frames(15);  // at the target at once: fading 2 per second
  const float half = alpha();
  EXPECT_GT(half, 0.0f);
  EXPECT_LT(half, 1.0f);
  obj->set_active(false);
  frames(10);
  EXPECT_EQ(alpha(), half);
  obj->set_active(true);
  frames(1);
  // One frame after a restart alpha is about 0.97. Had the fade resumed, it would be below the
  // half value.
  EXPECT_GT(alpha(), half) << "restarted from alpha 1";
}

TEST(FrameRate, DisplayTextAndSize) {
  EXPECT_EQ(FPSDisplay::format(0.02f), "20.0 ms (50 fps)");
  EXPECT_EQ(FPSDisplay::format(1.0f / 60), "16.7 ms (60 fps)");
  // Two hundredths of the screen height, rounded down: 21.6 becomes 21 and 14.4 becomes 14.
  EXPECT_EQ(FPSDisplay::label_height(1080), 21);
  EXPECT_EQ(FPSDisplay::label_height(720), 14);
  // A measured 0 keeps the old figure, which is 9 here so that it cannot be mistaken for one of
  // the results 0, 1 and 2.
  struct Case {
    int measured, old, figure;
  } cases[] = {{60, 9, 1}, {100, 9, 0}, {35, 9, 2}, {0, 9, 9}};
  for (const Case& c : cases) EXPECT_EQ(FPSComponent::figure(c.measured, c.old), c.figure) << c.measured;
}

TEST(FrameRate, SmoothingSettlesOnASteadyFiftyFramesASecond) {
  game_test::reset_environment();
  bc::World world;
  auto* fps = world.create_object("FPS")->add_component<FPSDisplay>();
  // Six seconds of equal steps let the smoothed value settle. Comparing the text allows for a
  // remainder too small to show.
  for (int i = 0; i < 300; ++i) world.step_frame(0.02);
  EXPECT_EQ(FPSDisplay::format(fps->deltaTime), "20.0 ms (50 fps)");
}

}  // namespace
