/*
 * The point glides between two spots: ddasd takes point1 from the run controller's marker, start
 * takes point2 from the map, and check_run1 and check_run2 choose which one update damps toward.
 * Those two calls keep the flags exclusive, and both glides share velocity, so a reversal starts
 * from the speed of the glide it interrupts. Until ddasd has succeeded, point1 is the origin, and
 * that is where a glide home would end.
 */
#include "camera/move_camePoint.h"

#include "camera/scrpit_Camera.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "run/controll_game.h"
#include "run/scrpit_position.h"

void move_camePoint::awake() {
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
}

void move_camePoint::on_destroy() {
  if (instance.get() == this) instance.reset();
}

void move_camePoint::start() {
  if (bc::GameObject* setup = world().find("point_setup"))
    point2 = setup->transform().position();
  else
    bc::log::error("move_camePoint: the map has no object \"point_setup\" for the placement view");
}

void move_camePoint::update() {
  const float dt = bc::Time::delta_time();
  // This flag is not cleared on arrival, so the point stays held at point2 until check_run2.
  if (runCame1) transform().set_position(bc::mathf::smooth_damp(transform().position(), point2, velocity, 0.5f, dt));
  if (runCame2) {
    transform().set_position(bc::mathf::smooth_damp(transform().position(), point1, velocity, 0.5f, dt));
    if (transform().position() == point1) runCame2 = false;
  }
}

void move_camePoint::ddasd() {
  controll_game* run = controll_game::instance.get();
  if (!run) return;
  // A negative intCar turns into a huge index here, so the single bound check below rejects it as
  // well.
  const size_t car = static_cast<size_t>(run->intCar);
  if (car >= run->positioncar.size() || !run->positioncar[car]) {
    bc::log::error("move_camePoint: no start marker for vehicle ", run->intCar);
    return;
  }
  point1 = run->positioncar[car]->transform().local_position();
  transform().set_position(point1);
}

void move_camePoint::check_run1() {
  runCame1 = true;
  runCame2 = false;
  if (controll_game* run = controll_game::instance.get()) run->setProPs(0, &game_object());
  show_item_slots(true);
  if (scrpit_Camera* zoom = scrpit_Camera::instance.get()) {
    const bc::Camera* cam = bc::Camera::main(world());
    // The size depends on the screen's shape; without a main camera, 16:9 is assumed.
    const float size = scrpit_Camera::placement_size(cam ? cam->aspect() : 16.0f / 9.0f);
    start_routine(zoom->LerpAtoB(zoom->current_size(), size, 0.75f));
  }
}

void move_camePoint::check_run2() {
  runCame1 = false;
  runCame2 = true;
  if (controll_game* run = controll_game::instance.get()) run->setProPs(1, &game_object());
  show_item_slots(false);
  // The zoom starts from the size at this moment, so closing the view before the widening is done
  // causes no jump at the start.
  if (scrpit_Camera* zoom = scrpit_Camera::instance.get())
    start_routine(zoom->LerpAtoB(zoom->current_size(), 14, 0.25f));
}

void move_camePoint::show_item_slots(bool shown) {
  scrpit_position* holder = scrpit_position::instance.get();
  if (!holder) return;
  for (const auto& slot : holder->objClickItem)
    if (bc::GameObject* o = slot.get()) o->set_active(shown);
}
