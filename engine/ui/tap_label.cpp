/*
 * Keeps one process-wide list of enabled labels, from which shown() picks those of a given world.
 */
#include "engine/ui/tap_label.h"

#include <algorithm>

#include "engine/core/world.h"

namespace bc {
namespace {
std::vector<TapLabel*>& live_labels() {
  static std::vector<TapLabel*> v;
  return v;
}
}  // namespace

void TapLabel::on_enable() {
  auto& v = live_labels();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void TapLabel::on_disable() { std::erase(live_labels(), this); }
// The list holds raw pointers, so a label must leave it before its memory goes.
void TapLabel::on_destroy() { std::erase(live_labels(), this); }

std::vector<TapLabel*> TapLabel::shown(const World& w) {
  std::vector<TapLabel*> out;
  for (TapLabel* t : live_labels())
    if (&t->world() == &w && t->is_active_and_enabled() && !t->game_object().destroying()) out.push_back(t);
  return out;
}

}  // namespace bc
