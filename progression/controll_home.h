#pragma once
// The home screen controller. For now only the random-map flag that the play scene reads; the
// home screen itself comes with the home scene.
class controll_home {
 public:
  /// The next run draws a random map (set by the map shop's random choice).
  static inline bool checkrdmap = false;
};
