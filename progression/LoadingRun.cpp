#include "progression/LoadingRun.h"

#include "engine/core/world.h"

void LoadingRun::start() { start_routine(LoadAsyncGame(1)); }

void LoadingRun::LoadLevel(int scene) { start_routine(LoadAsyncGame(scene)); }

bc::Routine LoadingRun::LoadAsyncGame(int scene) {
  bc::AsyncLoad* op = world().load_scene_async(scene);
  op->allow_scene_activation = false;
  while (!op->is_done()) {
    if (op->progress() >= 0.9f) op->allow_scene_activation = true;
    co_await bc::next_frame();
  }
}
