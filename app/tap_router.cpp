/*
 * Turns a screen point into a world point through the main camera and returns the object of the
 * first usable collider there.
 */
#include "app/tap_router.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/scene_taps.h"

namespace bc::app {

GameObject* pick_scene_object(World& world, Vec2 screen) {
  auto* physics = world.system<PhysicsWorld>();
  Camera* cam = Camera::main(world);
  if (!physics || !cam) return nullptr;
  Vec3 at = cam->screen_to_world(screen);
  for (Collider* c : physics->overlap_point(at.xy(), kDefaultRaycastLayers)) {
    // A disabled collider does not block the tap; the next one in the list gets its chance.
    if (!c || !c->is_active_and_enabled()) continue;
    return &c->game_object();  // the query lists the nearest first
  }
  return nullptr;
}

SceneTapSystem* add_tap_router(World& world) {
  // The picker keeps this pointer, and the world owns the system that holds the picker.
  World* w = &world;
  return world.add_system(std::make_unique<SceneTapSystem>([w](Vec2 screen) { return pick_scene_object(*w, screen); }));
}

}  // namespace bc::app
