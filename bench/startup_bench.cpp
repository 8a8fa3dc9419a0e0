// The fixed costs of a short headless run, which a batch pays once per worker process.
//   BM_ProcessStart: `bonecrash --help` as a child process: loading and relocating the shared
//     libraries, then exit (the libraries opened on first call are not among them).
//   BM_WholeProcess: the rider alone on map 0 to the end panel as a child process, start-up
//     and exit included (compare a build of an older commit with BONECRASH_BENCH_BINARY).
//   BM_SetUpFrame: the first frame of a fresh process (vehicle 5 on map 3), from its report.
//   BM_ControllerLoad: reading the rider's animator controller in a fresh process state; its
//     clips are read when first played, so this no longer parses all of them.
//   BM_FreeScene/N: freeing a scene of N objects with three components each, as a scene
//     switch or the end of a run does.
//   BM_QuietComponents/N: one frame of a World holding N components that override no frame
//     callback beside 10 that do: the quiet ones should cost nothing per frame.
//   BM_ParseScene/reader: the play scene's text (343 KB) into its JSON value, 0 by nlohmann's
//     parser, 1 by the game's quick reader (what a load uses; nlohmann only for broken files).
//   BM_SceneStart: a live run's set-up up to the end of its first frame (systems, the play
//     scene built and started, the rider, vehicle and map made from their templates): the
//     first iteration parses the files, later ones reuse the process's parsed values, as a
//     second run in one process does.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/anim_clip.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "live_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path game_binary() {
  if (const char* b = std::getenv("BONECRASH_BENCH_BINARY")) return b;
  return fs::read_symlink("/proc/self/exe").parent_path() / "bonecrash";
}

double time_command(const std::string& cmd) {
  const auto t0 = Clock::now();
  const int rc = std::system(cmd.c_str());
  const double took = std::chrono::duration<double>(Clock::now() - t0).count();
  return rc == 0 ? took : -1;
}

void BM_ProcessStart(benchmark::State& state) {
  const std::string cmd = game_binary().string() + " --help >/dev/null 2>&1";
  for (auto _ : state) {
    const double t = time_command(cmd);
    if (t < 0) {
      state.SkipWithError("bonecrash --help failed");
      return;
    }
    state.SetIterationTime(t);
  }
}
BENCHMARK(BM_ProcessStart)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WholeProcess(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    const fs::path dir =
        fs::temp_directory_path() / ("bonecrash-bench-proc-" + std::to_string(getpid()) + "-" + std::to_string(++n));
    const std::string cmd = game_binary().string() + " --headless --seed 7 --data-dir " + dir.string() +
                            " --scene SampleScene --launch 1 --until-end --pref Save_CarPlay=0"
                            " --pref Save_MapPlay=0 >/dev/null 2>&1";
    const double t = time_command(cmd);
    fs::remove_all(dir);
    if (t < 0) {
      state.SkipWithError("the run did not end");
      return;
    }
    state.SetIterationTime(t);
  }
}
BENCHMARK(BM_WholeProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

// The set-up frame of a fresh process, as its report gives it: the play scene's start-up
// callbacks make the map, the rider and the pools while the run's templates were read ahead
// (or not) during the scene's build. Vehicle 5 on map 3: the vehicle is made there too.
void BM_SetUpFrame(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    const fs::path dir =
        fs::temp_directory_path() / ("bonecrash-bench-setup-" + std::to_string(getpid()) + "-" + std::to_string(++n));
    const fs::path report = dir.string() + ".json";
    const std::string cmd = game_binary().string() + " --headless --seed 7 --frames 2 --data-dir " + dir.string() +
                            " --scene SampleScene --pref Save_CarPlay=5 --pref Save_MapPlay=3 --report " +
                            report.string() + " >/dev/null 2>&1";
    const bool ran = std::system(cmd.c_str()) == 0;
    std::ifstream in(report);
    const auto r = ran && in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    in.close();
    fs::remove_all(dir);
    fs::remove(report);
    if (!r.is_object() || !r["profile"]["first_frame_ms"].is_number()) {
      state.SkipWithError("the run gave no report");
      return;
    }
    state.SetIterationTime(r["profile"]["first_frame_ms"].get<double>() / 1000.0);
  }
}
BENCHMARK(BM_SetUpFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ControllerLoad(benchmark::State& state) {
  bc::log::set_echo(false);
  for (auto _ : state) {
    bc::clear_anim_cache();
    auto c = bc::AnimController::load("anims/rider/controller");
    if (!c) {
      state.SkipWithError("no rider controller");
      return;
    }
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_ControllerLoad)->Unit(benchmark::kMillisecond);

struct Still : bc::Component {};
struct Ticking : bc::Component {
  int ticks = 0;
  void update() override { ++ticks; }
};

void register_bench_types() {
  static bool done = false;
  if (done) return;
  done = true;
  bc::types().add<Still>("BenchStill");
  bc::types().add<Ticking>("BenchTicking");
}

void BM_FreeScene(benchmark::State& state) {
  register_bench_types();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<bc::World>();
    for (int i = 0; i < n; ++i) {
      bc::GameObject* o = world->create_object("part");
      o->add_component<Still>();
      o->add_component<Still>();
      o->add_component<Ticking>();
    }
    state.ResumeTiming();
    world.reset();
  }
  state.counters["components"] = 3.0 * static_cast<double>(n);
}
BENCHMARK(BM_FreeScene)->ArgName("objects")->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_QuietComponents(benchmark::State& state) {
  register_bench_types();
  bc::World world;
  for (int i = 0; i < state.range(0); ++i) world.create_object("still")->add_component<Still>();
  for (int i = 0; i < 10; ++i) world.create_object("ticking")->add_component<Ticking>();
  world.step_frame(1.0 / 60.0);
  for (auto _ : state) world.step_frame(1.0 / 60.0);
}
BENCHMARK(BM_QuietComponents)->ArgName("quiet")->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ParseScene(benchmark::State& state) {
  auto text = bc::resources::load_text("scenes/SampleScene");
  if (!text) {
    state.SkipWithError("no play scene");
    return;
  }
  const bool quick = state.range(0) == 1;
  for (auto _ : state) {
    if (quick) {
      auto j = bc::json_reader::read(*text);
      if (!j) state.SkipWithError("the quick reader declined the play scene");
      benchmark::DoNotOptimize(j);
    } else {
      auto j = nlohmann::json::parse(*text);
      benchmark::DoNotOptimize(j);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}
BENCHMARK(BM_ParseScene)->ArgName("reader")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SceneStart(benchmark::State& state) {
  bc::log::set_echo(false);
  for (auto _ : state) {
    {
      bench::LiveRun run({"--headless", "--seed", "7", "--scene", "SampleScene", "--pref", "Save_CarPlay=0", "--pref",
                          "Save_MapPlay=0"});
      if (!run.world()) {
        state.SkipWithError("the run could not be set up");
        return;
      }
      run.world()->step_frame(1.0 / 60.0);
      state.PauseTiming();  // the teardown is not part of a start
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneStart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
