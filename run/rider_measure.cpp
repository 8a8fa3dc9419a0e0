/*
 * Finds a figure's height by walking its object tree and widening one shared Span with the
 * world-space bottom and top of each collider met on the way.
 */
#include "run/rider_measure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/collider.h"

namespace rider_measure {
namespace {

// Starts inside out, with low above high, so the first add sets both ends and a span that met no
// collider can still be told apart.
struct Span {
  float low = std::numeric_limits<float>::max();
  float high = std::numeric_limits<float>::lowest();
  void add(float y, float r) {
    low = std::min(low, y - r);
    high = std::max(high, y + r);
  }
};

// Absolute values keep a mirrored, negative scale from giving a negative radius.
float largest(bc::Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }

void measure(const bc::GameObject& o, Span& span) {
  const bc::Transform& t = o.transform();
  if (const auto* c = o.get_component<bc::SphereCollider>())
    span.add(t.transform_point(c->center).y, c->radius * largest(t.lossy_scale()));
  if (const auto* c = o.get_component<bc::CapsuleCollider>()) {
    bc::Vec3 axis{c->direction == 0 ? 1.0f : 0.0f, c->direction == 1 ? 1.0f : 0.0f, c->direction == 2 ? 1.0f : 0.0f};
    // Half the distance between the centres of the two end caps: height 2 and radius 0.5 give 0.5.
    // A capsule shorter than its diameter is clamped to 0 and counts as a sphere.
    const float half = std::max(c->height * 0.5f - c->radius, 0.0f);
    const float r = c->radius * largest(t.lossy_scale());
    span.add(t.transform_point(c->center + axis * half).y, r);
    span.add(t.transform_point(c->center - axis * half).y, r);
  }
  for (int i = 0; i < t.child_count(); ++i) measure(t.child(i)->game_object(), span);
}

}  // namespace

float standing_height(const bc::GameObject& figure) {
  Span span;
  measure(figure, span);
  return span.high > span.low ? span.high - span.low : 0.0f;
}

}  // namespace rider_measure
