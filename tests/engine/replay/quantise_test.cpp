// The recorder's rounding avoids library calls; every value must still come out as the library
// rounds it (replay files stay byte for byte the same).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/replay/replay_data.h"
#include "engine/replay/sample_codec.h"

namespace bc::test {
namespace {

// Holds the replay rounding functions to exact equality with plain versions built on the standard
// library. The library_ functions are the reference; the probe values supply ties, their
// neighbours, extremes and a sweep of bit patterns, and the tests feed the same input to both
// sides. Two kinds of rounding are in play: positions, scales and particles send ties to the even
// number, angles and colours send them away from zero.
int32_t library_quantise(float v, float unit) {
  // In the default rounding mode ties go to even: 0.5 gives 0, while 1.5 and 2.5 both give 2. The
  // division is done in double.
  double q = std::nearbyint(static_cast<double>(v) / unit);
  // True only for NaN. It has to be caught before the cast, because the clamp lets NaN through and
  // converting it to an integer is undefined.
  if (!(q == q)) return 0;
  // A double holds both limits exactly; a float would round the upper one up to 2147483648, which
  // no longer fits.
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(q, lo, hi));
}
uint16_t library_turns(double turns) {
  // The mask wraps whole turns: 1.0 becomes 65536 and then 0, and -0.25 becomes -16384 and then
  // 49152.
  return static_cast<uint16_t>(static_cast<int32_t>(std::lround(turns * 65536.0)) & 0xFFFF);
}
uint16_t library_angle(float y, float x) {
  // The angle is rounded to float before the division in double. Working in double throughout
  // could put a near tie on the other side.
  const float angle = std::atan2(y, x);
  return library_turns(angle / (2.0 * kPi));
}
uint32_t library_byte(float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

float from_bits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Ties, their neighbours, the clamp edges and the odd values, then a sweep over bit patterns.
std::vector<float> probe_values() {
  std::vector<float> v = {0.0f,
                          -0.0f,
                          0.5f / 1024,
                          1.5f / 1024,
                          2.5f / 1024,
                          -0.5f / 1024,
                          -1.5f / 1024,
                          -2.5f / 1024,
                          0.5f / 4096,
                          -0.5f / 256,
                          0.5f,
                          1.5f,
                          -2.5f,
                          0.5f / 255,
                          1.5f / 255,
                          254.5f / 255,
                          1.0f,
                          -1.0f,
                          2097151.9f,
                          2097152.0f,
                          -2097152.0f,
                          -2097152.5f,
                          1e30f,
                          -1e30f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max()};
  // Taken before the loop, which appends to the same vector and would never reach a growing end.
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    v.push_back(std::nextafter(v[i], 1e38f));
    v.push_back(std::nextafter(v[i], -1e38f));
  }
  // The counter is 64 bits wide because a 32-bit one would wrap before the limit. A step of 4099
  // also shifts the low 12 bits by 3 each time, where 4096 would leave them at zero; it yields
  // about a million values.
  for (uint64_t b = 0; b < (1ull << 32); b += 4099) v.push_back(from_bits(static_cast<uint32_t>(b)));
  return v;
}

TEST(ReplayRounding, QuantisedPositionsScalesAndParticlesMatchTheLibrary) {
  for (float unit : {replay::kPositionUnit, replay::kScaleUnit, replay::kParticleUnit})
    for (float v : probe_values())
      ASSERT_EQ(replay::quantise(v, unit), library_quantise(v, unit)) << v << " / " << unit;
}

TEST(ReplayRounding, AnglesRoundHalfAwayFromZeroAsTheLibraryDoes) {
  std::vector<double> turns = {0.0,
                               -0.0,
                               0.5,
                               -0.5,
                               0.25,
                               1.5 / 65536,
                               -1.5 / 65536,
                               2.5 / 65536,
                               -2.5 / 65536,
                               0.5 / 65536,
                               -0.5 / 65536,
                               1e20,
                               std::numeric_limits<double>::quiet_NaN()};
  // The bound of 4 takes in all of -pi to pi, and NaN and the infinities fail the comparison.
  for (float v : probe_values())
    if (std::fabs(v) <= 4.0f) turns.push_back(v / (2.0 * kPi));  // as the recorder works out an angle
  for (double t : turns) ASSERT_EQ(replay::quantise_turns(t), library_turns(t)) << t;
}

// Directions on and beside every rounding boundary, at many lengths, the axes and the odd
// vectors, then random bit patterns.
TEST(ReplayRounding, AnglesOfVectorsMatchTheLibrary) {
  std::vector<std::pair<float, float>> v;
  const float odd[] = {0.0f,
                       -0.0f,
                       1.0f,
                       -1.0f,
                       std::numeric_limits<float>::denorm_min(),
                       -std::numeric_limits<float>::denorm_min(),
                       std::numeric_limits<float>::max(),
                       -std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()};
  for (float y : odd)
    for (float x : odd) v.emplace_back(y, x);
  for (int k = -65536; k <= 65536; ++k) {
    // Half a step past k, so the angle sits where rounding tips from one code to the next. The
    // range of k covers two full turns, from -2 pi to 2 pi.
    const double at = (k + 0.5) / 65536.0 * 2.0 * kPi;
    for (float length : {1e-30f, 0.001f, 1.0f, 3.0f, 1e6f}) {
      const float y = static_cast<float>(std::sin(at) * length), x = static_cast<float>(std::cos(at) * length);
      // Sine and cosine have been rounded to float and may miss the boundary slightly, so y is
      // also tried one float step to either side.
      for (float dy : {std::nextafter(y, -1e38f), y, std::nextafter(y, 1e38f)}) v.emplace_back(dy, x);
    }
  }
  std::mt19937 random(7);
  for (int i = 0; i < 1000000; ++i) v.emplace_back(from_bits(random()), from_bits(random()));
  for (auto [y, x] : v) ASSERT_EQ(replay::quantise_angle(y, x), library_angle(y, x)) << y << ", " << x;
}

TEST(ReplayRounding, ColourBytesMatchTheLibrary) {
  for (float v : probe_values()) ASSERT_EQ(replay::colour_byte(v), library_byte(v)) << v;
  // Red is in the top byte and alpha in the lowest. 0.5 × 255 = 127.5 rounds up to 0x80, and 0.25
  // × 255 = 63.75 to 0x40.
  EXPECT_EQ(replay::pack_rgba({1, 0.5f, 0, 0.25f}), 0xFF800040u);
}

}  // namespace
}  // namespace bc::test
