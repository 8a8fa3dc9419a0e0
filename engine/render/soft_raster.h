#pragma once
// Engine-internal: untextured triangles drawn straight into an ARGB8888 frame in memory, with
// the same pixels SDL's software renderer gives for SDL_RenderGeometry. SDL blends every
// triangle through a scratch surface the size of its bounding box and tests every pixel of
// that box; here only the pixels inside are visited and nothing is allocated. A full-screen
// translucent fill cost two full-screen scratch blends.
#include <SDL.h>

#include <memory>

namespace bc::soft_raster {

/// Triangles kept in drawing order and rasterised, when flushed, by horizontal bands of rows:
/// every band walks the same list and writes only its own rows, so each pixel sees the same
/// operations in the same order as drawn one by one (the same bytes). The threads are made
/// once, here, and sleep while there is nothing to draw.
class Bands {
 public:
  /// `count` bands (at most 16); 1 draws everything on the calling thread and makes no thread.
  explicit Bands(int count);
  ~Bands();
  Bands(const Bands&) = delete;
  Bands& operator=(const Bands&) = delete;

  [[nodiscard]] int count() const;
  /// Draws what is queued, one band per thread with the caller taking its share, and returns
  /// when every band is done.
  void flush();
  /// Bands for this process's cores: one per core it may run on, at most `most`.
  [[nodiscard]] static int fitting(int most);

  struct State;
  [[nodiscard]] State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

/// True when triangles can go straight into `target` (ARGB8888, the renderer's own output
/// with no render target bound, unscaled, no clip, whole-surface viewport).
[[nodiscard]] bool can_draw(SDL_Renderer* r, SDL_Surface* target);

/// Draws like SDL_RenderGeometry(r, nullptr, ...) with the renderer's blend mode `mode`
/// (NONE or BLEND), including SDL's reading of two triangles that make an upright uniform
/// rectangle as a filled rectangle (those are left to SDL). Commands queued in SDL before are
/// flushed first, so the order of drawing holds. With `bands`, the triangles are queued there
/// (what SDL must draw flushes them first); the caller flushes before anything else draws.
void draw(SDL_Renderer* r, SDL_Surface* target, SDL_BlendMode mode, const SDL_Vertex* verts, int vertex_count,
          const int* indices, int index_count, Bands* bands = nullptr);

/// A textured quad (4 vertices, triangles {0, 1, 2, 0, 2, 3}) that SDL's software renderer
/// takes for an upright copy of part of the texture in one colour: blended into `target` from
/// `pixels`, the texture's content (ARGB8888), skipping clear pixels, with SDL's rounding, its
/// colour and alpha modulation (left set on the texture as SDL leaves them) and, when the
/// copy is a pixel wider or narrower than the picture (a float size that truncates one
/// short), its nearest-pixel scaling. False, with nothing drawn, when SDL must draw the quad
/// (turned, scaled across the frame's edge, smoothly scaled, ...).
[[nodiscard]] bool copy_quad(SDL_Renderer* r, SDL_Surface* target, SDL_Texture* texture, const SDL_Surface* pixels,
                             const SDL_Vertex verts[4]);

}  // namespace bc::soft_raster
