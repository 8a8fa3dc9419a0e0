#pragma once
// Lays its shown children out as a grid that fits the object's rectangle, whatever the screen
// shape: as many columns as fit (up to max_columns), rows from the top, centred across. When
// even that does not fit, the cells shrink evenly (their content with them, by the children's
// scale) to the largest size at which every cell is shown. Children are `cell` units at full size.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bc {

struct LocalRect;

class GridLayout final : public Component {
 public:
  Vec2 cell{100, 100};
  Vec2 spacing{16, 16};
  int max_columns = 6;

  /// The columns and the scale chosen for `count` cells in a rectangle of `size`.
  struct Fit {
    int columns = 1;
    float scale = 1;
  };
  [[nodiscard]] Fit fit(int count, Vec2 size) const;

  /// Places the shown children with a UIRect inside `rect` (this object's own rectangle);
  /// called by the layout pass before the children are laid out.
  void arrange(const LocalRect& rect);
};

}  // namespace bc
