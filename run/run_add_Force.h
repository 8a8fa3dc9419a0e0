#pragma once
// The launch gauge: a power bar that rises and falls by 0.04 a frame while the armed pointer is
// held; letting go launches the run with strength √level.
#include "engine/core/component.h"

namespace bc {
class Image;
}

class run_add_Force : public bc::Component {
 public:
  float run_timeFore = 0;      // level, 0..1, shown as the image's fill
  bool checkaddForce = false;  // set: falling
  bool No_replay = false;      // launched: dead for the rest of the scene

  void awake() override;
  void update() override;
  /// The launch.
  void playgame();

  /// √level, with a level rounded a hair below 0 at the bottom turn treated as 0.
  [[nodiscard]] static float launch_strength(float level);
  /// One frame of a held, armed gauge: 0.04 up or down; a frame at either end turns it.
  static void gauge_step(float& level, bool& falling);

 private:
  bc::Ref<bc::Image> image_;
};
