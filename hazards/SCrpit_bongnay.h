#pragma once
// A bouncer: blows away whatever touches it. No sound, score or effect.
#include "engine/core/component.h"

class SCrpit_bongnay : public bc::Component {
 public:
  float _blowForce = 10000;
  float _blowRadius = 50;

  void on_collision_enter(const bc::Collision& c) override;
};
