#pragma once
// Engine-internal: scenery that stays the same, drawn once into tiles and copied to the frame
// instead of being rasterised every frame. Tiles lie on a grid of world pixels (world units
// times the zoom), so panning only draws the tiles that come into view; the view is snapped to
// whole pixels so the tiles and what is drawn live line up exactly.
//
// What is cached is the bottom of the draw order, up to the first renderer that changed within
// the last settle_frames drawn frames (or cannot tell): everything after it draws over the
// tiles as before, so the order stays right. A change of anything cached (pose, fields, the
// set of renderers), of the zoom, the background or the sorting layers drops every tile.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/render_types.h"

namespace bc {

class Renderer;

class StaticScenery {
 public:
  static constexpr int kTile = 256;  // pixels
  /// Drawn frames a renderer must stay the same before it may be cached, and the cached state
  /// before its tiles are made again after a change.
  int settle_frames = 30;

  struct Entry {
    Renderer* renderer;
    Rect bounds;
  };
  struct Stats {
    int cached_renderers = 0;
    int tiles_built = 0;
    int tiles_drawn = 0;
  };

  explicit StaticScenery(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~StaticScenery();
  StaticScenery(const StaticScenery&) = delete;
  StaticScenery& operator=(const StaticScenery&) = delete;

  /// The view with its centre moved to the nearest whole pixel of the tile grid.
  [[nodiscard]] static View snapped(View view);

  /// Call once per drawn frame with every drawable renderer in draw order. Returns how many
  /// leading entries the tiles stand for; 0 when nothing is cached (draw everything).
  size_t update(const std::vector<Entry>& sorted, const View& view, Color background, uint64_t context_key);

  /// Copies the cached bottom of the picture onto the bound target (covering all of it),
  /// drawing missing tiles with submit. view: the snapped view of the frame. False, with an
  /// error line and nothing drawn, when a tile cannot be made (no render targets): the caller
  /// then draws everything itself.
  bool draw(const View& view, SDL_Texture* frame_target, const std::function<void(const DrawList&)>& submit);

  /// Drops every tile (the renderer's textures were lost, or the cache is turned off).
  void clear();

  [[nodiscard]] const Stats& stats() const { return stats_; }
  [[nodiscard]] size_t tiles_kept() const { return tiles_.size(); }

 private:
  struct Tile {
    SDL_Texture* texture = nullptr;
    int64_t i = 0, j = 0;
  };
  [[nodiscard]] static uint64_t tile_id(int64_t i, int64_t j);
  bool build(SDL_Texture* tex, int64_t i, int64_t j, const View& view);
  void evict_far(int64_t i0, int64_t i1, int64_t j0, int64_t j1);

  SDL_Renderer* renderer_;
  std::unordered_map<uint64_t, Tile> tiles_;
  std::vector<Entry> cached_;  // the entries the tiles show
  uint64_t key_ = 0;
  bool have_key_ = false;
  uint64_t pending_key_ = 0;  // a new state, waiting to hold for settle_frames
  int pending_frames_ = 0;
  bool have_pending_ = false;
  std::function<void(const DrawList&)> submit_;
  Color background_;
  DrawList list_;
  Stats stats_;
};

}  // namespace bc
