/*
 * Links the hazards to the pools: an index picks a template from the run controller's effall, the
 * pool supplies an active object, and its position is set.
 */
#include "hazards/run_effects.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "pools/PoolsControll.h"
#include "run/controll_game.h"

namespace run_effects {

void place(int entry, bc::Vec3 position) {
  controll_game* run = controll_game::instance.get();
  if (!run) return;
  // The range is tested before the element is read. With six entries 5 is the last valid index; 6,
  // or an entry with an empty template, logs the error.
  if (entry < 0 || entry >= static_cast<int>(run->effall.size()) || run->effall[static_cast<size_t>(entry)].empty()) {
    bc::log::error("effects: the run controller has no effect template at entry ", entry);
    return;
  }
  // Only the position is set, so a reused effect keeps the rotation it had.
  if (bc::GameObject* fx = PoolsControll::GetObjectPool(run->effall[static_cast<size_t>(entry)]))
    fx->transform().set_position(position);
}

}  // namespace run_effects
