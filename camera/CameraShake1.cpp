/*
 * The duration and amount are static, so each enabled instance with an object subtracts its own
 * decay from them: two instances run a shake down twice as fast.
 */
#include "camera/CameraShake1.h"

#include "engine/core/random.h"
#include "engine/core/time.h"

namespace {
// Redraws until a point of the cube falls inside the ball, so the number of random values used
// varies.
bc::Vec3 inside_unit_sphere() {
  while (true) {
    bc::Vec3 p{bc::random::range(-1.0f, 1.0f), bc::random::range(-1.0f, 1.0f), bc::random::range(-1.0f, 1.0f)};
    if (p.sqr_length() <= 1) return p;
  }
}
}  // namespace

void CameraShake1::awake() {
  if (!camTransform) camTransform = &game_object();
}

void CameraShake1::on_enable() {
  if (bc::GameObject* o = camTransform.get()) originalPos = o->transform().local_position();
}

void CameraShake1::update() {
  bc::GameObject* o = camTransform.get();
  if (!o) return;
  const float decay = bc::Time::delta_time() * decreaseFactor;
  if (shakeDuration > 0) {
    o->transform().set_local_position(originalPos + inside_unit_sphere() * shakeAmount);
    shakeDuration -= decay;
  }
  // An amount of 0.7 with decreaseFactor 1 ends the shake after about 0.7 s, even if duration is
  // left.
  if (shakeAmount > 0) {
    shakeAmount -= decay;
  } else {
    shakeDuration = 0;
    shakeAmount = 0;
    o->transform().set_local_position(originalPos);
  }
}
