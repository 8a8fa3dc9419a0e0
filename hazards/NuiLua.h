#pragma once
// The volcano: its trigger throws rider and bystander parts upward (scoring) and vehicle wheels.
#include <string>

#include "engine/core/component.h"

class NuiLua : public bc::Component {
 public:
  std::string tag1 = "boxxe";
  std::string tagStick = "StickMan";
  std::string tagStickEnemy = "StickEnemy";
  bc::Ref<bc::GameObject> obj;  // not used

  void on_trigger_enter(bc::Collider& other) override;
};
