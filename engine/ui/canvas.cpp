/*
 * Keeps one list of enabled canvases for all Worlds, which live() filters, and derives the canvas
 * scale from the screen size.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace bc {
namespace {
std::vector<Canvas*>& enabled_canvases() {
  static std::vector<Canvas*> v;
  return v;
}
}  // namespace

void Canvas::on_enable() {
  auto& v = enabled_canvases();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}
void Canvas::on_disable() { std::erase(enabled_canvases(), this); }
void Canvas::on_destroy() { std::erase(enabled_canvases(), this); }

std::vector<Canvas*> Canvas::live(const World& w) {
  std::vector<Canvas*> out;
  for (Canvas* c : enabled_canvases())
    if (&c->world() == &w && c->is_active_and_enabled() && !c->game_object().destroying()) out.push_back(c);
  return out;
}

float Canvas::scale_for(Vec2 screen) const {
  // Keeps zero and negative sizes out of log2, and so keeps size_for() from dividing by a zero
  // scale.
  if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float lw = std::log2(screen.x / reference_resolution.x);
  float lh = std::log2(screen.y / reference_resolution.y);
  if (expand) return std::exp2(std::min(lw, lh));
  float m = mathf::clamp01(match);
  // At 1920 × 1080 reference, a 3840 × 1080 screen gives lw = 1 and lh = 0; match 0.5 then yields
  // 2^0.5, about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size_for(Vec2 screen) const {
  float s = scale_for(screen);
  return {screen.x / s, screen.y / s};
}

}  // namespace bc
