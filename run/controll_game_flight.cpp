// Launch, flight timing, slow motion and the debug keys of the run controller.
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/virtual_camera.h"
#include "pools/PoolsControll.h"
#include "presentation/controll_sound.h"
#include "progression/controll_home.h"
#include "progression/run_exit.h"
#include "run/run_vehicle.h"
#include "run/controll_game.h"
#include "run/seat_joints.h"

// The total is shared out, so a pose with more push points is not pushed harder. The division
// drops the remainder before scaling: 20000 over 3 points gives 6666 each. Null entries count in
// the number but get no push.
void controll_game::push_points(int total_x, int total_y, float scale) {
  // Also keeps the division below from dividing by zero.
  if (stickPointFore.empty()) return;
  int n = static_cast<int>(stickPointFore.size());
  bc::Vec3 force{static_cast<float>(total_x / n) * scale, static_cast<float>(total_y / n) * scale, 0};
  for (const auto& p : stickPointFore)
    if (p) seat::push(*p, force);
}

// Having force points decides who takes the push: with them the vehicle gets the strength, without
// them the rider's push points do. playgame turns true only after lolo() has waited, so the run
// clock starts later than launched_.
void controll_game::addPointForePlay(float s) {
  bc::log::info("run: launched at strength ", s, CarPointFore.empty() ? " (rider alone)" : "");
  launched_ = true;
  if (bc::VirtualCamera* camera = cameraGame.get()) launch_view_size_ = camera->orthographic_size;
  if (!CarPointFore.empty()) {
    set_slot(8, true);
    if (objCar)
      if (auto* car = objCar->get_component<RunVehicle>()) car->dellrigi(s);
  } else {
    push_points(30000, 0, s);
  }
  set_slot(0, false);
  set_slot(1, true);
  if (objAll.size() > 3 && objAll[3] && objAll[3]->transform().child_count() > 0)
    objAll[3]->transform().child(0)->game_object().set_active(false);
  set_slot(5, false);
  start_routine(lolo(0.8f));
}

bc::Routine controll_game::lolo(float timex) {
  // Noted before the wait, so objects made during it count as made after the launch.
  PoolsControll::objects_made_at_launch = PoolsControll::objects_made;
  co_await bc::seconds(timex);
  playgame = true;
}

void controll_game::addjump() {
  for (int id : hinge_part_ids())
    if (bc::GameObject* p = part(id)) seat::release(*p);
  // Up first, then forward: two separate pushes as the release always gave.
  push_points(0, 20000, 1.0f);
  push_points(10000, 0, 1.0f);
}

// Counts one seat part per call. With 4 parts the first three calls raise sttcheck to 3 and the
// fourth hides slot 8. The size is cast before subtracting, so an empty list gives -1 and hides it
// at once.
void controll_game::abccheckJoint() {
  if (sttcheck >= static_cast<int>(PointCharHinge.size()) - 1)
    set_slot(8, false);
  else
    ++sttcheck;
}

void controll_game::fixUseSpring() {
  for (int id = 2; id <= 12; ++id)
    if (bc::GameObject* p = part(id)) seat::set_pose_spring(*p, false);
}

// xx latches the flight: repeated reports of the same state change nothing, so the clock is not
// restarted in mid-air.
void controll_game::checkFly(bool check) {
  if (!scoring_open()) return;
  if (check) {
    if (xx) return;
    xx = true;
    Time_Fly();
  } else {
    if (!xx) return;
    xx = false;
    CoroutinetimeFly.stop();
  }
}

void controll_game::Time_Fly() {
  controll_sound::Play2D(EffectName::nvbay, 0, 1.0f);
  // Stopped before starting, so two clocks never score the same second.
  CoroutinetimeFly.stop();
  CoroutinetimeFly = start_routine(IEnumTimeFly(1.0f));
}

bc::Routine controll_game::IEnumTimeFly(float timex) {
  // One routine counting every second of flight; stopping CoroutinetimeFly ends the count.
  for (float wait = timex;; wait = 1.0f) {
    // Real time, so slow motion does not stretch the count. Only full seconds score: 2.5 seconds
    // in the air add 2.
    co_await bc::realtime(wait);
    if (!scoring_open()) co_return;
    ++timeFly;
    addscoreall(1);
  }
}

void controll_game::slowGame() {
  if (!scoring_open()) return;  // the end panel holds the time scale at 0
  bc::Time::set_time_scale(0.3f);
  // A repeated call cancels the pending reset: called again after 0.6 s, slow motion lasts 1.6 s
  // in all.
  coroutineX.stop();
  coroutineX = start_routine(showoffslowGame(1.0f));
}

bc::Routine controll_game::showoffslowGame(float timex) {
  co_await bc::realtime(timex);
  bc::Time::set_time_scale(1.0f);
}

// M also stops the engine sound and turns the random map off; R leaves the random map choice in
// place.
void controll_game::debug_keys() {
  auto leave = [this] {
    run_exit::clear_flags();
    // The time scale may be 0 from the end panel or 0.3 from slow motion.
    bc::Time::set_time_scale(1.0f);
    world().load_scene("SampleScene");
  };
  if (bc::Input::key_pressed(bc::Key::M)) {
    checkCarDie = true;
    runsoundCar(1);
    controll_home::checkrdmap = false;
    leave();
  } else if (bc::Input::key_pressed(bc::Key::R)) {
    leave();
  }
}

// To silence the loop, callers set checkCarDie before calling.
void controll_game::runsoundCar(int car) { controll_sound::Play2DLoopItem(car, !checkCarDie); }
