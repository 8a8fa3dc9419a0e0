#pragma once
// Colour markup in UI text: "<color=red>3</color>", "<color=#FF8800>x</color>",
// "<color=#FF880080>x</color>", nested as deep as wanted. A tag without its partner (an
// unclosed opening tag, a stray closing tag) and an unknown colour are shown as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace bc {

struct TextRun {
  std::string text;
  std::optional<Color> color;  // none: the Text's own colour
  bool operator==(const TextRun&) const = default;
};

/// Splits text into runs of one colour; neighbouring runs of the same colour are joined.
[[nodiscard]] std::vector<TextRun> parse_color_markup(std::string_view text);

/// The plain text the runs show.
[[nodiscard]] std::string strip_color_markup(std::string_view text);

/// A colour name ("red", "lightblue", "grey"/"gray"...) or "#RRGGBB" / "#RRGGBBAA".
[[nodiscard]] std::optional<Color> parse_markup_color(std::string_view value);

}  // namespace bc
