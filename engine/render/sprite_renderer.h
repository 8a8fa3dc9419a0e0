#pragma once
// A shape or an image drawn with the object's world transform (position, rotation, lossy
// scale). Shapes have a 1-pixel feathered rim so they look clean at any window size, and an
// optional outline drawn inside the edge.
#include <string>
#include <vector>

#include "engine/core/load_context.h"
#include "engine/render/renderer.h"

namespace bc {

struct Affine2;

enum class SpriteShape { Box, RoundedBox, Circle, Capsule, Polygon, Line };

/// "box", "rounded_box", "circle", "capsule", "polygon", "line"; empty when unknown.
[[nodiscard]] const char* shape_name(SpriteShape s);

class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer();

  SpriteShape shape = SpriteShape::Box;
  /// Mirrors about the object's origin. Kept beside the shape, size and colour: what every
  /// frame's checks read sits in one cache line.
  bool flip_x = false, flip_y = false;
  /// Width and height in local units (circle: the diameters; capsule: ends on the longer axis).
  Vec2 size{1, 1};
  /// Where the object's origin sits on the shape: (0, 0) bottom left, (0.5, 0.5) centre.
  Vec2 pivot{0.5f, 0.5f};
  Color color = Color::white();
  /// Rounded box: corner radius in local units (clamped to half the smaller side).
  float corner_radius = 0.1f;
  /// Polygon: outline in local units. Line: the polyline (two points for a segment); when
  /// empty, a horizontal segment of length size.x through the pivot.
  std::vector<Vec2> points;
  /// Line: stroke width in local units.
  float line_width = 0.1f;
  /// Outline ring inside the edge; width in local units, 0 for none.
  Color outline_color = Color::black();
  float outline_width = 0;
  /// Image resource path (PNG, e.g. "sprites/coin"); when set it is drawn instead of the shape,
  /// tinted by color, stretched over size.
  std::string image;

  [[nodiscard]] bool world_bounds(Rect& out) const override;
  void draw(DrawList& out, const View& view) const override;
  [[nodiscard]] bool draw_key(uint64_t& out) const override;

 protected:
  [[nodiscard]] bool bounds_at(const Affine2& m, Rect& out) const override;

 public:
  /// The shape's outline in local units (before flip), for tools and tests. circle_segments:
  /// for the full turn of a circle; a rounded box gets a quarter of it per corner, a capsule
  /// half of it per end quarter.
  void local_contour(std::vector<Vec2>& out, int circle_segments = 48) const;

 private:
  [[nodiscard]] Vec2 shape_centre() const;
  [[nodiscard]] Rect local_bounds() const;
  /// Segments handed to local_contour for drawing at this pose and view.
  [[nodiscard]] int contour_segments(const Affine2& m, const View& view) const;
  void draw_image(DrawList& out, const View& view) const;
  void draw_line(DrawList& out, const View& view) const;
  /// What the cached world bounds were worked out from: the pose's version and the fields.
  struct BoundsKey {
    uint64_t pose = 0;
    SpriteShape shape = SpriteShape::Box;
    Vec2 size, pivot;
    float line_width = 0;
    bool image = false, flip_x = false, flip_y = false;  // floats compared bit for bit: slow drifts count
  };
  [[nodiscard]] BoundsKey bounds_key() const;
  /// The cached bounds still hold: neither the pose nor a field they depend on changed.
  [[nodiscard]] bool bounds_fresh() const;
  void refresh_bounds() const;
  mutable BoundsKey bounds_key_;
  mutable std::vector<Vec2> bounds_points_;
  mutable Rect bounds_;
  mutable bool bounds_ok_ = false;
  mutable bool bounds_drawn_ = false;     // false: a polygon of fewer than 3 points draws nothing
  mutable std::vector<Vec2> tri_source_;  // points the cached triangles were made from
  mutable std::vector<int> tris_;
  mutable bool tris_ok_ = false;
};

template <>
struct FieldCodec<SpriteShape> {
  static std::string type_name() { return "shape"; }
  static void load(SpriteShape& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace bc
