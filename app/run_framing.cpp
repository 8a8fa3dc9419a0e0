/*
 * Samples the rider's root against the main camera's view once per live frame and keeps the totals
 * in static counters that the report reads.
 */
#include "app/run_framing.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "run/controll_game.h"

namespace bc::app {
namespace {
constexpr float kCentreShare = 0.7f;
}

void RunFraming::render() {
  controll_game* run = controll_game::instance.get();
  if (!run) return;
  // The counters are static and outlive a controller, so a new one has to clear them.
  if (run != run_) {
    run_ = run;
    counts_ = {};
  }
  if (!controll_game::playgame || run->end_panel_open()) return;
  GameObject* root = run->rider_root();
  Camera* camera = Camera::main(world_);
  if (!root || !camera) return;
  ++counts_.live_frames;
  const Rect view = camera->visible_rect();
  const Vec2 p = root->transform().position().xy();
  if (view.contains(p)) ++counts_.root_on_screen_frames;
  // Each side loses 15 %: a 20 x 10 view is inset by 3 and 1.5, leaving 14 x 7.
  const Vec2 inset = view.size() * ((1 - kCentreShare) * 0.5f);
  if (Rect{view.min + inset, view.max - inset}.contains(p)) ++counts_.root_in_centre_frames;
}

}  // namespace bc::app
