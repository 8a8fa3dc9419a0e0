#pragma once
// Debug shapes in world space, drawn over the scene by the debug overlay. Rooms that have
// something to show (physics) write into it; the renderer implements it.
#include <string_view>

#include "engine/core/math.h"

namespace bc {

class DebugDraw {
 public:
  virtual ~DebugDraw() = default;
  virtual void line(Vec3 a, Vec3 b, Color c) = 0;
  virtual void circle(Vec3 centre, float radius, Color c) = 0;
  /// Screen-space text at pixel (x, y) from the top left; a negative y counts up from the bottom.
  virtual void text(int x, int y, std::string_view s, Color c) = 0;
};

}  // namespace bc
