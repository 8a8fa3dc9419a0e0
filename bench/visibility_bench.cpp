// What the draw phase costs with drawing off, as headless runs play: a map-sized strip of 600
// sprites (most of them still scenery, a few listening for visibility), 40 parts moving each
// frame as a crashing rider's do, and a camera panning along.
//   BM_VisibilityPass: the became-visible / became-invisible pass alone, per frame.
//   BM_ReplaySample: one replay sample of the same scene, per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/register.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/replay/replay_recorder.h"

namespace {

using namespace bc;
using Clock = std::chrono::steady_clock;

constexpr int kSprites = 600;
constexpr int kMoving = 40;

struct Listener : Component {
  int calls = 0;
  void on_became_visible() override { ++calls; }
  void on_became_invisible() override { ++calls; }
};

struct Strip {
  World world;
  Camera* camera = nullptr;
  std::vector<Transform*> moving;
  int frame = 0;

  Strip() {
    register_render_types();
    GameObject* c = world.create_object("Main Camera");
    c->tag = "MainCamera";
    camera = c->add_component<Camera>();
    camera->orthographic_size = 6;
    GameObject* rider = world.create_object("rider");
    for (int i = 0; i < kSprites; ++i) {
      const bool moves = i < kMoving;
      GameObject* o = world.create_object("part", moves ? &rider->transform() : nullptr);
      o->transform().set_position({static_cast<float>(i % 300) * 1.7f, static_cast<float>(i / 300) * 3.0f, 0});
      auto* s = o->add_component<SpriteRenderer>();
      s->shape = i % 3 == 0 ? SpriteShape::RoundedBox : SpriteShape::Box;
      s->size = {1.2f, 0.8f};
      if (i % 50 == 0) o->add_component<Listener>();
      if (moves) moving.push_back(&o->transform());
    }
  }

  // The rider tumbles forward and the camera follows it.
  void advance() {
    ++frame;
    const float x = static_cast<float>(frame % 600) * 0.5f;
    for (size_t k = 0; k < moving.size(); ++k) {
      const float a = static_cast<float>(frame) * 0.05f + static_cast<float>(k);
      moving[k]->set_position({x + std::cos(a), 1 + std::sin(a), 0});
      moving[k]->set_rotation(Quat::from_z_deg(a * 30));
    }
    camera->transform().set_position({x, 1, -10});
  }
};

// Only the measured call is timed: the scene's moves between calls are not.
template <class F>
void time_call(benchmark::State& state, F&& call) {
  const auto t0 = Clock::now();
  call();
  state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
}

void BM_VisibilityPass(benchmark::State& state) {
  log::set_echo(false);
  Strip strip;
  for (auto _ : state) {
    strip.advance();
    time_call(state, [&] { update_visibility(strip.world); });
  }
}
BENCHMARK(BM_VisibilityPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReplaySample(benchmark::State& state) {
  log::set_echo(false);
  Strip strip;
  replay::ReplayRecorder recorder(strip.world);
  recorder.enabled = true;
  recorder.start({});
  for (auto _ : state) {
    strip.advance();
    if (recorder.replay().sample_count() >= 4000) {  // a fresh recording, as each run starts one
      recorder.start({});
      recorder.capture();
    }
    time_call(state, [&] { recorder.capture(); });
  }
  state.counters["bytes/sample"] =
      static_cast<double>(recorder.replay().stream.size()) / std::max<size_t>(1, recorder.replay().sample_count());
}
BENCHMARK(BM_ReplaySample)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
