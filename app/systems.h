#pragma once
// Which engine rooms a World runs, and the component types they and the game register.
#include "app/options.h"

namespace bc {
class World;
}

namespace bc::app {

/// Registers every component type of the engine and the game (once per process).
void register_all_types();

/// Adds the engine systems to a World: windowed or headless as the options say.
/// Returns false when a system the game cannot run without failed to start.
bool add_systems(World& world, const Options& options);

/// Per-frame hooks of the app around the World's frame (screenshots, quit from the window).
struct FrameHooks {
  static bool quit_requested_by_window(World& world);
  static bool save_screenshot(World& world, const std::string& file);
};

}  // namespace bc::app
