#include "engine/render/virtual_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/geometry.h"
#include "engine/render/render_registry.h"

namespace bc {

namespace {
/// The part of delta covered in dt when 99 % is covered in damp_time.
float damp(float delta, float damp_time, float dt) {
  if (damp_time <= 1e-4f) return delta;
  if (dt <= 0) return 0;
  constexpr float kLogResidual = 4.605170186f;  // -ln(0.01)
  return delta * (1.0f - std::exp(-kLogResidual / damp_time * dt));
}
}  // namespace

// --- VirtualCamera -------------------------------------------------------------------------

void VirtualCamera::set_follow(Transform* t) { follow = t ? &t->game_object() : nullptr; }
void VirtualCamera::set_look_at(Transform* t) { look_at = t ? &t->game_object() : nullptr; }

bool VirtualCamera::is_live() const { return registry_ && registry_->live_camera.get() == this; }

VirtualCamera::~VirtualCamera() {
  if (registry_) std::erase(registry_->virtual_cameras, this);
}

void VirtualCamera::on_enable() {
  registry_ = &registry_of(world());
  enable_order_ = ++registry_->enable_counter;
  state_valid_ = false;
  auto& v = registry_->virtual_cameras;
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void VirtualCamera::on_disable() {
  if (registry_) std::erase(registry_->virtual_cameras, this);
  registry_ = nullptr;
}

VirtualCamera* live_virtual_camera(World& world) {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : registry_of(world).virtual_cameras)
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->enable_order_ > best->enable_order_))
      best = v;
  return best;
}

void update_virtual_cameras(World& world, float dt) {
  RenderRegistry& reg = registry_of(world);
  VirtualCamera* live = live_virtual_camera(world);
  if (reg.live_camera.get() != live) {
    if (live) live->state_valid_ = false;  // a switch cuts to the new view
    reg.live_camera = live;
  }
  Camera* cam = Camera::main(world);
  if (!live || !cam) return;

  Transform& vt = live->transform();
  Vec3 pos = vt.position();
  GameObject* target = live->follow ? live->follow.get() : live->look_at.get();
  if (target) {
    Vec3 want = target->transform().position() + live->offset;
    if (live->state_valid_) {
      pos.x += damp(want.x - pos.x, live->damping.x, dt);
      pos.y += damp(want.y - pos.y, live->damping.y, dt);
    } else {
      pos.x = want.x;
      pos.y = want.y;
    }
  }
  live->state_valid_ = true;

  float size = live->orthographic_size > 1e-4f ? live->orthographic_size : 1e-4f;
  if (auto* confiner = live->game_object().get_component<CameraConfiner2D>(); confiner && confiner->enabled()) {
    ScreenSize s = screen_size_of(world);
    float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
    Vec2 c = confiner->confine(pos.xy(), {size * aspect, size});
    pos.x = c.x;
    pos.y = c.y;
  }
  vt.set_position(pos);
  // A parent of the camera (a shake rig) offsets the view: the live camera places the camera
  // within its parent, so whatever moves the parent moves the picture on top of the follow.
  Transform& ct = cam->transform();
  Vec3 cl = ct.local_position();
  ct.set_local_position({pos.x, pos.y, cl.z});
  cam->orthographic_size = size;
}

// --- CameraConfiner2D ----------------------------------------------------------------------

void CameraConfiner2D::set_shape(GameObject* object, std::vector<Vec2> local_points) {
  bounding_object = object;
  points = std::move(local_points);
}

std::vector<Vec2> CameraConfiner2D::world_points() const {
  GameObject* o = bounding_object.get();
  if (!o) return points;
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (Vec2 p : points) out.push_back(o->transform().transform_point(p).xy());
  return out;
}

Rect CameraConfiner2D::bounds() const {
  std::vector<Vec2> w = world_points();
  if (w.empty()) return {};
  Rect r = Rect::around(w[0]);
  for (Vec2 p : w) r.expand(p);
  return r;
}

const CameraConfiner2D::Fitted& CameraConfiner2D::fitted(Vec2 half) const {
  Fitted& f = fitted_;
  const GameObject* o = bounding_object.get();
  // World versions are unique across transforms: another object has another one.
  const uint64_t pose = o ? o->transform().world_version() : 0;
  // Sizes compared bit for bit: equal bits give the same polygon.
  if (f.valid && f.pose == pose && std::memcmp(&f.half, &half, sizeof half) == 0 && f.points == points) return f;
  f.valid = true;
  f.pose = pose;
  f.points = points;
  f.half = half;
  f.hull = geom::convex_hull(world_points());
  f.allowed.clear();
  if (f.hull.size() < 3) return f;
  Rect b = Rect::around(f.hull[0]);
  for (Vec2 p : f.hull) b.expand(p);
  f.bounds = b;

  // An axis where the view does not fit is pinned to the shape's middle.
  f.pin_x = 2 * half.x >= b.size().x;
  f.pin_y = 2 * half.y >= b.size().y;
  Vec2 h{f.pin_x ? 0.0f : half.x, f.pin_y ? 0.0f : half.y};

  // Centres whose view fits: the hull with each edge moved in by the view's reach across it.
  const std::vector<Vec2>& hull = f.hull;
  f.allowed = hull;
  for (size_t i = 0; i < hull.size() && !f.allowed.empty(); ++i) {
    Vec2 e = hull[(i + 1) % hull.size()] - hull[i];
    Vec2 inward = Vec2{-e.y, e.x}.normalized();
    float reach = h.x * std::fabs(inward.x) + h.y * std::fabs(inward.y);
    geom::clip_half_plane(f.allowed, inward, Vec2::dot(inward, hull[i]) + reach);
  }
  return f;
}

Vec2 CameraConfiner2D::confine(Vec2 centre, Vec2 half) const {
  const Fitted& f = fitted(half);
  if (f.hull.size() < 3) return centre;
  const Rect& b = f.bounds;
  const bool pin_x = f.pin_x, pin_y = f.pin_y;
  Vec2 h{pin_x ? 0.0f : half.x, pin_y ? 0.0f : half.y};
  if (pin_x) centre.x = b.centre().x;
  if (pin_y) centre.y = b.centre().y;

  Vec2 out;
  if (f.allowed.empty()) {
    // Thin slanted shapes: fall back to the bounds, per axis.
    auto clamp_axis = [](float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) * 0.5f; };
    out = {clamp_axis(centre.x, b.min.x + h.x, b.max.x - h.x), clamp_axis(centre.y, b.min.y + h.y, b.max.y - h.y)};
  } else {
    out = geom::closest_point_in_convex(f.allowed, centre);
  }
  if (pin_x) out.x = b.centre().x;
  if (pin_y) out.y = b.centre().y;
  return out;
}

}  // namespace bc
