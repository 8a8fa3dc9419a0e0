// The real game, headless: the rider alone (vehicle 0) on map 0, launched at full power, played
// until the end panel has paid out, as `bonecrash --headless --launch 1 --until-end` plays it.
// Each run gets a fresh data folder of its own, so every run starts from a new player's store.
//   BM_WholeRun: the whole process run (storage, scene load, every frame, report), as game
//     seconds per wall second.
//   BM_FlightFrame: one frame of a live run, from the launch until the end panel opens, with
//     drawing off (as headless runs play) and on (the software renderer at 1280x720).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/systems.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/pref_store.h"
#include "run/controll_game.h"
#include "live_run.h"

namespace {

namespace fs = std::filesystem;
using namespace bc;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60.0;  // the headless clock

double seconds_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

/// The command line of a tester's run, parsed by the game itself.
std::optional<app::Options> run_options(const fs::path& data, const fs::path& report) {
  std::vector<std::string> args = {"--headless",  "--seed",        "7", "--data-dir",  data.string(), "--scene",
                                   "SampleScene", "--launch",      "1", "--until-end", "--pref",      "Save_CarPlay=0",
                                   "--pref",      "Save_MapPlay=0"};
  if (!report.empty()) args.insert(args.end(), {"--report", report.string()});
  std::string error;
  auto o = app::parse_options(args, error);
  if (!o) log::error("run bench: ", error);
  return o;
}

void BM_WholeRun(benchmark::State& state) {
  log::set_echo(false);
  double game = 0, wall = 0, frames = 0;
  for (auto _ : state) {
    const fs::path dir = bench::fresh_data_dir();
    const fs::path report = dir.string() + ".json";
    auto o = run_options(dir, report);
    if (!o) {
      state.SkipWithError("bad command line");
      return;
    }
    log::clear_errors();
    const auto t0 = Clock::now();
    const int code = app::run(*o);
    const double took = seconds_between(t0, Clock::now());
    state.SetIterationTime(took);

    std::ifstream in(report);
    const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
    fs::remove_all(dir);
    fs::remove(report);
    if (code != 0 || r.is_discarded() || !r["run"]["ended"].get<bool>() || !r["errors"].empty()) {
      state.SkipWithError("the run did not end cleanly");
      return;
    }
    game += r["game_time"].get<double>();
    frames += r["frames"].get<double>();
    wall += took;
  }
  state.counters["game_s/wall_s"] = game / wall;
  state.counters["game_s/run"] = game / static_cast<double>(state.iterations());
  state.counters["frames/run"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeRun)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The tester's run of run_options, drawn or not.
std::unique_ptr<bench::LiveRun> live_run(bool draw) {
  auto run = std::make_unique<bench::LiveRun>(
      std::vector<std::string>{"--headless", "--seed", "7", "--scene", "SampleScene", "--launch", "1", "--until-end",
                               "--pref", "Save_CarPlay=0", "--pref", "Save_MapPlay=0"});
  if (run->world()) run->world()->system<RenderSystem>()->draw_enabled = draw;
  return run;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

void BM_FlightFrame(benchmark::State& state) {
  log::set_echo(false);
  const bool draw = state.range(0) != 0;
  std::unique_ptr<bench::LiveRun> run;
  int runs = 0;
  // Steps untimed to the next flight frame, starting a new run when this one is over.
  auto to_flight = [&]() -> bool {
    for (int tries = 0; tries < 2; ++tries) {
      if (!run || run->over()) {
        run.reset();  // the old World goes before the new one is made
        run = live_run(draw);
        ++runs;
        if (!run->world()) return false;
      }
      while (!run->over() && !bench::LiveRun::flying()) run->world()->step_frame(kFrame);
      if (!run->over()) return true;
    }
    return false;
  };
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    if (!to_flight()) {
      state.SkipWithError("no flight in the run");
      break;
    }
    state.ResumeTiming();
    const auto t0 = Clock::now();
    run->world()->step_frame(kFrame);
    ms.push_back(seconds_between(t0, Clock::now()) * 1000.0);
  }
  run.reset();
  state.counters["runs"] = runs;
  state.counters["p50_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(BM_FlightFrame)->ArgName("draw")->Arg(0)->Unit(benchmark::kMillisecond);
// Long enough for a whole flight, from the stairs to the landing.
BENCHMARK(BM_FlightFrame)->ArgName("draw")->Arg(1)->MinTime(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
