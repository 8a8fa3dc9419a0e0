#pragma once
// The game process: sets up storage, systems and the first scene, runs the frame loop and
// writes the report.
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"

namespace bc {
class World;
}

namespace bc::app {

class FrameStats {
 public:
  void add(double ms) { samples_.push_back(ms); }
  [[nodiscard]] double percentile(double p) const;
  [[nodiscard]] double max() const;
  [[nodiscard]] size_t count() const { return samples_.size(); }
  /// The set-up frame: the first one, where every start-up callback of the scene runs.
  [[nodiscard]] double first() const { return samples_.empty() ? 0 : samples_.front(); }

 private:
  std::vector<double> samples_;
};

/// "progress cannot be saved: REASON" while the store cannot be written; empty otherwise.
[[nodiscard]] std::string progress_notice();

/// Runs the game with these options; returns the process exit code.
int run(const Options& options);

}  // namespace bc::app
