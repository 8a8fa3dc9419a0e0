#pragma once
// Random numbers: one seed makes a whole run reproducible. Integer ranges exclude the upper
// bound; float ranges include both. Own generator and mappings, so results do not depend on
// the standard library's distributions.
#include <cstdint>

namespace bc::random {

void seed(uint64_t s);
[[nodiscard]] uint64_t current_seed();
/// [min, max); min when max == min; for max < min, (max, min].
[[nodiscard]] int range(int min, int max);
/// [min, max], either order; min when equal.
[[nodiscard]] float range(float min, float max);
/// [0, 1].
[[nodiscard]] float value();
[[nodiscard]] uint32_t next_u32();

}  // namespace bc::random
