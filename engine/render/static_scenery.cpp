#include "engine/render/static_scenery.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace bc {

namespace {

constexpr size_t kKeepTiles = 64;  // beyond this, tiles far from the view go

int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

Uint8 byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

/// World pixel of the screen's top-left corner (x right, y down).
struct Origin {
  int64_t x, y;
};
Origin origin_of(const View& v) {
  const double ppu = v.pixels_per_unit;
  return {std::llround(static_cast<double>(v.centre.x) * ppu - v.screen.width * 0.5),
          std::llround(-static_cast<double>(v.centre.y) * ppu - v.screen.height * 0.5)};
}

}  // namespace

StaticScenery::~StaticScenery() { clear(); }

uint64_t StaticScenery::tile_id(int64_t i, int64_t j) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(i)) << 32) | static_cast<uint32_t>(j);
}

View StaticScenery::snapped(View v) {
  const Origin o = origin_of(v);
  const double ppu = v.pixels_per_unit;
  v.centre = {static_cast<float>((static_cast<double>(o.x) + v.screen.width * 0.5) / ppu),
              static_cast<float>(-(static_cast<double>(o.y) + v.screen.height * 0.5) / ppu)};
  return v;
}

void StaticScenery::clear() {
  for (auto& [id, t] : tiles_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  tiles_.clear();
  have_key_ = false;
  cached_.clear();
}

size_t StaticScenery::update(const std::vector<Entry>& sorted, const View& view, Color background,
                             uint64_t context_key) {
  stats_ = {};
  KeyHasher h;
  h.add(context_key);
  h.add(view.pixels_per_unit);
  h.add(view.segments_per_curve);
  h.add(background);
  size_t settled = 0;
  bool open = true;
  for (const Entry& e : sorted) {
    Renderer& r = *e.renderer;
    uint64_t key = 0;
    const bool known = r.draw_key(key);
    if (known && key == r.watched_key_) {
      if (r.unchanged_frames_ < UINT32_MAX) ++r.unchanged_frames_;
    } else {
      r.watched_key_ = key;
      r.unchanged_frames_ = 0;
    }
    open = open && known && r.unchanged_frames_ >= static_cast<uint32_t>(settle_frames);
    if (!open) continue;
    ++settled;
    h.add(r.creation_index());
    h.add(key);
  }
  if (settled == 0) {
    clear();
    return 0;
  }
  if (have_key_ && h.h == key_) {
    stats_.cached_renderers = static_cast<int>(settled);
    return settled;
  }
  // Something cached changed. Tiles are made again only once the new state has held for
  // settle_frames, so a zoom that glides (changing on most frames, not all) draws directly
  // instead of remaking every tile again and again.
  clear();
  if (!have_pending_ || pending_key_ != h.h) {
    pending_key_ = h.h;
    have_pending_ = true;
    pending_frames_ = 0;
  }
  if (pending_frames_++ < settle_frames) return 0;
  have_pending_ = false;
  key_ = h.h;
  have_key_ = true;
  background_ = background;
  cached_.assign(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(settled));
  stats_.cached_renderers = static_cast<int>(settled);
  return settled;
}

bool StaticScenery::build(SDL_Texture* tex, int64_t i, int64_t j, const View& view) {
  View tv;
  tv.screen = {kTile, kTile};
  tv.pixels_per_unit = view.pixels_per_unit;
  const double ppu = view.pixels_per_unit;
  tv.centre = {static_cast<float>((static_cast<double>(i) * kTile + kTile * 0.5) / ppu),
               static_cast<float>(-(static_cast<double>(j) * kTile + kTile * 0.5) / ppu)};
  tv.textures = view.textures;
  tv.segments_per_curve = view.segments_per_curve;
  const Rect area = tv.world_rect();
  list_.clear();
  for (const Entry& e : cached_)
    if (e.bounds.overlaps(area)) e.renderer->draw(list_, tv);

  if (SDL_SetRenderTarget(renderer_, tex) != 0) {
    log::error("render: cannot draw a scenery tile: ", SDL_GetError());
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, byte(background_.r), byte(background_.g), byte(background_.b), 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  submit_(list_);
  ++stats_.tiles_built;
  return true;
}

bool StaticScenery::draw(const View& view, SDL_Texture* frame_target,
                         const std::function<void(const DrawList&)>& submit) {
  submit_ = submit;
  const Origin o = origin_of(view);
  const int64_t i0 = floor_div(o.x, kTile), i1 = floor_div(o.x + view.screen.width - 1, kTile);
  const int64_t j0 = floor_div(o.y, kTile), j1 = floor_div(o.y + view.screen.height - 1, kTile);

  bool retarget = false;
  for (int64_t j = j0; j <= j1; ++j)
    for (int64_t i = i0; i <= i1; ++i) {
      Tile& t = tiles_[tile_id(i, j)];
      if (t.texture) continue;
      t.i = i;
      t.j = j;
      t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kTile, kTile);
      if (t.texture)
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
      else
        log::error("render: cannot make a ", kTile, "x", kTile, " scenery tile: ", SDL_GetError());
      retarget = true;
      if (!t.texture || !build(t.texture, i, j, view)) {
        SDL_SetRenderTarget(renderer_, frame_target);
        clear();
        return false;
      }
    }
  if (retarget) SDL_SetRenderTarget(renderer_, frame_target);

  for (int64_t j = j0; j <= j1; ++j)
    for (int64_t i = i0; i <= i1; ++i) {
      const Tile& t = tiles_[tile_id(i, j)];
      const SDL_Rect dst{static_cast<int>(i * kTile - o.x), static_cast<int>(j * kTile - o.y), kTile, kTile};
      SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
      ++stats_.tiles_drawn;
    }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  evict_far(i0, i1, j0, j1);
  return true;
}

void StaticScenery::evict_far(int64_t i0, int64_t i1, int64_t j0, int64_t j1) {
  if (tiles_.size() <= kKeepTiles) return;
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    const Tile& t = it->second;
    const bool near = t.i >= i0 - 2 && t.i <= i1 + 2 && t.j >= j0 - 2 && t.j <= j1 + 2;
    if (near) {
      ++it;
      continue;
    }
    if (t.texture) SDL_DestroyTexture(t.texture);
    it = tiles_.erase(it);
  }
}

}  // namespace bc
