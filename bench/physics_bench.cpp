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
#include "engine/physics/joint.h"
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

// Game code reading bodies between steps: each read brings the world up to date first, which
// with 200 joints around is mostly asking whether any joint setting changed. Arg 0: none was
// assigned since the last look; 1: one joint's partner is assigned again (to the body it had)
// before every read, so the joints are compared each time.
void BM_BodyReadsAmongJoints(benchmark::State& state) {
  log::set_echo(false);
  CrashScene scene;
  std::vector<Rigidbody*> bodies;
  std::vector<Joint*> joints;
  for (GameObject* o : scene.world->roots()) {
    if (auto* b = o->get_component<Rigidbody>()) bodies.push_back(b);
    if (auto* j = o->get_component<Joint>()) joints.push_back(j);
  }
  const bool assign = state.range(0) == 1;
  size_t i = 0;
  float sum = 0;
  for (auto _ : state) {
    if (assign) joints[i % joints.size()]->connected_body = joints[i % joints.size()]->connected_body.value();
    sum += bodies[i % bodies.size()]->velocity().y;
    ++i;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["joints"] = static_cast<double>(joints.size());
}
BENCHMARK(BM_BodyReadsAmongJoints)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
