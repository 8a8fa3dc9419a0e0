#pragma once
// A trap that stands, turns or travels. The moving part is the child "deadbox"; a travelling
// trap loops through the world positions of the children of "movingPos".
#include <vector>

#include "engine/core/math.h"
#include "hazards/hazard_rules.h"
#include "pools/PoolsControll.h"

class trapControll : public CanPoolObject {
 public:
  TrapType trapType = TrapType::stand;
  bool rightToLeft = false;
  int dir = 1;
  /// Degrees per frame (rotate) or units per second (moving); 0 selects the type's default.
  float speed = 0;
  std::vector<bc::Vec3> lstPosMoving;
  int indexMoving = 0;
  bc::Ref<bc::GameObject> _tranform;

  void start() override;
  void update() override;
};
