/*
 * Chooses, at compile time from a field's C++ type, how its JSON value is checked and stored and
 * what the type is called. Simple types convert on the spot, lists and arrays hand each item to
 * the item type's own codec, and a non-null Ref only queues itself in the LoadContext. Bad input
 * goes to ctx.fail, which throws, so the lines after such a call can rely on the check. Fields
 * holding a Ref must stay at their addresses until the queue has run.
 */
#pragma once
// How each field type is read from scene and template data. References to objects
// ("#Path/To/Object") are resolved after the whole file has been built.
#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/checked_number.h"
#include "engine/core/load_context.h"
#include "engine/core/live.h"
#include "engine/core/math.h"
#include "engine/core/template_ref.h"

namespace bc {

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::string type_name() { return "int"; }
  static void load(T& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail("an integer");
    // A whole float counts too: 3.0 loads as 3, while 3.5, or 300 for an 8-bit unsigned field, is
    // refused.
    auto v = json_integer_as<T>(j);
    if (!v) {
      ctx.fail("a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
               std::to_string(std::numeric_limits<T>::max()));
    }
    out = *v;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static std::string type_name() { return "enum"; }
  static void load(T& out, const nlohmann::json& j, LoadContext& ctx) {
    // A float is refused even when whole, such as 2.0. The range tested is that of the underlying
    // type, not the list of enumerators.
    auto v = j.is_number_integer() ? json_integer_as<std::underlying_type_t<T>>(j) : std::nullopt;
    if (!v) ctx.fail("an integer (enum value)");
    out = static_cast<T>(*v);
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string type_name() { return "float"; }
  static void load(T& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail("a number");
    // 1e39 fits a double but not a float, whose limit is about 3.4e38, so float goes through the
    // range check.
    if constexpr (std::is_same_v<T, float>) {
      auto v = json_float(j);
      if (!v) ctx.fail("a number within the range of a float");
      out = *v;
    } else {
      out = j.get<T>();
    }
  }
};

template <>
struct FieldCodec<bool> {
  static std::string type_name() { return "bool"; }
  static void load(bool& out, const nlohmann::json& j, LoadContext& ctx) {
    // Integers count as well, 0 being false and others true; a float such as 1.0 is refused.
    if (j.is_boolean())
      out = j.get<bool>();
    else if (j.is_number_integer())
      out = j.get<std::int64_t>() != 0;
    else
      ctx.fail("true or false");
  }
};

template <>
struct FieldCodec<std::string> {
  static std::string type_name() { return "string"; }
  static void load(std::string& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("a string");
    out = j.get_ref<const std::string&>();
  }
};

template <>
struct FieldCodec<Vec2> {
  static std::string type_name() { return "vec2"; }
  static void load(Vec2& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<Vec3> {
  static std::string type_name() { return "vec3"; }
  static void load(Vec3& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<Quat> {
  static std::string type_name() { return "rotation"; }
  /// A number is degrees about z; [x, y, z] are Euler degrees.
  static void load(Quat& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<Color> {
  static std::string type_name() { return "color"; }
  /// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
  static void load(Color& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<TemplateRef> {
  static std::string type_name() { return "template"; }
  static void load(TemplateRef& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<nlohmann::json> {
  static std::string type_name() { return "json"; }
  // No shape is checked, so a field of this type takes any JSON value, null included.
  static void load(nlohmann::json& out, const nlohmann::json& j, LoadContext&) { out = j; }
};

/// Looks up a component of type T on an object (defined in world.cpp's neighbourhood).
template <class T>
T* component_of(GameObject& o);

template <class T>
struct FieldCodec<Ref<T>> {
  static std::string type_name() { return "ref"; }
  static void load(Ref<T>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    // The path handed on is a view into this string, so the JSON must stay alive until
    // run_deferred; until then `out` keeps its earlier value.
    const std::string* text = j.is_string() ? &j.get_ref<const std::string&>() : nullptr;
    if (!text || text->empty() || (*text)[0] != '#') ctx.fail("a reference \"#Path/To/Object\" or null");
    // Resolved once the whole file is built.
    ctx.defer_reference(std::string_view(*text).substr(1), &out, [](void* target, GameObject& o) {
      // The target comes back as void*; the cast holds because the lambda is queued together with
      // the address of a Ref<T>.
      auto& ref = *static_cast<Ref<T>*>(target);
      if constexpr (std::is_same_v<T, GameObject>) {
        ref = Ref<T>(&o);
      } else {
        T* c = component_of<T>(o);
        // run_deferred turns false into a LoadError that gives the place and the object.
        if (!c) return false;
        ref = Ref<T>(c);
      }
      return true;
    });
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string type_name() { return "list of " + FieldCodec<T>::type_name(); }
  static void load(std::vector<T>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.fail("an array");
    // The former contents go, and the list must keep its size until run_deferred, as a Ref item is
    // queued by its address.
    out.clear();
    out.resize(j.size());  // stable addresses before deferred references are taken
    for (size_t i = 0; i < j.size(); ++i) {
      // Puts the index on the path, so a bad third item is reported at "[2]".
      LoadContext::Scope s(ctx, LoadContext::Index{i});
      FieldCodec<T>::load(out[i], j[i], ctx);
    }
  }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
  static std::string type_name() { return "array of " + FieldCodec<T>::type_name(); }
  static void load(std::array<T, N>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() > N) ctx.fail("an array of at most " + std::to_string(N) + " items");
    // A shorter list is accepted: 2 items for N = 4 set the first two and leave the last two as
    // they were.
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::Scope s(ctx, LoadContext::Index{i});
      FieldCodec<T>::load(out[i], j[i], ctx);
    }
  }
};

}  // namespace bc
