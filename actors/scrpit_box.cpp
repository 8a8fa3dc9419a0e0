/*
 * Turns the first hard hit by an object tagged "boxxe" into one call to the run and one to the
 * vehicle. The flag is shared, so after that hit every box returns at once until the flag is
 * cleared.
 */
#include "actors/scrpit_box.h"

#include "actors/actor_rules.h"
#include "actors/car_controll.h"
#include "engine/physics/collision.h"
#include "engine/core/game_object.h"
#include "run/controll_game.h"

void scrpit_box::on_collision_enter(const bc::Collision& c) {
  if (vacham || !c.game_object || !c.game_object->compare_tag("boxxe")) return;
  if (!actor_rules::obstacle_hard(c.relative_velocity.length())) return;
  vacham = true;
  if (controll_game* run = controll_game::instance.get()) run->fixHingeNew(1500);
  if (car_controll* car = car_controll::instance.get()) car->fixfixjointcar();
}
