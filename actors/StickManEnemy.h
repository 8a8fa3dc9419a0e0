#pragma once
// A bystander figure's root: its parts and palette; struck once, it scores and is flung away
// from the blow.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class StickEnemyRigibody;

class StickManEnemy : public bc::Component {
 public:
  /// The first figure created.
  static inline bc::Ref<StickManEnemy> instance;

  std::vector<bc::Ref<StickEnemyRigibody>> listRigibody;
  std::vector<bc::Color> colorThis;
  bool check = false;

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// Struck by something at posOther with relative speed foc: scores and flings once.
  void offCheckVC(bc::Vec3 posOther, float foc);
  void hindeRigibody();
  bc::Routine lolo(float timex, int idcolor);
};
