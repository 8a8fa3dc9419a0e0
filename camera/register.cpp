/*
 * Enters the camera components in the shared type registry, pairing each class with a string name
 * and with the fields and methods to be reached by name. The strings are separate from the C++
 * identifiers, so renaming a member does not rename its entry.
 */
#include "camera/register.h"

#include "camera/CameraController.h"
#include "camera/CameraFl.h"
#include "camera/CameraShake.h"
#include "camera/CameraShake1.h"
#include "camera/move_camePoint.h"
#include "camera/scrpit_Camera.h"
#include "camera/scrpit_loading.h"
#include "engine/core/types.h"
#include "engine/render/virtual_camera.h"

// The static flag makes repeated calls harmless: the second and later ones return before touching
// the registry.
void register_camera_types() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& t = bc::types();

  // Just the calls meant to be made by name are listed; awake, start and update are virtual
  // overrides and need no entry.
  t.add<move_camePoint>("move_camePoint")
      .method("ddasd", &move_camePoint::ddasd)
      .method("check_run1", &move_camePoint::check_run1)
      .method("check_run2", &move_camePoint::check_run2);
  t.add<scrpit_loading>("scrpit_loading").field("obj", &scrpit_loading::obj).method("okgame", &scrpit_loading::okgame);
  t.add<scrpit_Camera>("scrpit_Camera")
      .field("cameraGame", &scrpit_Camera::cameraGame)
      .field("orthorSizeFirst", &scrpit_Camera::orthorSizeFirst)
      .field("x", &scrpit_Camera::x)
      .method("settingSize", &scrpit_Camera::settingSize)
      .method("returnCame", &scrpit_Camera::returnCame)
      .method("returnCameshow", &scrpit_Camera::returnCameshow)
      .method("returnCameshowStop", &scrpit_Camera::returnCameshowStop);
  // The name leaves out the mycamshake namespace. AddShake schedules and cancels RemoveShake by
  // string, so that string has to stay the same in both places.
  t.add<mycamshake::CameraShake>("CameraShake")
      .field("tweenTime", &mycamshake::CameraShake::tweenTime)
      .method("RemoveShake", &mycamshake::CameraShake::RemoveShake);
  t.add<CameraController>("CameraController")
      .field("horizontalScrollArea", &CameraController::horizontalScrollArea)
      .field("verticalScrollArea", &CameraController::verticalScrollArea)
      .field("horizontalScrollSpeed", &CameraController::horizontalScrollSpeed)
      .field("verticalScrollSpeed", &CameraController::verticalScrollSpeed)
      .field("MoveEnabled", &CameraController::MoveEnabled)
      .field("ZoomEnabled", &CameraController::ZoomEnabled)
      .field("CombinedMovement", &CameraController::CombinedMovement);
  // Velocity, newPosi, newOrtho and orthoVelocity are working state of the follow step and are
  // left out.
  t.add<CameraFl>("CameraFl")
      .field("Target", &CameraFl::Target)
      .field("IsTargetFollow", &CameraFl::IsTargetFollow)
      .field("time_", &CameraFl::time_)
      .field("originOrtho", &CameraFl::originOrtho)
      .field("zoom", &CameraFl::zoom);
  // shakeDuration and shakeAmount are static, so they belong to no single instance and cannot be
  // given as member pointers like these two.
  t.add<CameraShake1>("CameraShake1")
      .field("camTransform", &CameraShake1::camTransform)
      .field("decreaseFactor", &CameraShake1::decreaseFactor);
}
