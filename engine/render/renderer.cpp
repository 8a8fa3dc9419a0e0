#include "engine/render/renderer.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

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

void RenderRegistry::add(Renderer& r) {
  if (r.registry_) return;
  r.registry_ = this;
  r.registry_slot_ = renderers.size();
  renderers.push_back(&r);
}

void RenderRegistry::remove(Renderer& r) {
  if (r.registry_ != this) return;
  size_t i = r.registry_slot_;
  renderers[i] = renderers.back();
  renderers[i]->registry_slot_ = i;
  renderers.pop_back();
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

int Renderer::sorting_layer_index() const {
  unsigned gen = sorting_layers::generation();
  if (gen != layer_generation_ || layer_name_ != sorting_layer) {
    layer_generation_ = gen;
    layer_name_ = sorting_layer;
    layer_index_ = sorting_layers::draw_index(sorting_layer);
  }
  return layer_index_;
}

void update_visibility(World& world) {
  RenderRegistry& reg = registry_of(world);
  std::vector<Rect> views;
  for (Camera* c : reg.cameras) views.push_back(c->visible_rect());

  std::vector<std::pair<Ref<GameObject>, bool>> changes;
  for (Renderer* r : reg.renderers) {
    bool seen = false;
    Rect b;
    if (r->world_bounds(b))
      for (const Rect& v : views)
        if (v.overlaps(b)) {
          seen = true;
          break;
        }
    if (seen == r->visible_) continue;
    r->visible_ = seen;
    changes.emplace_back(Ref<GameObject>(&r->game_object()), seen);
  }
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
