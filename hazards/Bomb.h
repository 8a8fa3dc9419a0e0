#pragma once
// A bomb: a contact at trigger speed or more blows it up. The blast pushes only the first body
// it finds in reach, and then the bomb is gone.
#include <cstdint>

#include "engine/core/component.h"

class Bomb : public bc::Component {
 public:
  float _triggerForce = 10;  // relative speed that sets it off
  float _blowForce = 5000;
  float _blowRadius = 5;
  uint32_t xx = 1;         // layers the blast reaches
  bool checkBoom = false;  // it has blown

  void on_collision_enter(const bc::Collision& c) override;
  void Blow();
};
