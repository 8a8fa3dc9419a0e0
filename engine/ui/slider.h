#pragma once
// A horizontal value control (a volume, say) from min_value to max_value. It lives on an object
// with a Button, so it takes presses and the focus as a button does: pressed or dragged, the
// value follows the pointer across the object's rectangle; focused, Left/Right (or the d-pad)
// step it by `step` instead of moving the focus. `fill` (a horizontal fill image) shows the
// value, `handle` (a child rectangle) is moved along to it.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/live.h"

namespace bc {

class Image;
class UIRect;

class Slider : public Component {
 public:
  int min_value = 0;
  int max_value = 100;
  int step = 10;
  Ref<Image> fill;
  Ref<UIRect> handle;

  [[nodiscard]] int value() const { return value_; }
  /// Sets the value (clamped) and shows it; listeners hear it when it changed and notify is set.
  void set_value(int v, bool notify = true);
  /// One step up (+1) or down (-1).
  void step_by(int direction) { set_value(value_ + direction * step); }
  /// The value at a fraction (0 left, 1 right) of the track, rounded to a whole number.
  void set_fraction(float f);
  [[nodiscard]] float fraction() const;

  void add_change_listener(std::function<void(int)> f) { listeners_.push_back(std::move(f)); }

  void awake() override { show(); }

 private:
  void show();
  int value_ = 100;
  std::vector<std::function<void(int)>> listeners_;
};

}  // namespace bc
