/*
 * A kick only moves shakePos; update chases whatever it holds, until the delayed RemoveShake sets
 * it back to basePos and reopens canShake.
 */
#include "camera/CameraShake.h"

#include "engine/core/world.h"

namespace mycamshake {

void CameraShake::awake() {
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
  basePos = transform().position();
  shakePos = basePos;
}

void CameraShake::on_destroy() {
  if (instance.get() == this) instance.reset();
}

// At 0.1, a gap of 1 shrinks to 0.9, 0.81, then 0.729.
void CameraShake::update() { transform().set_position(bc::Vec3::lerp(transform().position(), shakePos, tweenTime)); }

void CameraShake::AddShake(bc::Vec3 dir, float shakeAmount) {
  if (!canShake) return;
  canShake = false;
  // Measured from the current position, so a kick during the return adds to what is left of the
  // last.
  shakePos = transform().position() + dir.normalized() * shakeAmount;
  cancel_invoke("RemoveShake");
  invoke("RemoveShake", tweenTime);
}

void CameraShake::RemoveShake() {
  canShake = true;
  shakePos = basePos;
}

}  // namespace mycamshake
