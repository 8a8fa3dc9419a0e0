/*
 * Keeps one duplicate-free list of enabled blockers for all Worlds, so any_active() can answer for
 * a single World without searching its objects; disabling and destroying both take the entry out.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>
#include <vector>

namespace bc {
namespace {
std::vector<UIBlocker*>& live_blockers() {
  static std::vector<UIBlocker*> v;
  return v;
}
}  // namespace

void UIBlocker::on_enable() {
  auto& v = live_blockers();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void UIBlocker::on_disable() { std::erase(live_blockers(), this); }
void UIBlocker::on_destroy() { std::erase(live_blockers(), this); }

bool UIBlocker::any_active(const World& w) {
  for (UIBlocker* b : live_blockers())
    if (&b->world() == &w && b->is_active_and_enabled() && !b->game_object().destroying()) return true;
  return false;
}

}  // namespace bc
