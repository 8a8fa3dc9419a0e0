// One physics step of a busy crash: 300 planar bodies on a floor, 200 of the joints ragdoll-like
// (20 chains of 11 parts held by pose springs) and 80 loose boxes falling among them. And a
// frame of a quiet map, most of its bodies standing kinematic bystanders.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/bench_scenes.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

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

/// A frame of a quiet map: 60 kinematic bystander parts standing under their figures' roots,
/// 12 interpolated boxes on the move, one step a frame. Counters: our step and pose work
/// outside Bullet's world step, inside it, and the frame's pose writes, in microseconds a frame.
void BM_StandingCrowd(benchmark::State& state) {
  log::set_echo(false);
  World world;
  auto* physics = world.add_system(std::make_unique<PhysicsWorld>());
  GameObject* ground = world.create_object("ground");
  ground->transform().set_position({0, -0.5f, 0});
  ground->add_component<BoxCollider>()->size = {400, 1, 1};
  for (int figure = 0; figure < 6; ++figure) {
    GameObject* root = world.create_object("figure");
    root->transform().set_position({static_cast<float>(figure) * 6.0f, 0, 0});
    for (int part = 0; part < 10; ++part) {
      GameObject* o = world.create_object("part");
      o->transform().set_parent(&root->transform());
      o->transform().set_local_position(
          {0.3f * static_cast<float>(part % 2), 0.4f + 0.3f * static_cast<float>(part), 0});
      o->add_component<CapsuleCollider>()->radius = 0.1f;
      o->add_component<Rigidbody>()->is_kinematic = true;
    }
  }
  std::vector<Rigidbody*> movers;
  for (int i = 0; i < 12; ++i) {
    GameObject* o = world.create_object("mover");
    o->transform().set_position({static_cast<float>(i) * 3.0f, 20, 0});
    o->add_component<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    auto* rb = o->add_component<Rigidbody>();
    rb->use_gravity = false;
    rb->interpolate = true;
    movers.push_back(rb);
  }
  for (int i = 0; i < 10; ++i) world.step_frame(0.02);
  const FrameSplit before = world.profile().total;
  int frames = 0;
  for (auto _ : state) {
    // Movers sweep back and forth high above the crowd, so nothing settles or touches.
    const float v = (frames / 200) % 2 == 0 ? 2.0f : -2.0f;
    if (frames % 200 == 0)
      for (Rigidbody* rb : movers) rb->set_velocity({v, 0, 0});
    world.step_frame(0.02);
    ++frames;
  }
  const FrameSplit after = world.profile().total;
  const double n = std::max(1, frames);
  state.counters["outside_bullet_us"] =
      1000.0 * (after.physics_ms - before.physics_ms - (after.bullet_ms - before.bullet_ms)) / n;
  state.counters["bullet_us"] = 1000.0 * (after.bullet_ms - before.bullet_ms) / n;
  state.counters["frame_writes_us"] = 1000.0 * (after.update_ms - before.update_ms) / n;
  state.counters["bodies"] = static_cast<double>(physics->body_count());
}
BENCHMARK(BM_StandingCrowd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
