#pragma once
// Numbers from data files into C++ numbers without undefined behaviour: a value outside the
// target's range is refused instead of wrapping or converting with undefined results.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>

namespace bc {

/// A double as an integer of type T: only when it is whole and inside T's range.
template <class T>
[[nodiscard]] std::optional<T> whole_number_as(double d) {
  static_assert(std::is_integral_v<T>);
  if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
  // Compared in long double, where every bound of a 64-bit integer is exact.
  const long double v = d;
  if (v < static_cast<long double>(std::numeric_limits<T>::min()) ||
      v > static_cast<long double>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(d);
}

/// A JSON number as an integer of type T: an integer inside T's range, or a float that is
/// whole and inside it. Nullopt for anything else.
template <class T>
[[nodiscard]] std::optional<T> json_integer_as(const nlohmann::json& j) {
  static_assert(std::is_integral_v<T>);
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(u);
  }
  if (j.is_number_integer()) {
    const auto i = j.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max()) return std::nullopt;
    } else {
      if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return std::nullopt;
    }
    return static_cast<T>(i);
  }
  if (j.is_number_float()) return whole_number_as<T>(j.get<double>());
  return std::nullopt;
}

/// A double as a float: nullopt when it is finite but beyond what a float holds.
[[nodiscard]] inline std::optional<float> double_as_float(double d) {
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
}

/// A JSON number as a float, refusing magnitudes a float cannot hold.
[[nodiscard]] inline std::optional<float> json_float(const nlohmann::json& j) {
  if (!j.is_number()) return std::nullopt;
  return double_as_float(j.get<double>());
}

}  // namespace bc
