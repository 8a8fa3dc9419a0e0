#include "engine/render/renderer.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_registry.h"
#include "engine/render/sorting_layers.h"

namespace bc {

namespace {
uint64_t g_next_renderer = 0;
}

namespace {
// Never freed itself: renderers may leave their registry while the process shuts down.
std::unordered_map<const World*, std::unique_ptr<RenderRegistry>>& registries() {
  static auto* all = new std::unordered_map<const World*, std::unique_ptr<RenderRegistry>>();
  return *all;
}
}  // namespace

RenderRegistry& registry_of(World& world) {
  auto& slot = registries()[&world];
  if (!slot) slot = std::make_unique<RenderRegistry>();
  return *slot;
}

void release_registry(World& world) {
  auto it = registries().find(&world);
  if (it == registries().end()) return;
  const RenderRegistry& r = *it->second;
  // Anything still registered keeps a pointer to it: keep it rather than dangle.
  if (r.renderers.empty() && r.cameras.empty() && r.virtual_cameras.empty()) registries().erase(it);
}

namespace {
// Whether an object has a component that hears about visibility changes (a type the registry
// does not know might).
bool listens_for_visibility(const GameObject& o) {
  for (const auto& c : o.components()) {
    const TypeInfo* t = c->type_info();
    if (!t || t->has_visibility_callbacks) return true;
  }
  return false;
}

// Tested at each pass (its object listens, or its bounds move on their own), or kept without
// being heard of when it moves (another renderer watches its transform).
bool looked_at_each_pass(const RenderRegistry::Seen& s) { return s.listens || !s.follows_pose || !s.watches; }

bool seen_by(const std::vector<Rect>& views, const Rect& b) {
  for (const Rect& v : views)
    if (v.overlaps(b)) return true;
  return false;
}
}  // namespace

bool RenderRegistry::poses_as_at_pass() const {
  return edits == edits_at_pass && Transform::pose_changes() == pose_changes_at_pass;
}

void RenderRegistry::add(Renderer& r) {
  if (r.registry_) return;
  ++edits;
  r.registry_ = this;
  r.registry_slot_ = renderers.size();
  renderers.push_back(&r);
  Seen s;
  s.transform = &r.transform();
  s.listens = listens_for_visibility(r.game_object());
  s.follows_pose = r.bounds_follow_pose_;
  s.watches = r.transform().move_watcher() == nullptr;
  if (s.watches) r.transform().watch_moves(r, moved);
  seen.push_back(s);
  if (looked_at_each_pass(s)) looked_at.push_back(r.registry_slot_);  // the last slot: still in order
}

void RenderRegistry::remove(Renderer& r) {
  if (r.registry_ != this) return;
  ++edits;
  size_t i = r.registry_slot_;
  if (seen[i].watches) r.transform().unwatch_moves();
  // The last renderer takes slot i.
  const size_t last = renderers.size() - 1;
  if (auto at = std::lower_bound(looked_at.begin(), looked_at.end(), i); at != looked_at.end() && *at == i)
    looked_at.erase(at);
  if (i != last && !looked_at.empty() && looked_at.back() == last) {
    looked_at.pop_back();
    looked_at.insert(std::lower_bound(looked_at.begin(), looked_at.end(), i), i);
  }
  renderers[i] = renderers.back();
  seen[i] = seen.back();
  renderers[i]->registry_slot_ = i;
  renderers.pop_back();
  seen.pop_back();
  r.registry_ = nullptr;
}

Renderer::Renderer() : creation_index_(g_next_renderer++) {}

Renderer::~Renderer() {
  if (registry_) registry_->remove(*this);
}

void Renderer::on_enable() { registry_of(world()).add(*this); }

void Renderer::on_disable() {
  // Leaving quietly: an object that is switched off gets no callbacks, and one that comes
  // back is told it is visible again at the next drawn frame.
  if (registry_) registry_->remove(*this);
  visible_ = false;
}

bool Renderer::draw_key(uint64_t&) const { return false; }

bool Renderer::bounds_at(const Affine2&, Rect&) const { return false; }

int Renderer::sorting_layer_index() const {
  unsigned gen = sorting_layers::generation();
  if (gen != layer_generation_ || layer_name_ != sorting_layer) {
    layer_generation_ = gen;
    layer_name_ = sorting_layer;
    layer_index_ = sorting_layers::draw_index(sorting_layer);
  }
  return layer_index_;
}

// The pass keeps visible_ up to date for the renderers it must: those of objects that listen,
// and those whose bounds move on their own. The others are answered from the frame it kept.
struct VisibilityPass {
  static bool kept_answer(const Renderer& r, const RenderRegistry::Seen& s, const std::vector<Rect>& views) {
    Rect b;
    return s.kept && r.bounds_at(s.frame, b) && seen_by(views, b);
  }
  static bool each_pass(const RenderRegistry::Seen& s) { return s.listens || !s.follows_pose; }
  // Nobody hears of it and only its pose moves it: keep the pose, test when asked.
  static void keep_pose(RenderRegistry::Seen& s) {
    const uint64_t pose = s.transform->world_version();
    if (!s.kept || pose != s.pose) {
      s.frame = Affine2::of(*s.transform);
      s.pose = pose;
      s.kept = true;
    }
  }
};

bool Renderer::is_visible() const {
  if (!registry_) return visible_;
  const RenderRegistry::Seen& s = registry_->seen[registry_slot_];
  if (VisibilityPass::each_pass(s)) return visible_;
  return VisibilityPass::kept_answer(*this, s, registry_->views);
}

void update_visibility(World& world) {
  RenderRegistry& reg = registry_of(world);
  auto& renderers = reg.renderers;
  auto& kept = reg.seen;
  // Components were added somewhere: sort the objects out again, before the views change, so a
  // renderer that starts being looked at each pass starts from the answer it had.
  if (reg.component_additions != world.component_additions()) {
    reg.component_additions = world.component_additions();
    for (size_t i = 0; i < renderers.size(); ++i) {
      Renderer& r = *renderers[i];
      RenderRegistry::Seen& s = kept[i];
      const bool listens = listens_for_visibility(r.game_object());
      if (listens && !VisibilityPass::each_pass(s)) r.visible_ = VisibilityPass::kept_answer(r, s, reg.views);
      const bool was_tested = VisibilityPass::each_pass(s);
      s.listens = listens;
      // Kept from now on, with no pose kept yet.
      if (was_tested && !VisibilityPass::each_pass(s) && s.watches) r.transform().note_move();
    }
    reg.looked_at.clear();
    for (size_t i = 0; i < kept.size(); ++i)
      if (looked_at_each_pass(kept[i])) reg.looked_at.push_back(i);
  }
  reg.views.clear();
  for (Camera* c : reg.cameras) reg.views.push_back(c->visible_rect());
  const std::vector<Rect>& views = reg.views;

  // The kept poses of the others are still those of their transforms.
  for (Transform* t : reg.moved) {
    t->take_move();
    RenderRegistry::Seen& s = kept[static_cast<const Renderer*>(t->move_watcher())->registry_slot_];
    if (!VisibilityPass::each_pass(s)) VisibilityPass::keep_pose(s);
  }
  reg.moved.clear();

  std::vector<std::pair<Ref<GameObject>, bool>> changes;
  for (size_t i : reg.looked_at) {
    RenderRegistry::Seen& s = kept[i];
    if (!VisibilityPass::each_pass(s)) {
      VisibilityPass::keep_pose(s);
      continue;
    }
    s.kept = false;
    s.pose = s.transform->world_version();
    Renderer* r = renderers[i];
    Rect b;
    const bool seen = r->world_bounds(b) && seen_by(views, b);
    if (seen == r->visible_) continue;
    r->visible_ = seen;
    if (s.listens) changes.emplace_back(Ref<GameObject>(&r->game_object()), seen);
  }
  // Every pose read above is fresh now: a change to any of them from here on is counted.
  reg.edits_at_pass = reg.edits;
  reg.pose_changes_at_pass = Transform::pose_changes();
  // Delivered after the walk: callbacks may enable, disable or destroy renderers.
  for (auto& [object, seen] : changes) {
    GameObject* o = object.get();
    if (!o || o->destroying() || !o->active_in_hierarchy()) continue;
    std::vector<Ref<Component>> targets;
    for (const auto& c : o->components()) targets.emplace_back(c.get());
    for (auto& t : targets) {
      Component* c = t.get();
      if (!c) continue;
      if (seen)
        c->on_became_visible();
      else
        c->on_became_invisible();
    }
  }
}

}  // namespace bc
