#pragma once
// A random shake driven by two values shared by every instance; both decay each frame.
#include "engine/core/component.h"
#include "engine/core/math.h"

class CameraShake1 : public bc::Component {
 public:
  static inline float shakeDuration = 0;
  static inline float shakeAmount = 0.7f;

  /// The object shaken; its own object when left empty.
  bc::Ref<bc::GameObject> camTransform;
  float decreaseFactor = 1;
  bc::Vec3 originalPos{};

  void awake() override;
  void on_enable() override;
  void update() override;
};
