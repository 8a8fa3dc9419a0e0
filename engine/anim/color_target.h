#pragma once
// How clips and tweens reach the colour of an object: its first component that either
// implements ColorTarget or is of a type whose plain colour member was made known with
// add_color_member (SpriteRenderer's is, by register_anim_types; UI graphics need
// bc::add_color_member(&bc::Graphic::color) at start-up, since this room does not link the UI).
#include <functional>

#include "engine/core/math.h"

namespace bc {

class Component;
class GameObject;

/// For components whose colour is more than a member (a change that must update a cache...).
class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  [[nodiscard]] virtual Color target_color() const = 0;
  virtual void set_target_color(Color c) = 0;
};

/// Registers a reader of a component's colour: the member's address for components it knows,
/// null for others.
void add_color_access(std::function<Color*(Component&)> access);

template <class T>
void add_color_member(Color T::*member) {
  add_color_access([member](Component& c) -> Color* {
    auto* t = dynamic_cast<T*>(&c);
    return t ? &(t->*member) : nullptr;
  });
}

/// The colour of one component, found by find_color.
struct ColorHandle {
  Component* component = nullptr;
  ColorTarget* target = nullptr;
  Color* member = nullptr;
  explicit operator bool() const { return component != nullptr; }
  [[nodiscard]] Color get() const { return target ? target->target_color() : *member; }
  void set(Color c) const {
    if (target)
      target->set_target_color(c);
    else
      *member = c;
  }
};

/// The first component of o with a colour; empty when it has none.
[[nodiscard]] ColorHandle find_color(const GameObject& o);

}  // namespace bc
