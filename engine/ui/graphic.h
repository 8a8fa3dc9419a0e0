#pragma once
// Something the UI draws (an Image or a Text): a colour and whether it catches the pointer.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bc {

class Graphic : public Component {
 public:
  Color color = Color::white();
  /// Catches the pointer, so a button on it or above it can take the press.
  bool raycast_target = true;

  /// A multiplier set by a button's press and disabled states, kept apart from color.
  Color tint = Color::white();
  /// color × tint.
  [[nodiscard]] Color shown_color() const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  }
};

}  // namespace bc
