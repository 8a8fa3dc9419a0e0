#pragma once
// A recorded particle cloud, drawn as the particle system drew it: feathered circles or
// squares of the recorded world positions, sizes and colours.
#include <vector>

#include "engine/render/renderer.h"

namespace bc::replay {

class ReplayParticles : public Renderer {
 public:
  struct Dot {
    Vec2 position;
    float size;
    Color colour;
  };
  bool boxes = false;
  std::vector<Dot> dots;

  [[nodiscard]] bool world_bounds(Rect& out) const override;
  void draw(DrawList& out, const View& view) const override;
};

}  // namespace bc::replay
