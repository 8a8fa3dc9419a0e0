#include "app/systems.h"

#include "engine/core/world.h"
#include "progression/register.h"
#include "run/register.h"

namespace bc::app {

void register_all_types() {
  static bool done = false;
  if (done) return;
  done = true;
  register_run_types();
  register_progression_types();
}

bool add_systems(World&, const Options&) { return true; }

bool FrameHooks::quit_requested_by_window(World&) { return false; }
bool FrameHooks::save_screenshot(World&, const std::string&) { return false; }

}  // namespace bc::app
