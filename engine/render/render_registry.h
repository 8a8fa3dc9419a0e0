#pragma once
// Engine-internal: the enabled renderers, cameras and virtual cameras of one World, and the
// screen size the cameras map onto. Components enter on enable and leave on disable.
#include <cstdint>
#include <vector>

#include "engine/core/live.h"
#include "engine/render/render_types.h"

namespace bc {

class World;
class Renderer;
class Camera;
class VirtualCamera;

struct RenderRegistry {
  std::vector<Renderer*> renderers;
  std::vector<Camera*> cameras;  // in enable order
  std::vector<VirtualCamera*> virtual_cameras;
  ScreenSize screen;
  Ref<VirtualCamera> live_camera;  // the virtual camera applied last frame
  uint64_t enable_counter = 0;

  void add(Renderer& r);
  void remove(Renderer& r);
};

/// The registry of a World (made on first use).
[[nodiscard]] RenderRegistry& registry_of(World& world);
/// Forgets a World's registry once nothing is registered in it (its World is going away), so
/// a later World at the same address starts clean.
void release_registry(World& world);

}  // namespace bc
