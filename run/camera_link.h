#pragma once
// What the run controller asks of its follow camera.
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace bc {
class VirtualCamera;
}

namespace camera_link {

/// Keeps the camera's view inside the 2D polygon collider of box.
void confine(bc::VirtualCamera* camera, bc::GameObject& box);
/// Follows and looks at target.
void follow(bc::VirtualCamera* camera, bc::GameObject* target);
void set_size(bc::VirtualCamera* camera, float orthographic_size);
/// Puts the camera's own object at a local position.
void move_camera_object(bc::VirtualCamera* camera, bc::Vec3 local_position);

}  // namespace camera_link
