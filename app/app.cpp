#include "app/app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "app/systems.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/pref_store.h"
#include "engine/net/url_opener.h"
#include "engine/sdk/services.h"
#include "services/service_objects.h"

namespace bc::app {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

/// "--pref KEY=VALUE": an int when VALUE is an integer, a float when it has a decimal point.
void apply_pref(const PrefOption& p) {
  PrefStore& store = PrefStore::instance();
  const std::string& v = p.value;
  char* end = nullptr;
  if (!v.empty() && v.find_first_not_of("+-0123456789") == std::string::npos) {
    long n = std::strtol(v.c_str(), &end, 10);
    if (end && *end == '\0' && n >= INT32_MIN && n <= INT32_MAX) {
      store.set_int(p.key, static_cast<int>(n));
      return;
    }
  }
  if (v.find('.') != std::string::npos) {
    float f = std::strtof(v.c_str(), &end);
    if (end && *end == '\0') {
      store.set_float(p.key, f);
      return;
    }
  }
  store.set_string(p.key, v);
}

bool open_storage(const Options& o) {
  if (!o.data_dir.empty()) data_folder::set_override(o.data_dir);
  auto dir = data_folder::ensure();
  if (!dir) {
    log::error("app: cannot create the data folder ", data_folder::path().string(), "; playing without saving");
    return false;
  }
  log::open_file((*dir / "bonecrash.log").string());
  if (!PrefStore::instance().open(*dir / "prefs.sqlite")) {
    log::error("app: the preference store in ", dir->string(), " could not be opened; playing without saving");
    return false;
  }
  for (const auto& p : o.prefs) apply_pref(p);
  if (!o.prefs.empty()) PrefStore::instance().flush();
  return true;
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

nlohmann::json make_report(const World& world, const FrameStats& stats, double wall) {
  nlohmann::json r;
  r["scene"] = world.scene_name();
  r["frames"] = world.frame_count();
  r["game_time"] = world.time();
  r["wall_time"] = wall;
  r["frame_ms"] = {{"p50", stats.percentile(0.5)}, {"p99", stats.percentile(0.99)}, {"max", stats.max()}};
  r["errors"] = log::errors();
  r["prefs"] = PrefStore::instance().dump();
  r["coins"] = PrefStore::instance().get_int("CoinGame", 0);
  const nlohmann::json sections = report::sections();  // kept alive: items() only views it
  for (auto& [k, v] : sections.items()) r[k] = v;
  return r;
}

void write_report(const std::string& target, const nlohmann::json& r) {
  std::string text = r.dump(2) + "\n";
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
  std::vector<double> s = samples_;
  size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(s.size()))) - 1;
  k = std::min(k, s.size() - 1);
  std::nth_element(s.begin(), s.begin() + static_cast<long>(k), s.end());
  return s[k];
}

double FrameStats::max() const {
  return samples_.empty() ? 0 : *std::max_element(samples_.begin(), samples_.end());
}

int run(const Options& o) {
  const auto process_start = Clock::now();
  open_storage(o);
  random::seed(o.seed ? *o.seed : static_cast<uint64_t>(Clock::now().time_since_epoch().count()));
  register_all_types();
  start_services(o);

  int exit_code = 0;
  FrameStats stats;
  {
    World world;
    if (!add_systems(world, o)) {
      PrefStore::instance().close();
      return 1;
    }
    std::string first = o.scene;
    if (first.empty() && !world.build_order().empty()) first = world.build_order().front();
    if (first.empty() || !world.load_scene_now(first)) {
      log::error("app: cannot load the first scene \"", first, "\"");
      exit_code = 1;
    }
    // The loading scene holds the service objects; a start in another scene makes them here.
    if (exit_code == 0) ZelvatMobileAds::create_service_objects_if_missing(world);

    auto last = Clock::now();
    while (exit_code == 0) {
      auto now = Clock::now();
      double real_dt = o.headless ? 1.0 / 60.0 : std::min(seconds_between(last, now), 0.25);
      last = now;
      auto t0 = Clock::now();
      world.step_frame(real_dt);
      stats.add(seconds_between(t0, Clock::now()) * 1000.0);

      for (const auto& s : o.screenshots)
        if (s.frame == world.frame_count() && !FrameHooks::save_screenshot(world, s.file))
          log::error("app: screenshot of frame ", s.frame, " to ", s.file, " failed");
      if (auto q = world.quit_requested()) {
        exit_code = *q;
        break;
      }
      if (FrameHooks::quit_requested_by_window(world)) break;
      if (o.frames && world.frame_count() >= *o.frames) break;
    }
    PrefStore::instance().flush();
    if (!o.report.empty()) write_report(o.report, make_report(world, stats, seconds_between(process_start, Clock::now())));
  }
  sdk::shutdown_services();  // cancels downloads in flight instead of waiting for them
  PrefStore::instance().close();
  log::info("app: exit ", exit_code);
  log::close_file();
  return exit_code;
}

}  // namespace bc::app
