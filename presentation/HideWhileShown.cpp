/*
 * Records each object it switches off, so one already inactive stays so afterwards and an empty
 * reference is skipped.
 */
#include "presentation/HideWhileShown.h"

void HideWhileShown::on_enable() {
  hidden_.clear();
  for (const auto& ref : hide)
    if (bc::GameObject* o = ref.get(); o && o->active_self()) {
      o->set_active(false);
      hidden_.push_back(ref);
    }
}

void HideWhileShown::on_disable() {
  for (const auto& ref : hidden_)
    if (bc::GameObject* o = ref.get()) o->set_active(true);
  hidden_.clear();
}
