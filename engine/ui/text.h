#pragma once
// UI text in DejaVu Sans (regular or bold), laid out in its rectangle: aligned, wrapped at
// word boundaries, several lines, with <color=...> markup. Best fit picks the largest size
// from min_size to max_size at which the text fits the rectangle.
#include <string>

#include "engine/core/math.h"
#include "engine/ui/graphic.h"

namespace bc {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  Text() { color = {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}; }
  std::string text;
  int font_size = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool rich_text = true;
  bool wrap = true;
  bool best_fit = false;
  int min_size = 10;
  int max_size = 40;
  float line_spacing = 1;
  /// A drop shadow drawn first, offset in canvas units (y up); none while its alpha is 0. Keeps
  /// light text readable over bright scenery.
  Color shadow{0, 0, 0, 0};
  Vec2 shadow_offset{3, -3};
};

}  // namespace bc
