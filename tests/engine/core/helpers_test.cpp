/*
 * Checks the random and math helpers by the numbers they return, calling them directly without a
 * World. The random tests seed first, because the draws come from state kept between calls.
 * smooth_damp also updates the velocity passed to it, so a test that steps it must carry the same
 * variable from call to call. Most results are compared within a tolerance, but normalising is
 * held to exact bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace bc {
namespace {

TEST(Random, IntegerRangeExcludesUpperFloatIncludesBoth) {
  random::seed(7);
  bool saw_min = false;
  for (int i = 0; i < 2000; ++i) {
    int v = random::range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    saw_min |= v == 0;
    float f = random::range(2.0f, 1.0f);  // reversed bounds are fine
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
  }
  EXPECT_TRUE(saw_min);
  EXPECT_EQ(random::range(5, 5), 5);
  EXPECT_FLOAT_EQ(random::range(1.5f, 1.5f), 1.5f);
  // Starting at the opposite ends lets the first draw replace both. The range 0 to 1 must then be
  // filled to within a thousandth of each end.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    float v = random::value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
}

TEST(Random, OneSeedReplaysTheSameSequence) {
  random::seed(123);
  std::vector<int> a;
  for (int i = 0; i < 50; ++i) a.push_back(random::range(0, 1000));
  random::seed(123);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(random::range(0, 1000), a[static_cast<size_t>(i)]);
}

TEST(MathHelpers, SmoothDampWithZeroFrameTimeKeepsValueAndVelocity) {
  float v = 3.0f;
  EXPECT_FLOAT_EQ(mathf::smooth_damp(1.0f, 5.0f, v, 0.3f, 0.0f), 1.0f);
  // The velocity is an in-out argument, so a step of no time must leave it alone too.
  EXPECT_FLOAT_EQ(v, 3.0f);
  Vec3 vv{1, 0, 0};
  EXPECT_EQ(mathf::smooth_damp(Vec3{0, 0, 0}, Vec3{1, 1, 0}, vv, 0.3f, 0.0f), (Vec3{0, 0, 0}));
}

TEST(MathHelpers, SmoothDampNeverOvershoots) {
  float x = 0, v = 0;
  for (int i = 0; i < 300; ++i) {
    x = mathf::smooth_damp(x, 10.0f, v, 0.2f, 1.0f / 60.0f);
    ASSERT_LE(x, 10.0f);
  }
  EXPECT_NEAR(x, 10.0f, 1e-3);
}

TEST(MathHelpers, MoveTowardsReachesTargetExactlyAndNeverPasses) {
  Vec3 p{0, 0, 0}, target{1, 0, 0};
  int reached_at = -1;
  for (int i = 0; i < 10; ++i) {
    p = Vec3::move_towards(p, target, 0.3f);
    ASSERT_LE(p.x, 1.0f);
    if (reached_at < 0 && p.x == 1.0f) reached_at = i;
  }
  // Steps of 0.3 give 0.3, 0.6 and 0.9; at i = 3 only 0.1 is left, less than a step, so p lands on
  // the target itself.
  EXPECT_EQ(reached_at, 3);
  EXPECT_FLOAT_EQ(mathf::move_towards(0.0f, -1.0f, 5.0f), -1.0f);
}

TEST(MathHelpers, EulerZIsWrappedInto0To360) {
  struct Case {
    float in, out;
  } cases[] = {{0, 0}, {90, 90}, {-90, 270}, {359.5f, 359.5f}, {360, 0}, {725, 5}, {-180, 180}};
  for (const auto& c : cases) {
    float z = Quat::from_z_deg(c.in).z_deg();
    // Angles just either side of the wrap are neighbours: 359.9999 for an expected 0 gives d near
    // 360 and still passes, while the bounds below keep 360 itself out.
    float d = std::fabs(z - c.out);
    EXPECT_TRUE(d < 1e-3f || std::fabs(d - 360) < 1e-3f) << c.in << " -> " << z;
    EXPECT_GE(z, 0.0f);
    EXPECT_LT(z, 360.0f);
    EXPECT_NEAR(Quat::from_z_deg(c.in).euler_deg().z, z, 1e-3);
  }
}

TEST(MathHelpers, VectorEqualityWithinTolerance) {
  EXPECT_EQ((Vec3{1, 2, 3}), (Vec3{1.000001f, 2, 3}));
  EXPECT_FALSE((Vec3{1, 2, 3}) == (Vec3{1.001f, 2, 3}));
}

TEST(MathHelpers, NormalizedQuatHasTheBitsOfDividingByItsLength) {
  // Replays and the physics depend on the exact bits, whatever shortcut normalising takes.
  const Quat cases[] = {
      {},
      {-0.0f, -0.0f, 0.0f, 1.0f},
      {0, 0, std::sin(0.35f), std::cos(0.35f)},
      {0, 0, 0.38268343f, 0.92387953f},
      {0, 0, 0.7071068f, 0.7071068f},
      {0.1f, 0.2f, 0.3f, 0.9f},
      {0, 0, 3, 4},
      {1e-20f, 0, 0, 1e-20f},
      {0, 0, 0, 0},
  };
  for (const Quat& q : cases) {
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Only a length of exactly zero gives the default Quat. The 1e-20 case squares to about 1e-40,
    // tiny but above zero in a float, so it is still divided.
    const Quat want = l > 0 ? Quat{q.x / l, q.y / l, q.z / l, q.w / l} : Quat{};
    const Quat got = q.normalized();
    // Comparing bytes tells -0.0 from 0.0, which == on floats would treat as equal.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << q.x << " " << q.y << " " << q.z << " " << q.w;
  }
}

}  // namespace
}  // namespace bc
