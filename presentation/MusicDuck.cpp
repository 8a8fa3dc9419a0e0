/*
 * Moves the gain linearly between 0.25 and 1: half a second of recovery adds 0.375, negative time
 * nothing.
 */
#include "presentation/MusicDuck.h"

#include <algorithm>

float MusicDuck::step(bool video_sound, float real_dt) {
  const float dt = std::max(real_dt, 0.0f);
  constexpr float span = 1.0f - kDuckedGain;
  if (video_sound)
    gain_ = std::max(kDuckedGain, gain_ - span * dt / kFallSeconds);
  else
    gain_ = std::min(1.0f, gain_ + span * dt / kRiseSeconds);
  return gain_;
}
