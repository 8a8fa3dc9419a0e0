/*
 * Builds outlines of basic shapes and answers questions about polygons: their area, triangles,
 * hull and nearest points. A polygon is a list of points whose last one joins the first without
 * being repeated. The shape builders replace the contents of the output vector, and rounded boxes
 * and capsules share one path that joins four corner arcs.
 */
#include "engine/render/geometry.h"

#include <algorithm>
#include <cmath>

namespace bc::geom {

void box(std::vector<Vec2>& out, Vec2 c, Vec2 h) {
  out.resize(4);
  out[0] = {c.x - h.x, c.y - h.y};
  out[1] = {c.x + h.x, c.y - h.y};
  out[2] = {c.x + h.x, c.y + h.y};
  out[3] = {c.x - h.x, c.y + h.y};
}

namespace {
void arc(std::vector<Vec2>& out, Vec2 centre, Vec2 radii, float from_rad, float to_rad, int segments) {
  // Both ends are included, so an arc adds segments + 1 points.
  for (int i = 0; i <= segments; ++i) {
    float a = from_rad + (to_rad - from_rad) * static_cast<float>(i) / static_cast<float>(segments);
    out.push_back({centre.x + std::cos(a) * radii.x, centre.y + std::sin(a) * radii.y});
  }
}
}  // namespace

void rounded_box(std::vector<Vec2>& out, Vec2 c, Vec2 h, float r, int segments) {
  h = {std::fabs(h.x), std::fabs(h.y)};
  // The radius cannot exceed the shorter half side: half sizes (3, 1) with radius 5 use 1.
  r = std::clamp(r, 0.0f, std::min(h.x, h.y));
  if (r <= 0) {
    box(out, c, h);
    return;
  }
  segments = std::max(segments, 1);
  out.clear();
  float ix = h.x - r, iy = h.y - r;
  const float q = kPi * 0.5f;
  // The arcs run on from -90 to 270 degrees, each about a centre set in by r. The straight sides
  // appear where one arc's end joins the next one's start.
  arc(out, {c.x + ix, c.y - iy}, {r, r}, -q, 0, segments);
  arc(out, {c.x + ix, c.y + iy}, {r, r}, 0, q, segments);
  arc(out, {c.x - ix, c.y + iy}, {r, r}, q, 2 * q, segments);
  arc(out, {c.x - ix, c.y - iy}, {r, r}, 2 * q, 3 * q, segments);
  // Arcs of a full-radius corner meet in one point: drop the repeats.
  std::vector<Vec2> clean;
  clean.reserve(out.size());
  for (Vec2 p : out)
    if (clean.empty() || (p - clean.back()).sqr_length() > 1e-12f) clean.push_back(p);
  if (clean.size() > 1 && (clean.front() - clean.back()).sqr_length() <= 1e-12f) clean.pop_back();
  out.swap(clean);
}

void ellipse(std::vector<Vec2>& out, Vec2 c, Vec2 radii, int segments) {
  segments = std::max(segments, 3);
  out.clear();
  out.reserve(segments);
  // Stops short of the full turn, since that point would repeat the first.
  for (int i = 0; i < segments; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    out.push_back({c.x + std::cos(a) * radii.x, c.y + std::sin(a) * radii.y});
  }
}

// With the largest possible radius, the shorter sides of the rounded box become half circles.
void capsule(std::vector<Vec2>& out, Vec2 c, Vec2 h, int segments) {
  rounded_box(out, c, h, std::min(std::fabs(h.x), std::fabs(h.y)), segments);
}

int circle_segments(float radius_px) {
  // Written as a negated test so that NaN also ends up here.
  if (!(radius_px > 0.5f)) return 8;
  // Chooses n so that a chord strays at most a quarter pixel from the arc. Radius 100 gives
  // acos(0.9975), about 0.0707, and so 45 segments; for very large radii the cap of 160 takes
  // over.
  float c = 1.0f - 0.25f / radius_px;
  int n = static_cast<int>(std::ceil(kPi / std::acos(std::clamp(c, -1.0f, 1.0f))));
  return std::clamp(n, 8, 160);
}

float signed_area(const Vec2* p, int n) {
  // Summed in double, because products of large coordinates nearly cancel and would lose precision
  // in float.
  double a = 0;
  for (int i = 0, j = n - 1; i < n; j = i++)
    a += static_cast<double>(p[j].x) * p[i].y - static_cast<double>(p[i].x) * p[j].y;
  return static_cast<float>(a * 0.5);
}

namespace {
// Expects a counter-clockwise triangle. Points on an edge count as inside, so they also block an
// ear.
bool inside_triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
  float d1 = Vec2::cross(b - a, p - a), d2 = Vec2::cross(c - b, p - b), d3 = Vec2::cross(a - c, p - c);
  return d1 >= 0 && d2 >= 0 && d3 >= 0;
}
}  // namespace

// Ear clipping: cuts off a convex corner whose triangle holds no other remaining corner, until
// three are left. Indices refer to pts, and triangles come out counter-clockwise for either input
// winding. On failure tris is empty.
bool triangulate(const std::vector<Vec2>& pts, std::vector<int>& tris) {
  tris.clear();
  int n = static_cast<int>(pts.size());
  if (n < 3) return false;
  float area = signed_area(pts);
  if (std::fabs(area) < 1e-12f) return false;
  std::vector<int> idx(n);
  for (int i = 0; i < n; ++i) idx[i] = area > 0 ? i : n - 1 - i;  // work counter-clockwise
  int guard = 0;
  while (idx.size() > 3 && guard < 4 * n * n) {
    bool clipped = false;
    int m = static_cast<int>(idx.size());
    for (int i = 0; i < m; ++i) {
      int ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
      Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
      if (Vec2::cross(b - a, c - b) <= 0) continue;  // reflex or flat
      bool ear = true;
      for (int k = 0; k < m && ear; ++k) {
        int ik = idx[k];
        if (ik == ia || ik == ib || ik == ic) continue;
        if (inside_triangle(a, b, c, pts[ik])) ear = false;
      }
      if (!ear) continue;
      tris.insert(tris.end(), {ia, ib, ic});
      // Removing a corner changes its neighbours' angles and shifts the indices, so the scan
      // starts over.
      idx.erase(idx.begin() + i);
      clipped = true;
      break;
    }
    ++guard;
    if (!clipped) {
      // Only flat corners left (collinear runs): drop one and go on.
      bool dropped = false;
      for (int i = 0; i < m; ++i) {
        Vec2 a = pts[idx[(i + m - 1) % m]], b = pts[idx[i]], c = pts[idx[(i + 1) % m]];
        if (std::fabs(Vec2::cross(b - a, c - b)) < 1e-9f) {
          idx.erase(idx.begin() + i);
          dropped = true;
          break;
        }
      }
      if (!dropped) {
        tris.clear();
        return false;
      }
    }
  }
  if (idx.size() == 3) tris.insert(tris.end(), {idx[0], idx[1], idx[2]});
  return !tris.empty();
}

bool is_convex(const std::vector<Vec2>& p) {
  int n = static_cast<int>(p.size());
  if (n < 3) return false;
  int sign = 0;
  for (int i = 0; i < n; ++i) {
    float c = Vec2::cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]);
    // Nearly straight corners have no reliable turn direction and do not count. If every corner is
    // flat, sign stays 0 and the outline is not convex.
    if (std::fabs(c) < 1e-9f) continue;
    int s = c > 0 ? 1 : -1;
    if (sign == 0)
      sign = s;
    else if (s != sign)
      return false;
  }
  return sign != 0;
}

std::vector<Vec2> convex_hull(std::vector<Vec2> p) {
  // Sorting by x, then y, lets one pass build the lower chain and a pass back the upper one. It
  // also puts duplicates side by side, which std::unique needs.
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  p.erase(std::unique(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }), p.end());
  if (p.size() < 3) return p;
  std::vector<Vec2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Vec2::cross(h[k - 1] - h[k - 2], p[i] - h[k - 2]) <= 0) --k;
    h[k++] = p[i];
  }
  // t protects the finished lower chain from being popped. Popping on zero drops collinear points
  // too, so points on one line leave just the two ends.
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Vec2::cross(h[k - 1] - h[k - 2], p[i - 1] - h[k - 2]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The upper chain ends on the starting point again, so the last entry is cut.
  h.resize(k - 1);
  return h;
}

bool point_in_polygon(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    Vec2 a = poly[i], b = poly[j];
    // Counts edges crossed to the right of p. Testing one end strictly counts a shared corner once
    // and skips horizontal edges, so the divisor is not zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Keeps the side where dot(n, p) >= offset. n need not have unit length, since the cut uses a
// ratio of distances.
void clip_half_plane(std::vector<Vec2>& poly, Vec2 n, float offset) {
  if (poly.empty()) return;
  std::vector<Vec2> out;
  out.reserve(poly.size() + 2);
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    float da = Vec2::dot(n, a) - offset, db = Vec2::dot(n, b) - offset;
    if (da >= 0) out.push_back(a);
    // The edge changes sides, so the crossing point is added: distances 3 and -1 put it at 0.75 of
    // the way from a to b.
    if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  poly.swap(out);
}

Vec2 closest_point_on_segment(Vec2 a, Vec2 b, Vec2 p) {
  Vec2 d = b - a;
  float l2 = d.sqr_length();
  // Both ends coincide; returning here avoids dividing by zero.
  if (l2 <= 0) return a;
  float t = std::clamp(Vec2::dot(p - a, d) / l2, 0.0f, 1.0f);
  return a + d * t;
}

Vec2 closest_point_in_convex(const std::vector<Vec2>& poly, Vec2 p) {
  if (poly.empty()) return p;
  if (poly.size() == 1) return poly[0];
  // A point inside is its own closest point. Flat polygons skip this test and use their edges.
  if (poly.size() >= 3 && std::fabs(signed_area(poly)) > 1e-12f && point_in_polygon(poly, p)) return p;
  Vec2 best = poly[0];
  float best_d = INFINITY;
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 q = closest_point_on_segment(poly[i], poly[(i + 1) % poly.size()], p);
    float d = (q - p).sqr_length();
    if (d < best_d) {
      best_d = d;
      best = q;
    }
  }
  return best;
}

}  // namespace bc::geom
