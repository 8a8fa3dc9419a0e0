#pragma once
// Small value types of the render room: a world-space rectangle and the screen size.
#include <algorithm>

#include "engine/core/math.h"

namespace bc {

/// Axis-aligned rectangle in world units (y up).
struct Rect {
  Vec2 min, max;
  [[nodiscard]] Vec2 centre() const { return (min + max) * 0.5f; }
  [[nodiscard]] Vec2 size() const { return max - min; }
  [[nodiscard]] bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  [[nodiscard]] bool overlaps(const Rect& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
  void expand(Vec2 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
  static Rect around(Vec2 p) { return {p, p}; }
};

/// Drawable size in pixels.
struct ScreenSize {
  int width = 1920, height = 1080;
  bool operator==(const ScreenSize&) const = default;
};

}  // namespace bc
