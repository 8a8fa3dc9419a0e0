/*
 * Turns button presses into changes on the run, home and sound controllers, scene loads and
 * time-scale changes. Controllers are looked up through their static instances at each press and
 * tested for null, so a handler does nothing to a controller that isn't there. Where an advert
 * comes first, the remaining work is passed on as a callback that captures nothing and finds what
 * it needs when it runs.
 */
#include "run/Click_main.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "presentation/controll_sound.h"
#include "progression/controll_home.h"
#include "progression/run_exit.h"
#include "run/controll_game.h"
#include "progression/shop_list.h"
#include "services/BridgeController.h"
#include "engine/core/log.h"

void Click_main::clickedThis() {
  if (controll_game* run = controll_game::instance.get()) run->check_addforeX = true;
}

void Click_main::outThis() {
  if (controll_game* run = controll_game::instance.get()) run->check_addforeX = false;
}

void Click_main::play_game() {
  // Unlike clickedThis, this sets the flag only while check_addfore is false.
  if (controll_game* run = controll_game::instance.get())
    if (!run->check_addfore) run->check_addforeX = true;
}

void Click_main::clickmainHome(int a) {
  soundClick();
  if (a == 0) {
    BridgeController::interstitial([] {
      bc::Time::set_time_scale(1.0f);
      // The world is fetched inside the callback rather than through this component, which the
      // callback therefore doesn't need to outlive it.
      if (bc::World* w = bc::World::current_or_null()) w->load_scene("SampleScene");
    });
  } else if (a == 2 || a == 3) {
    controll_home* home = controll_home::instance.get();
    if (bc::Text* coins = home ? home->txtCoin.get() : nullptr)
      coins->color = a == 2 ? bc::Color{1, 1, 1, 1} : bc::Color{0, 0, 0, 1};
  }
}

void Click_main::soundClick() { controll_sound::Play2D(EffectName::button_click, 0, 1.0f); }

void Click_main::clickEndGame(int a) {
  soundClick();
  const char* target = nullptr;
  if (a == 1) {
    target = "home";
  } else if (a == 0) {
    controll_home::checkrdmap = false;  // a replay uses the chosen map
    target = "SampleScene";
  } else {
    return;
  }
  if (controll_game* run = controll_game::instance.get()) run->runsoundCar(1);
  world().load_scene(target);
  run_exit::clear_flags();
  bc::Time::set_time_scale(1.0f);
}

void Click_main::clickPorops(int a) {
  controll_game* run = controll_game::instance.get();
  bc::GameObject* point = world().find("point_Now");
  // The camera's view mover, called by name: the camera room sits above the run.
  bc::Component* mover = point ? point->get_component("move_camePoint") : nullptr;
  if (!run || !mover) return;
  // With fewer than four entries in objAll the view still moves, just without a panel to show or
  // hide.
  bc::GameObject* panel = run->objAll.size() > 3 ? run->objAll[3].get() : nullptr;
  if (a != 0) {
    // The two directions mirror each other: here the mover is called before the panel appears,
    // while the other branch hides the panel before calling the mover.
    mover->call("check_run2");
    if (panel) panel->set_active(true);
  } else {
    if (panel) panel->set_active(false);
    mover->call("check_run1");
  }
}

void Click_main::RETURNgAME() {
  BridgeController::interstitial([] {
    // RunReplays::begin reads this flag too: false makes it file the recording under stored_map()
    // instead of the run's mapxx.
    controll_home::checkrdmap = false;
    leave_run_for("SampleScene");
  });
}

void Click_main::settingMain(int a) {
  if (a == 0)
    leave_run_for("home");
  else if (a == 2)
    bc::Time::set_time_scale(0.0f);
  else if (a == 3) {
    // Resuming from a pause taken over the end panel must not restart the world behind it.
    controll_game* run = controll_game::instance.get();
    bc::Time::set_time_scale(run && run->end_panel_open() ? 0.0f : 1.0f);
  }
}

void Click_main::clickshopall() {
  if (controll_game* run = controll_game::instance.get()) {
    run->checkCarDie = true;
    run->runsoundCar(1);
  }
}

void Click_main::xemvideo() {
  BridgeController::rewarded([] {
    bc::log::info("video quang cao");
    // The coins are granted only from the callback, to whichever run exists at that moment; with
    // none, nothing is added.
    if (controll_game* run = controll_game::instance.get()) run->addcoinVideo();
  });
}

void Click_main::quitGame() { world().request_quit(0); }

void Click_main::clickSound() {
  if (controll_sound* s = controll_sound::instance.get()) s->clickSoundMain();
}

void Click_main::clickMusic() {
  if (controll_sound* s = controll_sound::instance.get()) s->clickMusicMain();
}
