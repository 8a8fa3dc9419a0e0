/*
 * Handles a broken joint by reporting it to the run, which takes the effect, score and sound, and
 * then to the vehicle, which loses its drive. Either one may be missing, and its share is then
 * skipped.
 */
#include "actors/scrpit_bx.h"

#include "actors/car_controll.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "presentation/controll_sound.h"
#include "run/controll_game.h"

void scrpit_bx::on_joint_break(float) {
  if (world().scene_name() == "home") {
    // The home screen's vehicle is decoration: its wreck is only shown slowly.
    bc::Time::set_time_scale(0.2f);
    return;
  }
  if (controll_game* run = controll_game::instance.get()) {
    // Index 2 needs at least three entries; a null from the pool just means no effect is shown.
    if (run->effall.size() > 2)
      if (bc::GameObject* fx = PoolsControll::GetObjectPool(run->effall[2]))
        fx->transform().set_position(transform().position());
    // intVeh counts only while scoring is open, whereas addscoreall is called for every break.
    if (run->scoring_open()) ++run->intVeh;
    run->addscoreall(4);
    run->checkCarDie = true;
    controll_sound::Play2D(EffectName::xeVo, bc::random::range(0, 2), 1.0f);
    run->runsoundCar(1);
  }
  if (car_controll* car = car_controll::instance.get()) car->offforce = true;
}
