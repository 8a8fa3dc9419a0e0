/*
 * start resolves the moving part, the direction, the speed and the path once; update then moves
 * the part each frame as trapType says. Without a "deadbox" child update does nothing, and a
 * standing trap falls through both branches.
 */
#include "hazards/trapControll.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

void trapControll::start() {
  if (bc::Transform* part = transform().find("deadbox"))
    _tranform = &part->game_object();
  else
    bc::log::error("trapControll: \"", name(), "\" has no child \"deadbox\" to move");
  // Only the rotating branch reads dir; a moving trap follows its waypoints in list order
  // regardless.
  if (rightToLeft) dir = -1;
  speed = hazard_rules::trap_speed(trapType, speed);
  // Emptied first, so that running start again would not list the path twice. The positions are
  // copies: markers moved later don't change the route.
  lstPosMoving.clear();
  if (bc::Transform* path = transform().find("movingPos"))
    for (bc::GameObject* point : path->children()) lstPosMoving.push_back(point->transform().position());
}

void trapControll::update() {
  bc::GameObject* part = _tranform.get();
  if (!part) return;
  if (trapType == TrapType::moving) {
    if (lstPosMoving.empty()) return;
    // At 5 units/s and a frame of 0.02 s the part moves at most 0.1 units.
    auto step = hazard_rules::move_step(part->transform().position(), lstPosMoving, indexMoving,
                                        speed * bc::Time::delta_time());
    part->transform().set_position(step.position);
    indexMoving = step.index;
  } else if (trapType == TrapType::rotate) {
    bc::Transform& t = part->transform();
    t.set_local_rotation(t.local_rotation() * bc::Quat::from_z_deg(speed * static_cast<float>(dir)));
  }
}
