#pragma once
// Plays a run from the command line through the same input path a player uses: steps the
// mount position, holds the launch gauge to a level and lets go, places hazards, and stops the
// process once the run has ended and paid out. Also adds the run's numbers to the report.
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/live.h"
#include "engine/core/system.h"

class run_add_Force;

namespace bc {
class World;
}

namespace bc::app {

struct RunPlan {
  std::optional<float> launch;
  int mount = 0;
  std::optional<double> until_end;
  std::vector<std::pair<int, int>> place;
};

class RunDriver : public EngineSystem {
 public:
  RunDriver(World& world, RunPlan plan);
  void frame_update(float dt) override;
  [[nodiscard]] int order() const override { return 200; }

 private:
  enum class Stage { WaitControls, Mount, Launch, Flying };
  void click(const char* ui_path);
  void press(const char* ui_path);
  void release();
  void place_items();
  void watch_end();
  run_add_Force* launch_gauge();

  World& world_;
  RunPlan plan_;
  Stage stage_ = Stage::WaitControls;
  int mounts_done_ = 0;
  int wait_frames_ = 0;
  bool placed_ = false;
  bool holding_ = false;
  Ref<run_add_Force> gauge_;  // found once: a search walks every object
};

/// Adds the "run" section to the report: ended, the counters and the end panel's lines.
void add_run_report_section();

}  // namespace bc::app
