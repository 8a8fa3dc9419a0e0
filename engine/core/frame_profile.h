#pragma once
// Where the frame time goes: sums over every frame of the World, and the last frame alone (for
// the debug overlay). Bullet's own time is added by the physics world around its step.
#include <cstdint>

namespace bc {

struct FrameSplit {
  double frame_ms = 0;    // the whole frame
  double physics_ms = 0;  // the fixed steps: our step work and Bullet's
  double bullet_ms = 0;   // inside Bullet's world step alone
  double update_ms = 0;   // pointer events, updates, routines, delayed calls, late updates
  double draw_ms = 0;     // the systems' render pass (drawing when on, cameras, visibility)

  FrameSplit& operator+=(const FrameSplit& o) {
    frame_ms += o.frame_ms;
    physics_ms += o.physics_ms;
    bullet_ms += o.bullet_ms;
    update_ms += o.update_ms;
    draw_ms += o.draw_ms;
    return *this;
  }
};

struct FrameProfile {
  uint64_t frames = 0;
  uint64_t physics_steps = 0;
  FrameSplit total;  // sums over every frame
  FrameSplit last;   // the last finished frame
  FrameSplit current;

  [[nodiscard]] FrameSplit mean() const {
    FrameSplit m;
    if (frames == 0) return m;
    const double n = static_cast<double>(frames);
    m.frame_ms = total.frame_ms / n;
    m.physics_ms = total.physics_ms / n;
    m.bullet_ms = total.bullet_ms / n;
    m.update_ms = total.update_ms / n;
    m.draw_ms = total.draw_ms / n;
    return m;
  }
  /// Called by the physics world with the time its Bullet step took.
  void add_bullet_ms(double ms) { current.bullet_ms += ms; }
};

}  // namespace bc
