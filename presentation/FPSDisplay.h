#pragma once
// Frame-rate debugging. FPSDisplay draws the smoothed frame time and rate in red at the top
// left (F2 shows and hides it); FPSComponent samples the frame count at an interval; dfdfs is
// an empty component that scene objects carry.
#include <string>

#include "engine/core/component.h"

class FPSDisplay : public bc::Component {
 public:
  /// The smoothed frame time in seconds.
  float deltaTime = 0;
  /// Drawn on the overlay; F2 flips it, for every scene after.
  static inline bool shown = false;

  void start() override;
  void update() override;

  /// "{0:0.0} ms ({1:0.} fps)" for a frame time in seconds.
  [[nodiscard]] static std::string format(float delta_time);
  /// The label's height and font size in pixels for a screen height: 2 % in whole pixels.
  [[nodiscard]] static int label_height(int screen_height) { return screen_height * 2 / 100; }
};

class FPSComponent : public bc::Component {
 public:
  float frequency = 0.5f;

  [[nodiscard]] int FramesPerSec() const { return frames_per_sec_; }
  void start() override;
  bc::Routine FPS();
  /// The figure for a measured rate: 70 / rate in whole numbers; the old figure at rate 0.
  [[nodiscard]] static int figure(int measured, int old) { return measured != 0 ? 70 / measured : old; }

 private:
  int frames_per_sec_ = 0;
};

class dfdfs : public bc::Component {};
