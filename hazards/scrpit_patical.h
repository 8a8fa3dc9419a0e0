#pragma once
// On a pooled effect: when its particle system has stopped, the effect goes back to its pool.
#include "pools/PoolsControll.h"

class scrpit_patical : public CanPoolObject {
 public:
  void on_particle_system_stopped() override { RePool(); }
};
