#pragma once
// Scenery that arms the joints when a vehicle part hits it hard, once per run for all of them.
#include "engine/core/component.h"

class scrpit_box : public bc::Component {
 public:
  /// An obstacle was hit hard during this run; cleared by every path that leaves or restarts a run.
  static inline bool vacham = false;

  void on_collision_enter(const bc::Collision& c) override;
};
