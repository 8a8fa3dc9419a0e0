/*
 * Checks the easing functions as pure mappings from progress to value, without a World. Tests that
 * must hold for each curve walk one shared list: exact ends, clamping outside 0 to 1, and no jump
 * close to the ends. Known values, overshoot and the lookup by name are checked for selected
 * curves.
 */
#include <gtest/gtest.h>

#include "engine/anim/ease.h"

namespace bc {
namespace {

// A curve that is not listed here escapes the end and continuity tests, so a new Ease value has to
// be added by hand.
constexpr Ease kAll[] = {Ease::Linear,    Ease::InQuad,     Ease::OutQuad,     Ease::InOutQuad,  Ease::InCubic,
                         Ease::OutCubic,  Ease::InOutCubic, Ease::InQuart,     Ease::OutQuart,   Ease::InOutQuart,
                         Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,  Ease::InSine,     Ease::OutSine,
                         Ease::InOutSine, Ease::InExpo,     Ease::OutExpo,     Ease::InOutExpo,  Ease::InBack,
                         Ease::OutBack,   Ease::InOutBack,  Ease::InElastic,   Ease::OutElastic, Ease::InOutElastic,
                         Ease::InBounce,  Ease::OutBounce,  Ease::InOutBounce, Ease::Spring,     Ease::Punch,
                         Ease::Shake};

TEST(Ease, EndsAreExact) {
  for (Ease e : kAll) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_EQ(ease_value(e, 0), 0.0f);
    // These two swing around the start value and come back to it, so they end on 0.
    bool returns = e == Ease::Punch || e == Ease::Shake;
    EXPECT_EQ(ease_value(e, 1), returns ? 0.0f : 1.0f);
    EXPECT_EQ(ease_value(e, -0.5f), 0.0f) << "clamped below";
    EXPECT_EQ(ease_value(e, 1.5f), ease_value(e, 1)) << "clamped above";
  }
}

// Exact ends could hide a jump beside them. The tolerance leaves room for steep curves: InExpo is
// still about 0.001 near 0.
TEST(Ease, CurvesAreContinuousNearTheirEnds) {
  for (Ease e : kAll) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_NEAR(ease_value(e, 1e-4f), 0.0f, 0.01f);
    EXPECT_NEAR(ease_value(e, 1 - 1e-4f), ease_value(e, 1), 0.01f);
  }
}

struct Mid {
  Ease ease;
  float t;
  float expected;
};

// An InOut curve is its In curve at half size, then mirrored: InOutQuad at 0.25 is half of InQuad
// at 0.5, so 0.125, and at 0.75 it is 1 - 0.125 = 0.875.
TEST(Ease, KnownMidValues) {
  const Mid cases[] = {
      {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},  {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},    {Ease::InSine, 0.5f, 0.2928932f},    {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.5f, 0.5f},       {Ease::InExpo, 0.5f, 0.03125f},      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f}, {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.5f, 0.5f},       {Ease::InElastic, 0.5f, -0.015625f}, {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::InBounce, 0.5f, 0.234375f},   {Ease::InOutBounce, 0.25f, 0.1171875f},
  };
  for (const Mid& c : cases)
    EXPECT_NEAR(ease_value(c.ease, c.t), c.expected, 1e-5f) << "ease " << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(Ease, OvershootingCurvesOvershoot) {
  float spring_max = 0, punch_max = 0;
  // Samples 0.01 to 0.99 leave out the ends, which are fixed.
  for (int i = 1; i < 100; ++i) {
    spring_max = std::max(spring_max, ease_value(Ease::Spring, i / 100.0f));
    punch_max = std::max(punch_max, ease_value(Ease::Punch, i / 100.0f));
  }
  EXPECT_GT(spring_max, 1.0f);
  EXPECT_GT(punch_max, 0.8f);
}

TEST(Ease, NamesMapToCurves) {
  EXPECT_EQ(ease_from_name("easeInCubic"), Ease::InCubic);
  EXPECT_EQ(ease_from_name("linear"), Ease::Linear);
  EXPECT_EQ(ease_from_name("easeOutBack"), Ease::OutBack);
  // An unknown name gives an empty optional and not a default curve.
  EXPECT_FALSE(ease_from_name("easeSideways").has_value());
}

}  // namespace
}  // namespace bc
