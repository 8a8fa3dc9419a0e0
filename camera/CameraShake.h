#pragma once
// The blast shake: kicks its object a fixed distance along a direction and eases it back to the
// position it had when it was created.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace mycamshake {

class CameraShake : public bc::Component {
 public:
  /// Taken by the first shake created; later ones destroy their own object.
  static inline bc::Ref<CameraShake> instance;

  /// Fraction of the remaining distance closed per frame, and the seconds a kick lasts.
  float tweenTime = 0.1f;
  bc::Vec3 basePos{};
  bc::Vec3 shakePos{};
  bool canShake = true;

  void awake() override;
  void update() override;
  void on_destroy() override;

  /// A kick of shakeAmount along dir (any length); ignored while a kick is under way.
  void AddShake(bc::Vec3 dir, float shakeAmount);
  /// Ends the kick: the object is pulled back to basePos.
  void RemoveShake();
};

}  // namespace mycamshake
