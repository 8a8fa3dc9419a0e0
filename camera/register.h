#pragma once
// Registers the camera room's component types (camera point, zoom controller, shakes).
void register_camera_types();
