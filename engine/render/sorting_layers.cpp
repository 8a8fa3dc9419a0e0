/*
 * Maps sorting layer names to their positions in one shared ordered list; replacing the list
 * raises a counter, so indices kept from before can be recognised as stale.
 */
#include "engine/render/sorting_layers.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"

namespace bc::sorting_layers {
namespace {
struct State {
  std::vector<std::string> names{"Default"};
  std::set<std::string, std::less<>> reported;
  unsigned generation = 1;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void set(std::vector<std::string> names) {
  State& s = state();
  // Guarantees draw_index() a fallback that is never -1: {"A", "B"} becomes {"Default", "A", "B"},
  // so A gets index 1.
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  s.names = std::move(names);
  s.reported.clear();
  ++s.generation;
}

const std::vector<std::string>& names() { return state().names; }

int index_of(std::string_view name) {
  const auto& n = state().names;
  auto it = std::find(n.begin(), n.end(), name);
  return it == n.end() ? -1 : static_cast<int>(it - n.begin());
}

int draw_index(std::string_view name) {
  int i = index_of(name);
  if (i >= 0) return i;
  State& s = state();
  // An unknown name is logged once, then stays quiet until set() clears the record.
  if (s.reported.find(name) == s.reported.end()) {
    s.reported.emplace(name);
    log::error("render: sorting layer \"", name, "\" is not in the list; drawn in \"Default\"");
  }
  return index_of("Default");
}

unsigned generation() { return state().generation; }

}  // namespace bc::sorting_layers
