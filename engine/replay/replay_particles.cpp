/*
 * Gives a recorded particle cloud its world bounds and draws each dot in view as a filled box or
 * ellipse.
 */
#include "engine/replay/replay_particles.h"

#include "engine/render/draw_list.h"
#include "engine/render/geometry.h"

namespace bc::replay {

bool ReplayParticles::world_bounds(Rect& out) const {
  if (dots.empty()) return false;
  // Starts at a real dot, so the world origin is not drawn into the bounds.
  out = Rect::around(dots.front().position);
  for (const Dot& d : dots) {
    float h = d.size * 0.5f;
    out.expand(d.position - Vec2{h, h});
    out.expand(d.position + Vec2{h, h});
  }
  return true;
}

void ReplayParticles::draw(DrawList& out, const View& view) const {
  thread_local std::vector<Vec2> contour;
  constexpr int kMaxSegments = 24;  // as the particle system draws them
  const Rect shown = view.world_rect();
  for (const Dot& d : dots) {
    float h = d.size * 0.5f;
    if (!shown.overlaps({d.position - Vec2{h, h}, d.position + Vec2{h, h}})) continue;
    Vec2 s = view.to_screen(d.position);
    // Half the size in pixels: size 0.5 at 64 pixels per unit gives 16. It also sets the circle's
    // segment count, capped at 24.
    float r_px = h * view.pixels_per_unit;
    if (boxes)
      geom::box(contour, s, {r_px, r_px});
    else
      geom::ellipse(contour, s, {r_px, r_px}, std::min(geom::circle_segments(r_px), kMaxSegments));
    out.fill(contour, nullptr, d.colour);
  }
}

}  // namespace bc::replay
