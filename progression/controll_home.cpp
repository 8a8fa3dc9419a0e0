#include "progression/controll_home.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "run/Loading.h"

void controll_home::awake() {
  if (instance) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
}

void controll_home::start() {
  // Every arrival at home starts the next run with no hazard placed; the run refills the list.
  if (Loading* holder = Loading::instance.get()) {
    holder->listItem.clear();
    holder->checkaddList = false;
  }
}

void controll_home::on_destroy() {
  if (instance.get() == this) instance = nullptr;
}
