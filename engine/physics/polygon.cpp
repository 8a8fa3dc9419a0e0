/*
 * Cuts a polygon outline into convex pieces and answers basic questions about outlines and point
 * sets. convex_parts is the main path: it cleans the outline, rejects what is not simple, makes it
 * anticlockwise, clips off triangles and joins neighbours again while they stay convex. The turn
 * tests share cross3, which is positive for a left turn, so the triangle and loop helpers need
 * anticlockwise input. Pieces in progress are loops of indices into the cleaned points, which lets
 * shared edges be matched exactly.
 */
#include "engine/physics/polygon.h"

#include <algorithm>
#include <cmath>

namespace bc::polygon {
namespace {

constexpr float kEps = 1e-6f;

float cross3(Vec2 a, Vec2 b, Vec2 c) { return Vec2::cross(b - a, c - b); }

/// Drops repeated points and points on a straight line between their neighbours.
std::vector<Vec2> cleaned(const std::vector<Vec2>& in) {
  std::vector<Vec2> pts;
  // The points form a closed ring, so after neighbours are compared the loop below also drops an
  // end that repeats the start.
  for (Vec2 p : in)
    if (pts.empty() || (p - pts.back()).sqr_length() > kEps * kEps) pts.push_back(p);
  while (pts.size() > 1 && (pts.front() - pts.back()).sqr_length() <= kEps * kEps) pts.pop_back();
  bool changed = true;
  while (changed && pts.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < pts.size(); ++i) {
      Vec2 a = pts[(i + pts.size() - 1) % pts.size()], b = pts[i], c = pts[(i + 1) % pts.size()];
      // Dividing by both edge lengths leaves the sine of the turn, so straightness does not depend
      // on size.
      float scale = std::max((b - a).length() * (c - b).length(), kEps);
      // The positive dot product keeps a spike that doubles back, although its cross product is
      // zero too.
      if (std::fabs(cross3(a, b, c)) / scale < 1e-5f && Vec2::dot(b - a, c - b) > 0) {
        pts.erase(pts.begin() + static_cast<long>(i));
        changed = true;
        break;
      }
    }
  }
  return pts;
}

bool point_in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return cross3(a, b, p) >= -kEps && cross3(b, c, p) >= -kEps && cross3(c, a, p) >= -kEps;
}

// True only for a proper crossing; segments that merely touch or overlap in line give false.
bool segments_cross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  float d1 = cross3(c, d, a), d2 = cross3(c, d, b), d3 = cross3(a, b, c), d4 = cross3(a, b, d);
  return ((d1 > kEps && d2 < -kEps) || (d1 < -kEps && d2 > kEps)) &&
         ((d3 > kEps && d4 < -kEps) || (d3 < -kEps && d4 > kEps));
}

bool is_simple(const std::vector<Vec2>& p) {
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      // The first and last edges share point 0, so they are neighbours and not tested.
      if (i == 0 && j == n - 1) continue;
      if (segments_cross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  return true;
}

using Loop = std::vector<int>;

// Straight corners pass, so a merged loop may still hold collinear points.
bool loop_convex(const Loop& l, const std::vector<Vec2>& p) {
  size_t n = l.size();
  for (size_t i = 0; i < n; ++i)
    if (cross3(p[static_cast<size_t>(l[i])], p[static_cast<size_t>(l[(i + 1) % n])],
               p[static_cast<size_t>(l[(i + 2) % n])]) < -kEps)
      return false;
  return true;
}

/// Merges two anticlockwise loops across their shared edge, or returns empty.
Loop merged(const Loop& a, const Loop& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    int u = a[i], v = a[(i + 1) % a.size()];
    for (size_t j = 0; j < b.size(); ++j) {
      if (b[j] != v || b[(j + 1) % b.size()] != u) continue;
      // a: ... u v ... ; b: ... v u ... ; walk a from v round to u, then b from u round to v.
      Loop out;
      // With a = {0,1,2} and b = {0,2,3} the shared edge is 2-0, and the result is {0,1,2,3}.
      for (size_t k = 0; k < a.size(); ++k) out.push_back(a[(i + 1 + k) % a.size()]);
      for (size_t k = 2; k < b.size(); ++k) out.push_back(b[(j + k) % b.size()]);
      return out;
    }
  }
  return {};
}

}  // namespace

float signed_area(const std::vector<Vec2>& pts) {
  float a = 0;
  for (size_t i = 0; i < pts.size(); ++i) a += Vec2::cross(pts[i], pts[(i + 1) % pts.size()]);
  return a * 0.5f;
}

bool is_convex(const std::vector<Vec2>& in) {
  std::vector<Vec2> p = cleaned(in);
  if (p.size() < 3) return false;
  float sign = signed_area(p) >= 0 ? 1.0f : -1.0f;
  for (size_t i = 0; i < p.size(); ++i)
    if (sign * cross3(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < -kEps) return false;
  // A five-pointed star turns the same way at each corner, so only the crossing test rejects it.
  return is_simple(p);
}

Vec2 centroid(const std::vector<Vec2>& p) {
  float a = signed_area(p);
  // Without area the formula below would divide by about zero, so the mean of the points stands
  // in.
  if (std::fabs(a) < kEps) {
    Vec2 s;
    for (Vec2 q : p) s += q;
    return p.empty() ? s : s / static_cast<float>(p.size());
  }
  Vec2 c;
  for (size_t i = 0; i < p.size(); ++i) {
    Vec2 u = p[i], v = p[(i + 1) % p.size()];
    c += (u + v) * Vec2::cross(u, v);
  }
  return c / (6.0f * a);
}

std::vector<Vec2> convex_hull(std::vector<Vec2> pts) {
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (pts.size() < 3) return pts;
  std::vector<Vec2> h(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross3(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // The second pass builds the upper chain; t stops it from popping points of the finished lower
  // chain.
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross3(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
    h[k++] = pts[i - 1];
  }
  // The upper chain ends on the starting point again, so that copy is dropped.
  h.resize(k - 1);
  return h;
}

std::vector<std::vector<Vec2>> convex_parts(const std::vector<Vec2>& outline) {
  std::vector<Vec2> p = cleaned(outline);
  if (p.size() < 3 || !is_simple(p) || std::fabs(signed_area(p)) < kEps) return {};
  if (signed_area(p) < 0) std::reverse(p.begin(), p.end());
  if (is_convex(p)) return {p};

  // Ear clipping.
  std::vector<Loop> parts;
  Loop rest(p.size());
  for (size_t i = 0; i < p.size(); ++i) rest[i] = static_cast<int>(i);
  auto at = [&](int i) { return p[static_cast<size_t>(i)]; };
  while (rest.size() > 3) {
    bool clipped = false;
    for (size_t i = 0; i < rest.size(); ++i) {
      int a = rest[(i + rest.size() - 1) % rest.size()], b = rest[i], c = rest[(i + 1) % rest.size()];
      if (cross3(at(a), at(b), at(c)) <= kEps) continue;  // reflex or flat corner
      // Another corner on the triangle's border also blocks the cut. In the L (0,0) (2,0) (2,1)
      // (1,1) (1,2) (0,2), corner (0,0) is no ear because (1,1) lies on its diagonal.
      bool empty = true;
      for (int q : rest)
        if (q != a && q != b && q != c && point_in_triangle(at(q), at(a), at(b), at(c))) {
          empty = false;
          break;
        }
      if (!empty) continue;
      parts.push_back({a, b, c});
      rest.erase(rest.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) return {};
  }
  parts.push_back(rest);

  // Merge neighbours while convex.
  bool again = true;
  // Each merge shifts the indices, so the search restarts. The L above goes from four triangles to
  // two quads.
  while (again) {
    again = false;
    for (size_t i = 0; i < parts.size() && !again; ++i)
      for (size_t j = i + 1; j < parts.size() && !again; ++j) {
        Loop m = merged(parts[i], parts[j]);
        if (m.empty() || !loop_convex(m, p)) continue;
        parts[i] = std::move(m);
        parts.erase(parts.begin() + static_cast<long>(j));
        again = true;
      }
  }

  std::vector<std::vector<Vec2>> out;
  for (const Loop& l : parts) {
    std::vector<Vec2> poly;
    for (int i : l) poly.push_back(at(i));
    out.push_back(cleaned(poly));
  }
  return out;
}

}  // namespace bc::polygon
