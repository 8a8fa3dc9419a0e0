#pragma once
// Small run HUD readouts: the mount position's name, and how high and fast the rider is flying
// when the ground is out of the view (a long flight otherwise shows only sky).
#include "engine/core/component.h"

namespace bc {
class Text;
}

/// Shows "POSE p/n" for the run's mount position.
class pose_caption : public bc::Component {
 public:
  bc::Ref<bc::Text> label;
  void update() override;
};

/// During the live run, shows the rider's height above the ground below it and its speed while
/// that ground is below the bottom of the view; hidden otherwise.
class height_marker : public bc::Component {
 public:
  bc::Ref<bc::Text> label;
  void update() override;
  /// The line shown for a height and a speed (metres, metres per second).
  [[nodiscard]] static std::string line(float height, float speed);
};
