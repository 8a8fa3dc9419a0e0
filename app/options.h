#pragma once
// The command line, for players, testers and level designers alike.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/date_time.h"

namespace bc::app {

struct PrefOption {
  std::string key;
  std::string value;
};

struct ScreenshotOption {
  uint64_t frame = 0;
  std::string file;
};

/// A batch of headless runs for designers (see batch.h).
struct BatchOptions {
  std::string file;           // the set-up lists
  std::string out;            // runs.jsonl and summary.json go here
  int jobs = 0;               // worker processes; 0: one per core
  int shard = 1, shards = 1;  // take the shard-th of shards slices (1-based)
  double time_limit = 60;     // wall seconds a run may take before it is stopped and failed
};

struct Options {
  bool help = false;
  bool headless = false;
  std::optional<uint64_t> frames;
  std::optional<uint64_t> seed;
  std::string data_dir;
  std::string scene;
  std::vector<PrefOption> prefs;
  std::string input_script;
  std::vector<ScreenshotOption> screenshots;
  std::string report;      // file, "-" for stdout, empty for none
  std::string config_url;  // remote configuration endpoint; overrides the settings
  int width = 1280;
  int height = 720;
  bool size_given = false;  // --size: the stored window size is not used
  bool debug_overlay = false;
  // A run driven from the shell, through the same input path a player uses.
  std::optional<float> launch;
  int mount = 0;
  std::optional<double> until_end;         // game seconds
  std::vector<std::pair<int, int>> place;  // slot, item
  std::optional<BatchOptions> batch;
  // Replays.
  std::string record;        // write the run's replay here when the end panel opens
  std::string replay;        // open the replay view on this file
  std::string export_video;  // with replay: render it to this MP4 and exit
  int video_width = 1280, video_height = 720;
  float video_speed = 1;
  std::string now;  // "YYYY-MM-DDTHH:MM:SS": the local clock starts there
  // Folders laid out like resources/, searched before the shipped resources, first one first.
  std::vector<std::string> content_dirs;
};

/// "YYYY-MM-DDTHH:MM:SS" as a local date and time; nullopt for anything else or a date that
/// does not exist.
[[nodiscard]] std::optional<DateTime> parse_now(const std::string& s);

/// Parses argv; on a bad command line returns nullopt and sets error to what was wrong.
[[nodiscard]] std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] std::string usage();

}  // namespace bc::app
