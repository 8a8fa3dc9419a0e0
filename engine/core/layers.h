#pragma once
// Physics/visibility layers by name, 0..31. The defaults follow the reference engine's built-in
// layers; the game adds its own ("boxTuong") at start-up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace bc::layers {

/// The layer's index, or -1 when no layer has that name.
[[nodiscard]] int index_of(std::string_view name);
[[nodiscard]] std::string name_of(int index);
/// Names a layer; an index already named is renamed.
void define(int index, std::string name);
/// Mask with the bits of the named layers set; unknown names log an error and add nothing.
[[nodiscard]] uint32_t mask(std::initializer_list<std::string_view> names);

namespace detail {
// Moves whenever a layer is named, so a kept mask knows to be worked out again.
inline constinit uint64_t names_stamp = 1;
}  // namespace detail

/// The mask of a few fixed names, for checks made every frame: matched by name only after a
/// layer is named. While a name is unknown it is matched (and its error logged) on every call.
class NamedMask {
 public:
  template <class... Names>
  constexpr explicit NamedMask(Names... names) : names_{std::string_view(names)...}, count_(sizeof...(Names)) {
    static_assert(sizeof...(Names) <= kMaxNames, "a kept mask holds up to four names");
  }
  [[nodiscard]] uint32_t get() {
    if (stamp_ != detail::names_stamp) work_out();
    return mask_;
  }

 private:
  static constexpr size_t kMaxNames = 4;
  void work_out();
  std::array<std::string_view, kMaxNames> names_{};
  size_t count_ = 0;
  uint32_t mask_ = 0;
  uint64_t stamp_ = 0;
};

}  // namespace bc::layers
