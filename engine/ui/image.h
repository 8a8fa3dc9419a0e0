#pragma once
// A UI picture: a shape drawn in its colour, or a PNG resource tinted by it. A fill shows
// only part of it (a power bar, a radial timer): horizontal, vertical or radial, by
// fill_amount from 0 to 1, starting at fill_origin.
#include <string>

#include "engine/ui/graphic.h"

namespace bc {

enum class ImageShape { Rect, RoundedRect, Circle };
/// Horizontal origins: 0 left, 1 right. Vertical: 0 bottom, 1 top.
/// Radial (a full turn): 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Graphic {
 public:
  ImageShape shape = ImageShape::Rect;
  std::string sprite;        // resource path of a PNG ("images/coin"); drawn instead of the shape
  float corner_radius = 24;  // canvas units, for rounded_rect
  FillMethod fill_method = FillMethod::None;
  float fill_amount = 1;
  int fill_origin = 0;
  bool fill_clockwise = true;
};

}  // namespace bc
