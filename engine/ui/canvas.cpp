#include "engine/ui/canvas.h"

#include <cmath>

namespace bc {

float Canvas::scale_for(Vec2 screen) const {
  if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float lw = std::log2(screen.x / reference_resolution.x);
  float lh = std::log2(screen.y / reference_resolution.y);
  float m = mathf::clamp01(match);
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size_for(Vec2 screen) const {
  float s = scale_for(screen);
  return {screen.x / s, screen.y / s};
}

}  // namespace bc
