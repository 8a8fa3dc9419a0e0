#pragma once
// Outline helpers for polygon colliders.
#include <vector>

#include "engine/core/math.h"

namespace bc::polygon {

/// Positive for an anticlockwise outline.
[[nodiscard]] float signed_area(const std::vector<Vec2>& pts);
[[nodiscard]] bool is_convex(const std::vector<Vec2>& pts);
[[nodiscard]] Vec2 centroid(const std::vector<Vec2>& pts);
/// Convex hull, anticlockwise.
[[nodiscard]] std::vector<Vec2> convex_hull(std::vector<Vec2> pts);
/// Splits a simple outline (either winding) into convex anticlockwise parts that cover it exactly:
/// ear clipping, then merging neighbours while the result stays convex. Empty when the outline is
/// not a simple polygon (the caller falls back to the hull).
[[nodiscard]] std::vector<std::vector<Vec2>> convex_parts(const std::vector<Vec2>& outline);

}  // namespace bc::polygon
