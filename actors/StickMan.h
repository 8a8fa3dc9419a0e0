#pragma once
// The rider figure's root: its parts, its palette, the arrow marker, and the hand-over from the
// pose animation to physics. Its parts never collide with one another.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "progression/rider_figure.h"

class StickManRigibody;

class StickMan : public RiderFigure {
 public:
  /// The first figure created.
  static inline bc::Ref<StickMan> instance;

  std::vector<bc::Ref<StickManRigibody>> listRigibody;
  std::vector<bc::Color> colorThis;

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// Every part leaves kinematic mode, with interpolation on.
  void hindeRigibody() override;
  /// A random palette colour 0.1 s from now.
  void setcolor() override;
  [[nodiscard]] bc::GameObject* part_object(size_t i) const override;
  bc::Routine lolo(float timex, int idcolor);
  void checkArrowScrpit();
};
