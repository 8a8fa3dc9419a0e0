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
//
// When the frame is a surface in memory (SDL's software renderer), tiles are pixels of our own:
// the renderer draws them by pointing its surface at the tile for a moment (so untextured
// shapes take the direct path, with SDL's pixels), and they are copied to the frame row by row.
// While a new state waits to settle, its tiles are made a few a frame over the last frames
// before it is used, so the frame that switches to the tiles makes few or none.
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
    int tiles_built = 0;  // this frame, those made ahead included
    int tiles_drawn = 0;
    int tiles_ahead = 0;  // made this frame for a state not shown yet
  };

  /// frame_surface: the renderer's own output in memory (tiles then are pixels of our own);
  /// null for a GPU renderer (tiles are target textures).
  StaticScenery(SDL_Renderer* renderer, SDL_Surface* frame_surface) : renderer_(renderer), surface_(frame_surface) {}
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

  /// On a frame update() answered 0 while a new state waits to settle: makes up to `budget`
  /// of the tiles the view needs for that state, as late as the remaining frames allow, so
  /// the frame that switches to it finds them made. Same failure rule as draw().
  bool prepare(const View& view, SDL_Texture* frame_target, const std::function<void(const DrawList&)>& submit,
               int budget);

  /// Drops every tile, those made ahead too (the renderer's textures were lost, or the cache
  /// is turned off).
  void clear();

  [[nodiscard]] const Stats& stats() const { return stats_; }
  [[nodiscard]] size_t tiles_kept() const { return tiles_.size(); }

 private:
  struct Tile {
    SDL_Texture* texture = nullptr;  // GPU renderer
    std::vector<Uint32> pixels;      // frame in memory: kTile x kTile ARGB
    int64_t i = 0, j = 0;
  };
  using Tiles = std::unordered_map<uint64_t, Tile>;
  struct Range {
    int64_t i0, i1, j0, j1;
  };
  [[nodiscard]] static uint64_t tile_id(int64_t i, int64_t j);
  [[nodiscard]] static Range tiles_under(const View& view);
  [[nodiscard]] bool in_memory() const { return surface_ != nullptr; }
  /// Makes the tile (i, j) of `shown` (entries over `background`) into t.
  bool make(Tile& t, int64_t i, int64_t j, const View& view, const std::vector<Entry>& shown, Color background);
  /// Draws the tile into what the renderer has bound, cut to kTile x kTile.
  void draw_into(int64_t i, int64_t j, const View& view, const std::vector<Entry>& shown, Color background);
  void draw_into_memory(std::vector<Uint32>& pixels, int64_t i, int64_t j, const View& view,
                        const std::vector<Entry>& shown, Color background);
  void copy_to_frame(const Tile& t, int x, int y);
  static void drop(Tiles& tiles);
  void forget_shown();  // the shown state and its tiles; a pending state stays
  void evict_far(int64_t i0, int64_t i1, int64_t j0, int64_t j1);

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;
  Tiles tiles_;
  Tiles ahead_;                // tiles of the pending state, made before it is shown
  std::vector<Entry> cached_;  // the entries the tiles show
  std::vector<Entry> pending_entries_;
  Color pending_background_;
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
