// Collider geometry: the shape each collider describes, and its Bullet pieces.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_internal.h"
#include "engine/physics/polygon.h"

namespace bc {

// Only the fields that the shared kind uses take part, so a leftover radius cannot make two boxes
// differ. Radius, height, depth and points must match exactly, without tolerance.
bool ShapeDesc::operator==(const ShapeDesc& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case Kind::Box:
      return same_bits(size, o.size);
    case Kind::Sphere:
      return radius == o.radius;
    case Kind::Capsule:
      return radius == o.radius && height == o.height && direction == o.direction;
    case Kind::Polygon:
      if (depth != o.depth || points.size() != o.points.size()) return false;
      // Points are compared in order, so the same outline started from another corner counts as a
      // different shape.
      for (size_t i = 0; i < points.size(); ++i)
        if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
      return true;
  }
  return false;
}

ShapeDesc BoxCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Box;
  // A z size of zero or less becomes 1, so a flat box still gets thickness: (2, 3, 0) gives (2, 3,
  // 1). has_shape() has to make the same substitution, or an unchanged collider would look
  // changed.
  d.size = {size.x, size.y, size.z <= 0 ? 1.0f : size.z};
  return d;
}

// Gives the answer of comparing d with shape(), without building a descriptor.
bool BoxCollider::has_shape(const ShapeDesc& d) const {
  return d.kind == ShapeDesc::Kind::Box && same_bits(Vec3{size.x, size.y, size.z <= 0 ? 1.0f : size.z}, d.size);
}

ShapeDesc SphereCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Sphere;
  d.radius = radius;
  return d;
}

bool SphereCollider::has_shape(const ShapeDesc& d) const {
  return d.kind == ShapeDesc::Kind::Sphere && d.radius == radius;
}

ShapeDesc CapsuleCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.radius = radius;
  d.height = height;
  // capsule_piece() uses the direction as an axis index (0 x, 1 y, 2 z), so a value outside that
  // range is pulled in: 5 becomes 2.
  d.direction = std::clamp(direction, 0, 2);
  return d;
}

bool CapsuleCollider::has_shape(const ShapeDesc& d) const {
  return d.kind == ShapeDesc::Kind::Capsule && d.radius == radius && d.height == height &&
         d.direction == std::clamp(direction, 0, 2);
}

ShapeDesc PolygonCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Polygon;
  d.points = points;
  d.depth = depth <= 0 ? 1.0f : depth;
  return d;
}

// Reading the collider's own list avoids the copy of the points that shape() makes. The counts are
// compared before the loop so that indexing d.points stays in range.
bool PolygonCollider::has_shape(const ShapeDesc& d) const {
  if (d.kind != ShapeDesc::Kind::Polygon || d.depth != (depth <= 0 ? 1.0f : depth) || d.points.size() != points.size())
    return false;
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].x != d.points[i].x || points[i].y != d.points[i].y) return false;
  return true;
}

namespace {
// Narrowest extent of the shape in the XY plane, measured in its own frame; z is ignored.
float width_of(const btCollisionShape* shape) {
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      return 2 * std::min(h.x(), h.y());
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return 2 * static_cast<const btSphereShape*>(shape)->getRadius();
    case CAPSULE_SHAPE_PROXYTYPE:
      return 2 * static_cast<const btCapsuleShape*>(shape)->getRadius();
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
      // The narrowest projection over the directions across the outline's edges (some pair of
      // points makes each edge; the hull is small).
      const auto* hull = static_cast<const btConvexHullShape*>(shape);
      const int n = hull->getNumPoints();
      // Negative means no direction has been measured yet; a real extent is zero or more.
      float best = -1;
      for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
          btVector3 a = hull->getScaledPoint(i), b = hull->getScaledPoint(j);
          float dx = b.x() - a.x(), dy = b.y() - a.y();
          float len = std::sqrt(dx * dx + dy * dy);
          // hull_piece() adds each outline point at both -hz and +hz. Such a pair coincides in XY
          // and has no direction, so skipping it avoids a division by zero.
          if (len < 1e-6f) continue;
          float nx = -dy / len, ny = dx / len;
          float lo = 1e30f, hi = -1e30f;
          for (int k = 0; k < n; ++k) {
            btVector3 q = hull->getScaledPoint(k);
            float d = q.x() * nx + q.y() * ny;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
          }
          if (best < 0 || hi - lo < best) best = hi - lo;
        }
      // Bullet inflates a hull by its margin on both sides, so a 1 by 1 square with margin 0.005
      // is 1.01 wide. If all points coincide in XY the result is 0.
      return best < 0 ? 0 : best + 2 * hull->getMargin();
    }
    default: {
      btVector3 mn, mx;
      shape->getAabb(btTransform::getIdentity(), mn, mx);
      return std::min(mx.x() - mn.x(), mx.y() - mn.y());
    }
  }
}
}  // namespace

// The width is computed on first use and kept in the piece, even through a const reference. A
// negative width marks it as not yet computed, and a piece without a shape gets 0.
float plane_width(const Piece& p) {
  if (p.width < 0) p.width = p.shape ? width_of(p.shape.get()) : 0;
  return p.width;
}

namespace {

// Floor for half extents and radii, so a zero size or scale still gives Bullet a solid shape.
constexpr float kMinSize = 1e-3f;
constexpr float kHullMargin = 0.005f;

float axis_scale(Vec3 s, int axis) { return std::fabs(axis == 0 ? s.x : axis == 1 ? s.y : s.z); }

Piece box_piece(const ShapeDesc& d, Vec3 scale, Vec3 centre) {
  // Half extents, made positive because a mirrored scale is allowed: size 2 at scale -3 gives 3.
  Vec3 h{std::max(std::fabs(d.size.x * scale.x) * 0.5f, kMinSize),
         std::max(std::fabs(d.size.y * scale.y) * 0.5f, kMinSize),
         std::max(std::fabs(d.size.z * scale.z) * 0.5f, kMinSize)};
  auto shape = std::make_unique<btBoxShape>(to_bt(h));
  // The box keeps its margin inside; small boxes need a small margin.
  shape->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
  return {std::move(shape), {centre, {}}, 8 * h.x * h.y * h.z};
}

Piece sphere_piece(const ShapeDesc& d, Vec3 scale, Vec3 centre) {
  // A Bullet sphere has one radius, so the largest axis scale wins: radius 0.5 at scale (1, 2, 1)
  // becomes 1.
  float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  float r = std::max(std::fabs(d.radius) * s, kMinSize);
  return {std::make_unique<btSphereShape>(r), {centre, {}}, 4.0f / 3.0f * kPi * r * r * r};
}

Piece capsule_piece(const ShapeDesc& d, Vec3 scale, Vec3 centre) {
  int ax = d.direction;
  // The radius follows the larger scale of the two axes across the capsule; the scale along its
  // axis affects the height alone.
  float rs = 0;
  for (int i = 0; i < 3; ++i)
    if (i != ax) rs = std::max(rs, axis_scale(scale, i));
  float r = std::max(std::fabs(d.radius) * rs, kMinSize);
  // The collider's height runs from tip to tip, while Bullet wants the distance between the cap
  // centres. Height 2 with radius 0.5 gives 1; a height below the diameter gives 0, which leaves a
  // sphere.
  float len = std::max(std::fabs(d.height) * axis_scale(scale, ax) - 2 * r, 0.0f);
  std::unique_ptr<btCollisionShape> shape;
  if (ax == 0)
    shape = std::make_unique<btCapsuleShapeX>(r, len);
  else if (ax == 2)
    shape = std::make_unique<btCapsuleShapeZ>(r, len);
  else
    shape = std::make_unique<btCapsuleShape>(r, len);
  return {std::move(shape), {centre, {}}, kPi * r * r * len + 4.0f / 3.0f * kPi * r * r * r};
}

Piece hull_piece(const std::vector<Vec2>& part, float depth, Vec3 scale, Vec3 centre) {
  // Points about the part's centroid, so the piece origin is its middle (Bullet's inertia
  // estimate assumes that).
  std::vector<Vec2> pts;
  // Scaling comes before the centroid and area. A mirrored scale reverses the winding, hence the
  // absolute value taken of the signed area below.
  for (Vec2 p : part) pts.push_back({p.x * scale.x, p.y * scale.y});
  Vec2 c = polygon::centroid(pts);
  float hz = std::max(std::fabs(depth * scale.z) * 0.5f, kMinSize);
  auto shape = std::make_unique<btConvexHullShape>();
  for (Vec2 p : pts) {
    // Passing false puts off the bounds update for each point; recalcLocalAabb() then does it once
    // after the loop.
    shape->addPoint(btVector3(p.x - c.x, p.y - c.y, -hz), false);
    shape->addPoint(btVector3(p.x - c.x, p.y - c.y, hz), false);
  }
  shape->recalcLocalAabb();
  shape->setMargin(kHullMargin);
  float area = std::fabs(polygon::signed_area(pts));
  // The points were shifted by -c, so the pose adds c back and the part stays where the outline
  // put it.
  return {std::move(shape), {centre + Vec3{c.x, c.y, 0}, {}}, area * 2 * hz};
}

}  // namespace

// Box, sphere and capsule give one piece, a polygon one for each usable convex part. The result is
// empty when a polygon has no usable outline, so callers must cope with no pieces.
std::vector<Piece> build_pieces(const Collider& c, Vec3 scale) {
  ShapeDesc d = c.shape();
  Vec3 centre = Vec3::scale(c.center, scale);
  std::vector<Piece> out;
  switch (d.kind) {
    case ShapeDesc::Kind::Box:
      out.push_back(box_piece(d, scale, centre));
      break;
    case ShapeDesc::Kind::Sphere:
      out.push_back(sphere_piece(d, scale, centre));
      break;
    case ShapeDesc::Kind::Capsule:
      out.push_back(capsule_piece(d, scale, centre));
      break;
    case ShapeDesc::Kind::Polygon: {
      if (d.points.size() < 3) {
        log::error("PolygonCollider on \"", c.game_object().name, "\": expected at least 3 points, got ",
                   d.points.size(), "; it has no shape");
        break;
      }
      // A Bullet hull is convex by nature, so a concave outline needs several pieces to keep its
      // notches.
      auto parts = polygon::convex_parts(d.points);
      if (parts.empty()) {
        log::error("PolygonCollider on \"", c.game_object().name,
                   "\": the outline crosses itself; using its convex hull");
        parts = {polygon::convex_hull(d.points)};
      } else if (parts.size() > 1) {
        log::info("PolygonCollider on \"", c.game_object().name, "\": concave outline split into ", parts.size(),
                  " convex parts");
      }
      for (const auto& part : parts)
        if (part.size() >= 3) out.push_back(hull_piece(part, d.depth, scale, centre));
      break;
    }
  }
  return out;
}

Pose transform_pose(const Transform& t) { return {t.position(), t.rotation()}; }

}  // namespace bc
