/*
 * Turns a renderer's fields into draw-list commands and tells callers where it lies in the world
 * and whether its picture may have changed. Points run one path: local units, mirrored by the
 * flips, through the world transform, then to screen pixels. draw() handles filled shapes itself
 * and hands images and lines to draw_image() and draw_line(). The bounds and the polygon's
 * triangles are cached in mutable members and checked against the public fields on use, so callers
 * can set those fields directly without notifying anything.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <span>

#include "engine/render/draw_list.h"
#include "engine/render/geometry.h"
#include "engine/render/runtime_images.h"

namespace bc {

namespace {
constexpr SpriteShape kShapes[] = {SpriteShape::Box,     SpriteShape::RoundedBox, SpriteShape::Circle,
                                   SpriteShape::Capsule, SpriteShape::Polygon,    SpriteShape::Line};
// Scratch buffers kept between calls for their capacity, one pair per thread. Their contents mean
// nothing once a draw call returns.
thread_local std::vector<Vec2> t_local, t_screen;
}  // namespace

const char* shape_name(SpriteShape s) {
  switch (s) {
    case SpriteShape::Box:
      return "box";
    case SpriteShape::RoundedBox:
      return "rounded_box";
    case SpriteShape::Circle:
      return "circle";
    case SpriteShape::Capsule:
      return "capsule";
    case SpriteShape::Polygon:
      return "polygon";
    case SpriteShape::Line:
      return "line";
  }
  return "";
}

// Names must match exactly, case included. A value that is not a string or names no shape leaves
// out as it was and is reported through ctx.
void FieldCodec<SpriteShape>::load(SpriteShape& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_string())
    for (SpriteShape s : kShapes)
      if (j.get_ref<const std::string&>() == shape_name(s)) {
        out = s;
        return;
      }
  ctx.fail("a shape: \"box\", \"rounded_box\", \"circle\", \"capsule\", \"polygon\" or \"line\"");
}

// Offset from the object's origin to the middle of the shape: a pivot of (0, 0) with size (2, 1)
// gives (1, 0.5), and a centred pivot gives zero.
Vec2 SpriteRenderer::shape_centre() const { return {(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y}; }

void SpriteRenderer::local_contour(std::vector<Vec2>& out, int segs) const {
  Vec2 c = shape_centre();
  Vec2 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
  switch (shape) {
    case SpriteShape::Box:
      geom::box(out, c, half);
      break;
    case SpriteShape::RoundedBox:
      // The divisors here and for the capsule must agree with contour_segments(), which multiplies
      // its per-quarter count by 4 or 2 to match.
      geom::rounded_box(out, c, half, corner_radius, std::max(segs / 4, 2));
      break;
    case SpriteShape::Circle:
      geom::ellipse(out, c, half, segs);
      break;
    case SpriteShape::Capsule:
      geom::capsule(out, c, half, std::max(segs / 2, 2));
      break;
    case SpriteShape::Polygon:
    case SpriteShape::Line:
      // Points are already in local units, so size and pivot do not apply to them.
      out = points;
      break;
  }
}

Rect SpriteRenderer::local_bounds() const {
  if (image.empty() && (shape == SpriteShape::Polygon || shape == SpriteShape::Line)) {
    Vec2 segment[2];
    std::span<const Vec2> pts = points;
    if (shape == SpriteShape::Line && pts.size() < 2) {
      Vec2 c = shape_centre();
      segment[0] = {c.x - size.x * 0.5f, c.y};
      segment[1] = {c.x + size.x * 0.5f, c.y};
      pts = segment;
    }
    if (pts.empty()) return {};
    Rect r = Rect::around(pts[0]);
    for (Vec2 p : pts) r.expand(p);
    if (shape == SpriteShape::Line) {
      // The stroke reaches half its width past the points: a width of 0.1 adds 0.05 on each side.
      float h = std::fabs(line_width) * 0.5f;
      r.min -= Vec2{h, h};
      r.max += Vec2{h, h};
    }
    return r;
  }
  Vec2 c = shape_centre();
  Vec2 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
  return {c - half, c + half};
}

namespace {
bool same_bits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }
}  // namespace

// The values follow the member order of BoundsKey. corner_radius and the outline are left out
// because they stay within the size rectangle. A new field that moves the bounds belongs here and
// in bounds_fresh().
SpriteRenderer::BoundsKey SpriteRenderer::bounds_key() const {
  return {transform().world_version(), shape, size, pivot, line_width, !image.empty(), flip_x, flip_y};
}

SpriteRenderer::SpriteRenderer() { bounds_follow_pose_ = true; }

bool SpriteRenderer::bounds_fresh() const {
  // Compared field by field against the stored key, not through a freshly built one: a key
  // just written and read back as a whole stalls the load on every sprite of every frame.
  const BoundsKey& k = bounds_key_;
  // k.image records that an image was set, so image.empty() differing from it means no change;
  // which image it is does not affect the bounds. The points are compared by content, with an
  // empty list kept away from memcmp.
  return bounds_ok_ && transform().world_version() == k.pose && shape == k.shape &&
         same_bits(&size, &k.size, sizeof size) && same_bits(&pivot, &k.pivot, sizeof pivot) &&
         same_bits(&line_width, &k.line_width, sizeof line_width) && image.empty() != k.image && flip_x == k.flip_x &&
         flip_y == k.flip_y && bounds_points_.size() == points.size() &&
         (points.empty() || same_bits(points.data(), bounds_points_.data(), points.size() * sizeof(Vec2)));
}

bool SpriteRenderer::world_bounds(Rect& out) const {
  // Asked for by culling and visibility every frame; most sprites have not changed since.
  if (!bounds_fresh()) refresh_bounds();
  if (!bounds_drawn_) return false;
  out = bounds_;
  return true;
}

void SpriteRenderer::refresh_bounds() const {
  bounds_key_ = bounds_key();
  bounds_points_ = points;
  // Set even when there is nothing to draw, so that answer is cached too and bounds_drawn_ carries
  // it.
  bounds_ok_ = true;
  bounds_drawn_ = bounds_at(Affine2::of(transform()), bounds_);
}

bool SpriteRenderer::bounds_at(const Affine2& m, Rect& out) const {
  if (image.empty() && shape == SpriteShape::Polygon && points.size() < 3) return false;
  Rect l = local_bounds();
  // Mirroring negates both ends and swaps them to keep min below max: -1..3 becomes -3..1.
  if (flip_x) l = {{-l.max.x, l.min.y}, {-l.min.x, l.max.y}};
  if (flip_y) l = {{l.min.x, -l.max.y}, {l.max.x, -l.min.y}};
  Vec2 corners[4] = {l.min, {l.max.x, l.min.y}, l.max, {l.min.x, l.max.y}};
  // All four corners are needed because rotation can make any of them the extreme: a unit square
  // turned by 45 degrees spans about 1.41.
  out = Rect::around(m.apply(corners[0]));
  for (Vec2 p : corners) out.expand(m.apply(p));
  return true;
}

void SpriteRenderer::draw(DrawList& out, const View& view) const {
  if (color.a <= 0 && (outline_width <= 0 || outline_color.a <= 0)) return;
  if (!image.empty()) {
    draw_image(out, view);
    return;
  }
  if (shape == SpriteShape::Line) {
    draw_line(out, view);
    return;
  }
  Affine2 m = Affine2::of(transform());
  const float flip_sx = flip_x ? -1.0f : 1.0f, flip_sy = flip_y ? -1.0f : 1.0f;
  const int segs = contour_segments(m, view);

  const std::vector<int>* tris = nullptr;
  if (shape == SpriteShape::Polygon) {
    if (points.size() < 3) return;
    // The triangles are indices into points, so they outlast changes of pose, flip and zoom.
    if (points != tri_source_ || !tris_ok_) {
      tri_source_ = points;
      tris_ok_ = geom::triangulate(points, tris_);
    }
    if (!tris_ok_) return;
    tris = &tris_;
  }
  local_contour(t_local, segs);
  t_screen.resize(t_local.size());
  for (size_t i = 0; i < t_local.size(); ++i)
    t_screen[i] = view.to_screen(m.apply({t_local[i].x * flip_sx, t_local[i].y * flip_sy}));
  // Local width to pixels: 0.1 at scale 2 and 50 pixels per unit gives 10.
  float outline_px = outline_width > 0 ? outline_width * m.mean_scale() * view.pixels_per_unit : 0;
  out.fill(t_screen, tris, color, outline_color, outline_px);
}

int SpriteRenderer::contour_segments(const Affine2& m, const View& view) const {
  const float sx = m.ax.length() * view.pixels_per_unit, sy = m.ay.length() * view.pixels_per_unit;
  const Vec2 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
  const float whole_px = std::max(half.x * sx, half.y * sy);
  if (!view.segments_per_curve || shape == SpriteShape::Circle) return geom::circle_segments(whole_px);
  // A rounded corner or a capsule's end is a curve of its own radius: a small corner on a long
  // plank needs as few segments as a small circle. local_contour gives a quarter segs / 4.
  float curve = std::min(half.x, half.y);
  if (shape == SpriteShape::RoundedBox) curve = std::clamp(corner_radius, 0.0f, curve);
  // Rounded up to whole quarters so local_contour() divides without loss: 10 segments become 3 per
  // quarter, passed as 12 for a rounded box or 6 for a capsule.
  const int quarter = (geom::circle_segments(curve * std::max(sx, sy)) + 3) / 4;
  return shape == SpriteShape::Capsule ? 2 * quarter : 4 * quarter;
}

// Every field that alters the picture has to be hashed here; StaticScenery would otherwise go on
// showing tiles with the old look. False means that no key can vouch for the picture.
bool SpriteRenderer::draw_key(uint64_t& out) const {
  if (image.starts_with(runtime_images::kPrefix)) return false;  // its pixels change under the same name
  KeyHasher k;
  k.add(transform().world_version());
  k.add(sorting_layer_index());
  k.add(order_in_layer);
  k.add(shape);
  k.add(size);
  k.add(pivot);
  k.add(color);
  k.add(corner_radius);
  k.add(line_width);
  k.add(outline_color);
  k.add(outline_width);
  k.add(flip_x);
  k.add(flip_y);
  k.bytes(points.data(), points.size() * sizeof(Vec2));
  k.add(points.size());
  k.bytes(image.data(), image.size());
  out = k.h;
  return true;
}

void SpriteRenderer::draw_line(DrawList& out, const View& view) const {
  Affine2 m = Affine2::of(transform());
  const float flip_sx = flip_x ? -1.0f : 1.0f, flip_sy = flip_y ? -1.0f : 1.0f;
  t_local = points;
  if (t_local.size() < 2) {
    Vec2 c = shape_centre();
    t_local = {{c.x - size.x * 0.5f, c.y}, {c.x + size.x * 0.5f, c.y}};
  }
  // Non-uniform scale is averaged, so the stroke has one width in every direction.
  float w = std::fabs(line_width) * m.mean_scale() * view.pixels_per_unit;
  for (size_t i = 0; i + 1 < t_local.size(); ++i) {
    Vec2 a = view.to_screen(m.apply({t_local[i].x * flip_sx, t_local[i].y * flip_sy}));
    Vec2 b = view.to_screen(m.apply({t_local[i + 1].x * flip_sx, t_local[i + 1].y * flip_sy}));
    out.line(a, b, w, color);
  }
}

void SpriteRenderer::draw_image(DrawList& out, const View& view) const {
  if (!view.textures) return;
  // Without a texture source, or with a negative id, nothing is drawn, and the shape does not take
  // the image's place.
  int tex = view.textures->texture(image, nullptr);
  if (tex < 0) return;
  Affine2 m = Affine2::of(transform());
  Rect l = local_bounds();
  // Local y points up while v runs down the image, so the corner with the largest y pairs with v =
  // 0. The order must match uv below.
  Vec2 local[4] = {{l.min.x, l.max.y}, l.max, {l.max.x, l.min.y}, l.min};  // top left first
  Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Flips mirror about the object's origin, as for shapes; the picture turns with them.
  const float flip_sx = flip_x ? -1.0f : 1.0f, flip_sy = flip_y ? -1.0f : 1.0f;
  Vec2 screen[4];
  for (int i = 0; i < 4; ++i) screen[i] = view.to_screen(m.apply({local[i].x * flip_sx, local[i].y * flip_sy}));
  out.quad(tex, screen, uv, color);
}

}  // namespace bc
