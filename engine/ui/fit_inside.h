#pragma once
// Keeps a panel designed for at least `min_size` canvas units whole on a narrower (or lower)
// screen: the object covers its parent's rectangle, and when that is smaller than min_size it
// is laid out at min_size (or the parent's shape stretched to it) and scaled down to fit, so its
// children see at least the room they were designed for. On a screen with the room, nothing changes.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bc {

struct LocalRect;

class FitInside final : public Component {
 public:
  Vec2 min_size{1920, 1080};

  /// The scale at which a parent rectangle of `parent` size holds min_size: at most 1.
  [[nodiscard]] float scale_for(Vec2 parent) const;
  /// Sets this object's UIRect and scale to cover `parent`; called by the layout pass just
  /// before the object's rectangle is laid out.
  void fit(const LocalRect& parent);
};

}  // namespace bc
