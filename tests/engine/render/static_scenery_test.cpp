// The scenery tiles against drawing everything each frame: two identical Worlds, one drawing
// still renderers from the tiles, one never caching (same whole-pixel view), compared pixel for
// pixel after each kind of change that must drop or add tiles.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/register.h"
#include "engine/render/render_system.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"

namespace bc::test {
namespace {

constexpr int kWidth = 640, kHeight = 360;  // 3 x 2 tiles and more

/// A street: a sky band and houses behind (bg), a ground and posts (Default, still), a moving
/// crate and a rolling wheel among them, and a still railing drawn over everything (fg).
struct Street {
  std::unique_ptr<World> world = std::make_unique<World>();
  RenderSystem* rs = nullptr;
  Camera* camera = nullptr;
  SpriteRenderer* house = nullptr;  // still, in the cached bottom
  SpriteRenderer* post = nullptr;   // still, in Default under the crate
  SpriteRenderer* crate = nullptr;  // moves every frame
  SpriteRenderer* railing = nullptr;

  SpriteRenderer* add(const std::string& name, SpriteShape shape, Vec2 pos, Vec2 size, Color c, const char* layer,
                      int order = 0, float turn = 0) {
    GameObject* o = world->create_object(name);
    o->transform().set_position(pos);
    o->transform().set_rotation(Quat::from_z_deg(turn));
    auto* s = o->add_component<SpriteRenderer>();
    s->shape = shape;
    s->size = size;
    s->color = c;
    s->sorting_layer = layer;
    s->order_in_layer = order;
    s->corner_radius = 0.3f;
    s->outline_width = 0.06f;
    s->outline_color = {0.1f, 0.1f, 0.12f, 1};
    return s;
  }

  /// Tiles: still renderers cached after 2 frames. Direct: the same whole-pixel view, nothing
  /// ever cached. Old: no cache, the camera's exact position, curves by the shape's size.
  /// TextureTiles: tiles as SDL target textures, all made on the frame that shows them.
  enum class Path { Tiles, Direct, Old, TextureTiles };

  /// window: drawn in a window of SDL's dummy video driver (it can be resized), else headless.
  explicit Street(Path path, bool window = false) {
    rs = world->add_system(window ? RenderSystem::create_window("street", kWidth, kHeight, false)
                                  : RenderSystem::create_headless(kWidth, kHeight));
    rs->cache_static_scenery = path != Path::Old;
    rs->scenery_settle_frames = path == Path::Tiles || path == Path::TextureTiles ? 2 : 1 << 30;
    rs->scenery_tiles_ahead = 8;  // a 640x360 view's tiles over the 2 frames of settling
    if (path == Path::TextureTiles) {
      rs->scenery_tiles_in_memory = false;
      rs->scenery_tiles_ahead = 0;
    }
    rs->segments_per_curve = path != Path::Old;
    GameObject* cam = world->create_object("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().set_position({0.25f, 0.4f, -10});
    camera = cam->add_component<Camera>();
    camera->orthographic_size = 5;
    camera->background_color = {0.55f, 0.75f, 0.95f, 1};
    add("sky", SpriteShape::Box, {0, 3}, {80, 4}, {0.7f, 0.85f, 1, 1}, "bg");
    for (int i = 0; i < 14; ++i) {
      auto* h = add("house", SpriteShape::RoundedBox, {-20.0f + 3.1f * static_cast<float>(i), 0.5f},
                    {2.2f, 3.0f + 0.4f * static_cast<float>(i % 3)},
                    {0.8f, 0.5f + 0.03f * static_cast<float>(i), 0.4f, 1}, "bg", 1, static_cast<float>(i % 4) * 3);
      if (i == 7) house = h;
      add("window", SpriteShape::Circle, {-20.0f + 3.1f * static_cast<float>(i), 1.2f}, {0.5f, 0.5f},
          {1, 0.95f, 0.6f, 0.8f}, "bg", 2);
    }
    add("ground", SpriteShape::Box, {0, -3}, {80, 2}, {0.35f, 0.55f, 0.3f, 1}, "Default");
    post = add("post", SpriteShape::Capsule, {1.5f, -1.2f}, {0.3f, 2}, {0.6f, 0.6f, 0.65f, 1}, "Default", 1, 10);
    GameObject* ramp = world->create_object("ramp");
    auto* poly = ramp->add_component<SpriteRenderer>();
    poly->shape = SpriteShape::Polygon;
    poly->points = {{-4, -2}, {0, -2}, {0, 0.5f}, {-1, 0.2f}};
    poly->color = {0.5f, 0.4f, 0.3f, 1};
    crate = add("crate", SpriteShape::RoundedBox, {-3, -1}, {1, 1}, {0.9f, 0.6f, 0.2f, 1}, "Default", 2);
    add("wheel", SpriteShape::Circle, {3, -1.5f}, {1, 1}, {0.2f, 0.2f, 0.2f, 0.9f}, "Default", 3);
    railing = add("railing", SpriteShape::Box, {0, -1.8f}, {30, 0.15f}, {0.9f, 0.9f, 0.9f, 0.7f}, "fg");
  }

  void frame(int n) {
    // The crate slides, so the cache always stops below it.
    Vec3 p = crate->transform().position();
    crate->transform().set_position({p.x + 0.037f, p.y, 0});
    crate->transform().set_rotation(Quat::from_z_deg(static_cast<float>(n) * 3.3f));
    world->step_frame(1.0 / 60.0);
  }
};

/// How two frames differ. SDL's software rasteriser interpolates a triangle from where the
/// target clips it, so a feathered edge cut by a tile border can land a few levels off the same
/// edge cut by the screen border; such pixels sit on an edge (their neighbourhood spans many
/// levels). A stale or missing tile shows as differences inside flat areas.
struct Diff {
  int pixels = 0;     // differing by more than 2 levels
  int off_edge = 0;   // of those, inside a flat area of the reference
  int worst_off = 0;  // largest difference among those
};
int channel_gap(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t i) {
  int w = 0;
  for (size_t c = 0; c < 3; ++c) w = std::max(w, std::abs(int(a[i + c]) - int(b[i + c])));
  return w;
}
bool on_edge(const std::vector<uint8_t>& img, int x, int y, ScreenSize s = {kWidth, kHeight}) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = std::clamp(x + dx, 0, s.width - 1), py = std::clamp(y + dy, 0, s.height - 1);
      const size_t i = (static_cast<size_t>(py) * s.width + px) * 4;
      for (int c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], int(img[i + c]));
        hi[c] = std::max(hi[c], int(img[i + c]));
      }
    }
  return hi[0] - lo[0] > 16 || hi[1] - lo[1] > 16 || hi[2] - lo[2] > 16;
}
Diff compare(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, ScreenSize s) {
  Diff d;
  if (got.size() != want.size() || want.size() != static_cast<size_t>(s.width) * s.height * 4)
    return {1 << 30, 1 << 30, 255};
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const size_t i = (static_cast<size_t>(y) * s.width + x) * 4;
      const int gap = channel_gap(got, want, i);
      if (gap <= 2) continue;
      ++d.pixels;
      if (on_edge(want, x, y, s)) continue;
      ++d.off_edge;
      d.worst_off = std::max(d.worst_off, gap);
    }
  return d;
}

class StaticSceneryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_types();
    log::set_echo(false);
    sorting_layers::set({"bg", "Default", "fg"});
  }
  void TearDown() override {
    sorting_layers::set({"Default"});
    log::set_echo(true);
  }

  /// Frames both streets, expecting the same picture each time.
  void run_both(Street& cached, Street& direct, int frames, const std::string& what) {
    for (int i = 0; i < frames; ++i) {
      const int n = frame_++;
      cached.frame(n);
      direct.frame(n);
      const ScreenSize s = cached.rs->screen_size();
      ASSERT_EQ(s, direct.rs->screen_size()) << what;
      const Diff d = compare(cached.rs->read_pixels(), direct.rs->read_pixels(), s);
      EXPECT_EQ(d.off_edge, 0) << what << ", frame " << i << ": " << d.off_edge
                               << " pixels off the edges differ by up to " << d.worst_off;
      EXPECT_LE(d.pixels, s.width * s.height / 100) << what << ", frame " << i;
    }
  }
  int frame_ = 0;
};

TEST_F(StaticSceneryTest, TilesShowTheSamePictureAfterEveryChange) {
  struct Case {
    const char* what;
    std::function<void(Street&, int)> change;  // k: the k-th frame after it began
    bool rebuilds;                             // the change must drop the tiles (some are made again)
  };
  const Case cases[] = {
      {"steady", [](Street&, int) {}, false},
      {"camera pans a little",
       [](Street& s, int) {
         s.camera->transform().set_position({0.61f, 0.52f, -10});
       },
       false},
      {"camera pans past a tile",
       [](Street& s, int) {
         s.camera->transform().set_position({9.37f, -1.21f, -10});
       },
       true},
      {"zoom", [](Street& s, int) { s.camera->orthographic_size = 5.6f; }, true},
      {"background colour",
       [](Street& s, int) {
         s.camera->background_color = {0.3f, 0.3f, 0.4f, 1};
       },
       true},
      {"a still house moved by a script",
       [](Street& s, int) {
         s.house->transform().set_position({1, 0.2f, 0});
       },
       true},
      {"a house recoloured",
       [](Street& s, int) {
         s.house->color = {0.2f, 0.2f, 0.9f, 1};
       },
       true},
      {"a post starts moving",
       [](Street& s, int) {
         Vec3 p = s.post->transform().position();
         s.post->transform().set_position({p.x + 0.3f, p.y, 0});
       },
       true},
      {"a house switched off", [](Street& s, int) { s.house->set_enabled(false); }, true},
      {"a house destroyed",
       [](Street& s, int k) {
         if (k == 0) s.world->destroy(&s.house->game_object());
       },
       true},
  };
  for (const Case& c : cases) {
    Street cached(Street::Path::Tiles), direct(Street::Path::Direct);
    run_both(cached, direct, 8, std::string(c.what) + " (before)");
    ASSERT_GT(cached.rs->stats().cached_renderers, 10) << "the still scenery is not cached";
    EXPECT_EQ(cached.rs->stats().tiles_built, 0) << "a steady frame remade tiles";
    EXPECT_GT(cached.rs->stats().tiles_drawn, 0);
    int built = 0;
    for (int i = 0; i < 8; ++i) {
      c.change(cached, i);
      c.change(direct, i);
      run_both(cached, direct, 1, c.what);
      built += cached.rs->stats().tiles_built;
    }
    if (c.rebuilds)
      EXPECT_GT(built, 0) << c.what << ": no tile made again";
    else
      EXPECT_EQ(built, 0) << c.what << ": tiles made again";
    run_both(cached, direct, 4, std::string(c.what) + " (after)");
  }
}

// Tiles of our own, made ahead while a state settles, against SDL target textures made on the
// frame of the switch: byte for byte the same frames through every kind of change, and the
// switch after a steady zoom change finds its tiles made.
TEST_F(StaticSceneryTest, TilesInMemoryMadeAheadGiveTheTextureTilesBytes) {
  struct Case {
    const char* what;
    std::function<void(Street&, int)> change;
  };
  const Case cases[] = {
      {"steady", [](Street&, int) {}},
      {"camera pans past a tile",
       [](Street& s, int k) {
         s.camera->transform().set_position({9.37f + 0.9f * static_cast<float>(k), -1.21f, -10});
       }},
      {"zoom", [](Street& s, int) { s.camera->orthographic_size = 5.6f; }},
      {"zoom glides, then holds",
       [](Street& s, int k) { s.camera->orthographic_size = 5.0f + 0.2f * static_cast<float>(std::min(k, 3)); }},
      {"zoom changes with a frame between",
       [](Street& s, int k) {
         if (k % 2 == 0 && k < 5) s.camera->orthographic_size = 4.0f + 0.3f * static_cast<float>(k);
       }},
      {"background colour",
       [](Street& s, int) {
         s.camera->background_color = {0.3f, 0.3f, 0.4f, 1};
       }},
      {"a house recoloured",
       [](Street& s, int) {
         s.house->color = {0.2f, 0.2f, 0.9f, 1};
       }},
      {"a house destroyed",
       [](Street& s, int k) {
         if (k == 0) s.world->destroy(&s.house->game_object());
       }},
  };
  for (const Case& c : cases) {
    Street own(Street::Path::Tiles), textures(Street::Path::TextureTiles);
    int ahead = 0, switches_building = 0, switches = 0;
    for (int i = 0; i < 20; ++i) {
      if (i >= 6) {
        c.change(own, i - 6);
        c.change(textures, i - 6);
      }
      own.frame(i);
      textures.frame(i);
      const std::vector<uint8_t> a = own.rs->read_pixels(), b = textures.rs->read_pixels();
      ASSERT_EQ(a.size(), b.size());
      size_t differing = 0;
      for (size_t p = 0; p < a.size(); p += 4) differing += std::equal(&a[p], &a[p] + 4, &b[p]) ? 0 : 1;
      EXPECT_EQ(differing, 0u) << c.what << ", frame " << i;
      const RenderStats& st = own.rs->stats();
      EXPECT_EQ(st.cached_renderers, textures.rs->stats().cached_renderers) << c.what << ", frame " << i;
      ahead += st.tiles_ahead;
      if (st.cached_renderers > 0 && textures.rs->stats().tiles_built > 0) {
        ++switches;
        switches_building += st.tiles_built > 0 ? 1 : 0;
      }
    }
    EXPECT_GT(switches, 0) << c.what << ": the tiles were never made";
    if (std::string(c.what).starts_with("zoom") || std::string(c.what) == "background colour") {
      EXPECT_GT(ahead, 0) << c.what << ": nothing made ahead";
      EXPECT_EQ(switches_building, 0) << c.what << ": the switch to the new state made its tiles";
    }
  }
}

TEST_F(StaticSceneryTest, AResizedWindowGetsTilesForItsNewSizeAndZoom) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  Street cached(Street::Path::Tiles, true), direct(Street::Path::Direct, true);
  ASSERT_EQ(cached.rs->screen_size(), (ScreenSize{kWidth, kHeight}));
  run_both(cached, direct, 8, "before the resize");
  ASSERT_GT(cached.rs->stats().cached_renderers, 10);
  // Wider only: the zoom stays (it follows the height), new tiles fill the new width. Then
  // taller too: the zoom changes and every tile is made again.
  for (ScreenSize to : {ScreenSize{1200, kHeight}, ScreenSize{700, 500}}) {
    for (Street* s : {&cached, &direct}) ASSERT_TRUE(s->rs->set_window_place({0, 0, to.width, to.height}));
    SDL_PumpEvents();  // the software renderer learns the window's new size from its events
    int built = 0;
    for (int i = 0; i < 8; ++i) {
      run_both(cached, direct, 1, "resized to " + std::to_string(to.width) + "x" + std::to_string(to.height));
      built += cached.rs->stats().tiles_built;
    }
    EXPECT_EQ(cached.rs->screen_size(), to);
    EXPECT_GT(built, 0) << to.width << "x" << to.height;
    EXPECT_GT(cached.rs->stats().cached_renderers, 10);
  }
}

TEST_F(StaticSceneryTest, MovingEveryFrameIsNeverCached) {
  Street s(Street::Path::Tiles);
  for (int i = 0; i < 40; ++i) s.frame(i);
  const int still = s.rs->stats().cached_renderers;
  EXPECT_GT(still, 10);
  // The crate (Default, order 2) moves every frame: the cache holds the layers below it only.
  int below_crate = 0;
  for (GameObject* o : s.world->roots())
    if (auto* r = o->get_component<SpriteRenderer>(); r && r->sorting_layer != "fg")
      if (r->sorting_layer == "bg" || r->order_in_layer < 2) ++below_crate;
  EXPECT_EQ(still, below_crate);
}

TEST_F(StaticSceneryTest, CacheOffDrawsAtTheCameraExactly) {
  Street s(Street::Path::Old);
  for (int i = 0; i < 40; ++i) s.frame(i);
  EXPECT_EQ(s.rs->stats().cached_renderers, 0);
  EXPECT_EQ(s.rs->stats().tiles_drawn, 0);
}

// The same frames drawn the old way (every renderer each frame, curves by the shape's size)
// and the new way (tiles, curves by their own radius): pixels may differ only on shapes whose
// segment count changed. The camera sits on whole pixels so both views agree.
TEST_F(StaticSceneryTest, NewPathMatchesTheOldButForCoarserCurves) {
  Street old_path(Street::Path::Old), new_path(Street::Path::Tiles);
  for (Street* s : {&old_path, &new_path}) s->camera->transform().set_position({0, 0, -10});
  for (int i = 0; i < 12; ++i) {
    old_path.frame(i);
    new_path.frame(i);
  }
  ASSERT_GT(new_path.rs->stats().cached_renderers, 10);
  const std::vector<uint8_t> a = old_path.rs->read_pixels(), b = new_path.rs->read_pixels();
  ASSERT_EQ(a.size(), b.size());

  // Screen boxes of the sprites whose contour got fewer points.
  View fine, coarse;
  fine.screen = coarse.screen = {kWidth, kHeight};
  fine.pixels_per_unit = coarse.pixels_per_unit = kHeight / 10.0f;
  fine.segments_per_curve = false;
  std::vector<Rect> changed;
  int fewer = 0;
  DrawList la, lb;
  for (GameObject* o : new_path.world->roots())
    if (auto* r = o->get_component<SpriteRenderer>()) {
      la.clear();
      lb.clear();
      r->draw(la, fine);
      r->draw(lb, coarse);
      if (la.vertices().size() == lb.vertices().size()) continue;
      EXPECT_LT(lb.vertices().size(), la.vertices().size()) << o->name;
      ++fewer;
      Rect w;
      ASSERT_TRUE(r->world_bounds(w));
      Vec2 p0 = fine.to_screen(w.min), p1 = fine.to_screen(w.max);
      changed.push_back(
          {{std::min(p0.x, p1.x) - 2, std::min(p0.y, p1.y) - 2}, {std::max(p0.x, p1.x) + 2, std::max(p0.y, p1.y) + 2}});
    }
  EXPECT_GT(fewer, 0) << "no shape got coarser: the comparison shows nothing";

  int differing = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
      if (channel_gap(a, b, i) <= 2) continue;
      ++differing;
      bool coarser = false;
      for (const Rect& r : changed) coarser = coarser || r.contains({x + 0.5f, y + 0.5f});
      if (!coarser && !on_edge(a, x, y)) ++outside;
    }
  EXPECT_EQ(outside, 0) << differing << " pixels differ, " << outside << " off the edges of the coarser shapes";
  EXPECT_GT(differing, 0) << "the coarser curves changed nothing";
}

}  // namespace
}  // namespace bc::test
