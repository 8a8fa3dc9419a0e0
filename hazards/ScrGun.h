#pragma once
// A gun: every second of scaled time it fires a pooled bullet from the muzzle along its barrel
// (tail to muzzle). It never stops.
#include "engine/core/component.h"
#include "engine/core/template_ref.h"

class ScrGun : public bc::Component {
 public:
  bc::TemplateRef danPow1;            // bullet template (its pool is used)
  bc::Ref<bc::GameObject> pointShot;  // muzzle
  bc::Ref<bc::GameObject> duoisung;   // tail
  bc::Ref<bc::GameObject> closest;    // target, not used for firing
  bc::Ref<bc::GameObject> boxOBJ;     // the last bullet fired
  float timeRun = 0;
  float timeShot = 1;
  int bullets_ahead = 12;  // made at the start: about a dozen shots are in the air at once

  void start() override;
  void update() override;

 private:
  void shoot();
};
