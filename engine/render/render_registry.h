#pragma once
// Engine-internal: the enabled renderers, cameras and virtual cameras of one World, and the
// screen size the cameras map onto. Components enter on enable and leave on disable.
#include <cstdint>
#include <vector>

#include "engine/core/live.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_types.h"

namespace bc {

class World;
class Renderer;
class Transform;
class Camera;
class VirtualCamera;

struct RenderRegistry {
  std::vector<Renderer*> renderers;
  /// What the visibility pass keeps for each renderer, by the same slot.
  struct Seen {
    const Transform* transform = nullptr;
    uint64_t pose = 0;          // world version read at the last pass (of frame, when kept)
    Affine2 frame;              // the world frame at the last pass (renderers not looked at each pass)
    bool kept = false;          // frame holds the last pass's
    bool listens = true;        // its object has a component with visibility callbacks
    bool follows_pose = false;  // Renderer::bounds_follow_pose_
    bool watches = false;       // the renderer is its transform's move watcher (at most one is)
  };
  std::vector<Seen> seen;
  /// Watched transforms whose pose changed since the last pass (or whose renderer has nothing
  /// kept yet): the pass looks only at these of the renderers it keeps a pose of.
  std::vector<Transform*> moved;
  /// Slots the pass looks at each time, in order: those it tests, and kept ones it cannot hear
  /// of (a second renderer on a watched transform).
  std::vector<size_t> looked_at;
  /// The camera rectangles of the last visibility pass, and how many passes ran.
  std::vector<Rect> views;
  uint64_t passes = 0;
  uint64_t component_additions = ~0ull;  // the World's count when listeners were last sorted out
  std::vector<Camera*> cameras;          // in enable order
  std::vector<VirtualCamera*> virtual_cameras;
  ScreenSize screen;
  Ref<VirtualCamera> live_camera;  // the virtual camera applied last frame
  uint64_t enable_counter = 0;

  /// Renderers that came or went, and their count and the process's pose changes as the last
  /// visibility pass ended.
  uint64_t edits = 0;
  uint64_t edits_at_pass = ~0ull;
  uint64_t pose_changes_at_pass = ~0ull;
  /// Every seen[i].pose is still renderers[i]'s world version: no renderer came or went and no
  /// pose the pass read has changed since it ended.
  [[nodiscard]] bool poses_as_at_pass() const;

  void add(Renderer& r);
  void remove(Renderer& r);
};

/// The registry of a World (made on first use).
[[nodiscard]] RenderRegistry& registry_of(World& world);
/// Forgets a World's registry once nothing is registered in it (its World is going away), so
/// a later World at the same address starts clean.
void release_registry(World& world);

}  // namespace bc
