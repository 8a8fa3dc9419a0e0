// Drawing a crash against the fill limit of SDL's software renderer, at 1280x720, in one process:
//   BM_FullScreenBlit/blend:N: one full-screen textured copy (RenderCopy of a 1280x720
//     texture), opaque (0) or alpha-blended (1).
//   BM_CrashDraw/new:N/direct:D: the draw pass of a live heavy run (vehicle 17 on map 6, both
//     guns and a bomb placed, launched at full power) on every frame from the launch until the
//     end panel, then on the panel's first 100 frames (its full-screen shade over the frozen
//     crash; "panel_p50_ms", "panel_p99_ms"); new:0 draws the old way (every renderer each
//     frame, curves by the whole shape's size), new:1 with the scenery tiles and curves by their
//     own radius; direct:1 writes untextured triangles straight into the frame, direct:0 leaves
//     them to SDL; own:1 makes the tiles pixels of our own, a few a frame while a new zoom
//     settles, own:0 SDL target textures all made on the frame that shows them
//     ("tile_frame_max_ms": the slowest flight frame that made tiles). Counters: median and p99 of the flight frames'
//     draw pass, and the median over the median blits measured beside it: "x_blit" against an opaque copy (a memory
//     copy), "x_blend_blit" against an alpha-blended one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/systems.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_access.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/pref_store.h"
#include "run/controll_game.h"
#include "live_run.h"

namespace {

namespace fs = std::filesystem;
using namespace bc;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWidth = 1280, kHeight = 720;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

/// Median time of a full-screen textured copy on a renderer, flushed so it is really drawn:
/// opaque (a straight copy of every pixel) or alpha-blended (every pixel read, mixed, written).
double blit_ms(SDL_Renderer* r, int rounds, bool blend) {
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
  if (!tex) return 0;
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (blend ? 0xc0000000u : 0xff000000u) | (static_cast<uint32_t>(i * 2654435761u) >> 8);
  SDL_UpdateTexture(tex, nullptr, pixels.data(), kWidth * 4);
  SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    SDL_RenderCopy(r, tex, nullptr, nullptr);
    SDL_RenderFlush(r);
    ms.push_back(ms_between(t0, Clock::now()));
  }
  SDL_DestroyTexture(tex);
  return percentile(ms, 0.5);
}

void BM_FullScreenBlit(benchmark::State& state) {
  log::set_echo(false);
  auto rs = RenderSystem::create_headless(kWidth, kHeight);
  SDL_Renderer* r = render_internal::sdl_renderer(*rs);
  const bool blend = state.range(0) != 0;
  for (auto _ : state) state.SetIterationTime(blit_ms(r, 1, blend) / 1000.0);
}
BENCHMARK(BM_FullScreenBlit)->ArgName("blend")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The heavy run, headless at 1280x720, drawn the old way or the new way.
std::unique_ptr<bench::LiveRun> heavy_run(bool new_path, bool direct, bool own_tiles, int bands) {
  auto run = std::make_unique<bench::LiveRun>(std::vector<std::string>{
      "--headless", "--seed", "7", "--scene", "SampleScene", "--launch", "1", "--pref", "Save_CarPlay=17", "--pref",
      "Save_MapPlay=6", "--place", "0=5", "--place", "1=6", "--place", "2=1"});
  if (!run->world()) return run;
  RenderSystem* rs = run->world()->system<RenderSystem>();
  rs->draw_enabled = true;
  rs->cache_static_scenery = new_path;
  rs->segments_per_curve = new_path;
  rs->direct_triangles = direct;
  rs->scenery_tiles_in_memory = own_tiles;
  rs->raster_bands = bands;
  if (!own_tiles) rs->scenery_tiles_ahead = 0;
  return run;
}

void BM_CrashDraw(benchmark::State& state) {
  log::set_echo(false);
  const bool new_path = state.range(0) != 0, direct = state.range(1) != 0, own_tiles = state.range(2) != 0;
  const int bands = static_cast<int>(state.range(3));
  std::vector<double> draw, panel, blit, blend_blit;
  double tile_frame_max = 0;
  double drawn = 0, cached = 0, triangles = 0, built = 0;
  for (auto _ : state) {
    auto owned = heavy_run(new_path, direct, own_tiles, bands);
    bench::LiveRun& run = *owned;
    if (!run.world()) {
      state.SkipWithError("the heavy run could not be set up");
      return;
    }
    SDL_Renderer* r = render_internal::sdl_renderer(*run.world()->system<RenderSystem>());
    // Settles to the launch (the scenery is still for that long), then every flight frame.
    while (!run.over() && !bench::LiveRun::flying()) run.world()->step_frame(kFrame);
    for (int frame = 0; !run.over() && bench::LiveRun::flying() && frame < 1200; ++frame) {
      run.world()->step_frame(kFrame);
      draw.push_back(run.world()->profile().last.draw_ms);
      const RenderStats& st = run.world()->system<RenderSystem>()->stats();
      drawn += st.renderers_drawn;
      cached += st.cached_renderers;
      triangles += st.triangles;
      built += st.tiles_built;
      if (st.tiles_built > 0) tile_frame_max = std::max(tile_frame_max, draw.back());
      if (frame % 10 == 0) {
        blit.push_back(blit_ms(r, 3, false));
        blend_blit.push_back(blit_ms(r, 3, true));
      }
    }
    for (int frame = 0; !run.over() && frame < 100; ++frame) {
      run.world()->step_frame(kFrame);
      panel.push_back(run.world()->profile().last.draw_ms);
    }
  }
  const double blit_median = percentile(blit, 0.5), draw_median = percentile(draw, 0.5);
  const double frames = std::max<double>(1, static_cast<double>(draw.size()));
  state.counters["frames"] = frames;
  state.counters["drawn"] = drawn / frames;
  state.counters["cached"] = cached / frames;
  state.counters["triangles"] = triangles / frames;
  state.counters["tiles_built"] = built / frames;
  state.counters["tile_frame_max_ms"] = tile_frame_max;
  state.counters["blit_ms"] = blit_median;
  state.counters["draw_p50_ms"] = draw_median;
  state.counters["draw_p99_ms"] = percentile(draw, 0.99);
  state.counters["x_blit"] = blit_median > 0 ? draw_median / blit_median : 0;
  const double blend_median = percentile(blend_blit, 0.5);
  state.counters["blend_blit_ms"] = blend_median;
  state.counters["x_blend_blit"] = blend_median > 0 ? draw_median / blend_median : 0;
  state.counters["panel_p50_ms"] = percentile(panel, 0.5);
  state.counters["panel_p99_ms"] = percentile(panel, 0.99);
}
BENCHMARK(BM_CrashDraw)
    ->ArgNames({"new", "direct", "own", "bands"})
    ->Args({0, 0, 0, 1})
    ->Args({1, 0, 0, 1})
    ->Args({1, 1, 0, 1})
    ->Args({1, 1, 1, 1})
    ->Args({1, 1, 1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
