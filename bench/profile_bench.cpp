// Engine overhead and batch scaling, as the report and the batch simulator measure them.
//   BM_FrameOverBullet/setup:N: a whole headless run of one of three set-ups (0: the rider alone
//     on map 0; 1: vehicle 5 on map 3; 2: vehicle 17 on map 6 with both guns and a bomb), read
//     from the report's profile: the mean frame over the mean time inside Bullet's world step
//     ("frame/bullet"), with drawing off as headless runs play; also the mean update phase
//     (the game's callbacks between the physics steps and the draw) per frame.
//   BM_Batch/jobs:N: `bonecrash --batch` of 4 vehicles x 4 maps x 2 seeds with N worker
//     processes; compare the wall times of jobs:1 and jobs:8.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<std::vector<std::string>> kSetups = {
    {"--pref", "Save_CarPlay=0", "--pref", "Save_MapPlay=0"},
    {"--pref", "Save_CarPlay=5", "--pref", "Save_MapPlay=3"},
    {"--pref", "Save_CarPlay=17", "--pref", "Save_MapPlay=6", "--place", "0=5", "--place", "1=6", "--place", "2=1"},
};

fs::path scratch(const std::string& name) {
  static int n = 0;
  fs::path d = fs::temp_directory_path() /
               ("bonecrash-bench-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(++n));
  fs::remove_all(d);
  return d;
}

void BM_FrameOverBullet(benchmark::State& state) {
  bc::log::set_echo(false);
  const auto& setup = kSetups[static_cast<size_t>(state.range(0))];
  double ratio = 0, frame = 0, bullet = 0, update = 0, runs = 0;
  for (auto _ : state) {
    const fs::path dir = scratch("profile");
    const fs::path report = dir.string() + ".json";
    std::vector<std::string> args = {"--headless",  "--seed",   "7", "--data-dir",  dir.string(), "--scene",
                                     "SampleScene", "--launch", "1", "--until-end", "--report",   report.string()};
    args.insert(args.end(), setup.begin(), setup.end());
    std::string error;
    auto o = bc::app::parse_options(args, error);
    if (!o) {
      state.SkipWithError(error.c_str());
      return;
    }
    const auto t0 = Clock::now();
    const int code = bc::app::run(*o);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    std::ifstream in(report);
    const auto r = nlohmann::json::parse(in, nullptr, false);
    fs::remove_all(dir);
    fs::remove(report);
    if (code != 0 || r.is_discarded() || !r.contains("profile")) {
      state.SkipWithError("the run did not end with a profile");
      return;
    }
    const auto& p = r["profile"];
    frame += p["frame_ms_mean"].get<double>();
    bullet += p["bullet_ms_mean"].get<double>();
    update += p["update_ms_mean"].get<double>();
    ratio += p["frame_ms_mean"].get<double>() / std::max(1e-9, p["bullet_ms_mean"].get<double>());
    ++runs;
  }
  state.counters["frame/bullet"] = ratio / runs;
  state.counters["frame_ms_mean"] = frame / runs;
  state.counters["bullet_ms_mean"] = bullet / runs;
  state.counters["update_ms_mean"] = update / runs;
}
BENCHMARK(BM_FrameOverBullet)->ArgName("setup")->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Batch(benchmark::State& state) {
  const fs::path game = fs::read_symlink("/proc/self/exe").parent_path() / "bonecrash";
  for (auto _ : state) {
    const fs::path dir = scratch("batch");
    fs::create_directories(dir);
    std::ofstream(dir / "batch.json") << R"({"vehicles": [0, 5, 13, 17], "maps": [0, 3, 6, 11], "seeds": [1, 2]})";
    const std::string cmd = game.string() + " --batch " + (dir / "batch.json").string() + " --batch-out " +
                            (dir / "out").string() + " --jobs " + std::to_string(state.range(0)) + " >/dev/null 2>&1";
    const auto t0 = Clock::now();
    const int rc = std::system(cmd.c_str());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    fs::remove_all(dir);
    if (rc != 0) {
      state.SkipWithError("the batch failed");
      return;
    }
  }
  state.counters["runs"] = 32;
}
BENCHMARK(BM_Batch)->ArgName("jobs")->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
