/*
 * Builds the shop pictures once, in awake(), by instantiating templates under an inactive holder
 * and handing the copies to the picture elements as their source. Vehicles are shown with the
 * rider stored at that moment, so a rider chosen later does not change these copies.
 */
#include "progression/shop_previews.h"

#include <map>
#include <string>

#include "progression/rider_figure.h"
#include "engine/anim/animator.h"
#include "engine/render/renderer.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/renderer_view.h"
#include "content/pref_keys.h"

namespace {

bc::TemplateRef tpl(const std::string& path) { return bc::TemplateRef{path}; }

// The rider seated in the vehicle's first mount position, without the arrow that marks the
// rider in a run.
void pose(bc::GameObject* rider, int vehicle) {
  // The pose name carries the vehicle number: vehicle 3 uses "nv_3_anim_0", and a rider shown
  // alone uses number 0.
  if (!rider) return;
  if (auto* anim = rider->get_component_in_children<bc::Animator>(true))
    anim->pose_now("nv_" + std::to_string(vehicle) + "_anim_0", 0);
  if (auto* stick = rider->get_component_in_children<RiderFigure>(true))
    if (bc::GameObject* arrow = stick->objArow.get())
      for (bc::Renderer* r : arrow->get_components_in_children<bc::Renderer>(true)) r->set_enabled(false);
}

template <class Make>
void fill(std::vector<bc::Ref<bc::RendererView>>& views, const std::vector<int>& which, Make make) {
  // Views that show the same entry share one copy: entries 2, 2 and 5 build two objects. A null
  // result is remembered as well, and the shorter of the two lists ends the loop.
  std::map<int, bc::GameObject*> made;
  for (size_t i = 0; i < views.size() && i < which.size(); ++i) {
    bc::RendererView* v = views[i].get();
    if (!v) continue;
    auto it = made.find(which[i]);
    if (it == made.end()) it = made.emplace(which[i], make(which[i])).first;
    v->source = it->second;
  }
}

}  // namespace

void shop_previews::awake() {
  store_ = world().create_object("ShopPreviewStore");
  // The holder is switched off before any template is instantiated below it, which is what keeps
  // the copies from waking.
  store_->set_active(false);
  store_->transform().set_parent(&transform());
  const int rider = bc::PrefStore::instance().get_int(PrefKeys::Save_ChaPlay, 0);
  fill(vehicle_views, view_vehicle, [&](int v) { return vehicle_with_rider(v, rider); });
  fill(rider_views, view_rider, [&](int r) { return rider_alone(r); });
  fill(item_views, view_item, [&](int i) { return item(i); });
}

bc::GameObject* shop_previews::vehicle_with_rider(int vehicle, int rider) {
  bc::GameObject* group = world().create_object("Vehicle" + std::to_string(vehicle));
  group->transform().set_parent(&store_->transform());
  // Vehicle 0 has no template, so its group holds just the rider.
  if (vehicle > 0)
    world().instantiate(tpl("templates/vehicles/vehicle" + std::to_string(vehicle)), &group->transform());
  bc::GameObject* r = world().instantiate(tpl("templates/riders/rider" + std::to_string(rider)), &group->transform());
  pose(r, vehicle);
  return group;
}

bc::GameObject* shop_previews::rider_alone(int rider) {
  bc::GameObject* r = world().instantiate(tpl("templates/riders/rider" + std::to_string(rider)), &store_->transform());
  pose(r, 0);
  return r;
}

bc::GameObject* shop_previews::item(int item) {
  if (item <= 0) return nullptr;  // item 0 is the empty slot
  return world().instantiate(tpl("templates/items/item" + std::to_string(item)), &store_->transform());
}
