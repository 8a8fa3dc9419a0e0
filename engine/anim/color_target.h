#pragma once
// Something with a colour that clips and tweens can drive: a sprite renderer, a UI graphic.
// A component implements it next to Component (class SpriteRenderer : public Component,
// public ColorTarget); animation finds it on an object with find_color_target.
#include "engine/core/math.h"

namespace bc {

class Component;
class GameObject;

class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  [[nodiscard]] virtual Color target_color() const = 0;
  virtual void set_target_color(Color c) = 0;
};

/// The first live component of o that implements ColorTarget, or null.
[[nodiscard]] Component* find_color_component(const GameObject& o);
[[nodiscard]] ColorTarget* find_color_target(const GameObject& o);

}  // namespace bc
