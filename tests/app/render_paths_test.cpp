// The heaviest crash (vehicle 17 on map 6, both guns and a bomb) drawn at 1280x720 the new way
// (still scenery from tiles, curves by their own radius) and, on the very same state, the old
// way (every renderer rasterised, curves by the whole shape's size), both with the view on
// whole pixels. Pixels may differ only on shapes whose segment count changed, or on a feathered
// edge that lands a fraction of a pixel apart (SDL's software rasteriser interpolates from where
// the target clips a triangle: the tile's border, not the screen's).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/systems.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_registry.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/static_scenery.h"
#include "engine/storage/pref_store.h"
#include "run/controll_game.h"
#include "support/game_test_env.h"

namespace {

using namespace bc;

constexpr int kWidth = 1280, kHeight = 720;

bool flying() {
  controll_game* run = controll_game::instance.get();
  return run && controll_game::playgame && !run->end_panel_open();
}

int channel_gap(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t i) {
  int w = 0;
  for (size_t c = 0; c < 3; ++c) w = std::max(w, std::abs(int(a[i + c]) - int(b[i + c])));
  return w;
}

/// A pixel of one picture that is a blend of its neighbours in the other: each channel within
/// the range its 3x3 neighbourhood spans there, on a neighbourhood that is not flat. A feathered
/// edge that lands a fraction of a pixel apart gives such pixels; a stale or missing tile does
/// not (its colours come from elsewhere).
bool blend_of_neighbours(const std::vector<uint8_t>& got, const std::vector<uint8_t>& ref, int x, int y) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = std::clamp(x + dx, 0, kWidth - 1), py = std::clamp(y + dy, 0, kHeight - 1);
      const size_t i = (static_cast<size_t>(py) * kWidth + px) * 4;
      for (int c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], int(ref[i + c]));
        hi[c] = std::max(hi[c], int(ref[i + c]));
      }
    }
  const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
  bool flat = true;
  for (int c = 0; c < 3; ++c) {
    if (int(got[i + c]) < lo[c] - 2 || int(got[i + c]) > hi[c] + 2) return false;
    flat = flat && hi[c] - lo[c] <= 2;
  }
  return !flat;
}

/// Screen boxes (2 px around) of the sprites that draw fewer vertices with curves by radius.
std::vector<Rect> coarser_shapes(World& world, const View& view) {
  View fine = view, coarse = view;
  fine.segments_per_curve = false;
  coarse.segments_per_curve = true;
  fine.textures = coarse.textures = nullptr;  // pictures are quads either way
  std::vector<Rect> out;
  DrawList a, b;
  for (Renderer* r : registry_of(world).renderers) {
    auto* s = dynamic_cast<SpriteRenderer*>(r);
    Rect w;
    if (!s || !s->world_bounds(w)) continue;
    a.clear();
    b.clear();
    s->draw(a, fine);
    s->draw(b, coarse);
    if (a.vertices().size() == b.vertices().size()) continue;
    const Vec2 p0 = view.to_screen(w.min), p1 = view.to_screen(w.max);
    out.push_back(
        {{std::min(p0.x, p1.x) - 2, std::min(p0.y, p1.y) - 2}, {std::max(p0.x, p1.x) + 2, std::max(p0.y, p1.y) + 2}});
  }
  return out;
}

// The heavy crash (vehicle 17 on map 6, both guns and a bomb), headless, its scene loaded.
void start_heavy_crash(std::unique_ptr<World>& world) {
  game_test::reset_environment();
  const std::vector<std::string> args = {"--headless",     "--seed",  "7",      "--scene",         "SampleScene",
                                         "--launch",       "1",       "--pref", "Save_CarPlay=17", "--pref",
                                         "Save_MapPlay=6", "--place", "0=5",    "--place",         "1=6",
                                         "--place",        "2=1"};
  std::string error;
  auto o = app::parse_options(args, error);
  ASSERT_TRUE(o) << error;
  for (const auto& p : o->prefs) PrefStore::instance().set_int(p.key, std::stoi(p.value));
  random::seed(*o->seed);
  world = std::make_unique<World>();
  ASSERT_TRUE(app::add_systems(*world, *o));
  ASSERT_TRUE(world->load_scene_now(o->scene)) << game_test::error_lines();
}

TEST(RenderPaths, HeavyCrashFramesMatchTheOldDrawingButForCoarserCurves) {
  std::unique_ptr<World> world;
  ASSERT_NO_FATAL_FAILURE(start_heavy_crash(world));
  RenderSystem* rs = world->system<RenderSystem>();
  ASSERT_EQ(rs->screen_size(), (ScreenSize{kWidth, kHeight}));
  rs->draw_enabled = true;

  for (int i = 0; i < 2000 && !flying(); ++i) world->step_frame(1.0 / 60.0);
  ASSERT_TRUE(flying()) << "the run never launched";
  int compared = 0, differing = 0, coarser_total = 0;
  for (int frame = 1; frame <= 600 && flying(); ++frame) {
    world->step_frame(1.0 / 60.0);
    if (frame % 75 != 0 || rs->stats().tiles_drawn == 0) continue;
    const std::vector<uint8_t> now = rs->read_pixels();
    ASSERT_GT(rs->stats().cached_renderers, 100) << "frame " << frame;

    rs->segments_per_curve = false;
    rs->scenery_settle_frames = INT_MAX;  // nothing from the tiles: every renderer rasterised
    rs->redraw();
    const std::vector<uint8_t> old = rs->read_pixels();
    rs->segments_per_curve = true;
    rs->scenery_settle_frames = 30;
    ASSERT_EQ(rs->stats().cached_renderers, 0);
    ASSERT_EQ(now.size(), old.size());

    View view;
    view.screen = {kWidth, kHeight};
    const Vec3 top_left = rs->screen_to_world({0, 0}), bottom_right = rs->screen_to_world({kWidth, kHeight});
    view.pixels_per_unit = kWidth / (bottom_right.x - top_left.x);
    view.centre = {(top_left.x + bottom_right.x) * 0.5f, (top_left.y + bottom_right.y) * 0.5f};
    view = StaticScenery::snapped(view);
    const std::vector<Rect> coarser = coarser_shapes(*world, view);
    coarser_total += static_cast<int>(coarser.size());

    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
        if (channel_gap(now, old, i) <= 2) continue;
        ++differing;
        bool in_coarser = false;
        for (const Rect& r : coarser) in_coarser = in_coarser || r.contains({x + 0.5f, y + 0.5f});
        if (!in_coarser && !blend_of_neighbours(now, old, x, y)) ++outside;
      }
    EXPECT_EQ(outside, 0) << "frame " << frame
                          << ": pixels away from a coarser shape and no blend of their neighbours differ";
    ++compared;
    // The tiles are gone after the old-way frame; they come back once the scenery holds again.
  }
  EXPECT_GE(compared, 3) << "too few frames drawn from tiles to compare";
  EXPECT_GT(coarser_total, 0) << "no shape got coarser: the comparison shows nothing";
  RecordProperty("frames_compared", compared);
  RecordProperty("pixels_differing", differing);
  world.reset();
  PrefStore::instance().close();
}

// The same frames with untextured triangles written straight into the frame (by three bands of
// rows, and on one thread) and through SDL must be byte-identical, scene and UI (the end
// panel's full-screen shade included).
TEST(RenderPaths, DirectTrianglesGiveSdlsPixelsThroughACrashAndItsEndPanel) {
  std::unique_ptr<World> world;
  ASSERT_NO_FATAL_FAILURE(start_heavy_crash(world));
  RenderSystem* rs = world->system<RenderSystem>();
  rs->draw_enabled = true;
  rs->cache_static_scenery = false;  // every renderer rasterised each frame
  rs->raster_bands = 3;

  int compared = 0, panel_frames = 0;
  for (int frame = 1; frame <= 3000 && panel_frames < 40; ++frame) {
    world->step_frame(1.0 / 60.0);
    controll_game* run = controll_game::instance.get();
    const bool panel = run && run->end_panel_open();
    if (panel) ++panel_frames;
    if (!(panel ? panel_frames % 13 == 1 : frame % 97 == 0)) continue;
    const std::vector<uint8_t> direct = rs->read_pixels();
    rs->direct_triangles = false;
    rs->redraw();
    const std::vector<uint8_t> through_sdl = rs->read_pixels();
    rs->direct_triangles = true;
    rs->raster_bands = 1;
    rs->redraw();
    const std::vector<uint8_t> one_band = rs->read_pixels();
    rs->raster_bands = 3;
    ASSERT_EQ(direct.size(), through_sdl.size());
    ASSERT_EQ(direct.size(), one_band.size());
    size_t differing = 0, differing_from_one_band = 0;
    for (size_t i = 0; i < direct.size(); i += 4) {
      if (!std::equal(&direct[i], &direct[i] + 4, &through_sdl[i])) ++differing;
      if (!std::equal(&direct[i], &direct[i] + 4, &one_band[i])) ++differing_from_one_band;
    }
    EXPECT_EQ(differing, 0u) << "frame " << frame << (panel ? " (end panel)" : "");
    EXPECT_EQ(differing_from_one_band, 0u) << "frame " << frame << (panel ? " (end panel)" : "");
    ++compared;
  }
  EXPECT_GE(panel_frames, 40) << "the end panel never opened";
  EXPECT_GE(compared, 8);
  world.reset();
  PrefStore::instance().close();
}

// The crash drawn every frame with the scenery tiles as pixels of our own, made ahead while the
// zoom settles, and again with SDL target textures all made on the frame that shows them: every
// frame byte-identical, scene and UI, through the end panel's first frames.
TEST(RenderPaths, TilesInMemoryMadeAheadGiveEveryFrameOfACrashAsTextureTilesDo) {
  struct Run {
    std::vector<uint64_t> frames;  // a hash of each frame's bytes
    int tiles_ahead = 0, tiles_shown = 0;
  };
  auto play = [](bool in_memory, Run& out) {
    std::unique_ptr<World> world;
    ASSERT_NO_FATAL_FAILURE(start_heavy_crash(world));
    RenderSystem* rs = world->system<RenderSystem>();
    rs->draw_enabled = true;
    rs->scenery_tiles_in_memory = in_memory;
    rs->scenery_tiles_ahead = in_memory ? 4 : 0;
    int panel_frames = 0;
    for (int frame = 1; frame <= 3000 && panel_frames < 20; ++frame) {
      world->step_frame(1.0 / 60.0);
      controll_game* run = controll_game::instance.get();
      if (run && run->end_panel_open()) ++panel_frames;
      const std::vector<uint8_t> px = rs->read_pixels();
      out.frames.push_back(
          std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(px.data()), px.size())));
      out.tiles_ahead += rs->stats().tiles_ahead;
      out.tiles_shown += rs->stats().cached_renderers > 0 ? 1 : 0;
    }
    world.reset();
    PrefStore::instance().close();
  };
  Run textures, own;
  ASSERT_NO_FATAL_FAILURE(play(false, textures));
  ASSERT_NO_FATAL_FAILURE(play(true, own));
  ASSERT_EQ(own.frames.size(), textures.frames.size());
  int differing = 0, first = -1;
  for (size_t i = 0; i < own.frames.size(); ++i)
    if (own.frames[i] != textures.frames[i]) {
      ++differing;
      if (first < 0) first = static_cast<int>(i) + 1;
    }
  EXPECT_EQ(differing, 0) << "first differing frame " << first << " of " << own.frames.size();
  EXPECT_GT(own.tiles_ahead, 0) << "no tile was made ahead";
  EXPECT_GT(own.tiles_shown, 100) << "the tiles were hardly used";
  EXPECT_EQ(textures.tiles_ahead, 0);
}

}  // namespace
