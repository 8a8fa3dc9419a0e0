#pragma once
// How far the music steps back while a video's sound plays: it falls quickly to a quarter when
// the video's sound starts and comes back more slowly once it stops, on the real clock, since a
// video often plays over a frozen game. Only a gain over the stored volume; the store is never
// touched.

class MusicDuck {
 public:
  static constexpr float kDuckedGain = 0.25f;
  static constexpr float kFallSeconds = 0.3f;  // full to ducked
  static constexpr float kRiseSeconds = 1.0f;  // ducked to full

  /// Moves the gain toward ducked (a video's sound plays) or full over `real_dt` seconds and
  /// returns it.
  float step(bool video_sound, float real_dt);
  [[nodiscard]] float gain() const { return gain_; }

 private:
  float gain_ = 1.0f;
};
