/*
 * Finds the component that carries an object's colour. Components are tried in order, each first
 * as a ColorTarget and then through the registered accessors, so the interface wins when a
 * component offers both.
 */
#include "engine/anim/color_target.h"

#include <vector>

#include "engine/core/component.h"

namespace bc {
namespace {
// A function-local static exists from its first use, so registration works even during static
// initialisation.
std::vector<std::function<Color*(Component&)>>& accessors() {
  static std::vector<std::function<Color*(Component&)>> a;
  return a;
}
}  // namespace

void add_color_access(std::function<Color*(Component&)> access) { accessors().push_back(std::move(access)); }

ColorHandle find_color(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (auto* t = dynamic_cast<ColorTarget*>(c.get())) return {c.get(), t, nullptr};
    for (const auto& access : accessors())
      if (Color* m = access(*c)) return {c.get(), nullptr, m};
  }
  return {};
}

}  // namespace bc
