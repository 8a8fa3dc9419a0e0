/*
 * Registers ReplayControls and three of its handlers under string names; a static flag turns
 * repeated calls into no-ops.
 */
#include "replay/register.h"

#include "engine/core/types.h"
#include "replay/ReplayControls.h"

void register_replay_types() {
  static bool done = false;
  if (done) return;
  done = true;
  bc::types()
      .add<ReplayControls>("ReplayControls")
      .method("watchReplay", &ReplayControls::watchReplay)
      .method("playSaved", &ReplayControls::playSaved)
      .method("toggleList", &ReplayControls::toggleList);
}
