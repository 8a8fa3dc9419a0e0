#pragma once
// Fills plain records from JSON text by field name.
//
// A record type names its fields once, beside its definition:
//
//   struct Bar { int IDCar = 0; std::string int_Point; };
//   struct Foo { std::vector<Bar> listDapAn; float speed = 1; };
//   template <> struct bc::RecordFields<Bar> {
//     static constexpr auto fields =
//         std::make_tuple(bc::field("IDCar", &Bar::IDCar), bc::field("int_Point", &Bar::int_Point));
//   };
//   template <> struct bc::RecordFields<Foo> {
//     static constexpr auto fields =
//         std::make_tuple(bc::field("listDapAn", &Foo::listDapAn), bc::field("speed", &Foo::speed));
//   };
//
// Field types: bool, integers (range-checked), float, double, std::string, std::vector of
// any of these, and records. A key the JSON lacks keeps the field's value; keys the record
// does not name are ignored. A value of the wrong type is an error naming the resource, the
// place inside it ("listDapAn[3].IDCar") and what was expected.
#include <concepts>
#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/checked_number.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/storage/record_fields.h"

namespace bc {

namespace json_record_detail {

/// "string \"abc\"", "number 3.5", "null": what stood where something else was expected.
[[nodiscard]] std::string describe(const nlohmann::json& j);

/// Parses text; on failure nullopt and `error` says where the text went wrong.
[[nodiscard]] std::optional<nlohmann::json> parse(std::string_view text, std::string& error);

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

class Reader {
 public:
  std::string path;   // where the value being read sits, e.g. "listDapAn[3].IDCar"
  std::string error;  // what was expected there and what was found

  template <class T>
  bool read(const nlohmann::json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) return expected("a boolean", j);
      out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
      return read_integer(j, out);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!j.is_number()) return expected("a number", j);
      if constexpr (std::is_same_v<T, float>) {
        auto f = double_as_float(j.get<double>());
        if (!f) return expected("a number within the range of a float", j);
        out = *f;
      } else {
        out = j.get<T>();
      }
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) return expected("a string", j);
      out = j.get_ref<const std::string&>();
    } else if constexpr (is_vector<T>::value) {
      return read_array(j, out);
    } else if constexpr (JsonRecord<T>) {
      return read_record(j, out);
    } else {
      static_assert(sizeof(T) == 0, "field type not supported by the JSON record mapper");
    }
    return true;
  }

 private:
  bool expected(std::string_view what, const nlohmann::json& j) {
    error = log::concat("expected ", what, ", found ", describe(j));
    return false;
  }

  template <class T>
  bool read_integer(const nlohmann::json& j, T& out) {
    using Lim = std::numeric_limits<T>;
    if (j.is_number_unsigned()) {
      auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(Lim::max())) return expected(range_text<T>(), j);
      out = static_cast<T>(v);
    } else if (j.is_number_integer()) {
      auto v = j.get<std::int64_t>();
      if (std::cmp_less(v, Lim::min()) || std::cmp_greater(v, Lim::max())) return expected(range_text<T>(), j);
      out = static_cast<T>(v);
    } else {
      return expected("an integer", j);
    }
    return true;
  }

  template <class T>
  static std::string range_text() {
    using Lim = std::numeric_limits<T>;
    return log::concat("an integer from ", +Lim::min(), " to ", +Lim::max());
  }

  template <class T>
  bool read_array(const nlohmann::json& j, T& out) {
    if (!j.is_array()) return expected("an array", j);
    T items;
    items.reserve(j.size());
    const std::size_t mark = path.size();
    for (std::size_t i = 0; i < j.size(); ++i) {
      path += log::concat("[", i, "]");
      items.emplace_back();
      if (!read(j[i], items.back())) return false;
      path.resize(mark);
    }
    out = std::move(items);
    return true;
  }

  template <class T>
  bool read_record(const nlohmann::json& j, T& out) {
    if (!j.is_object()) return expected("an object", j);
    return std::apply([&](const auto&... f) { return (read_field(j, out, f) && ...); }, RecordFields<T>::fields);
  }

  template <class C, class M>
  bool read_field(const nlohmann::json& j, C& out, const RecordField<C, M>& f) {
    auto it = j.find(f.name);
    if (it == j.end()) return true;
    const std::size_t mark = path.size();
    if (!path.empty()) path += '.';
    path += f.name;
    if (!read(*it, out.*(f.member))) return false;
    path.resize(mark);
    return true;
  }
};

[[nodiscard]] std::string where(std::string_view resource, std::string_view path);

}  // namespace json_record_detail

/// Fills `out` from an already parsed value. On error `out` is unchanged and `*error` (when
/// given) reads "<resource>: at \"<path>\": expected ..., found ...".
template <class T>
bool map_json(const nlohmann::json& j, T& out, std::string_view resource, std::string* error) {
  json_record_detail::Reader r;
  T filled = out;
  if (!r.read(j, filled)) {
    if (error) *error = log::concat(json_record_detail::where(resource, r.path), r.error);
    return false;
  }
  out = std::move(filled);
  return true;
}

/// Fills `out` from JSON text; malformed text is an error like a wrong type.
template <class T>
bool map_json_text(std::string_view text, T& out, std::string_view resource, std::string* error) {
  std::string parse_error;
  auto j = json_record_detail::parse(text, parse_error);
  if (!j) {
    if (error) *error = log::concat(resource, ": malformed JSON: ", parse_error);
    return false;
  }
  return map_json(*j, out, resource, error);
}

/// A record read from a text resource (see bc::resources); nullopt with an error line when
/// the resource is missing or does not fit the record.
template <class T>
[[nodiscard]] std::optional<T> load_record(std::string_view resource_path) {
  auto text = resources::load_text(resource_path);
  if (!text) return std::nullopt;
  T out{};
  std::string error;
  if (!map_json_text(*text, out, resources::strip_ref(resource_path), &error)) {
    resources::report_broken(error);
    return std::nullopt;
  }
  return out;
}

}  // namespace bc
