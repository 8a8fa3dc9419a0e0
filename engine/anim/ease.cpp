/*
 * Computes eased fractions for tweens and looks curves up by name. ease_value settles both ends
 * itself and passes only progress strictly between 0 and 1 to curve(), so the formulas may miss
 * the ends slightly. Many In/Out pairs share one shape: Out is In turned round, and InOut joins
 * two half-size copies.
 */
#include "engine/anim/ease.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/core/math.h"

namespace bc {
namespace {

// Strength of the overshoot: with this value InBack dips to about -0.1 near t = 0.42 before it
// rises.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolic arcs that meet at height 1. Each later branch shifts t to the middle of its arc,
// where the curve is lowest: 0.75, 0.9375 and 0.984375. At t = 1/2.75 the first two branches both
// give 1, so there is no jump.
float out_bounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Plays the In curve at half size, then its mirror image. For a square, t = 0.25 gives 0.125 and t
// = 0.75 gives 0.875. It takes a plain function pointer, so the lambdas passed in cannot capture.
float in_out(float t, float (*in)(float)) { return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2; }
float pow_in(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

float curve(Ease e, float t) {
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return in_out(t, [](float x) { return x * x; });
    case Ease::InCubic:
      return pow_in(t, 3);
    case Ease::OutCubic:
      // The In curve turned round: t = 0.5 gives 1 - 0.125 = 0.875.
      return 1 - pow_in(1 - t, 3);
    case Ease::InOutCubic:
      return in_out(t, [](float x) { return x * x * x; });
    case Ease::InQuart:
      return pow_in(t, 4);
    case Ease::OutQuart:
      return 1 - pow_in(1 - t, 4);
    case Ease::InOutQuart:
      return in_out(t, [](float x) { return x * x * x * x; });
    case Ease::InQuint:
      return pow_in(t, 5);
    case Ease::OutQuint:
      return 1 - pow_in(1 - t, 5);
    case Ease::InOutQuint:
      return in_out(t, [](float x) { return x * x * x * x * x; });
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InExpo:
      // About 0.001 at t = 0, not 0, which is why the ends are handled in ease_value.
      return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack:
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      // Both halves give 0.5 at the middle: u is 1 coming from the left and -1 on the right.
      if (t < 0.5f) {
        float u = 2 * t;
        return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
      }
      float u = 2 * t - 2;
      return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
    }
    case Ease::InElastic:
      return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
      return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
      constexpr float c = 2 * kPi / 4.5f;
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                      : std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c) / 2 + 1;
    }
    case Ease::InBounce:
      return 1 - out_bounce(1 - t);
    case Ease::OutBounce:
      return out_bounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - out_bounce(1 - 2 * t)) / 2 : (1 + out_bounce(2 * t - 1)) / 2;
    case Ease::Spring:
      // At t = 1 the sine's factor vanishes and the last factor becomes 1, so the curve runs into
      // 1.
      return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) * (1 + 1.2f * (1 - t));
    case Ease::Punch:
      // The sine crosses 0 at every fifth of the way while 1 - t shrinks it: 0.9 at t = 0.1, then
      // -0.7 at t = 0.3.
      return (1 - t) * std::sin(5 * kPi * t);
    case Ease::Shake:
      return (1 - t) * std::sin(8 * kPi * t);
  }
  // Each enumerator returns above; this serves only a value cast from outside the enum, which then
  // acts as linear.
  return t;
}

}  // namespace

float ease_end(Ease e) { return (e == Ease::Punch || e == Ease::Shake) ? 0.0f : 1.0f; }

// The first test is written as a negation so that NaN also gives 0 and does not reach the
// formulas.
float ease_value(Ease e, float t) {
  // The ends are exact so that a tween lands on its end value, whatever the formula's rounding.
  if (!(t > 0)) return 0;
  if (t >= 1) return ease_end(e);
  return curve(e, t);
}

std::optional<Ease> ease_from_name(std::string_view name) {
  // The size must match the list: a larger one would silently add entries with an empty name that
  // mean Linear. A new curve needs an entry here as well as a case in curve(). Matching is exact
  // and case-sensitive.
  static constexpr std::array<std::pair<std::string_view, Ease>, 31> kNames{{
      {"linear", Ease::Linear},
      {"easeInQuad", Ease::InQuad},
      {"easeOutQuad", Ease::OutQuad},
      {"easeInOutQuad", Ease::InOutQuad},
      {"easeInCubic", Ease::InCubic},
      {"easeOutCubic", Ease::OutCubic},
      {"easeInOutCubic", Ease::InOutCubic},
      {"easeInQuart", Ease::InQuart},
      {"easeOutQuart", Ease::OutQuart},
      {"easeInOutQuart", Ease::InOutQuart},
      {"easeInQuint", Ease::InQuint},
      {"easeOutQuint", Ease::OutQuint},
      {"easeInOutQuint", Ease::InOutQuint},
      {"easeInSine", Ease::InSine},
      {"easeOutSine", Ease::OutSine},
      {"easeInOutSine", Ease::InOutSine},
      {"easeInExpo", Ease::InExpo},
      {"easeOutExpo", Ease::OutExpo},
      {"easeInOutExpo", Ease::InOutExpo},
      {"easeInBack", Ease::InBack},
      {"easeOutBack", Ease::OutBack},
      {"easeInOutBack", Ease::InOutBack},
      {"easeInElastic", Ease::InElastic},
      {"easeOutElastic", Ease::OutElastic},
      {"easeInOutElastic", Ease::InOutElastic},
      {"easeInBounce", Ease::InBounce},
      {"easeOutBounce", Ease::OutBounce},
      {"easeInOutBounce", Ease::InOutBounce},
      {"easeSpring", Ease::Spring},
      {"punch", Ease::Punch},
      {"easeShake", Ease::Shake},
  }};
  for (const auto& [n, e] : kNames)
    if (n == name) return e;
  return std::nullopt;
}

}  // namespace bc
