#pragma once
// The batch simulator: the cross product of set-up lists, each set-up played headless in a
// worker process of its own with a fresh data folder, one JSON line per run in runs.jsonl, and
// a summary (score and coins per vehicle and per map, runs to afford each shop entry).
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace bc::app {

struct BatchSetup {
  int index = 0;  // place in the whole cross product, so shards' lines can be merged
  int vehicle = 0, rider = 0, map = 0, mount = 0;
  std::map<int, int> places;  // slot -> item
  float launch = 1.0f;
  uint64_t seed = 1;
};

/// Every set-up of a batch file: lists "vehicles", "riders", "maps", "mounts", "places" (objects
/// of slot -> item), "launch" and "seeds", an absent list meaning its default. nullopt and
/// error when the file's data is not such lists.
[[nodiscard]] std::optional<std::vector<BatchSetup>> batch_setups(const nlohmann::json& j, std::string& error);
/// The shard-th (1-based) of shards slices: every shards-th set-up, starting at shard - 1.
[[nodiscard]] std::vector<BatchSetup> shard_of(const std::vector<BatchSetup>& all, int shard, int shards);
/// The game's command line that plays one set-up into data_dir and reports to report.
[[nodiscard]] std::vector<std::string> run_arguments(const BatchSetup& s, const std::string& data_dir,
                                                     const std::string& report);
[[nodiscard]] nlohmann::json setup_json(const BatchSetup& s);

/// Summary of run lines: per vehicle and per map, the quartiles of score and coins; per shop
/// entry, the runs it takes to afford it at the median payout.
[[nodiscard]] nlohmann::json batch_summary(const std::vector<nlohmann::json>& runs);
/// The summary as the table printed at the end of a batch.
[[nodiscard]] std::string summary_table(const nlohmann::json& summary);

/// Plays a batch; 0 when every run was played (failed runs included), 130 when interrupted.
int run_batch(const Options& o);

}  // namespace bc::app
