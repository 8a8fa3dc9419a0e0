/*
 * Takes the process from its options to an exit code. run() sets things up in order of need:
 * clock, resource roots, storage, random seed and types, then services, the world and its first
 * scene. It then steps frames until the game, the window, a hangup or the frame limit ends the
 * loop, and finally saves, reports and shuts down. The preference store is one shared object:
 * open_storage opens it, every return from run() closes it, and its read-only reason decides
 * whether payouts are settled and what the progress notice says.
 */
#include "app/app.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/replay_mode.h"
#include "app/resource_roots.h"
#include "app/run_framing.h"
#include "app/systems.h"
#include "app/window_settings.h"
#include "engine/core/resources.h"
#include "progression/Scrpit_Coin.h"
#include "replay/run_replays.h"
#include "content/pref_keys.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/report.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/pref_store.h"
#include "engine/net/url_opener.h"
#include "engine/sdk/services.h"
#include "services/service_objects.h"

namespace bc::app {
namespace {

using Clock = std::chrono::steady_clock;

// A closed terminal (SIGHUP) ends the game as a window close does, so the run pays out.
volatile std::sig_atomic_t hangup = 0;
// Without a handler, SIGHUP would kill the process on the spot and the saving after the frame loop
// would not run. The handler only sets a flag, because very little else is allowed inside a signal
// handler; the loop looks at the flag once per frame.
void catch_hangup() {
  struct sigaction sa {};
  sa.sa_handler = [](int) { hangup = 1; };
  sigemptyset(&sa.sa_mask);
  sigaction(SIGHUP, &sa, nullptr);
}
bool hangup_received() { return hangup != 0; }

double seconds_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

/// "--pref KEY=VALUE": a key of the game's table takes its own type (the command line has
/// checked the value); any other key is an int when VALUE is an integer, a float when it has
/// a decimal point, else a string.
void apply_pref(const PrefOption& p) {
  PrefStore& store = PrefStore::instance();
  const std::string& v = p.value;
  // A known key keeps its declared type whatever the text looks like: "5" for a Float key is
  // stored as 5.0, where an unknown key would get an int.
  if (const PrefKeyInfo* info = findPrefKey(p.key)) {
    switch (info->type) {
      case PrefType::Int:
        store.set_int(p.key, static_cast<int>(std::strtol(v.c_str(), nullptr, 10)));
        return;
      case PrefType::Float:
        store.set_float(p.key, std::strtof(v.c_str(), nullptr));
        return;
      case PrefType::String:
        store.set_string(p.key, v);
        return;
    }
  }
  char* end = nullptr;
  // This only filters by character, so "1-2" gets through; strtol then stops at the second sign,
  // the end check fails, and the value ends up as a string.
  if (!v.empty() && v.find_first_not_of("+-0123456789") == std::string::npos) {
    long n = std::strtol(v.c_str(), &end, 10);
    // The range check comes before the narrowing cast: 3000000000 does not fit an int and, having
    // no decimal point, is stored as a string.
    if (end && *end == '\0' && n >= INT32_MIN && n <= INT32_MAX) {
      store.set_int(p.key, static_cast<int>(n));
      return;
    }
  }
  // The whole text must be used up: "1.5" becomes a float, while "1.5x" or "v1.2" falls through to
  // the string case.
  if (v.find('.') != std::string::npos) {
    float f = std::strtof(v.c_str(), &end);
    if (end && *end == '\0') {
      store.set_float(p.key, f);
      return;
    }
  }
  store.set_string(p.key, v);
}

// Returns true only if progress can be saved. Without a data folder it returns before the store is
// opened at all.
bool open_storage(const Options& o) {
  // The override has to be in place before ensure(), since the lock, the log and the store all
  // build their paths on the folder it returns.
  if (!o.data_dir.empty()) data_folder::set_override(o.data_dir);
  auto dir = data_folder::ensure();
  if (!dir) {
    log::error("app: cannot create the data folder ", data_folder::path().string(), "; playing without saving");
    return false;
  }
  // A second copy on the same folder reads it but never writes: two writers would each keep
  // their own balance and the last one to save would win.
  const bool first_copy = data_folder::lock(*dir);
  if (first_copy) log::open_file((*dir / "bonecrash.log").string());
  PrefStore& store = PrefStore::instance();
  if (!first_copy) {
    log::error("read-only: another copy of the game uses ", dir->string());
    store.open_read_only(*dir / "prefs.sqlite", "another copy of the game uses " + dir->string());
  } else if (!store.open(*dir / "prefs.sqlite") && !store.read_only_reason().empty()) {
    log::error("app: the preference store in ", dir->string(), " could not be opened; playing without saving");
  }
  // Read-only, the copy that can write pays what is owed.
  if (store.read_only_reason().empty()) Scrpit_Coin::settle_owed_payout();
  // Command-line values go in after the owed payout is settled, so they are the last writes made
  // here and stand as given.
  for (const auto& p : o.prefs) apply_pref(p);
  if (!o.prefs.empty()) store.flush();
  return store.read_only_reason().empty();
}

void start_services(const Options& o) {
  const auto dir = data_folder::path();
  sdk::install_desktop_services(sdk::load_service_settings(dir, o.config_url), dir);
  if (o.headless)
    net::set_url_opener([](const std::string& url) {
      log::info("net: headless, not opening ", url);
      return true;
    });
}

// stats covers every frame of the loop, live only the frames in which the live-frame counter
// moved. The world must still exist, as its scene, clock and profile are read here.
nlohmann::json make_report(const World& world, const FrameStats& stats, const FrameStats& live, double wall) {
  nlohmann::json r;
  r["scene"] = world.scene_name();
  r["frames"] = world.frame_count();
  r["game_time"] = world.time();
  r["wall_time"] = wall;
  r["frame_ms"] = {{"p50", stats.percentile(0.5)}, {"p99", stats.percentile(0.99)}, {"max", stats.max()}};
  // The crash alone: frames from the launch until the end panel.
  r["frame_ms"]["live"] = {{"frames", live.count()}, {"p50", live.percentile(0.5)}, {"p99", live.percentile(0.99)}};
  r["errors"] = log::errors();
  r["prefs"] = PrefStore::instance().dump();
  r["coins"] = PrefStore::instance().get_int("CoinGame", 0);
  r["progress_notice"] = progress_notice();
  const FrameProfile& p = world.profile();
  const FrameSplit m = p.mean();
  r["profile"] = {{"frames", p.frames},
                  {"physics_steps", p.physics_steps},
                  {"frame_ms_mean", m.frame_ms},
                  {"frame_ms_p99", stats.percentile(0.99)},
                  {"first_frame_ms", stats.first()},
                  {"bullet_ms_mean", m.bullet_ms},
                  {"physics_ms_mean", m.physics_ms},
                  {"update_ms_mean", m.update_ms},
                  {"draw_ms_mean", m.draw_ms}};
  const nlohmann::json sections = report::sections();  // kept alive: items() only views it
  // Sections are merged last and at the top level, so one named like a key above would replace it.
  // The "run" object that a batch reads from this report arrives this way.
  for (auto& [k, v] : sections.items()) r[k] = v;
  return r;
}

void write_report(const std::string& target, const nlohmann::json& r) {
  std::string text = r.dump(2) + "\n";
  // A dash sends the report to standard output instead of a file.
  if (target == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return;
  }
  std::ofstream out(target);
  if (!out) log::error("app: cannot write the report to ", target);
  out << text;
}

}  // namespace

double FrameStats::percentile(double p) const {
  if (samples_.empty()) return 0;
  // Works on a copy because nth_element reorders its input, and first() relies on samples_ staying
  // in frame order.
  std::vector<double> s = samples_;
  // Nearest rank, turned into a zero-based index: with 5 samples, p = 0.5 gives ceil(2.5) - 1 = 2,
  // the middle one; with 10 samples, p = 0.99 gives ceil(9.9) - 1 = 9, the largest.
  size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(s.size()))) - 1;
  k = std::min(k, s.size() - 1);
  std::nth_element(s.begin(), s.begin() + static_cast<long>(k), s.end());
  return s[k];
}

double FrameStats::max() const { return samples_.empty() ? 0 : *std::max_element(samples_.begin(), samples_.end()); }

std::string progress_notice() {
  const std::string& reason = PrefStore::instance().read_only_reason();
  return reason.empty() ? std::string() : "progress cannot be saved: " + reason;
}

int run(const Options& o) {
  const auto process_start = Clock::now();
  // The clock is set before storage opens and payouts are settled, so whatever asks for the date
  // later sees the chosen time.
  if (!o.now.empty()) {
    DateTime::set_clock(parse_now(o.now));
    log::info("app: the clock starts at ", o.now);
  }
  catch_hangup();
  // Roots come first: the prefetch just below already looks for its scene file in them.
  resources::set_roots(resource_roots(o.content_dirs, executable_dir()));
  // The first scene is read and parsed on a worker while the store opens and the systems start.
  if (!o.scene.empty() && o.replay.empty() && o.export_video.empty()) resources::prefetch_json("scenes/" + o.scene);
  open_storage(o);
  for (const auto& root : resources::roots()) log::info("app: resources from ", root.string());
  // A given seed makes the random sequence repeatable; otherwise the steady clock's tick count
  // makes it differ from run to run.
  random::seed(o.seed ? *o.seed : static_cast<uint64_t>(Clock::now().time_since_epoch().count()));
  register_all_types();
  // Export needs storage and types but returns before the services start. It skips the end of
  // run(), so it closes the store and the log itself.
  if (!o.export_video.empty()) {
    int code = export_video(o);
    PrefStore::instance().close();
    log::info("app: exit ", code);
    log::close_file();
    return code;
  }
  start_services(o);

  int exit_code = 0;
  FrameStats stats, live_stats;
  {
    World world;
    if (!add_systems(world, o)) {
      PrefStore::instance().close();
      return 1;
    }
    std::string first = o.scene;
    // With no scene named, the first entry of the build order is used; if that is empty too, the
    // load branch below reports the failure.
    if (first.empty() && !world.build_order().empty()) first = world.build_order().front();
    // Exactly one branch applies. Broken files are counted only after the scene has loaded,
    // because loading is what reads them. Each failure here sets the exit code to 1, which skips
    // the frame loop but still goes through the report and the shutdown.
    if (!o.replay.empty()) {
      std::string error;
      if (!open_replay(world, o, error)) {
        log::error("app: ", error);
        std::fprintf(stderr, "bonecrash: %s\n", error.c_str());
        exit_code = 1;
      }
    } else if (first.empty() || !world.load_scene_now(first)) {
      log::error("app: cannot load the first scene \"", first, "\"");
      exit_code = 1;
    } else if (resources::broken_count() > 0) {
      // Playing on with part of the content missing would hide the fault.
      log::error("app: stopping: ", resources::broken_count(),
                 " broken resource file(s) at start (see the load: lines)");
      exit_code = 1;
    }
    // The loading scene holds the service objects; a start in another scene makes them here.
    if (exit_code == 0) ZelvatMobileAds::create_service_objects_if_missing(world);

    auto last = Clock::now();
    while (exit_code == 0) {
      auto now = Clock::now();
      // Headless runs advance a fixed 1/60 s per frame however fast they compute. With a window,
      // real time is used but capped: after a 2 s stall the game moves on by 0.25 s, not by 2 s.
      double real_dt = o.headless ? 1.0 / 60.0 : std::min(seconds_between(last, now), 0.25);
      last = now;
      auto t0 = Clock::now();
      // Read before the step and compared after it: if this frame raised the count, its time also
      // goes into the live statistics.
      const int live_before = RunFraming::counts().live_frames;
      world.step_frame(real_dt);
      const double frame_ms = seconds_between(t0, Clock::now()) * 1000.0;
      stats.add(frame_ms);
      if (RunFraming::counts().live_frames != live_before) live_stats.add(frame_ms);
      if (!o.headless && Time::target_frame_rate() > 0) {
        // The deadline counts from the start of the frame, so work is part of the budget: at 60
        // fps a frame that took 5 ms sleeps about 11.7 ms, and one that overran does not sleep.
        const auto frame_end = now + std::chrono::duration<double>(1.0 / Time::target_frame_rate());
        std::this_thread::sleep_until(std::chrono::time_point_cast<Clock::duration>(frame_end));
      }

      for (const auto& s : o.screenshots)
        if (s.frame == world.frame_count() && !FrameHooks::save_screenshot(world, s.file))
          log::error("app: screenshot of frame ", s.frame, " to ", s.file, " failed");
      // A quit asked for by the game brings its own exit code; a closed window, a hangup or the
      // frame limit leaves the code at 0.
      if (auto q = world.quit_requested()) {
        exit_code = *q;
        break;
      }
      if (FrameHooks::quit_requested_by_window(world) || hangup_received()) break;
      if (o.frames && world.frame_count() >= *o.frames) break;
    }
    // Still inside the world's scope, because the window state and the report are read from it.
    // The render system may be absent, and then there is no window to remember.
    if (const RenderSystem* rs = world.system<RenderSystem>()) remember_window(*rs);
    replays::wait_for_saves();  // the report and the log tell how the best-replay save went
    PrefStore::instance().flush();
    if (!o.report.empty())
      write_report(o.report, make_report(world, stats, live_stats, seconds_between(process_start, Clock::now())));
  }
  sdk::shutdown_services();  // cancels downloads in flight instead of waiting for them
  // The world went out of scope at the brace above, so anything its teardown stores gets there
  // before the store closes.
  PrefStore::instance().close();
  log::info("app: exit ", exit_code);
  log::close_file();
  return exit_code;
}

}  // namespace bc::app
