// A whole frame (input, physics, update, draw) of the busy crash of physics_bench, every body
// wearing a sprite, drawn headless at 1280x720 by SDL's software renderer. The camera either
// shows the whole pile or follows a part of it as the game's camera does; the same frame with
// drawing off tells the drawing's share.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_scenes.h"
#include "engine/core/log.h"

namespace {

using namespace bc;
using bench::CrashScene;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerCrash = 120;  // as physics_bench: two seconds, then a fresh crash

std::unique_ptr<CrashScene> make_scene(bool draw, float camera_size) {
  auto render = RenderSystem::create_headless(1280, 720);
  if (!render) return nullptr;
  render->draw_enabled = draw;  // the app turns it off for headless runs; here it is what we measure
  return std::make_unique<CrashScene>(std::move(render), camera_size);
}

void frames(benchmark::State& state, bool draw) {
  log::set_echo(false);
  const float camera_size = static_cast<float>(state.range(0));
  auto scene = make_scene(draw, camera_size);
  if (!scene) {
    state.SkipWithError("no headless renderer");
    return;
  }
  int n = 0;
  uint64_t steps = 0, drawn = 0, triangles = 0;
  for (auto _ : state) {
    if (++n % kFramesPerCrash == 0) {
      state.PauseTiming();
      scene = make_scene(draw, camera_size);
      state.ResumeTiming();
    }
    const uint64_t before = scene->world->physics_steps();
    scene->world->step_frame(kFrame);
    steps += scene->world->physics_steps() - before;
    drawn += static_cast<uint64_t>(scene->render->stats().renderers_drawn);
    triangles += static_cast<uint64_t>(scene->render->stats().triangles);
  }
  const double frames_run = static_cast<double>(state.iterations());
  state.counters["steps/frame"] = static_cast<double>(steps) / frames_run;
  if (draw) {
    state.counters["sprites"] = static_cast<double>(drawn) / frames_run;
    state.counters["triangles"] = static_cast<double>(triangles) / frames_run;
  }
}

void BM_CrashFrame(benchmark::State& state) { frames(state, true); }
void BM_CrashFrameNoDraw(benchmark::State& state) { frames(state, false); }

// 22: the whole pile in view; 6: a close view of a few chains, most bodies culled.
BENCHMARK(BM_CrashFrame)->ArgName("camera")->Arg(22)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrashFrameNoDraw)->ArgName("camera")->Arg(22)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
