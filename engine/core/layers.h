#pragma once
// Physics/visibility layers by name, 0..31. The defaults follow the reference engine's built-in
// layers; the game adds its own ("boxTuong") at start-up.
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

}  // namespace bc::layers
