/*
 * Loads a scene in the background through a routine that polls once per frame, while the display
 * component reads the progress it records.
 */
#include "progression/LoadingRun.h"

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

void LoadingRun::start() { start_routine(LoadAsyncGame(1)); }

void LoadingRun::LoadLevel(int scene) { start_routine(LoadAsyncGame(scene)); }

bc::Routine LoadingRun::LoadAsyncGame(int scene) {
  bc::AsyncLoad* op = world().load_scene_async(scene);
  op->allow_scene_activation = false;
  // Activation is held back until 0.9, then allowed; the loop keeps running until the load reports
  // done.
  while (!op->is_done()) {
    progress_ = op->progress();
    if (op->progress() >= 0.9f) op->allow_scene_activation = true;
    co_await bc::next_frame();
  }
  progress_ = 1;
}

void loading_progress::update() {
  // A progress of 0.45 shows as 0.5, or 50 %. Without a loader the bar stays at 0.
  const LoadingRun* l = loader.get();
  // The last tenth is the activation: show the wait at 0.9 as done.
  const float shown = l ? std::min(1.0f, l->progress() / 0.9f) : 0.0f;
  if (bc::Image* b = bar.get()) b->fill_amount = shown;
  if (bc::Text* t = label.get())
    t->text = "LOADING " + std::to_string(static_cast<int>(std::lround(shown * 100))) + " %";
}
