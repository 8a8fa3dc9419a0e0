// One physics step of a busy crash: 300 planar bodies on a floor, 200 of the joints ragdoll-like
// (20 chains of 11 parts held by pose springs) and 80 loose boxes falling among them.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_scenes.h"
#include "engine/core/log.h"

namespace {

using namespace bc;
using bench::CrashScene;

void BM_PhysicsStep(benchmark::State& state) {
  log::set_echo(false);
  auto scene = std::make_unique<CrashScene>();
  int steps = 0;
  for (auto _ : state) {
    // A fresh crash every 100 steps, so the figures do not drift into a sleeping pile.
    if (++steps % 100 == 0) {
      state.PauseTiming();
      scene = std::make_unique<CrashScene>();
      state.ResumeTiming();
    }
    scene->world->step_frame(0.02);
  }
  state.counters["bodies"] = static_cast<double>(scene->physics->body_count());
  state.counters["joints"] = static_cast<double>(scene->physics->joint_count());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
