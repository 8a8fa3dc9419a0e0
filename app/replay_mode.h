#pragma once
// The command line's replay paths: --replay opens the replay view on a file in an empty scene;
// --export-video renders a replay headless into an MP4.
#include <string>

#include "app/options.h"

namespace bc {
class World;
}

namespace bc::app {

/// Loads o.replay and opens the replay view on it; false with error naming the file.
bool open_replay(World& world, const Options& o, std::string& error);

/// Renders o.replay to o.export_video at 30 fps with a progress line on standard error.
/// Returns the exit code: 0 done, 1 a file that cannot be read or written.
int export_video(const Options& o);

}  // namespace bc::app
