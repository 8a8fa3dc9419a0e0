#pragma once
// A vehicle part whose joint can break: every break scores a wreck, stops the engine loop and
// cuts the drive. In the home scene a break only slows time.
#include "pools/PoolsControll.h"

class scrpit_bx : public CanPoolObject {
 public:
  void on_joint_break(float force) override;
};
