#pragma once
// Taps on scene objects for the running game: the scene-tap system (engine/ui/scene_taps.h)
// with a picker that looks through the main camera and asks the physics room which collider
// is under the pointer. The tapped object is the collider's own object.
#include "engine/core/math.h"

namespace bc {
class GameObject;
class SceneTapSystem;
class World;
}  // namespace bc

namespace bc::app {

/// The object whose collider (trigger or not, on any layer but "Ignore Raycast") contains the
/// main camera's world point under a screen pixel; the nearest when several do. Null without a
/// camera, without physics, or over nothing.
[[nodiscard]] GameObject* pick_scene_object(World& world, Vec2 screen);

/// Adds the scene-tap system with that picker. Add it with (or after) the UI system.
SceneTapSystem* add_tap_router(World& world);

}  // namespace bc::app
