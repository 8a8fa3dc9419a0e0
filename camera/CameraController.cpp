#include "camera/CameraController.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

void CameraController::EnableControls(bool _enable) {
  MoveEnabled = _enable;
  ZoomEnabled = _enable;
  CombinedMovement = _enable;
}

void CameraController::MoveMe(float x, float y, float z) {
  const float dt = bc::Time::delta_time();
  moveVector = bc::Vec3{horizontalScrollSpeed * x, verticalScrollSpeed * y, horizontalScrollSpeed * z} * dt;
  transform().translate(moveVector);
}

void CameraController::update() {
  mousePos = bc::Input::pointer_position();
  const bc::ScreenSize screen = bc::screen_size_of(world());
  // The pointer's y counts down from the top; the bands are bottom (-1) and top (+1).
  const float up_y = static_cast<float>(screen.height) - mousePos.y;
  auto band = [](float v, float area, float extent) {
    if (v < area) return -1.0f;
    if (v >= extent - area) return 1.0f;
    return 0.0f;
  };
  // A cleared flag stops what it names: MoveEnabled the panning (x and z), ZoomEnabled the wheel (y).
  if (MoveEnabled) {
    xMove = band(mousePos.x, horizontalScrollArea, static_cast<float>(screen.width));
    zMove = band(up_y, verticalScrollArea, static_cast<float>(screen.height));
    const float h = bc::Input::axis("Horizontal"), v = bc::Input::axis("Vertical");
    if (h != 0) xMove = CombinedMovement ? xMove + h : h;
    if (v != 0) zMove = CombinedMovement ? zMove + v : v;
  } else {
    xMove = 0;
    zMove = 0;
  }
  if (ZoomEnabled) {
    const float wheel = bc::Input::axis("Mouse ScrollWheel");
    yMove = wheel < 0 ? 1.0f : (wheel > 0 ? -1.0f : 0.0f);
  } else {
    yMove = 0;
  }
  MoveMe(xMove, yMove, zMove);
}
