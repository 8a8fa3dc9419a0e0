#pragma once
// Every run is recorded from its launch to the end panel. When the end panel opens the replay
// becomes "the last run" (what WATCH REPLAY shows), is written to the --record file when one was
// asked for, and is kept in the data folder's replays/ as the map's best when it beats the
// replay stored for that map.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/replay/replay_data.h"

namespace bc {
class World;
}

namespace replays {

/// Local date and time now as "YYYY-MM-DD HH:MM:SS" (the header's date).
[[nodiscard]] std::string stamp_now();
/// The data folder's "replays" folder (not created by this call).
[[nodiscard]] std::filesystem::path folder();
/// The file that keeps a map's best-scoring run.
[[nodiscard]] std::filesystem::path best_file(int map);
/// Writes a replay under a new dated name in folder(); false with error naming the file.
bool save_copy(const bc::replay::Replay& r, std::filesystem::path& written, std::string& error);
/// Keeps r as its map's best when it scores more than the stored one (or none is stored).
/// Returns true when it wrote the file.
bool keep_if_best(const bc::replay::Replay& r);
/// keep_if_best on a worker thread, so the end panel's frame does not wait for the encoding
/// and the write. One save runs at a time; a new one waits for the one before.
void keep_if_best_in_background(std::shared_ptr<const bc::replay::Replay> r);
/// Waits for a background save to finish. Anything that reads the replays folder calls it
/// first (list() does), and so does the end of the process.
void wait_for_saves();

struct Entry {
  std::filesystem::path file;
  bc::replay::ReplayHeader header;
};
/// The readable replays in folder(), newest first; unreadable ones are left out with a log line.
[[nodiscard]] std::vector<Entry> list();

/// The replay of the last run that reached its end panel in this process; null before.
[[nodiscard]] std::shared_ptr<const bc::replay::Replay> last_run();
void set_last_run(std::shared_ptr<const bc::replay::Replay> r);

}  // namespace replays

class RunReplays : public bc::EngineSystem {
 public:
  /// record_file: where --record writes the run's replay; empty for none.
  RunReplays(bc::World& world, std::string record_file);
  ~RunReplays() override;
  void frame_update(float dt) override;
  [[nodiscard]] int order() const override { return 220; }

 private:
  void begin();
  void finish();

  bc::World& world_;
  std::string record_file_;
  const void* run_seen_ = nullptr;  // the run controller being recorded
  bool recording_ = false;
  bool finished_ = false;
};
