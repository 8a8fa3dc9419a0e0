#pragma once
// The window as the player left it: its size, position and full screen (F11) are stored at exit
// and restored at the next start, unless --size asks for a size.
#include <optional>

#include "engine/render/render_system.h"

namespace bc::app {

struct Options;

/// The stored windowed place, when all four keys are there and the size is at least 64 x 64.
[[nodiscard]] std::optional<RenderSystem::WindowPlace> stored_window_place();

/// At start, in a window: the stored place (when still on a display) and full screen.
void restore_window(RenderSystem& rs, const Options& o);
/// At exit: the windowed place (kept as it was while full screen) and whether it was full screen.
void remember_window(const RenderSystem& rs);

}  // namespace bc::app
