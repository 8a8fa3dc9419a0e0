#pragma once
// The component type registry: each class registers its name, a factory, its fields (loaded
// from scene and template data by name) and its callable methods (delayed calls, buttons,
// animation events). Register once per process, before loading data:
//
//   bc::types().add<controll_game>("controll_game")
//       .field("speed", &controll_game::speed)
//       .method("addjump", &controll_game::addjump)          // void()
//       .method("clickEndGame", &controll_game::clickEndGame); // void(int)
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"

namespace bc {

struct FieldInfo {
  std::string name;
  std::string type_name;
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component&, int)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  const TypeInfo* base = nullptr;  // fields and methods are inherited from here
  // Called when a component's fields have been read from data, while the rest of its file is
  // still being built (awake comes after the whole file): work that can start early.
  std::function<void(Component&)> loaded;
  // Which per-frame callbacks the type overrides; the World calls only those (a scene holds
  // thousands of renderers and colliders that have none).
  bool has_update = true, has_late_update = true, has_fixed_update = true;
  // Whether it overrides on_became_visible / on_became_invisible: only objects with such a
  // component need the visibility pass to tell them each change as it happens.
  bool has_visibility_callbacks = true;
  // Whether it overrides a collision or trigger callback: contact events skip the others (most
  // components of a crashing body are renderers and colliders).
  bool has_contact_callbacks = true;
  // Whether the registry's look-up by C++ type answers with this one (a class registered under
  // a second name answers with the later): a component made by `create` then needs no look-up.
  bool found_by_type = false;

  [[nodiscard]] const FieldInfo* find_field(std::string_view n) const;
  [[nodiscard]] const MethodInfo* find_method(std::string_view n) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

  template <class C, class F>
  TypeBuilder& field(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_->fields.push_back(
        FieldInfo{name, FieldCodec<F>::type_name(), [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                    FieldCodec<F>::load(static_cast<T&>(c).*member, j, ctx);
                  }});
    return *this;
  }

  template <class C>
  TypeBuilder& method(std::string name, void (C::*fn)()) {
    info_->methods.push_back({std::move(name), [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C>
  TypeBuilder& method(std::string name, void (C::*fn)(int)) {
    info_->methods.push_back({std::move(name), [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); }});
    return *this;
  }
  template <class C>
  TypeBuilder& method(std::string name, void (C::*fn)(bool)) {
    info_->methods.push_back({std::move(name), [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a != 0); }});
    return *this;
  }
  /// A const method called as soon as a component's fields are read from data.
  template <class C>
  TypeBuilder& on_loaded(void (C::*fn)() const) {
    info_->loaded = [fn](Component& c) { (static_cast<const T&>(c).*fn)(); };
    return *this;
  }
  /// Inherit fields and methods of an already registered base class.
  template <class B>
  TypeBuilder& base();

 private:
  TypeInfo* info_;
};

// Whether T overrides a per-frame callback; one the registry cannot see (not public) counts.
using FrameCallback = void (Component::*)();
template <class T>
constexpr bool overrides_update() {
  if constexpr (requires { &T::update; })
    return !std::is_same_v<decltype(&T::update), FrameCallback>;
  else
    return true;
}
template <class T>
constexpr bool overrides_late_update() {
  if constexpr (requires { &T::late_update; })
    return !std::is_same_v<decltype(&T::late_update), FrameCallback>;
  else
    return true;
}
template <class T>
constexpr bool overrides_fixed_update() {
  if constexpr (requires { &T::fixed_update; })
    return !std::is_same_v<decltype(&T::fixed_update), FrameCallback>;
  else
    return true;
}

template <class T>
constexpr bool overrides_visibility_callbacks() {
  if constexpr (requires {
                  &T::on_became_visible;
                  &T::on_became_invisible;
                })
    return !std::is_same_v<decltype(&T::on_became_visible), FrameCallback> ||
           !std::is_same_v<decltype(&T::on_became_invisible), FrameCallback>;
  else
    return true;
}

// Whether T overrides on_collision_enter/exit or on_trigger_enter/exit; one the registry cannot
// see (not public) counts.
template <class T>
constexpr bool overrides_contact_callbacks() {
  if constexpr (requires {
                  &T::on_collision_enter;
                  &T::on_collision_exit;
                  &T::on_trigger_enter;
                  &T::on_trigger_exit;
                })
    return !std::is_same_v<decltype(&T::on_collision_enter), decltype(&Component::on_collision_enter)> ||
           !std::is_same_v<decltype(&T::on_collision_exit), decltype(&Component::on_collision_exit)> ||
           !std::is_same_v<decltype(&T::on_trigger_enter), decltype(&Component::on_trigger_enter)> ||
           !std::is_same_v<decltype(&T::on_trigger_exit), decltype(&Component::on_trigger_exit)>;
  else
    return true;
}

class TypeRegistry {
 public:
  /// Registers T under name; registering a name twice is an error (the second is ignored).
  template <class T>
  TypeBuilder<T> add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& info = add_info(name, std::type_index(typeid(T)));
    if constexpr (std::is_default_constructible_v<T>) {
      info.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    info.has_update = overrides_update<T>();
    info.has_late_update = overrides_late_update<T>();
    info.has_fixed_update = overrides_fixed_update<T>();
    info.has_visibility_callbacks = overrides_visibility_callbacks<T>();
    info.has_contact_callbacks = overrides_contact_callbacks<T>();
    return TypeBuilder<T>(info);
  }

  [[nodiscard]] const TypeInfo* find(std::string_view name) const;
  [[nodiscard]] const TypeInfo* find(std::type_index type) const;
  [[nodiscard]] std::vector<std::string> names() const;

 private:
  TypeInfo& add_info(const std::string& name, std::type_index type);
  // Looked up by views too, without a string made for the look-up; the hash is std::string's.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>, NameHash, std::equal_to<>> by_name_;
  std::unordered_map<std::type_index, TypeInfo*> by_type_;
  TypeInfo scratch_;  // target of a rejected duplicate registration
};

/// The process-wide registry.
[[nodiscard]] TypeRegistry& types();

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::base() {
  static_assert(std::is_base_of_v<B, T>);
  info_->base = types().find(std::type_index(typeid(B)));
  return *this;
}

}  // namespace bc

namespace bc {
template <class T>
T* component_of(GameObject& o) {
  return o.get_component<T>();
}
}  // namespace bc
