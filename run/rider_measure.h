#pragma once
// The size of a figure as its colliders draw it: used for the run's report.
#include "engine/core/game_object.h"

namespace rider_measure {

/// Top of the highest collider to the bottom of the lowest one, in world units, of every
/// circle and capsule collider under `figure` (the head's circle to the soles in its pose).
[[nodiscard]] float standing_height(const bc::GameObject& figure);

}  // namespace rider_measure
