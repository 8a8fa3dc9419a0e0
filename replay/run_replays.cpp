/*
 * Watches the run controller each frame, starts the recorder once the run is launched and stops it
 * when the end panel opens. The finished replay is stamped with score and date, written to the
 * requested file if there is one, handed to a worker that stores it when it beats the map's best,
 * and published as the last run. The worker is shared by the whole process; save_copy and list
 * join it first, so neither meets a file it is still writing.
 */
#include "replay/run_replays.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/replay/replay_file.h"
#include "engine/replay/replay_recorder.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/date_time.h"
#include "progression/stored_choice.h"
#include "progression/controll_home.h"
#include "run/controll_game.h"

namespace replays {
namespace {
std::shared_ptr<const bc::replay::Replay>& last() {
  static std::shared_ptr<const bc::replay::Replay> r;
  return r;
}

// The save in flight, if any; joined at the latest when the process's statics go.
struct BackgroundSave {
  std::thread worker;
  // Destroying a std::thread that is still joinable terminates the process, so the join has to
  // come first.
  ~BackgroundSave() { wait(); }
  void wait() {
    if (worker.joinable()) worker.join();
  }
};
BackgroundSave& background_save() {
  static BackgroundSave s;
  return s;
}

// The format must take six values in the order year, month, day, hour, minute, second. Text beyond
// 63 characters is cut off.
std::string stamp(const char* format) {
  bc::DateTime d = bc::DateTime::now();
  char buf[64];
  std::snprintf(buf, sizeof buf, format, d.year, d.month, d.day, d.hour, d.minute, d.second);
  return buf;
}
}  // namespace

std::string stamp_now() { return stamp("%04d-%02d-%02d %02d:%02d:%02d"); }

std::filesystem::path folder() { return bc::data_folder::path() / "replays"; }

std::filesystem::path best_file(int map) {
  return folder() / ("best_map" + std::to_string(map) + bc::replay::kFileExtension);
}

bool save_copy(const bc::replay::Replay& r, std::filesystem::path& written, std::string& error) {
  wait_for_saves();
  std::string base = "crash_" + stamp("%04d%02d%02d_%02d%02d%02d") + "_map" + std::to_string(r.header.map);
  std::filesystem::path file = folder() / (base + bc::replay::kFileExtension);
  // Two copies of the same map within one second would share a name, so the second gets the suffix
  // _2, the next _3, and so on until a name is free.
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = folder() / (base + "_" + std::to_string(n) + bc::replay::kFileExtension);
  if (!bc::replay::save(r, file, error)) return false;
  written = file;
  return true;
}

bool keep_if_best(const bc::replay::Replay& r) {
  const std::filesystem::path file = best_file(r.header.map);
  std::string error;
  // A tie keeps the stored run: against a stored 500, a new 500 returns false and 501 overwrites
  // it. A stored file whose header can't be read doesn't block the save and is replaced.
  if (std::filesystem::exists(file))
    if (auto old = bc::replay::peek_header(file, error); old && old->score >= r.header.score) return false;
  if (!bc::replay::save(r, file, error)) {
    bc::log::error("replay: ", error);
    return false;
  }
  bc::log::info("replay: the best run of map ", r.header.map, " (score ", r.header.score, ") kept in ", file.string());
  return true;
}

void keep_if_best_in_background(std::shared_ptr<const bc::replay::Replay> r) {
  // The previous worker must be joined before the assignment below, because assigning over a
  // joinable std::thread terminates the process. The lambda owns a share of the replay, which
  // keeps it alive until the save ends.
  wait_for_saves();
  background_save().worker = std::thread([r = std::move(r)] { keep_if_best(*r); });
}

void wait_for_saves() { background_save().wait(); }

std::vector<Entry> list() {
  wait_for_saves();
  std::vector<Entry> out;
  std::error_code ec;
  // With the error code passed in, a folder that can't be opened gives an empty loop instead of an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(folder(), ec)) {
    if (e.path().extension() != bc::replay::kFileExtension) continue;
    std::string error;
    if (auto h = bc::replay::peek_header(e.path(), error))
      out.push_back({e.path(), *h});
    else
      bc::log::info("replay: ", error);
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    // stamp_now pads its numbers with zeros and runs from year to second, so comparing dates as
    // text orders them by time. Equal dates fall back on the path, which keeps the order
    // repeatable.
    return a.header.date != b.header.date ? a.header.date > b.header.date : a.file > b.file;
  });
  return out;
}

std::shared_ptr<const bc::replay::Replay> last_run() { return last(); }
void set_last_run(std::shared_ptr<const bc::replay::Replay> r) { last() = std::move(r); }

}  // namespace replays

RunReplays::RunReplays(bc::World& world, std::string record_file)
    : world_(world), record_file_(std::move(record_file)) {
  // The callback captures nothing and reads the process-wide last run, so it doesn't depend on
  // this object staying alive.
  bc::report::set_section("replay", [] {
    nlohmann::json j;
    auto r = replays::last_run();
    j["recorded"] = r != nullptr;
    if (r) {
      j["samples"] = r->sample_count();
      j["seconds"] = r->duration();
      j["tracks"] = r->tracks.size();
      j["sounds"] = r->sounds.size();
      j["bytes"] = r->stream.size();
      j["first_frame"] = r->header.first_frame;
    }
    return j;
  });
}

RunReplays::~RunReplays() { replays::wait_for_saves(); }

void RunReplays::frame_update(float) {
  controll_game* run = controll_game::instance.get();
  auto* rec = world_.system<bc::replay::ReplayRecorder>();
  if (!rec) return;
  // Only the address is compared; the stored pointer is never followed, as its controller may
  // already be destroyed.
  if (run != run_seen_) {
    // A new scene: a run left before its end panel leaves no replay; the last one's best
    // save is done before the new scene reads the folder.
    replays::wait_for_saves();
    if (recording_) rec->stop();
    run_seen_ = run;
    recording_ = false;
    finished_ = false;
  }
  // finished_ stays set until the controller changes, so a run whose panel remains open isn't
  // recorded a second time.
  if (!run || finished_) return;
  if (!recording_ && run->launched()) begin();
  if (recording_ && run->end_panel_open()) finish();
}

void RunReplays::begin() {
  controll_game* run = controll_game::instance.get();
  bc::replay::ReplayHeader h;
  h.vehicle = run->intCar;
  h.rider = run->intChar;
  h.map = controll_home::checkrdmap ? run->mapxx : stored_map();  // mapxx is set for random maps only
  auto* rec = world_.system<bc::replay::ReplayRecorder>();
  // Looks the controller up on each call instead of capturing it, so the counter reads 0 once the
  // run is gone.
  rec->counter_source = [] {
    controll_game* r = controll_game::instance.get();
    return r ? r->scoreInGame : 0;
  };
  rec->start(std::move(h));
  recording_ = true;
}

void RunReplays::finish() {
  auto* rec = world_.system<bc::replay::ReplayRecorder>();
  rec->stop();
  recording_ = false;
  finished_ = true;
  controll_game* run = controll_game::instance.get();
  auto r = std::make_shared<bc::replay::Replay>(std::move(rec->replay()));
  // The recording was moved out, not copied, and a moved-from object has unspecified contents, so
  // the recorder is given a fresh empty one.
  rec->replay() = bc::replay::Replay{};
  r->header.score = run ? run->scoreInGame : r->header.score;
  r->header.date = replays::stamp_now();
  bc::log::info("replay: recorded ", r->sample_count(), " samples, ", r->duration(), " s, ", r->tracks.size(),
                " tracks, ", r->stream.size() / 1024, " KB; the first sample is frame ", r->header.first_frame);
  if (!record_file_.empty()) {
    std::string error;
    if (bc::replay::save(*r, record_file_, error)) {
      bc::log::info("replay: written to ", record_file_);
    } else {
      bc::log::error("replay: ", error);
      // The quit request doesn't return from here: the best-run save and the last run are still
      // handled below.
      world_.request_quit(1);
    }
  }
  // Passes a copy of the shared pointer, since the next line moves r away.
  if (r->sample_count() > 0) replays::keep_if_best_in_background(r);
  replays::set_last_run(std::move(r));
}
