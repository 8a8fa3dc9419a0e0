#pragma once
// An engine room that the frame loop drives (physics, input, rendering, tweens...).
#include <cstdint>

namespace bc {

class GameObject;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  enum Hook : uint8_t {
    kFrameBegin = 1,
    kPhysicsStep = 2,
    kPointerEvents = 4,
    kFrameUpdate = 8,
    kRender = 16,
    kObjectFreed = 32,
  };
  // Each empty default notes that it was reached, so the frame loop calls it no more.

  /// Stage 1: read input events.
  virtual void frame_begin() { note_empty(kFrameBegin); }
  /// Stage 2, once per fixed step, after the physics-step callbacks: step and deliver events.
  virtual void physics_step(float dt) { note_empty(kPhysicsStep); }
  /// After the physics steps, before the frame callbacks: pointer events (UI, taps on objects).
  virtual void pointer_events() { note_empty(kPointerEvents); }
  /// Stage 3, after frame callbacks, routines and delayed calls, before late callbacks.
  virtual void frame_update(float dt) { note_empty(kFrameUpdate); }
  /// Stage 4: cameras, UI layout, drawing.
  virtual void render() { note_empty(kRender); }
  /// An object is about to be freed (its destroy callbacks have run).
  virtual void object_freed(GameObject&) { note_empty(kObjectFreed); }
  /// Lower runs first within a stage.
  [[nodiscard]] virtual int order() const { return 0; }

  /// True once the hook has shown itself to be the empty default.
  [[nodiscard]] bool empty_hook(Hook h) const { return (empty_hooks_ & h) != 0; }

 private:
  void note_empty(Hook h) { empty_hooks_ |= h; }
  uint8_t empty_hooks_ = 0;
};

}  // namespace bc
