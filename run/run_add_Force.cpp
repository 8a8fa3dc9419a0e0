/*
 * Turns a held button into a launch. While the controller has the gauge armed, update moves the
 * level and mirrors it in the image; on release it locks the gauge and calls playgame, which hands
 * the rider over from animation to physics and passes the strength to the controller.
 */
#include "run/run_add_Force.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "progression/rider_figure.h"
#include "run/controll_game.h"

void run_add_Force::awake() { image_ = game_object().get_component<bc::Image>(); }

// A level of 0.25 gives 0.5. The clamp matters because the square root of a negative level would
// be NaN.
float run_add_Force::launch_strength(float level) { return std::sqrt(std::max(0.0f, level)); }

// The end is tested before the step, so a level of 0.98 still rises to 1.02; the next frame only
// flips the direction.
void run_add_Force::gauge_step(float& level, bool& falling) {
  if (falling) {
    if (level > 0)
      level -= 0.04f;
    else
      falling = false;
  } else {
    if (level < 1)
      level += 0.04f;
    else
      falling = true;
  }
}

void run_add_Force::update() {
  controll_game* run = controll_game::instance.get();
  if (!run) return;
  // The finger, Space or the gamepad's A hold the gauge; letting go of it launches.
  const bool held =
      bc::Input::pointer_held() || bc::Input::key_held(bc::Key::Space) || bc::Input::pad_held(bc::PadButton::A);
  const bool let_go = bc::Input::pointer_released() || bc::Input::key_released(bc::Key::Space) ||
                      bc::Input::pad_released(bc::PadButton::A);
  if (held && run->check_addforeX && !No_replay) {
    gauge_step(run_timeFore, checkaddForce);
    if (image_) image_->fill_amount = run_timeFore;
  }
  if (let_go && !No_replay && run->check_addforeX) {
    // Set before launching, so later presses neither move the gauge nor launch again through this
    // path.
    No_replay = true;
    playgame();
  }
  if (bc::Input::key_pressed(bc::Key::N)) {
    run_timeFore += 0.5f;
    playgame();
  }
}

void run_add_Force::playgame() {
  controll_game* run = controll_game::instance.get();
  if (!run || !run->charStick) return;
  // The animator goes off before hindeRigibody and the launch force, so the order of these steps
  // matters.
  if (bc::Animator* a = run->AnimCHar.get()) a->set_enabled(false);
  RiderFigure* stick = run->charStick->get_component<RiderFigure>();
  if (stick) stick->hindeRigibody();
  run->addPointForePlay(launch_strength(run_timeFore));
  if (run->checkArow && stick && stick->objArow) stick->objArow->set_active(false);
}
