#pragma once
// Base of every game and engine component. Override only the callbacks you need.
// Order within a frame and the lifecycle rules are those of the World (world.h).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace bc {

struct Collision;
class Collider;
struct TypeInfo;

class Component : public Object {
 public:
  ~Component() override = default;

  [[nodiscard]] GameObject& game_object() const { return *owner_; }
  [[nodiscard]] Transform& transform() const { return owner_->transform(); }
  [[nodiscard]] World& world() const { return owner_->world(); }
  [[nodiscard]] const std::string& name() const { return owner_->name; }
  [[nodiscard]] const std::string& tag() const { return owner_->tag; }
  [[nodiscard]] bool compare_tag(std::string_view t) const { return owner_->tag == t; }

  [[nodiscard]] bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  /// Enabled and its object active in the hierarchy.
  [[nodiscard]] bool is_active_and_enabled() const;
  /// The registered type (name, fields, methods); null for unregistered classes.
  [[nodiscard]] const TypeInfo* type_info() const { return type_; }
  /// Destroyed this frame and waiting to be freed.
  [[nodiscard]] bool destroying() const { return destroying_; }

  // Lifecycle callbacks.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void fixed_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

  // Event callbacks.
  virtual void on_collision_enter(const Collision&) {}
  virtual void on_collision_exit(const Collision&) {}
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  /// force: the force the joint applied in the step that broke it. The joint still exists here.
  virtual void on_joint_break(float force) {}
  virtual void on_became_invisible() {}
  virtual void on_became_visible() {}
  /// The pointer's primary button went down on this object's collider.
  virtual void on_pointer_tap() {}
  virtual void on_particle_system_stopped() {}

  // Routines: owned by this component, stopped when its object is deactivated or destroyed.
  RoutineHandle start_routine(Routine r);
  void stop_routine(RoutineHandle h) { h.stop(); }
  void stop_all_routines();

  // Delayed calls of a registered method by name, in scaled time.
  void invoke(std::string_view method, float delay);
  void invoke_repeating(std::string_view method, float delay, float rate);
  void cancel_invoke(std::string_view method);
  void cancel_invoke();
  [[nodiscard]] bool is_invoking(std::string_view method) const;
  /// Calls a registered method now; false (and an error line) when this type has none by that name.
  bool call(std::string_view method, int arg = 0);

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_enabled_ = false;  // on_enable ran and on_disable not since
  bool started_ = false;
  bool start_pending_ = false;
  bool destroying_ = false;
};

// Whether a component is a T. The answer depends on its type alone, so a cast is made once per
// type met (a game has a few dozen) and its answer kept in a small table hashed by the type's
// address; a slot taken by another type is simply asked again.
template <class T>
bool is_a(const Component& c) {
  const std::type_info& type = typeid(c);
  struct Slot {
    const std::type_info* type = nullptr;
    bool yes = false;
  };
  thread_local std::array<Slot, 32> slots;
  Slot& slot = slots[(reinterpret_cast<uintptr_t>(&type) >> 4) & (slots.size() - 1)];
  if (slot.type != &type) slot = {&type, dynamic_cast<const T*>(&c) != nullptr};
  return slot.yes;
}

// The component as a T, or null, without a cast's walk of the class tree on every lookup
// (lookups run many times a frame). No type derives from a final T, so its exact type answers.
template <class T>
T* component_as(Component* c) {
  if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>)
    return c;
  else if constexpr (std::is_final_v<T>)
    return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else if constexpr (std::is_base_of_v<Component, T>)
    return is_a<T>(*c) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

template <class T>
T* GameObject::get_component() const {
  for (const auto& c : components_)
    if (auto* t = component_as<T>(c.get()); t && !c->destroying_) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = component_as<T>(c.get()); t && !c->destroying_) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy()) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (GameObject* child : transform_.children())
    if (T* t = child->get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
  std::vector<T*> out;
  if (!include_inactive && !active_in_hierarchy()) return out;
  for (T* t : get_components<T>()) out.push_back(t);
  for (GameObject* child : transform_.children())
    for (T* t : child->get_components_in_children<T>(include_inactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::get_component_in_parent() const {
  for (const GameObject* o = this; o; o = o->transform_.parent() ? &o->transform_.parent()->game_object() : nullptr)
    if (T* t = o->get_component<T>()) return t;
  return nullptr;
}

template <class T, class... Args>
T* GameObject::add_component(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  add_component(std::move(c));
  return raw;
}

}  // namespace bc
