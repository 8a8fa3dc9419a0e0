// Triangles drawn straight into the frame must give exactly SDL's software pixels: the same
// scene drawn both ways onto the same backdrop is compared byte for byte.
#include "engine/render/soft_raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace bc {
namespace {

constexpr int kW = 160, kH = 120;

// A surface with a software renderer that draws into it. The surface must be declared first,
// because members are initialised in that order and the renderer is made from it; the destructor
// goes the other way round.
struct Target {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~Target() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

// Holds one untextured draw call. The indexes in idx are taken three at a time, a triangle each.
struct Mesh {
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
};

SDL_Color pick_colour(std::mt19937& rng) {
  // The values crowd the ends of the range, where rounding and shortcuts for clear or solid
  // colours matter. Listing 255 twice makes two picks in twelve opaque. The upper bound of which
  // must stay the last index of this table.
  static constexpr Uint8 kAlphas[] = {0, 1, 2, 64, 102, 127, 128, 200, 253, 254, 255, 255};
  std::uniform_int_distribution<int> byte(0, 255), which(0, 11);
  // Items in a braced list are evaluated from left to right, so the random numbers are used in a
  // fixed order and a seed gives the same colours again.
  return {static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
          kAlphas[which(rng)]};
}

// Shapes like the game's: fans, rings with a clear rim, upright rectangles (which SDL draws
// as filled rectangles), slivers, and corners far off the frame.
Mesh random_mesh(std::mt19937& rng, int kind) {
  // Positions reach 40 pixels past each side of the frame, so many shapes are cut by its border.
  std::uniform_real_distribution<float> x(-40.0f, kW + 40.0f), y(-40.0f, kH + 40.0f), frac(0.0f, 1.0f);
  Mesh m;
  m.mode = (rng() % 3 == 0) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  const SDL_Color c = pick_colour(rng);
  auto vertex = [&](float px, float py, SDL_Color col) { m.v.push_back({{px, py}, col, {0, 0}}); };
  switch (kind) {
    case 0: {  // upright rectangle, two triangles as a fan (whole or fractional corners)
      float x0 = x(rng), y0 = y(rng), x1 = x0 + 5 + frac(rng) * 150, y1 = y0 + 5 + frac(rng) * 100;
      // Half of the rectangles get whole-pixel corners and the others keep fractions, because the
      // two round differently.
      if (rng() % 2) x0 = std::floor(x0), y0 = std::floor(y0), x1 = std::floor(x1), y1 = std::floor(y1);
      vertex(x0, y0, c), vertex(x1, y0, c), vertex(x1, y1, c), vertex(x0, y1, c);
      m.idx = {0, 1, 2, 0, 2, 3};
      // Flipping the lowest alpha bit changes one corner by a single level. The shape is still an
      // upright rectangle but can no longer be drawn as a plain fill of one colour.
      if (rng() % 4 == 0) m.v[2].color.a = static_cast<Uint8>(m.v[2].color.a ^ 1);  // not one colour
      break;
    }
    case 1: {  // convex fan around a centre
      const float cx = x(rng), cy = y(rng), rad = 2 + frac(rng) * 80;
      const int n = 3 + static_cast<int>(rng() % 20);
      for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        vertex(cx + rad * std::cos(a), cy + rad * std::sin(a) * (0.3f + frac(rng)), c);
      }
      // A fan of n corners gives n - 2 triangles that all share corner 0.
      for (int i = 1; i + 1 < n; ++i) m.idx.insert(m.idx.end(), {0, i, i + 1});
      break;
    }
    case 2: {  // feathered ring: inner contour in colour, outer one clear, like a shape's rim
      const float cx = x(rng), cy = y(rng), rad = 3 + frac(rng) * 60;
      const int n = 4 + static_cast<int>(rng() % 12);
      SDL_Color clear = c;
      clear.a = 0;
      // The inner contour takes indexes 0 to n - 1 and the outer one n to 2n - 1, at the same
      // angles. Their radii differ by one pixel, across which alpha falls from the colour's value
      // to 0.
      for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        vertex(cx + (rad - 0.5f) * std::cos(a), cy + (rad - 0.5f) * std::sin(a), c);
      }
      for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        vertex(cx + (rad + 0.5f) * std::cos(a), cy + (rad + 0.5f) * std::sin(a), clear);
      }
      for (int i = 0; i < n; ++i) {
        // The wrap closes the ring. With n = 4 and i = 3, j is 0 and the triangles are (3, 7, 4)
        // and (3, 4, 0).
        int j = (i + 1) % n;
        m.idx.insert(m.idx.end(), {i, n + i, n + j, i, n + j, j});
      }
      // The inside is filled by a fan that shares its outer edges with the ring, so a pixel drawn
      // twice or skipped along the seam would show.
      for (int i = 1; i + 1 < n; ++i) m.idx.insert(m.idx.end(), {0, i, i + 1});
      break;
    }
    case 3: {  // loose triangles with three colours, some huge or far away
      const int n = 1 + static_cast<int>(rng() % 6);
      for (int t = 0; t < n; ++t) {
        // One triangle in five has its x positions multiplied by 20000, which puts corners up to
        // four million pixels away. Edge arithmetic must still match at that size.
        const float s = (rng() % 5 == 0) ? 20000.0f : 1.0f;
        for (int k = 0; k < 3; ++k) vertex(x(rng) * s, y(rng), pick_colour(rng));
        m.idx.insert(m.idx.end(), {3 * t, 3 * t + 1, 3 * t + 2});
      }
      break;
    }
    default: {  // a row of upright cells sharing edges (quad after quad)
      const float x0 = std::floor(x(rng)), y0 = std::floor(y(rng)), w = 3 + static_cast<float>(rng() % 20);
      for (int i = 0; i < 5; ++i) {
        vertex(x0 + w * static_cast<float>(i), y0, c), vertex(x0 + w * static_cast<float>(i), y0 + w, c);
      }
      // Each step adds two vertices, the top one at an even index and the bottom one after it.
      // Five pairs therefore make four cells, and a cell's right side is the next cell's left
      // side.
      for (int i = 0; i + 1 < 5; ++i) {
        const int a = 2 * i;
        m.idx.insert(m.idx.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
      }
      break;
    }
  }
  return m;
}

// Fills colour and alpha with random bits. The surface is treated as one run of kW × kH pixels,
// which relies on its 32-bit rows having no padding.
void backdrop(SDL_Surface* s, std::mt19937& rng) {
  auto* px = static_cast<Uint32*>(s->pixels);
  for (int i = 0; i < kW * kH; ++i) px[i] = static_cast<Uint32>(rng());
}

TEST(SoftRaster, SamePixelsAsSdlForTheShapesTheGameDraws) {
  // The fixed seed lets a failing scene number be reproduced with the same standard library. The
  // distributions may give other values in another library.
  std::mt19937 rng(1234);
  Target sdl, ours;
  ASSERT_TRUE(sdl.renderer && ours.renderer);
  // Drawing directly is valid just for targets that can_draw accepts, so this is settled before
  // the first scene.
  ASSERT_TRUE(soft_raster::can_draw(ours.renderer, ours.surface));
  int differing_scenes = 0;
  for (int scene = 0; scene < 400; ++scene) {
    backdrop(sdl.surface, rng);
    // The backdrop is copied and not generated again, since a second call would take new random
    // numbers and give other pixels.
    std::memcpy(ours.surface->pixels, sdl.surface->pixels, static_cast<size_t>(kW) * kH * 4);
    const int shapes = 1 + static_cast<int>(rng() % 6);
    for (int s = 0; s < shapes; ++s) {
      const Mesh m = random_mesh(rng, static_cast<int>(rng() % 5));
      // Geometry without a texture takes its blend mode from the renderer, so the mode is set
      // before each mesh. The second renderer gets it too, besides the mode passed to draw.
      SDL_SetRenderDrawBlendMode(sdl.renderer, m.mode);
      SDL_RenderGeometry(sdl.renderer, nullptr, m.v.data(), static_cast<int>(m.v.size()), m.idx.data(),
                         static_cast<int>(m.idx.size()));
      SDL_SetRenderDrawBlendMode(ours.renderer, m.mode);
      soft_raster::draw(ours.renderer, ours.surface, m.mode, m.v.data(), static_cast<int>(m.v.size()), m.idx.data(),
                        static_cast<int>(m.idx.size()));
    }
    // SDL queues its drawing commands, and the surface is complete only after a flush. Both
    // renderers are flushed before the bytes are compared.
    SDL_RenderFlush(sdl.renderer);
    SDL_RenderFlush(ours.renderer);
    if (std::memcmp(sdl.surface->pixels, ours.surface->pixels, static_cast<size_t>(kW) * kH * 4) != 0) {
      // Details are printed for the first three differing scenes, one pixel each, while the count
      // goes on to the end.
      if (++differing_scenes <= 3) {
        const auto* a = static_cast<const Uint32*>(sdl.surface->pixels);
        const auto* b = static_cast<const Uint32*>(ours.surface->pixels);
        for (int i = 0; i < kW * kH; ++i)
          if (a[i] != b[i]) {
            ADD_FAILURE() << "scene " << scene << ": first difference at (" << i % kW << ", " << i / kW << "): SDL "
                          << std::hex << a[i] << ", ours " << b[i];
            break;
          }
      }
    }
  }
  EXPECT_EQ(differing_scenes, 0);
}

// Drawn by bands of rows on several threads, a scene must give the bytes it gives drawn on one:
// every band edge is crossed by many shapes, and SDL's rectangles flush the bands mid-scene.
TEST(SoftRaster, BandsOfRowsGiveTheSamePixelsAsOneThread) {
  std::mt19937 rng(99);
  Target one, banded;
  ASSERT_TRUE(one.renderer && banded.renderer);
  // The frame has 120 rows. Two, three and four divide that evenly and seven does not, so bands of
  // unequal height are covered as well.
  for (const int count : {2, 3, 4, 7}) {
    // The same bands serve all 60 scenes, so anything left over from one scene would spoil the
    // next.
    soft_raster::Bands bands(count);
    ASSERT_EQ(bands.count(), count);
    int differing_scenes = 0;
    for (int scene = 0; scene < 60; ++scene) {
      backdrop(one.surface, rng);
      std::memcpy(banded.surface->pixels, one.surface->pixels, static_cast<size_t>(kW) * kH * 4);
      // Each scene has 10 to 39 shapes, enough for several to overlap within a band, where the
      // order of drawing decides the result.
      const int shapes = 10 + static_cast<int>(rng() % 30);
      for (int s = 0; s < shapes; ++s) {
        const Mesh m = random_mesh(rng, static_cast<int>(rng() % 5));
        for (Target* t : {&one, &banded}) {
          SDL_SetRenderDrawBlendMode(t->renderer, m.mode);
          // Both targets go through the same function. The null pointer selects drawing without
          // bands, which serves as the reference.
          soft_raster::draw(t->renderer, t->surface, m.mode, m.v.data(), static_cast<int>(m.v.size()), m.idx.data(),
                            static_cast<int>(m.idx.size()), t == &banded ? &bands : nullptr);
        }
      }
      // Work may still be waiting in the bands, so it has to be finished before the two surfaces
      // are compared.
      bands.flush();
      SDL_RenderFlush(one.renderer);
      SDL_RenderFlush(banded.renderer);
      if (std::memcmp(one.surface->pixels, banded.surface->pixels, static_cast<size_t>(kW) * kH * 4) != 0) {
        const auto* a = static_cast<const Uint32*>(one.surface->pixels);
        const auto* b = static_cast<const Uint32*>(banded.surface->pixels);
        for (int i = 0; i < kW * kH && differing_scenes < 3; ++i)
          if (a[i] != b[i]) {
            ADD_FAILURE() << count << " bands, scene " << scene << ": first difference at (" << i % kW << ", " << i / kW
                          << ")";
            break;
          }
        ++differing_scenes;
      }
    }
    EXPECT_EQ(differing_scenes, 0) << count << " bands";
  }
  EXPECT_EQ(soft_raster::Bands(1).count(), 1);
  // The exact number is left open; the result just has to lie between one band and the requested
  // four.
  EXPECT_GE(soft_raster::Bands::fitting(4), 1);
  EXPECT_LE(soft_raster::Bands::fitting(4), 4);
}

TEST(SoftRaster, EveryBlendOfOneColourOverEveryBackdropLevel) {
  // A full-frame quad as two triangles that SDL does not take for a rectangle (corners a
  // hair apart), over a backdrop holding every level in each channel, for every alpha.
  Target sdl, ours;
  std::vector<Uint32> levels(static_cast<size_t>(kW) * kH);
  // The 19200 pixels form 75 blocks of 256. Within a block l takes each level once, and so do
  // green, which is shifted by 85, and blue, since 7 is odd. The value m is constant inside a
  // block and goes into the alpha byte; 37 is odd too, so the 75 blocks get 75 different values.
  for (size_t i = 0; i < levels.size(); ++i) {
    Uint32 l = static_cast<Uint32>(i % 256), m = static_cast<Uint32>((i / 256 * 37) % 256);
    levels[i] = (m << 24) | (l << 16) | (((l + 85) % 256) << 8) | ((l * 7 + m) % 256);
  }
  for (int alpha = 0; alpha < 256; alpha += 1) {
    // Both frames start again from the same levels, so one alpha's result does not become the
    // backdrop of the next.
    for (Target* t : {&sdl, &ours}) std::memcpy(t->surface->pixels, levels.data(), levels.size() * 4);
    // The channels move with alpha in different ways, and the cast wraps red at 256: alpha 100
    // gives 300, stored as 44.
    const SDL_Color c{static_cast<Uint8>(alpha * 3), static_cast<Uint8>(255 - alpha), static_cast<Uint8>(alpha),
                      static_cast<Uint8>(alpha)};
    // The corners lie at least a pixel outside the frame, so the whole backdrop is covered. The
    // last corner is half a pixel lower than its neighbour, which keeps the quad from being an
    // exact rectangle.
    const SDL_Vertex v[4] = {{{-1.0f, -1.0f}, c, {0, 0}},
                             {{kW + 1.0f, -1.0f}, c, {0, 0}},
                             {{kW + 1.0f, kH + 1.0f}, c, {0, 0}},
                             {{-1.0f, kH + 1.5f}, c, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(sdl.renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(sdl.renderer, nullptr, v, 4, idx, 6);
    SDL_RenderFlush(sdl.renderer);
    soft_raster::draw(ours.renderer, ours.surface, SDL_BLENDMODE_BLEND, v, 4, idx, 6);
    ASSERT_EQ(std::memcmp(sdl.surface->pixels, ours.surface->pixels, levels.size() * 4), 0) << "alpha " << alpha;
  }
}

// Tries a scale, a clip rectangle, another render target and a surface without alpha. The
// renderer's settings are put back after each step, so that an earlier one is not the cause of a
// later refusal.
TEST(SoftRaster, RefusesTargetsItCannotMatch) {
  Target t;
  EXPECT_TRUE(soft_raster::can_draw(t.renderer, t.surface));
  SDL_RenderSetScale(t.renderer, 2, 2);
  EXPECT_FALSE(soft_raster::can_draw(t.renderer, t.surface));
  SDL_RenderSetScale(t.renderer, 1, 1);
  const SDL_Rect clip{1, 1, 10, 10};
  SDL_RenderSetClipRect(t.renderer, &clip);
  EXPECT_FALSE(soft_raster::can_draw(t.renderer, t.surface));
  SDL_RenderSetClipRect(t.renderer, nullptr);
  SDL_Texture* tile = SDL_CreateTexture(t.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 8, 8);
  SDL_SetRenderTarget(t.renderer, tile);
  EXPECT_FALSE(soft_raster::can_draw(t.renderer, t.surface));
  // Drawing returns to the surface before the tile is destroyed, so the renderer is not left
  // pointing at a texture that is gone.
  SDL_SetRenderTarget(t.renderer, nullptr);
  SDL_DestroyTexture(tile);
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888);
  EXPECT_FALSE(soft_raster::can_draw(t.renderer, rgb));
  SDL_FreeSurface(rgb);
}

}  // namespace
}  // namespace bc

namespace bc {
namespace {

// Text is drawn as textured quads: pictures with clear, soft and solid pixels, tinted or not,
// faded or not, at fractional places, partly off the frame, a pixel wider or narrower than
// the picture or more (SDL then scales), drawn several times (a scaled copy must not change
// how the next one at the picture's own size is blended).
TEST(SoftRaster, TextQuadsGiveSdlsPixels) {
  std::mt19937 rng(99);
  Target sdl, ours;
  std::uniform_int_distribution<int> byte(0, 255);
  // These counters record which way the quads were drawn; the checks at the end depend on them.
  int copied = 0, scaled = 0, as_triangles = 0, left_to_sdl = 0;
  for (int round = 0; round < 300; ++round) {
    const int tw = 1 + static_cast<int>(rng() % 90), th = 1 + static_cast<int>(rng() % 40);
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(pic->pixels);
    for (int i = 0; i < tw * th; ++i) {
      const int kind = static_cast<int>(rng() % 4);
      // A quarter of the pixels are clear, a quarter solid and the rest have a random alpha.
      const Uint32 a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<Uint32>(byte(rng));
      px[i] = (a << 24) | (static_cast<Uint32>(rng()) & 0xffffff);
    }
    SDL_Texture* tex[2];
    for (int k = 0; k < 2; ++k) {
      Target& t = k == 0 ? sdl : ours;
      // A texture belongs to the renderer that made it, so the same picture is uploaded once for
      // each side.
      tex[k] = SDL_CreateTextureFromSurface(t.renderer, pic);
      SDL_SetTextureBlendMode(tex[k], SDL_BLENDMODE_BLEND);
    }
    backdrop(sdl.surface, rng);
    std::memcpy(ours.surface->pixels, sdl.surface->pixels, static_cast<size_t>(kW) * kH * 4);
    // Repeated draws use the same textures, so state kept from one draw can affect the next.
    const int draws = 1 + static_cast<int>(rng() % 3);
    for (int draw = 0; draw < draws; ++draw) {
      SDL_Color c{255, 255, 255, 255};
      if (rng() % 2)
        c = {static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), 255};
      if (rng() % 2) c.a = static_cast<Uint8>(byte(rng));
      std::uniform_real_distribution<float> pos(-60.0f, kW + 10.0f);
      const float x0 = pos(rng) + (rng() % 2 ? 0.0f : 0.37f), y0 = pos(rng) * kH / kW;
      // The factors next to 1 test how a size is rounded. A width of 90 × 0.99999 is 89.9991,
      // which is 89 when cut to a whole number, although the quad is almost at the picture's own
      // size.
      static constexpr float kScales[] = {1.0f, 1.0f, 1.0f, 0.99999f, 1.00001f, 1.5f, 0.6f};
      const float scale = kScales[rng() % 7];
      const float x1 = x0 + static_cast<float>(tw) * scale, y1 = y0 + static_cast<float>(th) * scale;
      const float u = rng() % 4 == 0 ? 0.5f : 0.0f;  // sometimes part of the picture
      SDL_Vertex v[4] = {{{x0, y0}, c, {u, 0}}, {{x1, y0}, c, {1, 0}}, {{x1, y1}, c, {1, 1}}, {{x0, y1}, c, {u, 1}}};
      const int order = static_cast<int>(rng() % 4);
      if (order == 1) {  // the painter's order (bottom left first): SDL draws two triangles
        // The corners are copied out first because v is overwritten in the new order. The shape
        // and its texture coordinates stay the same; what changes is the corner that the triangles
        // start from.
        const SDL_Vertex tl = v[0], tr = v[1], br = v[2], bl = v[3];
        v[0] = bl, v[1] = br, v[2] = tr, v[3] = tl;
      } else if (order == 2) {  // turned a little
        // Each corner moves right by 0.3 of its distance below the top edge. The sides slant while
        // the top and bottom stay level, so the quad is no longer a rectangle.
        for (SDL_Vertex& q : v) q.position.x += 0.3f * (q.position.y - y0);
      } else if (order == 3) {  // corners in different colours
        v[2].color.g = static_cast<Uint8>(byte(rng));
        v[3].color.a = static_cast<Uint8>(byte(rng));
      }
      const int idx[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(sdl.renderer, tex[0], v, 4, idx, 6);
      SDL_RenderFlush(sdl.renderer);
      // Sizes are compared after dropping the fraction, so a quad that is a hair too narrow counts
      // as scaled.
      const bool same_size = static_cast<int>(x1 - x0) == tw && static_cast<int>(y1 - y0) == th;
      // A false result means that the quad was not taken. SDL then draws it on this side too,
      // which keeps both frames equal for the draws that follow.
      if (soft_raster::copy_quad(ours.renderer, ours.surface, tex[1], pic, v)) {
        ++copied;
        if (!same_size && u == 0.0f && order == 0) ++scaled;
        if (order != 0) ++as_triangles;
      } else {
        ++left_to_sdl;
        SDL_RenderGeometry(ours.renderer, tex[1], v, 4, idx, 6);
        SDL_RenderFlush(ours.renderer);
      }
      // Comparing after each draw, not once per round, names the exact draw that went wrong.
      ASSERT_EQ(std::memcmp(sdl.surface->pixels, ours.surface->pixels, static_cast<size_t>(kW) * kH * 4), 0)
          << "round " << round << " draw " << draw << ": " << tw << "x" << th << " at " << x0 << "," << y0 << " scale "
          << scale << " colour " << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
    }
    for (int k = 0; k < 2; ++k) SDL_DestroyTexture(tex[k]);
    SDL_FreeSurface(pic);
  }
  // The fallback makes the pixels match even if copy_quad refused everything. These minimums make
  // sure that direct copies, scaled copies, triangle cases and refusals all really occurred in the
  // 300 rounds.
  EXPECT_GT(copied, 400);
  EXPECT_GT(scaled, 15);
  EXPECT_GT(as_triangles, 200);
  EXPECT_GT(left_to_sdl, 10);
}

}  // namespace
}  // namespace bc
