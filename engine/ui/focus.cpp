/*
 * Tracks enabled scopes in one list for all Worlds and picks the current one by the highest
 * opening number.
 */
#include "engine/ui/focus.h"

#include <algorithm>

#include "engine/core/world.h"

namespace bc {
namespace {
std::vector<FocusScope*>& live_scopes() {
  static std::vector<FocusScope*> v;
  return v;
}
uint64_t& open_counter() {
  static uint64_t n = 0;
  return n;
}
}  // namespace

void FocusScope::on_enable() {
  // Each enable takes a new number, so a scope that is hidden and shown again goes ahead of those
  // opened meanwhile.
  opened_ = ++open_counter();
  auto& v = live_scopes();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void FocusScope::on_disable() { std::erase(live_scopes(), this); }
void FocusScope::on_destroy() { std::erase(live_scopes(), this); }

FocusScope* FocusScope::current(const World& w) {
  FocusScope* best = nullptr;
  for (FocusScope* s : live_scopes())
    if (&s->world() == &w && s->is_active_and_enabled() && !s->game_object().destroying() &&
        (!best || s->opened_ > best->opened_))
      best = s;
  return best;
}

}  // namespace bc
