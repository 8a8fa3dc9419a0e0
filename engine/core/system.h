#pragma once
// An engine room that the frame loop drives (physics, input, rendering, tweens...).
namespace bc {

class GameObject;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// Stage 1: read input events.
  virtual void frame_begin() {}
  /// Stage 2, once per fixed step, after the physics-step callbacks: step and deliver events.
  virtual void physics_step(float dt) {}
  /// After the physics steps, before the frame callbacks: pointer events (UI, taps on objects).
  virtual void pointer_events() {}
  /// Stage 3, after frame callbacks, routines and delayed calls, before late callbacks.
  virtual void frame_update(float dt) {}
  /// Stage 4: cameras, UI layout, drawing.
  virtual void render() {}
  /// An object is about to be freed (its destroy callbacks have run).
  virtual void object_freed(GameObject&) {}
  /// Lower runs first within a stage.
  [[nodiscard]] virtual int order() const { return 0; }
};

}  // namespace bc
