// One physics step of a busy crash: 300 planar bodies on a floor, 200 of the joints ragdoll-like
// (20 chains of 11 parts held by pose springs) and 80 loose boxes falling among them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace bc;

constexpr int kChains = 20, kLinks = 11, kLoose = 80;

struct Scene {
  std::unique_ptr<World> world = std::make_unique<World>();
  PhysicsWorld* physics = world->add_system(std::make_unique<PhysicsWorld>());

  Scene() {
    GameObject* ground = world->create_object("ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->add_component<BoxCollider>()->size = {200, 1, 1};
    for (int c = 0; c < kChains; ++c) {
      Rigidbody* prev = nullptr;
      for (int l = 0; l < kLinks; ++l) {
        GameObject* o = world->create_object("part");
        o->transform().set_position({static_cast<float>(c) * 4 - 40, 2 + 0.45f * static_cast<float>(l), 0});
        o->transform().set_rotation(Quat::from_z_deg(static_cast<float>(l * 7)));
        o->add_component<CapsuleCollider>()->radius = 0.08f;
        o->get_component<CapsuleCollider>()->height = 0.45f;
        auto* rb = o->add_component<Rigidbody>();
        rb->mass = 1 + 0.2f * static_cast<float>(l % 3);
        if (prev) {
          auto* h = o->add_component<HingeJoint>();
          h->connected_body = prev;
          h->anchor = {0, -0.22f, 0};
          h->use_spring = true;
          h->spring = {1000, 100, static_cast<float>(l % 5) * 10 - 20};
          h->use_limits = l % 2 == 0;
          h->limits = {-60, 60};
          h->break_force = 1e5f;
        }
        prev = rb;
      }
    }
    for (int i = 0; i < kLoose; ++i) {
      GameObject* o = world->create_object("box");
      o->transform().set_position({static_cast<float>(i % 40) * 2 - 40, 8 + static_cast<float>(i / 40) * 2, 0});
      o->add_component<BoxCollider>()->size = {0.6f, 0.6f, 1};
      o->add_component<Rigidbody>()->mass = 2;
    }
    for (int i = 0; i < 10; ++i) world->step_frame(0.02);  // everything falling, the first contacts made
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  log::set_echo(false);
  auto scene = std::make_unique<Scene>();
  int steps = 0;
  for (auto _ : state) {
    // A fresh crash every 100 steps, so the figures do not drift into a sleeping pile.
    if (++steps % 100 == 0) {
      state.PauseTiming();
      scene = std::make_unique<Scene>();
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
