/*
 * Position and zoom are damped together once per frame: both use time_ as smoothing time, but each
 * carries its own velocity from frame to frame. Without a live Target, or with IsTargetFollow off,
 * the step leaves both untouched.
 */
#include "camera/CameraFl.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace {
constexpr float kCameraZ = -10;
constexpr float kSizeOnTarget = 8;
}  // namespace

void CameraFl::awake() {
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
}

void CameraFl::on_destroy() {
  // A rejected duplicate is destroyed too, and must not clear the reference to the one that stays.
  if (instance.get() == this) instance = nullptr;
}

float CameraFl::OrthoSize() const {
  const auto* cam = game_object().get_component<bc::Camera>();
  return cam ? cam->orthographic_size : 5.0f;
}

void CameraFl::OrthoSize(float size) {
  if (auto* cam = game_object().get_component<bc::Camera>()) cam->orthographic_size = size;
}

void CameraFl::SetTarGet(bc::GameObject* target) {
  Target = target;
  if (!target) return;
  const bc::Vec3 t = target->transform().position();
  transform().set_position({t.x, t.y, kCameraZ});
  Offset = transform().position() - t;
  originOrtho = kSizeOnTarget;
}

void CameraFl::update() { follow_step(bc::Time::delta_time()); }

void CameraFl::follow_step(float dt) {
  bc::GameObject* target = Target.get();
  if (!target || !IsTargetFollow) return;
  const bc::Vec3 goal = target->transform().position();
  newPosi = bc::mathf::smooth_damp(transform().position(), goal, Velocity, time_, dt);
  // The damping also runs on z, toward the target's own depth; writing kCameraZ discards that
  // part.
  transform().set_position({newPosi.x, newPosi.y, kCameraZ});
  const float d = (goal - newPosi).xy().length();
  // With originOrtho 8 and zoom 0.1, a gap of 5 units aims for 8 * 1.5 = 12.
  newOrtho = originOrtho * (1 + d * zoom);
  OrthoSize(bc::mathf::smooth_damp(OrthoSize(), newOrtho, orthoVelocity, time_, dt));
}
