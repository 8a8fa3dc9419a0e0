#pragma once
// What the screens and the run ask of a rider figure: the arrow that marks the player's rider,
// its physics parts, its palette and the hand-over to physics. The actors' StickMan is one;
// the rooms below the actors hold it as this, so they need not include actors/.
#include <cstddef>

#include "engine/core/component.h"

class RiderFigure : public bc::Component {
 public:
  bc::Ref<bc::GameObject> objArow;

  /// Every part leaves kinematic mode, with interpolation on.
  virtual void hindeRigibody() = 0;
  /// A random palette colour 0.1 s from now.
  virtual void setcolor() = 0;
  /// The object of physics part i (in part order); null when there is no such part.
  [[nodiscard]] virtual bc::GameObject* part_object(size_t i) const = 0;
};
