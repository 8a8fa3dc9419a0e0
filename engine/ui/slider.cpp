/*
 * Holds a whole number within limits and mirrors it in the fill and the handle. Changes go through
 * set_value(), which updates the picture before it calls listeners.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace bc {

void Slider::set_value(int v, bool notify) {
  // std::clamp needs ordered limits, while min_value may be the larger one.
  const int lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  v = std::clamp(v, lo, hi);
  const bool changed = v != value_;
  value_ = v;
  show();
  if (!changed || !notify) return;
  auto listeners = listeners_;  // a listener may add another
  for (auto& f : listeners) f(value_);
}

void Slider::set_fraction(float f) {
  f = std::clamp(f, 0.0f, 1.0f);
  // From 20 to 70, a fraction of 0.5 gives 20 + 25 = 45.
  set_value(min_value + static_cast<int>(std::lround(f * static_cast<float>(max_value - min_value))));
}

float Slider::fraction() const {
  // Avoids dividing by zero.
  if (max_value == min_value) return 0;
  return static_cast<float>(value_ - min_value) / static_cast<float>(max_value - min_value);
}

void Slider::show() {
  const float f = fraction();
  if (Image* img = fill.get()) img->fill_amount = f;
  if (UIRect* r = handle.get()) {
    r->anchor_min.x = f;
    r->anchor_max.x = f;
  }
}

}  // namespace bc
