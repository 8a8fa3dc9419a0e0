#pragma once
// Outlines of the drawable shapes as closed contours (counter-clockwise, y up), and the
// polygon helpers the sprites and the confiner share. Pure maths, no drawing.
#include <vector>

#include "engine/core/math.h"

namespace bc::geom {

void box(std::vector<Vec2>& out, Vec2 centre, Vec2 half);
/// radius is clamped to the smaller half extent; segments per quarter circle.
void rounded_box(std::vector<Vec2>& out, Vec2 centre, Vec2 half, float radius, int segments);
void ellipse(std::vector<Vec2>& out, Vec2 centre, Vec2 radii, int segments);
/// Rounded ends on the longer axis.
void capsule(std::vector<Vec2>& out, Vec2 centre, Vec2 half, int segments);

/// Segments for a full circle of this radius in pixels, so the chord error stays under a
/// quarter pixel.
[[nodiscard]] int circle_segments(float radius_px);

/// Positive for counter-clockwise contours (in the contour's own axes).
[[nodiscard]] float signed_area(const Vec2* pts, int n);
[[nodiscard]] inline float signed_area(const std::vector<Vec2>& p) {
  return signed_area(p.data(), static_cast<int>(p.size()));
}
/// Ear clipping of a simple polygon (either winding): three indices per triangle.
/// False when the polygon is degenerate or self-intersecting enough to leave no ear.
bool triangulate(const std::vector<Vec2>& pts, std::vector<int>& tris);
[[nodiscard]] bool is_convex(const std::vector<Vec2>& pts);
/// Counter-clockwise hull; duplicates and collinear points dropped.
[[nodiscard]] std::vector<Vec2> convex_hull(std::vector<Vec2> pts);
[[nodiscard]] bool point_in_polygon(const std::vector<Vec2>& poly, Vec2 p);
/// Keeps the side of the line where dot(normal, p) >= offset (convex polygon in, convex out).
void clip_half_plane(std::vector<Vec2>& poly, Vec2 normal, float offset);
[[nodiscard]] Vec2 closest_point_on_segment(Vec2 a, Vec2 b, Vec2 p);
/// Closest point of a convex polygon's area (p itself when inside).
[[nodiscard]] Vec2 closest_point_in_convex(const std::vector<Vec2>& poly, Vec2 p);

}  // namespace bc::geom
