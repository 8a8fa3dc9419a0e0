#pragma once
// Taps on scene objects: after the UI has had the pointer, each press of this frame that no UI
// element took goes to the scene object under it, found by a picker (the physics room's point
// query through the main camera, wired in app/tap_router). Every enabled component of that
// object gets on_pointer_tap(). Panels that are merely shown do not stop taps; a modal panel
// (an active UIBlocker) stops them all.
#include <functional>

#include "engine/core/math.h"
#include "engine/core/system.h"

namespace bc {

class GameObject;

class SceneTapSystem : public EngineSystem {
 public:
  /// The scene object under a screen point (pixels from the top left), or null.
  using Picker = std::function<GameObject*(Vec2 screen)>;
  explicit SceneTapSystem(Picker picker) : picker_(std::move(picker)) {}

  void pointer_events() override;
  [[nodiscard]] int order() const override { return 110; }  // after the UI system

  /// Sends on_pointer_tap() to the enabled components of o.
  static void tap(GameObject& o);

 private:
  Picker picker_;
};

}  // namespace bc
