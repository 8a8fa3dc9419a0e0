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

// The rider's questions to the ground each frame: a short ray down (is the ground in the
// picture?) and a sphere (is it near?), yes/no against the full queries, over a stepped ground
// made of one concave outline (many convex pieces) and a few loose ledges. Arg 0: the yes/no
// forms, 1: the full queries they must agree with.
void BM_GroundQueries(benchmark::State& state) {
  log::set_echo(false);
  World world;
  auto* physics = world.add_system(std::make_unique<PhysicsWorld>());
  GameObject* ground = world.create_object("ground");
  ground->layer = 8;
  auto* outline = ground->add_component<PolygonCollider>();
  constexpr int kSteps = 12;
  outline->points.push_back({0, -1});
  outline->points.push_back({kSteps * 4.0f, -1});
  for (int i = kSteps; i > 0; --i) {  // a staircase down to the left: every step a convex piece
    outline->points.push_back({i * 4.0f, i * 0.8f});
    outline->points.push_back({i * 4.0f - 4, i * 0.8f});
  }
  for (int i = 0; i < 4; ++i) {
    GameObject* ledge = world.create_object("ledge");
    ledge->layer = 8;
    ledge->transform().set_position({6.0f + i * 11, 14, 0});
    ledge->add_component<BoxCollider>()->size = {3, 0.4f, 1};
  }
  world.step_frame(0.02);
  const uint32_t walls = 1u << 8;
  const bool yes_no = state.range(0) == 0;
  int i = 0, found = 0;
  for (auto _ : state) {
    // A rider flying over the steps, 2 to 10 m up, looking down to the picture's bottom edge.
    const float x = static_cast<float>(i % 480) * 0.1f, up = 2 + static_cast<float>(i % 17) * 0.5f;
    const Vec3 rider{x, x * 0.2f + up, 0};
    const float reach = up + 1.5f;
    const bool ray = yes_no ? physics->raycast_hits(rider, {0, -1, 0}, reach, walls)
                            : physics->raycast(rider, {0, -1, 0}, reach, walls).has_value();
    const bool near =
        yes_no ? physics->overlaps_sphere(rider, 3, walls) : !physics->overlap_sphere(rider, 3, walls).empty();
    found += (ray ? 1 : 0) + (near ? 1 : 0);
    ++i;
  }
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GroundQueries)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
