#pragma once
// Counts, for the report, how the run camera framed the rider while the run was live: frames
// with the rider's root on screen, and inside the central 70 % of the screen by width and height.
#include "engine/core/system.h"

namespace bc {
class World;
}

namespace bc::app {

struct FramingCounts {
  int live_frames = 0;
  int root_on_screen_frames = 0;
  int root_in_centre_frames = 0;
};

class RunFraming : public EngineSystem {
 public:
  explicit RunFraming(World& world) : world_(world) {}
  /// After the render system has placed the main camera for this frame.
  void render() override;
  [[nodiscard]] int order() const override { return 150; }
  [[nodiscard]] static const FramingCounts& counts() { return counts_; }

 private:
  World& world_;
  static inline FramingCounts counts_;
  const void* run_ = nullptr;  // the run controller counted, so a reloaded scene starts afresh
};

}  // namespace bc::app
