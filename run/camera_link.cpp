/*
 * Sets a virtual camera's bounds, target, size and position for the run. Each function leaves
 * quietly when the camera is null.
 */
#include "run/camera_link.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/virtual_camera.h"

namespace camera_link {

void confine(bc::VirtualCamera* camera, bc::GameObject& box) {
  if (!camera) return;
  auto* polygon = box.get_component<bc::PolygonCollider>();
  if (!polygon) {
    bc::log::error("camera: \"", box.name, "\" has no polygon collider to confine the run camera");
    return;
  }
  auto* confiner = camera->game_object().get_component<bc::CameraConfiner2D>();
  // An existing confiner is reused, so calling this again replaces its shape instead of stacking
  // components.
  if (!confiner) confiner = camera->game_object().add_component<bc::CameraConfiner2D>();
  std::vector<bc::Vec2> points;
  // Points are stored relative to the collider's centre: (2, 1) with centre (3, 0) becomes (5, 1).
  // The box's own transform isn't applied here.
  for (bc::Vec2 p : polygon->points) points.push_back(p + polygon->center.xy());
  confiner->set_shape(&box, std::move(points));
}

void follow(bc::VirtualCamera* camera, bc::GameObject* target) {
  if (!camera) return;
  camera->set_follow(target);
  camera->set_look_at(target);
}

void set_size(bc::VirtualCamera* camera, float orthographic_size) {
  if (camera) camera->orthographic_size = orthographic_size;
}

void move_camera_object(bc::VirtualCamera* camera, bc::Vec3 local_position) {
  if (camera) camera->transform().set_local_position(local_position);
}

}  // namespace camera_link
