/*
 * Turns contours, strokes and textured quads into vertices, indices and texture batches. A drawing
 * call first selects a batch with use(), then appends to the last one, so the helpers need use()
 * to have run. Strokes become four-point contours and go through fill(), which feathers edges by
 * joining offset copies of a contour with rings of triangles.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/render/geometry.h"

namespace bc {

// The cross product is the area a unit square maps to, negative when mirrored. Scales 2 and 8 give
// 4.
float Affine2::mean_scale() const { return std::sqrt(std::fabs(Vec2::cross(ax, ay))); }

Affine2 Affine2::of(const Transform& tr, bool with_scale) {
  Quat q = tr.rotation();
  Vec3 s = with_scale ? tr.lossy_scale() : Vec3{1, 1, 1};
  Affine2 a;
  // The full rotation is applied and z dropped, so a half turn about y mirrors, as authored.
  a.ax = (q * Vec3{s.x, 0, 0}).xy();
  a.ay = (q * Vec3{0, s.y, 0}).xy();
  a.t = tr.position().xy();
  return a;
}

Rect View::world_rect() const {
  Vec2 half{screen.width * 0.5f / pixels_per_unit, screen.height * 0.5f / pixels_per_unit};
  return {centre - half, centre + half};
}

namespace {
uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

void DrawList::clear() {
  vertices_.clear();
  indices_.clear();
  batches_.clear();
}

void DrawList::use(int texture) {
  // Only the last batch is reused, which keeps the drawing order: later shapes still paint over
  // earlier ones.
  if (!batches_.empty() && batches_.back().texture == texture) return;
  Batch b;
  b.texture = texture;
  b.first_vertex = static_cast<uint32_t>(vertices_.size());
  b.first_index = static_cast<uint32_t>(indices_.size());
  batches_.push_back(b);
}

void DrawList::index(uint32_t a, uint32_t b, uint32_t c) {
  // Indices are stored relative to the batch, so vertex 12 in a batch that starts at 10 becomes 2.
  uint32_t base = batches_.back().first_vertex;
  indices_.push_back(static_cast<int>(a - base));
  indices_.push_back(static_cast<int>(b - base));
  indices_.push_back(static_cast<int>(c - base));
  batches_.back().index_count += 3;
}

// Appends one copy of the contour moved along dirs, outwards for a positive offset, and returns
// its first vertex. Point order is kept, so ring() can pair vertices by position.
uint32_t DrawList::push_contour(const std::vector<Vec2>& pts, const std::vector<Vec2>& dirs, float offset, Color c) {
  uint32_t first = static_cast<uint32_t>(vertices_.size());
  DrawVertex v{0, 0, to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a), 0, 0};
  for (size_t i = 0; i < pts.size(); ++i) {
    Vec2 p = pts[i] + dirs[i] * offset;
    v.x = p.x;
    v.y = p.y;
    vertices_.push_back(v);
  }
  batches_.back().vertex_count += static_cast<uint32_t>(pts.size());
  return first;
}

void DrawList::ring(uint32_t inner, uint32_t outer, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t j = (i + 1) % n;
    index(inner + i, outer + i, outer + j);
    index(inner + i, outer + j, inner + j);
  }
}

void DrawList::fill(const std::vector<Vec2>& pts, const std::vector<int>* tris, Color fill, Color outline,
                    float outline_px) {
  // Drop repeated points: they have no edge direction.
  clean_.clear();
  for (Vec2 p : pts)
    if (clean_.empty() || (p - clean_.back()).sqr_length() > 1e-8f) clean_.push_back(p);
  while (clean_.size() > 1 && (clean_.front() - clean_.back()).sqr_length() <= 1e-8f) clean_.pop_back();
  const bool same_count = clean_.size() == pts.size();
  const size_t n = clean_.size();
  if (n < 3) return;
  float area = 0;
  // Shoelace sum, twice the signed area. Its sign gives the winding, which side uses to turn the
  // edge normals outwards.
  for (size_t i = 0, j = n - 1; i < n; j = i++) area += clean_[j].x * clean_[i].y - clean_[i].x * clean_[j].y;
  if (std::fabs(area) < 1e-6f) return;
  const float side = area > 0 ? 1.0f : -1.0f;

  // Outward miter direction per vertex, length chosen so edges move by one unit.
  dirs_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = clean_[(i + n - 1) % n], cur = clean_[i], next = clean_[(i + 1) % n];
    Vec2 e0 = (cur - prev).normalized(), e1 = (next - cur).normalized();
    Vec2 n0 = Vec2{e0.y, -e0.x} * side, n1 = Vec2{e1.y, -e1.x} * side;
    Vec2 m = n0 + n1;
    // Where the contour doubles back, the two normals cancel out, so one of them stands in.
    if (m.sqr_length() < 1e-8f) m = n1;
    m = m.normalized();
    // Dividing by the cosine moves both edges a full unit: a right angle gives a length of about
    // 1.41. The floor of 0.25 limits spikes to 4.
    float c = std::max(Vec2::dot(m, n1), 0.25f);
    dirs_[i] = m / c;
  }

  // A polygon the caller gave without triangles, or whose points we thinned, is re-triangulated.
  const std::vector<int>* tri = nullptr;
  // The caller's triangles index pts, so they fit only if no point was dropped.
  if (tris && same_count)
    tri = tris;
  else if (tris) {
    // Failing here, before anything is appended, leaves the list unchanged.
    if (!geom::triangulate(clean_, tris_)) return;
    tri = &tris_;
  }

  use(-1);
  Color clear_rim = fill;
  // The solid part ends half a pixel inside the edge and the transparent rim half a pixel outside,
  // so the fade is centred on the true edge.
  float inner_off = -0.5f;
  uint32_t core;
  if (outline_px > 0) {
    float w = std::max(outline_px, 1.0f);
    Color oc = outline;
    // An outline thinner than a pixel is drawn one pixel wide and fainter: 0.4 keeps 40 percent of
    // the alpha.
    if (outline_px < 1.0f) oc.a *= outline_px;
    // Four contours from the inside out. For a width of 3 they lie at -3.5, -2.5, -0.5 and 0.5, so
    // fill blends into outline over one pixel.
    core = push_contour(clean_, dirs_, -w - 0.5f, fill);
    uint32_t o_in = push_contour(clean_, dirs_, -w + 0.5f, oc);
    ring(core, o_in, static_cast<uint32_t>(n));
    uint32_t o_out = push_contour(clean_, dirs_, inner_off, oc);
    ring(o_in, o_out, static_cast<uint32_t>(n));
    clear_rim = oc;
    clear_rim.a = 0;
    uint32_t rim = push_contour(clean_, dirs_, 0.5f, clear_rim);
    ring(o_out, rim, static_cast<uint32_t>(n));
  } else {
    core = push_contour(clean_, dirs_, inner_off, fill);
    clear_rim.a = 0;
    uint32_t rim = push_contour(clean_, dirs_, 0.5f, clear_rim);
    ring(core, rim, static_cast<uint32_t>(n));
  }
  if (tri) {
    for (size_t k = 0; k + 2 < tri->size(); k += 3) index(core + (*tri)[k], core + (*tri)[k + 1], core + (*tri)[k + 2]);
  } else {
    for (uint32_t i = 1; i + 1 < n; ++i) index(core, core + i, core + i + 1);
  }
}

void DrawList::line(Vec2 a, Vec2 b, float width_px, Color c) {
  Vec2 d = (b - a).normalized();
  if (d.sqr_length() == 0) return;
  if (width_px < 1.0f) {
    c.a *= std::max(width_px, 0.0f);
    width_px = 1.0f;
  }
  Vec2 n = Vec2{-d.y, d.x} * (width_px * 0.5f);
  // fan_ must stay apart from clean_, dirs_ and tris_, which fill() overwrites while reading its
  // input.
  fan_.assign({a - n, b - n, b + n, a + n});
  fill(fan_, nullptr, c);
}

void DrawList::quad(int texture, const Vec2 corners[4], const Vec2 uvs[4], Color tint) {
  use(texture);
  uint32_t first = static_cast<uint32_t>(vertices_.size());
  for (int i = 0; i < 4; ++i)
    vertices_.push_back({corners[i].x, corners[i].y, to_byte(tint.r), to_byte(tint.g), to_byte(tint.b), to_byte(tint.a),
                         uvs[i].x, uvs[i].y});
  batches_.back().vertex_count += 4;
  index(first, first + 1, first + 2);
  index(first, first + 2, first + 3);
}

}  // namespace bc
