// Cost of a frame of 500 outlined shapes: building the triangles alone, and the whole headless
// frame through SDL's software renderer (the GPU path only replaces the rasterising).
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"

namespace {

using namespace bc;

// Both benchmarks use this same scene, so the cost of building triangles can be compared with that
// of a whole frame.
void fill_scene(World& world, int count) {
  auto* cam = world.create_object("cam")->add_component<Camera>();
  cam->orthographic_size = 10;
  const SpriteShape shapes[] = {SpriteShape::Box, SpriteShape::RoundedBox, SpriteShape::Circle, SpriteShape::Capsule};
  for (int i = 0; i < count; ++i) {
    GameObject* o = world.create_object("shape");
    // Rows of 25: shape 499 lands in column 24, row 19, at (15.2, 8.1), so with 500 shapes every
    // centre stays within the camera's 10 units up and down.
    o->transform().set_position({-16.0f + (i % 25) * 1.3f, -9.0f + (i / 25) * 0.9f, 0});
    // Steps of 7 degrees wrap at 360: shape 52 gets 364 % 360 = 4, so the first 360 shapes all
    // differ in angle.
    o->transform().set_rotation(Quat::from_z_deg(static_cast<float>(i * 7 % 360)));
    auto* s = o->add_component<SpriteRenderer>();
    s->shape = shapes[i % 4];
    s->size = {1.0f, 0.6f};
    s->corner_radius = 0.15f;
    s->color = {0.2f + (i % 5) * 0.15f, 0.5f, 0.8f, 1};
    s->outline_width = 0.05f;
  }
}

void BM_BuildTriangles500(benchmark::State& state) {
  World world;
  fill_scene(world, 500);
  View view;
  view.screen = {1280, 720};
  // 720 pixels over the camera's 20 units of height.
  view.pixels_per_unit = 36;
  DrawList list;
  std::vector<SpriteRenderer*> sprites;
  // Gathered before the loop to keep component lookups out of the timing.
  for (GameObject* o : world.roots())
    if (auto* s = o->get_component<SpriteRenderer>()) sprites.push_back(s);
  for (auto _ : state) {
    // Without this the list would grow every iteration, and the vertex counter would no longer
    // describe one frame.
    list.clear();
    for (SpriteRenderer* s : sprites) s->draw(list, view);
    benchmark::DoNotOptimize(list.vertices().data());
  }
  state.counters["vertices"] = static_cast<double>(list.vertices().size());
}
BENCHMARK(BM_BuildTriangles500);

void BM_HeadlessFrame500(benchmark::State& state) {
  log::set_echo(false);
  World world;
  world.add_system(RenderSystem::create_headless(1280, 720));
  fill_scene(world, 500);
  for (auto _ : state) world.step_frame(1.0 / 60.0);
}
BENCHMARK(BM_HeadlessFrame500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
