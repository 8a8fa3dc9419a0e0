/*
 * Keeps a World's enabled cameras in its render registry, picks the main one and maps between
 * world units and screen pixels. Enabling adds a camera to the registry; disabling or destroying
 * it takes it out. The mappings read the screen size from that same registry, so they follow each
 * change of it.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/render_registry.h"

namespace bc {

ScreenSize screen_size_of(World& world) { return registry_of(world).screen; }
void set_screen_size_of(World& world, ScreenSize size) {
  // At least one pixel each way keeps aspect() from dividing by zero.
  size.width = std::max(size.width, 1);
  size.height = std::max(size.height, 1);
  registry_of(world).screen = size;
}

Camera* Camera::main() {
  World* w = World::current_or_null();
  return w ? main(*w) : nullptr;
}

Camera* Camera::main(World& world) {
  Camera* best = nullptr;
  bool best_tagged = false;
  for (Camera* c : registry_of(world).cameras) {
    bool tagged = c->compare_tag("MainCamera");
    // The tag outranks depth. On a full tie the camera registered first stays.
    if (!best || (tagged && !best_tagged) || (tagged == best_tagged && c->depth > best->depth)) {
      best = c;
      best_tagged = tagged;
    }
  }
  return best;
}

ScreenSize Camera::screen_size() const { return registry_of(world()).screen; }

float Camera::aspect() const {
  ScreenSize s = screen_size();
  return static_cast<float>(s.width) / static_cast<float>(s.height);
}

float Camera::pixels_per_unit() const {
  // The floor prevents a division by zero. A height of 1080 with size 5 gives 108 pixels per unit.
  float size = orthographic_size > 1e-6f ? orthographic_size : 1e-6f;
  return static_cast<float>(screen_size().height) / (2.0f * size);
}

Vec2 Camera::world_to_screen(Vec3 w) const {
  ScreenSize s = screen_size();
  Vec3 c = transform().position();
  float ppu = pixels_per_unit();
  return {(w.x - c.x) * ppu + s.width * 0.5f, s.height * 0.5f - (w.y - c.y) * ppu};
}

Vec3 Camera::screen_to_world(Vec2 p) const {
  ScreenSize s = screen_size();
  Vec3 c = transform().position();
  float ppu = pixels_per_unit();
  return {(p.x - s.width * 0.5f) / ppu + c.x, (s.height * 0.5f - p.y) / ppu + c.y, 0};
}

Rect Camera::visible_rect() const {
  Vec2 c = transform().position().xy();
  Vec2 half{orthographic_size * aspect(), orthographic_size};
  return {c - half, c + half};
}

Camera::~Camera() {
  // Covers destruction while still registered; on_disable() leaves the pointer null.
  if (registry_) std::erase(registry_->cameras, this);
}

void Camera::on_enable() {
  registry_ = &registry_of(world());
  auto& cams = registry_->cameras;
  if (std::find(cams.begin(), cams.end(), this) == cams.end()) cams.push_back(this);
}

void Camera::on_disable() {
  if (registry_) std::erase(registry_->cameras, this);
  registry_ = nullptr;
}

}  // namespace bc
