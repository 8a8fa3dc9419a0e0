#include "engine/anim/color_target.h"

#include "engine/core/component.h"

namespace bc {

Component* find_color_component(const GameObject& o) {
  for (const auto& c : o.components())
    if (dynamic_cast<ColorTarget*>(c.get())) return c.get();
  return nullptr;
}

ColorTarget* find_color_target(const GameObject& o) {
  return dynamic_cast<ColorTarget*>(find_color_component(o));
}

}  // namespace bc
