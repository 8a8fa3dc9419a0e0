// Contours, triangulation and the polygon helpers.
#include "engine/render/geometry.h"

#include <gtest/gtest.h>

namespace bc::geom {
namespace {

// Adds up the triangles without regard to their winding. A gap lowers the sum and an overlap
// raises it, which is why comparing it with the polygon's own area tests the cover. An empty index
// list gives 0.
float triangles_area(const std::vector<Vec2>& p, const std::vector<int>& t) {
  float a = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    Vec2 tri[3] = {p[t[i]], p[t[i + 1]], p[t[i + 2]]};
    a += std::fabs(signed_area(tri, 3));
  }
  return a;
}

TEST(GeometryTest, TriangulationCoversThePolygonExactly) {
  const std::vector<std::vector<Vec2>> polys = {
      {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},                  // L, counter-clockwise
      {{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}},                  // the same, clockwise
      {{0, 0}, {4, 0}, {4, 3}, {3, 3}, {3, 1}, {1, 1}, {1, 3}, {0, 3}},  // U
      {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}},                          // collinear point on an edge
  };
  for (const auto& p : polys) {
    std::vector<int> t;
    ASSERT_TRUE(triangulate(p, t));
    EXPECT_EQ(t.size() % 3, 0u);
    // The expected areas are 3 for both L shapes, 8 for the U and 4 for the square. The absolute
    // value is needed because a clockwise outline has a negative signed area.
    EXPECT_NEAR(triangles_area(p, t), std::fabs(signed_area(p)), 1e-4f);
  }
  std::vector<int> t;
  EXPECT_FALSE(triangulate({{0, 0}, {1, 1}, {2, 2}}, t));  // no area
}

TEST(GeometryTest, ContoursAreCounterClockwiseAndFitTheirBox) {
  std::vector<Vec2> c;
  struct Case {
    const char* name;
    void (*make)(std::vector<Vec2>&);
    float area;
  };
  // The shapes are centred on (1, 1) with half sizes 2 and 1. The rounded box loses (4 - π) × 0.5²
  // from its area of 8; the capsule is a 2 × 2 middle plus a full circle of radius 1.
  const Case cases[] = {
      {"box",
       [](std::vector<Vec2>& o) {
         box(o, {1, 1}, {2, 1});
       },
       8},
      {"circle",
       [](std::vector<Vec2>& o) {
         ellipse(o, {1, 1}, {2, 1}, 256);
       },
       kPi * 2},
      {"rounded",
       [](std::vector<Vec2>& o) {
         rounded_box(o, {1, 1}, {2, 1}, 0.5f, 64);
       },
       8 - (4 - kPi) * 0.25f},
      {"capsule",
       [](std::vector<Vec2>& o) {
         capsule(o, {1, 1}, {2, 1}, 64);
       },
       4 + kPi},
  };
  for (const Case& k : cases) {
    // The vector is not cleared between cases, so each function must replace what it finds there.
    k.make(c);
    // A positive expected area checks the direction as well as the size, since a clockwise contour
    // would come out negative.
    EXPECT_NEAR(signed_area(c), k.area, 0.01f) << k.name;
    for (Vec2 p : c) {
      EXPECT_LE(std::fabs(p.x - 1), 2 + 1e-5f) << k.name;
      EXPECT_LE(std::fabs(p.y - 1), 1 + 1e-5f) << k.name;
    }
  }
}

// The gap between a circle and its chord is r × (1 - cos(π / n)). At radius 100 a quarter pixel
// needs at least 45 segments. The huge radius is tried against the cap alone.
TEST(GeometryTest, CircleSegmentsGrowWithTheRadius) {
  EXPECT_GE(circle_segments(1), 8);
  EXPECT_LT(circle_segments(5), circle_segments(50));
  EXPECT_LE(circle_segments(100000), 160);
  // Chord error at most a quarter pixel below the cap.
  for (float r : {4.0f, 20.0f, 100.0f}) EXPECT_LE(r * (1 - std::cos(kPi / circle_segments(r))), 0.25f + 1e-4f);
}

TEST(GeometryTest, HullAndHalfPlaneClip) {
  // The point (1, 1) is inside and (1, 0) lies on an edge, so both must be dropped.
  std::vector<Vec2> hull = convex_hull({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 0}});
  EXPECT_EQ(hull.size(), 4u);
  EXPECT_GT(signed_area(hull), 0);
  EXPECT_FALSE(is_convex({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}));
  EXPECT_TRUE(is_convex(hull));
  // Clipping changes hull in place and leaves a strip 0.5 wide and 2 high, with area 1. The
  // closest-point checks below use that strip: a point to its left lands on the new edge, and one
  // inside it comes back unchanged.
  clip_half_plane(hull, {1, 0}, 1.5f);  // keep x >= 1.5
  EXPECT_NEAR(signed_area(hull), 1.0f, 1e-5f);
  EXPECT_EQ(closest_point_in_convex(hull, {0, 1}), (Vec2{1.5f, 1}));
  EXPECT_EQ(closest_point_in_convex(hull, {1.8f, 1}), (Vec2{1.8f, 1}));
}

}  // namespace
}  // namespace bc::geom
