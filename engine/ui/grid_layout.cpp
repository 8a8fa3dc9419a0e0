/*
 * Chooses a column count and scale in fit(), then arrange() writes anchors, size, position and
 * scale into each shown child's UIRect. Columns never drop below 1, even with no cells, because
 * arrange() divides by them.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/transform.h"
#include "engine/ui/ui_rect.h"

namespace bc {

GridLayout::Fit GridLayout::fit(int count, Vec2 size) const {
  Fit best;
  best.scale = 0;
  if (count <= 0) return {1, 1};
  const float pitch_x = cell.x + spacing.x, pitch_y = cell.y + spacing.y;
  if (pitch_x <= 0 || pitch_y <= 0) return {1, 1};
  // The designed column count wins while it fits at full size; fewer columns come next.
  for (int cols = std::max(1, std::min(max_columns, count)); cols >= 1; --cols) {
    const int rows = (count + cols - 1) / cols;
    // A row has one gap fewer than cells, so one spacing is added to the width before dividing by
    // whole pitches.
    const float across = (size.x + spacing.x) / (static_cast<float>(cols) * pitch_x);
    const float down = (size.y + spacing.y) / (static_cast<float>(rows) * pitch_y);
    const float s = std::clamp(std::min(across, down), 0.0f, 1.0f);
    // The margin lets the larger column count win ties. Seven default cells in 500 × 300 score
    // about 0.74 at six columns, 0.89 at five and 1 at four, so four wins.
    if (s > best.scale + 1e-4f) best = {cols, s};
  }
  return best;
}

void GridLayout::arrange(const LocalRect& rect) {
  std::vector<UIRect*> cells;
  for (GameObject* child : transform().children())
    if (child->active_self() && !child->destroying())
      if (auto* r = child->get_component<UIRect>(); r && r->enabled()) cells.push_back(r);
  const Fit f = fit(static_cast<int>(cells.size()), rect.size);
  const float pitch_x = (cell.x + spacing.x) * f.scale, pitch_y = (cell.y + spacing.y) * f.scale;
  const float width = static_cast<float>(f.columns) * pitch_x - spacing.x * f.scale;
  for (size_t k = 0; k < cells.size(); ++k) {
    const int row = static_cast<int>(k) / f.columns, col = static_cast<int>(k) % f.columns;
    UIRect* r = cells[k];
    r->anchor_min = r->anchor_max = {0.5f, 1.0f};
    r->pivot = {0.5f, 0.5f};
    r->size = cell;
    // Counts from the top centre to the cell's centre, hence the half cell.
    r->anchored_position = {-width * 0.5f + cell.x * f.scale * 0.5f + static_cast<float>(col) * pitch_x,
                            -(cell.y * f.scale * 0.5f + static_cast<float>(row) * pitch_y)};
    r->transform().set_local_scale({f.scale, f.scale, 1});
  }
}

}  // namespace bc
