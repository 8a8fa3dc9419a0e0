#pragma once
// A scene object: name, tag, layer, active flag, transform and components. Objects are owned by
// the World; refer to them with Ref<GameObject> when they may be destroyed.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/live.h"
#include "engine/core/transform.h"

namespace bc {

class Component;
class World;
struct TypeInfo;

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }
  [[nodiscard]] World& world() const { return *world_; }

  [[nodiscard]] bool active_self() const { return active_self_; }
  /// Active itself and every parent active.
  [[nodiscard]] bool active_in_hierarchy() const;
  /// Activation runs creation/enable (and schedules start) below; deactivation runs disable
  /// and stops every routine of the components below.
  void set_active(bool active);
  [[nodiscard]] bool compare_tag(std::string_view t) const { return tag == t; }
  /// Marked by World::destroy and not yet freed.
  [[nodiscard]] bool destroying() const { return destroying_; }
  [[nodiscard]] bool persistent() const { return persistent_; }

  template <class T>
  [[nodiscard]] T* get_component() const;
  template <class T>
  [[nodiscard]] std::vector<T*> get_components() const;
  template <class T>
  [[nodiscard]] T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  [[nodiscard]] std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  template <class T>
  [[nodiscard]] T* get_component_in_parent() const;

  /// Adds a component; on an active object its creation and enable run before this returns.
  /// The first component whose registered type name is type_name; null when none. Lets one
  /// room call another's component by name without a compile-time dependency.
  [[nodiscard]] Component* get_component(std::string_view type_name) const;

  template <class T, class... Args>
  T* add_component(Args&&... args);
  Component* add_component(std::unique_ptr<Component> c);
  /// The same for a component made by made_from.create().
  Component* add_component(std::unique_ptr<Component> c, const TypeInfo& made_from);

  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// How many of its components may hear collision or trigger events (those being destroyed
  /// included): contact events pass over an object with none without visiting its components.
  [[nodiscard]] int contact_listeners() const { return contact_listeners_; }

 private:
  friend class World;
  friend class Transform;
  World* world_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_self_ = true;
  bool destroying_ = false;
  bool persistent_ = false;
  bool ever_active_ = false;
  int contact_listeners_ = 0;
};

}  // namespace bc
