/*
 * Hands presses that the UI did not take to scene objects. Positions come from the UI system's
 * untaken presses, or from raw pointer-down events in a world without one; the picker then names
 * the object at each position, and tap() calls its components.
 */
#include "engine/ui/scene_taps.h"

#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_system.h"

namespace bc {

void SceneTapSystem::tap(GameObject& o) {
  if (!o.active_in_hierarchy() || o.destroying()) return;
  // A handler may add or remove components: walk a checked copy.
  std::vector<Ref<Component>> comps;
  for (const auto& c : o.components()) comps.emplace_back(c.get());
  // Looked up again for each component, since an earlier handler may have destroyed or disabled
  // it.
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->is_active_and_enabled()) c->on_pointer_tap();
}

void SceneTapSystem::pointer_events() {
  World* w = World::current_or_null();
  if (!w || !picker_) return;
  std::vector<Vec2> untaken;
  if (auto* ui = w->system<UISystem>()) {
    if (ui->modal_active()) return;
    for (const UiPress& p : ui->presses())
      if (!p.taken) untaken.push_back(p.position);
  } else if (auto* input = w->system<InputSystem>()) {
    for (const PointerEvent& e : input->state().pointer_events())
      if (e.type == PointerEvent::Type::Down) untaken.push_back(e.position);
  }
  for (Vec2 at : untaken) {
    GameObject* o = picker_(at);
    if (!o) continue;
    Ref<GameObject> keep(o);
    tap(*o);
    (void)keep;
  }
}

}  // namespace bc
