#pragma once
// Engine-internal: the triangle lists the renderers fill each frame, in screen pixels, and
// the view that maps world units to pixels. No SDL types: the backend turns batches into
// SDL_RenderGeometry calls. The UI room may build its panels with the same helpers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_types.h"

namespace bc {

class Transform;

/// Same layout as the backend's vertex (position, RGBA bytes, texture coordinate).
struct DrawVertex {
  float x, y;
  uint8_t r, g, b, a;
  float u, v;
};

/// Position, rotation and lossy scale of an object in the plane: p' = t + ax·p.x + ay·p.y.
struct Affine2 {
  Vec2 ax{1, 0}, ay{0, 1}, t{};
  [[nodiscard]] Vec2 apply(Vec2 p) const { return t + ax * p.x + ay * p.y; }
  [[nodiscard]] Vec2 apply_direction(Vec2 d) const { return ax * d.x + ay * d.y; }
  /// Square root of the area scale: the factor for widths.
  [[nodiscard]] float mean_scale() const;
  static Affine2 of(const Transform& t, bool with_scale = true);
};

/// Looks up textures by resource path for the frame being drawn.
class TextureSource {
 public:
  virtual ~TextureSource() = default;
  /// Texture id (>= 0) or -1 when the image cannot be loaded. size gets the pixel size.
  virtual int texture(const std::string& path, Vec2* size) = 0;
};

/// Maps world units to screen pixels (origin top left, y down) for one camera.
struct View {
  Vec2 centre;  // world point at the screen centre
  float pixels_per_unit = 1;
  ScreenSize screen;
  TextureSource* textures = nullptr;
  /// Rounded corners and capsule ends get the segments their own radius needs; off, every
  /// curve gets those of the shape's whole size (the finer, older tessellation).
  bool segments_per_curve = true;
  [[nodiscard]] Vec2 to_screen(Vec2 w) const {
    return {(w.x - centre.x) * pixels_per_unit + screen.width * 0.5f,
            screen.height * 0.5f - (w.y - centre.y) * pixels_per_unit};
  }
  [[nodiscard]] Vec2 to_world(Vec2 s) const {
    return {(s.x - screen.width * 0.5f) / pixels_per_unit + centre.x,
            (screen.height * 0.5f - s.y) / pixels_per_unit + centre.y};
  }
  [[nodiscard]] Rect world_rect() const;
};

class DrawList {
 public:
  struct Batch {
    int texture = -1;  // -1: untextured
    uint32_t first_vertex = 0, vertex_count = 0;
    uint32_t first_index = 0, index_count = 0;  // indices relative to first_vertex
  };

  /// Empties the list; buffers keep their capacity.
  void clear();

  /// A filled closed contour in screen pixels with a 1-pixel feathered rim. tris index into
  /// pts (null: the contour is convex, drawn as a fan). With outline_px > 0, a ring of that
  /// width inside the edge is drawn in outline colour.
  void fill(const std::vector<Vec2>& pts, const std::vector<int>* tris, Color fill, Color outline = {},
            float outline_px = 0);
  /// A straight stroke of the given width in pixels, feathered.
  void line(Vec2 a, Vec2 b, float width_px, Color c);
  /// A textured quad; corners and uvs in order around the quad.
  void quad(int texture, const Vec2 corners[4], const Vec2 uvs[4], Color tint);

  [[nodiscard]] const std::vector<DrawVertex>& vertices() const { return vertices_; }
  [[nodiscard]] const std::vector<int>& indices() const { return indices_; }
  [[nodiscard]] const std::vector<Batch>& batches() const { return batches_; }

 private:
  void use(int texture);
  uint32_t push_contour(const std::vector<Vec2>& pts, const std::vector<Vec2>& dirs, float offset, Color c);
  void ring(uint32_t inner, uint32_t outer, uint32_t n);
  void index(uint32_t a, uint32_t b, uint32_t c);

  std::vector<DrawVertex> vertices_;
  std::vector<int> indices_;
  std::vector<Batch> batches_;
  std::vector<Vec2> clean_, dirs_, fan_;
  std::vector<int> tris_;
};

}  // namespace bc
