#pragma once
// Short-lived effects of the run: entry k of the run controller's effect list, taken from its
// pool and put at a position. Entries: 0 saw sparks, 1 bullet and bomb burst, 2 part off,
// 3 light impact, 4 wheel dust, 5 impact.
#include "engine/core/math.h"

namespace run_effects {

/// Nothing (no error) when there is no run controller; an error line when the entry is missing.
void place(int entry, bc::Vec3 position);

}  // namespace run_effects
