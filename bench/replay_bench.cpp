// What replays cost.
//   BM_CrashFrame: one frame (one physics step) of the 300-body crash scene with its sprites,
//     drawing off as headless runs play, without and with the recorder taking a sample;
//     BM_CrashSample times the sample alone.
//   BM_WholeRun: the real game headless (vehicle 5 on map 3, launched at full power, until the
//     end panel has paid out), without and with recording; the target is at most 5 % more.
//   BM_ExportVideo: rendering that run's replay to a 1280x720 H.264 MP4 at 30 fps, as replay
//     seconds per wall second (the target is at least 2); run with --benchmark_repetitions=3
//     for the median.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/replay_mode.h"
#include "bench_scenes.h"
#include "engine/core/log.h"
#include "engine/replay/replay_file.h"
#include "engine/replay/replay_recorder.h"
#include "replay/run_replays.h"

namespace {

namespace fs = std::filesystem;
using namespace bc;
using Clock = std::chrono::steady_clock;

fs::path scratch(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("bonecrash-replay-bench-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(d);
  return d;
}

void BM_CrashFrame(benchmark::State& state) {
  log::set_echo(false);
  bench::CrashScene scene(RenderSystem::create_headless(1280, 720));
  scene.render->draw_enabled = false;
  auto* rec = scene.world->add_system(std::make_unique<replay::ReplayRecorder>(*scene.world));
  const bool record = state.range(0) != 0;
  if (record) rec->start({});
  int frames = 0;
  for (auto _ : state) {
    scene.world->step_frame(0.02);
    // A long benchmark would reach the recorder's ceiling; start again before it does.
    if (record && ++frames % 2500 == 0) {
      state.PauseTiming();
      rec->start({});
      state.ResumeTiming();
    }
  }
  if (record)
    state.counters["KB/sample"] =
        rec->replay().stream.size() / 1024.0 / std::max<size_t>(1, rec->replay().sample_count());
}
// The same 1000 frames of the crash either way, from a fresh scene.
BENCHMARK(BM_CrashFrame)->ArgName("record")->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);

/// The recorder's own share of a crash frame: the sample alone, the world stepped untimed.
void BM_CrashSample(benchmark::State& state) {
  log::set_echo(false);
  bench::CrashScene scene(RenderSystem::create_headless(1280, 720));
  scene.render->draw_enabled = false;
  auto* rec = scene.world->add_system(std::make_unique<replay::ReplayRecorder>(*scene.world));
  rec->enabled = true;
  rec->start({});
  rec->stop();  // sampled by hand below
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.world->step_frame(0.02);
    if (++frames % 2500 == 0) {
      rec->start({});
      rec->stop();
    }
    state.ResumeTiming();
    rec->capture();
  }
}
BENCHMARK(BM_CrashSample)->Iterations(1000)->Unit(benchmark::kMicrosecond);

std::vector<std::string> run_args(const fs::path& data) {
  return {"--headless", "--seed", "7",           "--data-dir", data.string(),    "--scene", "SampleScene",
          "--launch",   "1",      "--until-end", "--pref",     "Save_CarPlay=5", "--pref",  "Save_MapPlay=3"};
}

/// Plays the run as app::run would, with the recorder on or off; returns wall seconds.
double play_run(bool record, const fs::path& data, const fs::path& record_to = {}) {
  std::vector<std::string> args = run_args(data);
  if (!record_to.empty()) args.insert(args.end(), {"--record", record_to.string()});
  std::string error;
  auto o = app::parse_options(args, error);
  if (!o) return -1;
  // The recorder reads this before the first scene; app::run makes its own World.
  replay::ReplayRecorder::default_enabled = record;
  const auto t0 = Clock::now();
  const int code = app::run(*o);
  const double took = std::chrono::duration<double>(Clock::now() - t0).count();
  replay::ReplayRecorder::default_enabled = true;
  return code == 0 ? took : -1;
}

void BM_WholeRun(benchmark::State& state) {
  log::set_echo(false);
  const bool record = state.range(0) != 0;
  for (auto _ : state) {
    const fs::path data = scratch("run");
    const double took = play_run(record, data);
    fs::remove_all(data);
    if (took < 0) {
      state.SkipWithError("the run did not end cleanly");
      return;
    }
    state.SetIterationTime(took);
  }
}
BENCHMARK(BM_WholeRun)
    ->ArgName("record")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ExportVideo(benchmark::State& state) {
  log::set_echo(false);
  const fs::path data = scratch("export");
  const fs::path replay_file = data / "run.bcreplay";
  if (play_run(true, data / "d", replay_file) < 0 || !fs::exists(replay_file)) {
    state.SkipWithError("no replay recorded");
    return;
  }
  std::string error;
  auto r = replay::load(replay_file, error);
  const double seconds = r ? r->duration() : 0;
  double wall = 0;
  for (auto _ : state) {
    std::string err;
    auto o = app::parse_options({"--headless", "--data-dir", (data / "e").string(), "--replay", replay_file.string(),
                                 "--export-video", (data / "out.mp4").string()},
                                err);
    const auto t0 = Clock::now();
    const int code = o ? app::export_video(*o) : 2;
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    if (code != 0) {
      state.SkipWithError("the export failed");
      break;
    }
    state.SetIterationTime(took);
    wall += took;
  }
  state.counters["replay_s/wall_s"] = seconds * static_cast<double>(state.iterations()) / wall;
  fs::remove_all(data);
}
BENCHMARK(BM_ExportVideo)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
