#pragma once
// Sorting layers: a named, ordered list that decides which renderers draw over which.
// Process-wide, like the physics layers; the game sets its list at start-up.
#include <string>
#include <string_view>
#include <vector>

namespace bc::sorting_layers {

/// Replaces the list, first drawn first. "Default" is put in front when the list lacks it.
void set(std::vector<std::string> names);
[[nodiscard]] const std::vector<std::string>& names();
/// Position of the layer in the list, or -1 when no layer has that name.
[[nodiscard]] int index_of(std::string_view name);
/// Position used for drawing: unknown names draw in "Default" (with one error line per name).
[[nodiscard]] int draw_index(std::string_view name);
/// Changes whenever the list is replaced (lets renderers cache their index).
[[nodiscard]] unsigned generation();

}  // namespace bc::sorting_layers
