#pragma once
// Game time. Scaled time = real time × time scale; the physics step is 0.02 s of scaled time.
// Read from anywhere on the main thread; values belong to the current World.
#include <cstdint>

namespace bc {

class Time {
 public:
  static constexpr float kFixedStep = 0.02f;
  /// The largest frame time that scaled time advances by, so a slow frame slows the game.
  static constexpr float kMaxFrameTime = 1.0f / 3.0f;

  /// Scaled frame time; inside a physics-step callback, the fixed step.
  [[nodiscard]] static float delta_time();
  [[nodiscard]] static float unscaled_delta_time();
  [[nodiscard]] static float fixed_delta_time() { return kFixedStep; }
  /// Scaled seconds since start (constant within a frame).
  [[nodiscard]] static double time();
  [[nodiscard]] static double unscaled_time();
  /// Real seconds since start (the injected clock).
  [[nodiscard]] static double realtime_since_startup();
  [[nodiscard]] static float time_scale();
  /// Takes effect from the next frame's time step.
  static void set_time_scale(float scale);
  [[nodiscard]] static uint64_t frame_count();
  [[nodiscard]] static bool in_fixed_step();
  /// Frames a second the window's loop aims at (it waits out the rest of a faster frame);
  /// 0 or less: as fast as the display allows. Headless runs ignore it.
  static void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  [[nodiscard]] static int target_frame_rate() { return target_frame_rate_; }

 private:
  static inline int target_frame_rate_ = 0;
};

}  // namespace bc
