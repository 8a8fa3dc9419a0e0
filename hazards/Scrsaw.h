#pragma once
// A spinning saw: turns every frame and blows away whatever touches it, scoring on the rider.
#include "engine/core/component.h"

class Scrsaw : public bc::Component {
 public:
  float _blowForce = 4000;
  float _blowRadius = 10;
  int speed = 0;  // degrees per frame

  void update() override;
  void on_collision_enter(const bc::Collision& c) override;
};
