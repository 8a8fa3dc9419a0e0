/*
 * Ties the run room's C++ classes to the names the engine knows them by, and connects run_exit to
 * the run controller. The two hooks hold no controller of their own: they read controll_game's
 * static members when they are called, so they can be set before a run exists. The type table then
 * lists, class by class, the fields and methods that can be reached by string.
 */
#include "run/register.h"

#include "engine/anim/animator.h"
#include "engine/core/layers.h"
#include "engine/core/types.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/text.h"
#include "progression/run_exit.h"
#include "run/Click_main.h"
#include "progression/Loading.h"
#include "run/controll_game.h"
#include "run/run_add_Force.h"
#include "run/run_hud.h"
#include "run/txtendgame.h"

void register_run_types() {
  // height_marker::update builds its wall mask from this same name, so both spellings must change
  // together.
  bc::layers::define(8, "boxTuong");
  // The controller is looked up on every call rather than captured, so the hook follows whichever
  // one is current and does nothing when there is none.
  run_exit::on_stop([] {
    if (controll_game* run = controll_game::instance.get()) {
      run->checkCarDie = true;
      run->runsoundCar(1);
    }
  });
  // playgame is static, so it can be cleared even after the controller is gone. height_marker
  // hides its line while it is false.
  run_exit::on_clear([] { controll_game::playgame = false; });
  bc::types().add<Loading>("Loading");
  // The strings are independent of the C++ identifiers: renaming a member here in code leaves its
  // registered name as it was, and changing a string breaks whatever looks the member up by the
  // old one.
  bc::types()
      .add<controll_game>("controll_game")
      .on_loaded(&controll_game::prefetch_run_templates)
      .field("objAll", &controll_game::objAll)
      .field("cameraGame", &controll_game::cameraGame)
      .field("camx", &controll_game::camx)
      .field("effall", &controll_game::effall)
      .field("obj_nhanvat", &controll_game::obj_nhanvat)
      .field("obj_car", &controll_game::obj_car)
      .field("objCharNewposition", &controll_game::objCharNewposition)
      .field("ddmm", &controll_game::ddmm)
      .field("txtBestScore", &controll_game::txtBestScore)
      .field("txtScoreingame", &controll_game::txtScoreingame)
      .field("txtAnim", &controll_game::txtAnim)
      .field("objEndGame", &controll_game::objEndGame)
      .field("txtallEndGame", &controll_game::txtallEndGame)
      .field("ObjPrefabsCoin", &controll_game::ObjPrefabsCoin)
      .field("objBlack", &controll_game::objBlack)
      .field("EndRun", &controll_game::EndRun)
      .field("positionRunCoin", &controll_game::positionRunCoin)
      .method("ClickVitri", &controll_game::ClickVitri)
      .method("addjump", &controll_game::addjump)
      .method("addcoinVideo", &controll_game::addcoinVideo)
      .method("loadingdsds", &controll_game::loadingdsds)
      .method("dsfdsfs", &controll_game::dsfdsfs)
      .method("addHingeJoint", &controll_game::addHingeJoint)
      .method("abccheckJoint", &controll_game::abccheckJoint)
      .method("fixUseSpring", &controll_game::fixUseSpring)
      .method("slowGame", &controll_game::slowGame)
      .method("showEndgame", &controll_game::showEndgame)
      .method("rdcoinvide", &controll_game::rdcoinvide);
  // Only the level and the launch are registered. checkaddForce and No_replay are left out, so
  // they start from their in-class values: rising, and not yet launched.
  bc::types()
      .add<run_add_Force>("run_add_Force")
      .field("run_timeFore", &run_add_Force::run_timeFore)
      .method("playgame", &run_add_Force::playgame);
  bc::types().add<pose_caption>("pose_caption").field("label", &pose_caption::label);
  bc::types().add<height_marker>("height_marker").field("label", &height_marker::label);
  // The countdown animation calls these four methods, so their names must match the ones its
  // events use.
  bc::types()
      .add<txtendgame>("txtendgame")
      .field("objTxt", &txtendgame::objTxt)
      .method("num3", &txtendgame::num3)
      .method("num2", &txtendgame::num2)
      .method("num1", &txtendgame::num1)
      .method("num0", &txtendgame::num0);
  bc::types()
      .add<Click_main>("Click_main")
      .method("clickedThis", &Click_main::clickedThis)
      .method("outThis", &Click_main::outThis)
      .method("play_game", &Click_main::play_game)
      .method("clickmainHome", &Click_main::clickmainHome)
      .method("clickEndGame", &Click_main::clickEndGame)
      .method("clickPorops", &Click_main::clickPorops)
      .method("soundClick", &Click_main::soundClick)
      .method("RETURNgAME", &Click_main::RETURNgAME)
      .method("settingMain", &Click_main::settingMain)
      .method("clickshopall", &Click_main::clickshopall)
      .method("xemvideo", &Click_main::xemvideo)
      .method("quitGame", &Click_main::quitGame)
      .method("clickSound", &Click_main::clickSound)
      .method("clickMusic", &Click_main::clickMusic);
}
