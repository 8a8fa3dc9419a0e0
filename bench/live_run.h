#pragma once
// A run set up as app::run sets it up, from a tester's command line, and stepped by the caller:
// the benchmarks that time single frames of a live run start it this way.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/systems.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/pref_store.h"
#include "run/controll_game.h"

namespace bench {

/// A fresh, empty data folder for one run of this process.
inline std::filesystem::path fresh_data_dir() {
  static int runs = 0;
  std::filesystem::path d = std::filesystem::temp_directory_path() /
                            ("bonecrash-bench-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
  std::filesystem::remove_all(d);
  return d;
}

class LiveRun {
 public:
  /// `args`: the game's options; the run gets a fresh data folder of its own.
  explicit LiveRun(std::vector<std::string> args) : dir_(fresh_data_dir()) {
    args.insert(args.end(), {"--data-dir", dir_.string()});
    std::string error;
    auto o = bc::app::parse_options(args, error);
    if (!o) {
      bc::log::error("bench: ", error);
      return;
    }
    bc::data_folder::set_override(dir_);
    auto dir = bc::data_folder::ensure();
    if (!dir) return;
    bc::log::open_file((*dir / "bonecrash.log").string());
    bc::PrefStore& prefs = bc::PrefStore::instance();
    if (!prefs.open(*dir / "prefs.sqlite")) return;
    for (const auto& p : o->prefs) prefs.set_int(p.key, std::stoi(p.value));
    prefs.flush();
    bc::random::seed(*o->seed);
    bc::app::register_all_types();
    world_ = std::make_unique<bc::World>();
    if (!bc::app::add_systems(*world_, *o) || !world_->load_scene_now(o->scene)) world_.reset();
  }
  ~LiveRun() {
    world_.reset();
    bc::PrefStore::instance().close();
    bc::log::close_file();
    std::filesystem::remove_all(dir_);
  }
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

  /// Null when the run could not be set up.
  [[nodiscard]] bc::World* world() { return world_.get(); }
  [[nodiscard]] bool over() const { return !world_ || world_->quit_requested().has_value(); }
  /// Launched and not yet ended.
  [[nodiscard]] static bool flying() {
    controll_game* run = controll_game::instance.get();
    return run && controll_game::playgame && !run->end_panel_open();
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<bc::World> world_;
};

}  // namespace bench
