// The two shakes: the blast kick (one at a time, back to where the object was created) and the
// random shake driven by two values that every instance shares and decays.
#include <string>

#include "camera/CameraShake.h"
#include "camera/CameraShake1.h"
#include "camera_fixture.h"
#include "engine/core/random.h"

namespace {

using mycamshake::CameraShake;

// 1/32 s frames and a kick of 0.125 s: the kick ends after exactly four frames.
constexpr double kFrame = 1.0 / 32;

// The tests cover two separate shake components. CameraShake takes a kick through AddShake, eases
// towards shakePos until tweenTime is over, then eases back to basePos; canShake tells whether a
// new kick is accepted. CameraShake1 has no such call: it reads the static shakeDuration and
// shakeAmount in each frame, moves its object inside that radius, and wears the values down.
// Because those two outlive a test's world, the second fixture sets them before and after each
// test.
class Shake : public CameraTest {
 protected:
  CameraShake* make_shake(bc::Vec3 at) {
    bc::GameObject* o = world.create_object("Shake");
    // The position must be set before the component is added, because basePos is taken at that
    // moment.
    o->transform().set_position(at);
    auto* s = o->add_component<CameraShake>();
    s->tweenTime = 0.125f;
    return s;
  }
};

TEST_F(Shake, KickGoesAlongTheUnitDirectionAndEasesBackAfterTweenTime) {
  CameraShake* s = make_shake({2, 1, 0});
  EXPECT_EQ(CameraShake::instance.get(), s);
  EXPECT_EQ(s->basePos, (bc::Vec3{2, 1, 0}));
  frames(3, kFrame);
  ASSERT_TRUE(s->canShake);

  // The direction is brought to length 1 and then scaled by 0.5, so the target is y = 1 + 0.5 =
  // 1.5.
  s->AddShake({0, 3, 0}, 0.5f);  // length 3: the same kick as length 1
  EXPECT_FALSE(s->canShake);
  EXPECT_EQ(s->shakePos, (bc::Vec3{2, 1.5f, 0}));
  // Each frame closes 0.125 of the gap to the kick.
  float gap = 0.5f;
  // The remaining gap shrinks from 0.5 to 0.4375, 0.3828 and 0.3350, which puts y at 1.0625,
  // 1.1172 and 1.1650.
  for (int k = 1; k <= 3; ++k) {
    frames(1, kFrame);
    gap *= 0.875f;
    EXPECT_NEAR(s->transform().position().y, 1.5f - gap, 1e-5) << "frame " << k;
    EXPECT_FALSE(s->canShake);
  }
  // The fourth frame still moves towards the kick, to about 1.207, although the same frame resets
  // shakePos and canShake; the way back starts one frame later.
  frames(1, kFrame);
  gap *= 0.875f;
  const float top = 1.5f - gap;
  EXPECT_NEAR(s->transform().position().y, top, 1e-5);
  EXPECT_TRUE(s->canShake) << "over tweenTime (0.125 s) after the kick";
  EXPECT_EQ(s->shakePos, s->basePos);
  frames(1, kFrame);
  // The way back closes the same 0.125 of the gap in a frame: 1 + 0.207 * 0.875 is about 1.181.
  EXPECT_NEAR(s->transform().position().y, 1 + (top - 1) * 0.875f, 1e-5) << "eased back";
  frames(200, kFrame);
  EXPECT_EQ(s->transform().position(), s->basePos);
  EXPECT_FLOAT_EQ(s->transform().position().x, 2);
}

TEST_F(Shake, SecondKickDuringAShakeIsIgnored) {
  CameraShake* s = make_shake({2, 1, 0});
  frames(1, kFrame);
  s->AddShake({0, 1, 0}, 0.5f);
  frames(2, kFrame);
  const bc::Vec3 pulled_to = s->shakePos;
  s->AddShake({1, 0, 0}, 3.0f);
  EXPECT_EQ(s->shakePos, pulled_to) << "the kick does not grow or turn";
  // With the two frames before the second call this makes four, 0.125 s from the first kick; an
  // end time moved by the second would still lie ahead.
  frames(2, kFrame);
  EXPECT_TRUE(s->canShake) << "the end time does not move";
  frames(200, kFrame);
  EXPECT_EQ(s->transform().position(), (bc::Vec3{2, 1, 0}));
  s->AddShake({1, 0, 0}, 1.0f);
  EXPECT_EQ(s->shakePos, (bc::Vec3{3, 1, 0})) << "once over, the next kick is taken";
}

TEST_F(Shake, ShakeReturnsToWhereItWasCreatedNotWhereTheKickBegan) {
  CameraShake* s = make_shake({2, 1, 0});
  frames(1, kFrame);
  s->transform().set_position({5, 5, 0});
  s->AddShake({0, 1, 0}, 0.5f);
  // The kick is measured from the present position (5, 5), while the rest position stays the (2,
  // 1) taken at creation.
  EXPECT_EQ(s->shakePos, (bc::Vec3{5, 5.5f, 0}));
  frames(300, kFrame);
  EXPECT_EQ(s->transform().position(), (bc::Vec3{2, 1, 0}));
}

TEST_F(Shake, SecondKickShakeRemovesItself) {
  CameraShake* first = make_shake({0, 0, 0});
  bc::GameObject* spare = world.create_object("Shake2");
  spare->add_component<CameraShake>();
  // A frame is stepped so that the removal is complete before the lookup by name.
  frames(1, kFrame);
  EXPECT_EQ(CameraShake::instance.get(), first);
  EXPECT_EQ(world.find("Shake2"), nullptr);
}

class RandomShake : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    // A fixed seed makes the random offsets the same in each run.
    bc::random::seed(17);
    CameraShake1::shakeDuration = 0;
    CameraShake1::shakeAmount = 0.7f;
  }
  void TearDown() override {
    // The values are static, so without this they would carry over into whatever test runs next.
    CameraShake1::shakeDuration = 0;
    CameraShake1::shakeAmount = 0.7f;
    CameraTest::TearDown();
  }
  /// A shake on a child at local (1, 2) of an object at (10, 0).
  CameraShake1* make_shake1(const std::string& name = "cam") {
    bc::GameObject* parent = world.create_object(name + "_rig");
    // With the parent at x = 10 the child's local (1, 2) is (11, 2) in the world, so a shake that
    // mixed up the two spaces would miss originalPos.
    parent->transform().set_position({10, 0, 0});
    bc::GameObject* o = world.create_object(name, &parent->transform());
    o->transform().set_local_position({1, 2, 0});
    return o->add_component<CameraShake1>();
  }
};

TEST_F(RandomShake, ShakesInsideTheRadiusThenHoldsTheObjectAtItsStart) {
  CameraShake1* s = make_shake1();
  EXPECT_EQ(s->camTransform.get(), &s->game_object()) << "its own object when none is set";
  EXPECT_EQ(s->originalPos, (bc::Vec3{1, 2, 0}));
  CameraShake1::shakeDuration = 0.3f;
  bool moved = false;
  for (int i = 0; i < 15; ++i) {
    // The radius is read before the frame because the frame itself lowers it: the first offset may
    // be as large as 0.7, not 0.68.
    const float radius = CameraShake1::shakeAmount;
    frames(1);
    const float off = bc::Vec3::distance(s->transform().local_position(), s->originalPos);
    EXPECT_LE(off, radius + 1e-5) << "frame " << i;
    moved = moved || off > 1e-4;
  }
  EXPECT_TRUE(moved);
  // 15 frames of 0.02 s take 0.3 off, leaving 0.4.
  EXPECT_NEAR(CameraShake1::shakeAmount, 0.7f - 15 * 0.02f, 1e-4) << "decays by the frame time";
  // The remaining 0.4 lasts 20 frames, so 25 are enough to reach zero and have the values clamped
  // there.
  frames(25);
  EXPECT_EQ(CameraShake1::shakeAmount, 0.0f);
  EXPECT_EQ(CameraShake1::shakeDuration, 0.0f);
  EXPECT_EQ(s->transform().local_position(), s->originalPos);
  EXPECT_FLOAT_EQ(s->transform().local_position().x, 1);
  EXPECT_FLOAT_EQ(s->transform().local_position().y, 2);

  CameraShake1::shakeDuration = 1;  // too late: the radius has run out
  frames(1);
  // With no radius left, a whole second of duration is thrown away in a single frame instead of
  // counting down.
  EXPECT_EQ(CameraShake1::shakeDuration, 0.0f);
  EXPECT_EQ(s->transform().local_position(), s->originalPos);
}

TEST_F(RandomShake, RadiusRunsOutWithoutAnyShake) {
  CameraShake1* s = make_shake1();
  // 0.7 / 0.02 is 35 frames. The checks stand at 34 and 36 because rounding may leave a trace at
  // 35, and one more frame gives the clamp to exactly 0.
  frames(34);
  EXPECT_GT(CameraShake1::shakeAmount, 0.0f);
  EXPECT_EQ(s->transform().local_position(), (bc::Vec3{1, 2, 0}));
  frames(2);
  EXPECT_LE(CameraShake1::shakeAmount, 0.0f) << "about 0.7 s after the first frame";
  frames(1);
  EXPECT_EQ(CameraShake1::shakeAmount, 0.0f);
}

TEST_F(RandomShake, InstancesShareAndTogetherDecayTheValues) {
  make_shake1("a");
  make_shake1("b");
  frames(16);
  // Two instances take off 0.04 in a frame, so 16 frames use 0.64 and leave 0.06, which runs out
  // within the next three.
  EXPECT_NEAR(CameraShake1::shakeAmount, 0.7f - 2 * 16 * 0.02f, 1e-4) << "each instance takes its frame time off";
  frames(3);
  EXPECT_EQ(CameraShake1::shakeAmount, 0.0f);
}

TEST_F(RandomShake, ShakesTheObjectItIsGivenAndTakesItsPlaceWhenEnabled) {
  bc::GameObject* target = world.create_object("target");
  target->transform().set_local_position({4, 4, 0});
  bc::GameObject* driver = world.create_object("driver");
  auto* s = driver->add_component<CameraShake1>();
  s->camTransform = target;
  // Switching off and on again makes the component take the start position anew: the target has
  // moved from (4, 4) to (6, 1) in between.
  s->set_enabled(false);
  target->transform().set_local_position({6, 1, 0});
  s->set_enabled(true);
  EXPECT_EQ(s->originalPos, (bc::Vec3{6, 1, 0})) << "taken when enabled";
  CameraShake1::shakeDuration = 0.2f;
  frames(3);
  EXPECT_GT(bc::Vec3::distance(target->transform().local_position(), {6, 1, 0}), 1e-4);
  // The component's own object must stay put when it shakes another one.
  EXPECT_EQ(driver->transform().position(), bc::Vec3{});
  frames(40);
  EXPECT_EQ(target->transform().local_position(), (bc::Vec3{6, 1, 0}));
}

}  // namespace
