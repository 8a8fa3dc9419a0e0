/*
 * Keeps the unchanging bottom of the draw order as opaque square tiles and puts them on the frame
 * in place of the renderers they show. update() runs first each frame and picks the leading
 * entries that qualify; a non-zero answer is followed by draw(), a zero one by prepare(). Two
 * states live side by side: the shown one (key_, cached_, tiles_) and a pending one (pending_key_,
 * pending_entries_, ahead_), which replaces it after holding long enough. Both drawing calls
 * expect the snapped view, so that tile edges fall on whole pixels.
 */
#include "engine/render/static_scenery.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace bc {

namespace {

constexpr size_t kKeepTiles = 64;  // beyond this, tiles far from the view go

// Rounds down for negative a too, given a positive b. Plain division would put pixel -1 in tile 0;
// here -1 and -256 both give tile -1, and -257 gives -2.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

Uint8 byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

/// World pixel of the screen's top-left corner (x right, y down).
struct Origin {
  int64_t x, y;
};
// Worked out in double, since float loses whole pixels far from the origin. With centre (2, 1),
// 100 pixels per unit and an 800 x 600 screen, the origin is (-200, -400).
Origin origin_of(const View& v) {
  const double ppu = v.pixels_per_unit;
  return {std::llround(static_cast<double>(v.centre.x) * ppu - v.screen.width * 0.5),
          std::llround(-static_cast<double>(v.centre.y) * ppu - v.screen.height * 0.5)};
}

}  // namespace

StaticScenery::~StaticScenery() { clear(); }

// Both halves pass through uint32_t so a negative j cannot spread its sign bits over i. Ids are
// distinct while the indices fit in 32 bits.
uint64_t StaticScenery::tile_id(int64_t i, int64_t j) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(i)) << 32) | static_cast<uint32_t>(j);
}

// Inverts origin_of() after its rounding: at 100 pixels per unit and width 800, a centre x of
// 1.004 gives origin -300 and comes back as 1.00.
View StaticScenery::snapped(View v) {
  const Origin o = origin_of(v);
  const double ppu = v.pixels_per_unit;
  v.centre = {static_cast<float>((static_cast<double>(o.x) + v.screen.width * 0.5) / ppu),
              static_cast<float>(-(static_cast<double>(o.y) + v.screen.height * 0.5) / ppu)};
  return v;
}

// Both ends are inclusive, hence the - 1: an origin of -200 with width 800 covers pixels -200 to
// 599, which are tiles -1 to 2.
StaticScenery::Range StaticScenery::tiles_under(const View& view) {
  const Origin o = origin_of(view);
  return {floor_div(o.x, kTile), floor_div(o.x + view.screen.width - 1, kTile), floor_div(o.y, kTile),
          floor_div(o.y + view.screen.height - 1, kTile)};
}

// Tile has no destructor that frees its texture, so textures must be destroyed before their
// entries leave the map.
void StaticScenery::drop(Tiles& tiles) {
  for (auto& [id, t] : tiles)
    if (t.texture) SDL_DestroyTexture(t.texture);
  tiles.clear();
}

void StaticScenery::forget_shown() {
  drop(tiles_);
  have_key_ = false;
  cached_.clear();
}

void StaticScenery::clear() {
  forget_shown();
  drop(ahead_);
  have_pending_ = false;
  pending_entries_.clear();
}

size_t StaticScenery::update(const std::vector<Entry>& sorted, const View& view, Color background,
                             uint64_t context_key) {
  stats_ = {};
  // The view's centre is left out of the hash on purpose: panning keeps the tiles, while a zoom or
  // background change does not.
  KeyHasher h;
  h.add(context_key);
  h.add(view.pixels_per_unit);
  h.add(view.segments_per_curve);
  h.add(background);
  size_t settled = 0;
  bool open = true;
  // The loop runs on after the prefix has closed, because the renderers above it still need their
  // unchanged-frame counts kept up to date.
  for (const Entry& e : sorted) {
    Renderer& r = *e.renderer;
    uint64_t key = 0;
    const bool known = r.draw_key(key);
    if (known && key == r.watched_key_) {
      // Stops at the maximum, as wrapping to 0 would make a long-still renderer look freshly
      // changed.
      if (r.unchanged_frames_ < UINT32_MAX) ++r.unchanged_frames_;
    } else {
      r.watched_key_ = key;
      r.unchanged_frames_ = 0;
    }
    // Once closed, the prefix stays closed: a still renderer above a moving one cannot go into the
    // tiles without being drawn beneath it.
    open = open && known && r.unchanged_frames_ >= static_cast<uint32_t>(settle_frames);
    if (!open) continue;
    ++settled;
    // Tells apart different renderers that happen to have equal draw keys.
    h.add(r.creation_index());
    h.add(key);
  }
  if (settled == 0) {
    forget_shown();
    return 0;
  }
  if (have_key_ && h.h == key_) {
    stats_.cached_renderers = static_cast<int>(settled);
    return settled;
  }
  // Something cached changed. Tiles are shown again only once the new state has held for
  // settle_frames, so a zoom that glides (changing on most frames, not all) draws directly
  // instead of remaking every tile again and again.
  forget_shown();
  if (!have_pending_ || pending_key_ != h.h) {
    pending_key_ = h.h;
    have_pending_ = true;
    pending_frames_ = 0;
    drop(ahead_);
  }
  // With settle_frames at 30, thirty calls in a row answer 0 and the next one switches to the new
  // state.
  if (pending_frames_++ < settle_frames) {
    pending_entries_.assign(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(settled));
    pending_background_ = background;
    return 0;
  }
  have_pending_ = false;
  key_ = h.h;
  have_key_ = true;
  background_ = background;
  cached_.assign(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(settled));
  // forget_shown() has already emptied tiles_, so no texture is lost by the assignment. The
  // textures change owner here, and the clear() below leaves the moved-from map in a known state.
  tiles_ = std::move(ahead_);  // made for this very state (the key held since)
  ahead_.clear();
  stats_.cached_renderers = static_cast<int>(settled);
  return settled;
}

// Relies on submit_ having been set by draw() or prepare(), and on the target already being bound.
void StaticScenery::draw_into(int64_t i, int64_t j, const View& view, const std::vector<Entry>& shown,
                              Color background) {
  View tv;
  tv.screen = {kTile, kTile};
  tv.pixels_per_unit = view.pixels_per_unit;
  const double ppu = view.pixels_per_unit;
  // The middle of the tile in world units, with y turned back up: tile (0, 0) at 100 pixels per
  // unit has its centre at (1.28, -1.28).
  tv.centre = {static_cast<float>((static_cast<double>(i) * kTile + kTile * 0.5) / ppu),
               static_cast<float>(-(static_cast<double>(j) * kTile + kTile * 0.5) / ppu)};
  tv.textures = view.textures;
  tv.segments_per_curve = view.segments_per_curve;
  const Rect area = tv.world_rect();
  list_.clear();
  for (const Entry& e : shown)
    if (e.bounds.overlaps(area)) e.renderer->draw(list_, tv);

  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  // Full alpha, because the tile later replaces frame pixels without blending.
  SDL_SetRenderDrawColor(renderer_, byte(background.r), byte(background.g), byte(background.b), 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  submit_(list_);
}

// The renderer's surface points at the tile's pixels while it is drawn: what SDL draws into a
// target texture of the tile's size, and what the direct path draws into the frame.
void StaticScenery::draw_into_memory(std::vector<Uint32>& pixels, int64_t i, int64_t j, const View& view,
                                     const std::vector<Entry>& shown, Color background) {
  // SDL may hold commands back in a queue. Those meant for the frame must run before the surface's
  // pixels are swapped.
  SDL_RenderFlush(renderer_);
  SDL_Rect viewport;
  SDL_RenderGetViewport(renderer_, &viewport);
  void* const frame_pixels = surface_->pixels;
  const int w = surface_->w, h = surface_->h, pitch = surface_->pitch;
  pixels.resize(static_cast<size_t>(kTile) * kTile);
  surface_->pixels = pixels.data();
  surface_->w = surface_->h = kTile;
  surface_->pitch = kTile * 4;
  // A null clip means the whole surface at its current size, so this has to follow the change of w
  // and h; the same holds when they are restored.
  SDL_SetClipRect(surface_, nullptr);
  SDL_RenderSetViewport(renderer_, nullptr);

  draw_into(i, j, view, shown, background);

  // Runs the tile's commands while the surface still points at the tile; later they would land in
  // the frame.
  SDL_RenderFlush(renderer_);
  surface_->pixels = frame_pixels;
  surface_->w = w;
  surface_->h = h;
  surface_->pitch = pitch;
  SDL_SetClipRect(surface_, nullptr);
  SDL_RenderSetViewport(renderer_, &viewport);
}

// On the texture path this leaves the tile bound as render target, and on failure may leave a
// texture in t. Callers rebind the frame and drop the map.
bool StaticScenery::make(Tile& t, int64_t i, int64_t j, const View& view, const std::vector<Entry>& shown,
                         Color background) {
  t.i = i;
  t.j = j;
  ++stats_.tiles_built;
  if (in_memory()) {
    draw_into_memory(t.pixels, i, j, view, shown, background);
    return true;
  }
  t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kTile, kTile);
  if (!t.texture) {
    log::error("render: cannot make a ", kTile, "x", kTile, " scenery tile: ", SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
  if (SDL_SetRenderTarget(renderer_, t.texture) != 0) {
    log::error("render: cannot draw a scenery tile: ", SDL_GetError());
    return false;
  }
  draw_into(i, j, view, shown, background);
  return true;
}

// Opaque tiles over the frame in memory: the bytes as they are (what SDL's copy of a tile
// without blending does), cut to the frame.
void StaticScenery::copy_to_frame(const Tile& t, int x, int y) {
  // A tile at x = -200 on an 800-pixel frame keeps frame columns 0 to 55, read from tile column
  // 200 onwards.
  const int x0 = std::max(x, 0), x1 = std::min(x + kTile, surface_->w);
  const int y0 = std::max(y, 0), y1 = std::min(y + kTile, surface_->h);
  if (x0 >= x1 || y0 >= y1) return;
  auto* frame = static_cast<unsigned char*>(surface_->pixels);
  for (int row = y0; row < y1; ++row)
    std::memcpy(frame + static_cast<size_t>(row) * surface_->pitch + static_cast<size_t>(x0) * 4,
                t.pixels.data() + static_cast<size_t>(row - y) * kTile + (x0 - x), static_cast<size_t>(x1 - x0) * 4);
}

bool StaticScenery::draw(const View& view, SDL_Texture* frame_target,
                         const std::function<void(const DrawList&)>& submit) {
  submit_ = submit;
  const Origin o = origin_of(view);
  const auto [i0, i1, j0, j1] = tiles_under(view);

  bool retarget = false;
  for (int64_t j = j0; j <= j1; ++j)
    for (int64_t i = i0; i <= i1; ++i) {
      Tile& t = tiles_[tile_id(i, j)];
      if (t.texture || !t.pixels.empty()) continue;
      retarget = !in_memory();
      if (!make(t, i, j, view, cached_, background_)) {
        // The frame is bound again before clear() destroys textures, one of which may be the
        // current target.
        SDL_SetRenderTarget(renderer_, frame_target);
        clear();
        return false;
      }
    }
  if (retarget) SDL_SetRenderTarget(renderer_, frame_target);

  // The copies below write to the surface directly, so drawing queued earlier has to land first or
  // it would cover them.
  if (in_memory()) SDL_RenderFlush(renderer_);
  for (int64_t j = j0; j <= j1; ++j)
    for (int64_t i = i0; i <= i1; ++i) {
      const Tile& t = tiles_[tile_id(i, j)];
      // Subtracted in 64 bits before narrowing: tile -1 with origin -200 lands at -56.
      const SDL_Rect dst{static_cast<int>(i * kTile - o.x), static_cast<int>(j * kTile - o.y), kTile, kTile};
      if (in_memory())
        copy_to_frame(t, dst.x, dst.y);
      else
        SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
      ++stats_.tiles_drawn;
    }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  evict_far(i0, i1, j0, j1);
  return true;
}

bool StaticScenery::prepare(const View& view, SDL_Texture* frame_target,
                            const std::function<void(const DrawList&)>& submit, int budget) {
  if (!have_pending_ || budget <= 0 || pending_entries_.empty()) return true;
  const auto [i0, i1, j0, j1] = tiles_under(view);
  int missing = 0;
  for (int64_t j = j0; j <= j1; ++j)
    for (int64_t i = i0; i <= i1; ++i) missing += ahead_.count(tile_id(i, j)) == 0 ? 1 : 0;
  // Frames left to make them in, this one included (the switch comes after them): start as
  // late as the budget allows, so a state that does not hold costs as little as possible.
  const int frames_left = std::max(settle_frames - pending_frames_ + 1, 1);
  // Holds back what later frames can still make: with budget 2 and 5 tiles missing, three frames
  // before the switch make 1, 2 and 2. Tiles beyond the total budget are left to draw().
  int now = std::min(budget, missing - budget * (frames_left - 1));
  if (now <= 0) return true;
  submit_ = submit;
  bool retarget = false, ok = true;
  for (int64_t j = j0; j <= j1 && now > 0 && ok; ++j)
    for (int64_t i = i0; i <= i1 && now > 0 && ok; ++i) {
      if (ahead_.count(tile_id(i, j)) != 0) continue;
      Tile& t = ahead_[tile_id(i, j)];
      retarget = !in_memory();
      ok = make(t, i, j, view, pending_entries_, pending_background_);
      ++stats_.tiles_ahead;
      --now;
    }
  if (retarget) SDL_SetRenderTarget(renderer_, frame_target);
  if (!ok) drop(ahead_);
  return ok;
}

void StaticScenery::evict_far(int64_t i0, int64_t i1, int64_t j0, int64_t j1) {
  if (tiles_.size() <= kKeepTiles) return;
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    const Tile& t = it->second;
    // Keeps a margin of two tiles around the view so a small pan back finds them. The map can stay
    // above kKeepTiles when the view itself needs that many.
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
