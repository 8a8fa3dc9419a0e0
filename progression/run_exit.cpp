/*
 * Keeps two lists of callbacks, one that ends a run and one that resets flags, and calls them in
 * the order added. Function-local statics build each list on first use, so registration during
 * start-up finds it ready.
 */
#include "progression/run_exit.h"

#include <vector>

namespace run_exit {
namespace {

std::vector<std::function<void()>>& stops() {
  static std::vector<std::function<void()>> list;
  return list;
}

std::vector<std::function<void()>>& clears() {
  static std::vector<std::function<void()>> list;
  return list;
}

}  // namespace

void on_stop(std::function<void()> stop) { stops().push_back(std::move(stop)); }
void on_clear(std::function<void()> clear) { clears().push_back(std::move(clear)); }

void stop_run() {
  for (const auto& s : stops()) s();
}

void clear_flags() {
  for (const auto& c : clears()) c();
}

}  // namespace run_exit
