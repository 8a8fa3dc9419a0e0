/*
 * Draws from one shared 256-bit state, so results depend on the seed and on the order and number
 * of draws. Seeding spreads one 64-bit value over the four state words.
 */
#include "engine/core/random.h"

namespace bc::random {
namespace {
struct State {
  uint64_t seed = 1;
  uint64_t s[4] = {};
} g;

uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// xoshiro256**
uint64_t next64() {
  uint64_t* s = g.s;
  // An all-zero state would yield zeros forever; this also seeds a first draw made before seed().
  if ((s[0] | s[1] | s[2] | s[3]) == 0) seed(g.seed);
  uint64_t result = rotl(s[1] * 5, 7) * 9;
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return result;
}
}  // namespace

void seed(uint64_t sd) {
  g.seed = sd;
  uint64_t x = sd;
  for (auto& v : g.s) v = splitmix(x);
}
uint64_t current_seed() { return g.seed; }
uint32_t next_u32() { return static_cast<uint32_t>(next64() >> 32); }

int range(int min, int max) {
  // Equal bounds consume no draw, so the sequence stays put.
  if (min == max) return min;
  // range(5, 2) gives 3 + 0..2, so 3 to 5.
  if (max < min) return max + 1 + static_cast<int>(next64() % static_cast<uint64_t>(static_cast<int64_t>(min) - max));
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(next64() % span));
}

// 24 bits fit a float exactly, and this divisor makes 1 reachable.
float value() { return static_cast<float>(next64() >> 40) / static_cast<float>((1u << 24) - 1); }

float range(float min, float max) {
  if (min == max) return min;
  return min + (max - min) * value();
}

}  // namespace bc::random
