/*
 * Drives the virtual camera's lens size through timed routines. Start-up blends from the size now
 * seen to 14, while the pulses and the zoom-out step addOthor, an offset that is added to
 * orthorSizeFirst and written through set_size. Both kinds share that one offset, so starting
 * either resets the other's progress.
 */
#include "camera/scrpit_Camera.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/virtual_camera.h"

void scrpit_Camera::awake() {
  // The earlier controller keeps the role. The duplicate's own on_destroy leaves instance alone,
  // because instance does not point to it.
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
}

void scrpit_Camera::on_destroy() {
  if (instance.get() == this) instance.reset();
}

void scrpit_Camera::start() { start_routine(LerpAtoB(current_size(), 14, 0.75f)); }

float scrpit_Camera::current_size() const {
  if (bc::Camera* cam = bc::Camera::main(world())) return cam->orthographic_size;
  if (bc::VirtualCamera* v = cameraGame.get()) return v->orthographic_size;
  return orthorSizeFirst;
}

float scrpit_Camera::placement_size(float aspect) {
  constexpr float kSize = 25;
  constexpr float kDesignAspect = 16.0f / 9.0f;
  // The negated test also catches NaN. At 4:3 the result is 25 * 1.778 / 1.333 = 33.3, so size
  // times aspect stays 44.4 as on 16:9.
  if (!(aspect > 0) || aspect >= kDesignAspect) return kSize;
  return kSize * kDesignAspect / aspect;
}

void scrpit_Camera::set_size(float size) {
  if (bc::VirtualCamera* v = cameraGame.get()) v->orthographic_size = size;
}

bc::Routine scrpit_Camera::LerpAtoB(float a, float b, float duration) {
  // The routine may live on another component, so this one can be gone between frames.
  bc::Ref<scrpit_Camera> self(this);
  float t = 0;
  const float rate = 1.0f / duration;
  while (true) {
    if (!self) co_return;
    t += bc::Time::delta_time() * rate;
    // The last frame usually carries t past 1, and min stops it from overshooting b.
    self->set_size(a + (b - a) * std::min(t, 1.0f));
    if (t >= 1) co_return;
    co_await bc::next_frame();
  }
}

void scrpit_Camera::settingSize() {
  addOthor = 2;
  set_size(orthorSizeFirst + 2);
  coroutineX.stop();
  coroutineX = start_routine(showoffslowGame(0.02f));
}

void scrpit_Camera::returnCame() {
  addOthor = 2;
  coroutineX.stop();
  coroutineX = start_routine(showoffslowGame(0.04f));
}

void scrpit_Camera::returnCameshow() {
  addOthor = 0;
  coroutineCameshow.stop();
  coroutineCameshow = start_routine(showoffslowGameCameshow(0.008f));
}

void scrpit_Camera::returnCameshowStop() { addOthor = 18.5f; }

bc::Routine scrpit_Camera::showoffslowGame(float timex) {
  co_await bc::seconds(timex);
  if (addOthor > 0) {
    addOthor -= x;
    set_size(orthorSizeFirst + addOthor);
    start_routine(showoffslowGame(timex));
  } else {
    coroutineX.stop();
  }
}

bc::Routine scrpit_Camera::showoffslowGameCameshow(float timex) {
  co_await bc::seconds(timex);
  // From 0 this takes 37 steps of 0.5. returnCameshowStop sets the limit itself, so the next step
  // writes no size.
  if (addOthor < 18.5f) {
    addOthor += 0.5f;
    set_size(orthorSizeFirst + addOthor);
    start_routine(showoffslowGameCameshow(timex));
  } else {
    coroutineCameshow.stop();
  }
}
