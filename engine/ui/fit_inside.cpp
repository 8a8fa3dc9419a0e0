/*
 * Lays the object out at its parent's size divided by a scale, then applies that scale, so it
 * still covers the parent.
 */
#include "engine/ui/fit_inside.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/ui/ui_rect.h"

namespace bc {

float FitInside::scale_for(Vec2 parent) const {
  float s = 1;
  if (min_size.x > 0 && parent.x > 0) s = std::min(s, parent.x / min_size.x);
  if (min_size.y > 0 && parent.y > 0) s = std::min(s, parent.y / min_size.y);
  return s;
}

void FitInside::fit(const LocalRect& parent) {
  auto* r = game_object().get_component<UIRect>();
  if (!r) return;
  const float s = scale_for(parent.size);
  r->anchor_min = r->anchor_max = {0.5f, 0.5f};
  r->pivot = {0.5f, 0.5f};
  r->anchored_position = {0, 0};
  // A 1440 × 1080 parent with the default min_size gives s = 0.75 and size 1920 × 1440.
  r->size = parent.size * (1.0f / s);
  transform().set_local_scale({s, s, 1});
}

}  // namespace bc
