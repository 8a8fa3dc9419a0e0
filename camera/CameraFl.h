#pragma once
// A follow camera: trails its target with critically damped smoothing and widens its
// orthographic size with the distance still to cover, narrowing back to originOrtho once it
// has caught up. Scene controls may call SetTarGet; nothing else in the game calls it.
#include "engine/core/component.h"
#include "engine/core/math.h"

class CameraFl : public bc::Component {
 public:
  /// The scene's follow camera; a second one destroys its own object.
  static inline bc::Ref<CameraFl> instance;

  bc::Ref<bc::GameObject> Target;
  bool IsTargetFollow = true;
  bc::Vec3 Velocity{};
  bc::Vec3 newPosi{};
  float time_ = 1;
  float originOrtho = 8;
  float zoom = 0.1f;
  float newOrtho = 0;
  float orthoVelocity = 0;
  bc::Vec3 Offset{};

  /// The orthographic size of the camera on this object (5 when there is none).
  [[nodiscard]] float OrthoSize() const;
  void OrthoSize(float size);

  /// Chooses the target and jumps to it (size 8); none stops following.
  void SetTarGet(bc::GameObject* target);

  /// One frame of following over dt seconds (the frame update passes scaled time; a replay
  /// view drives it on its own clock).
  void follow_step(float dt);

  void awake() override;
  void update() override;
  void on_destroy() override;
};
