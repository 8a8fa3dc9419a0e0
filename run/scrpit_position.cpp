/*
 * Registers the map's marker holder for the rest of the run and shows the chosen item in each
 * slot. awake claims the shared references, start adds list entries for the slots, and the delayed
 * showitem reads that list by slot index.
 */
#include "run/scrpit_position.h"

#include "engine/core/world.h"
#include "progression/Loading.h"
#include "run/controll_game.h"

void scrpit_position::awake() {
  // A duplicate leaves before touching current or the controller's objPosition, so both keep
  // pointing at the first holder.
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
  current = this;
  if (controll_game* run = controll_game::instance.get()) run->objPosition = this;
}

void scrpit_position::on_destroy() {
  // Compared first, so that destroying a duplicate does not clear the first holder's registration.
  if (instance.get() == this) instance.reset();
  if (current.get() == this) current.reset();
}

void scrpit_position::start() {
  if (Loading* holder = Loading::instance.get(); holder && !holder->checkaddList)
    holder->listItem.insert(holder->listItem.end(), objClickItem.size(), 0);
  invoke("showitem", 0.1f);
}

void scrpit_position::showitem() {
  const Loading* holder = Loading::instance.get();
  for (size_t i = 0; i < objItem.size(); ++i) {
    bc::GameObject* items = objItem[i].get();
    if (!items) continue;
    // A replay on a random map may bring more slots than the list was made for: those stay empty.
    int chosen = holder && i < holder->listItem.size() ? holder->listItem[i] : 0;
    // A choice the holder has no child for falls back to the first: 5 with three children shows
    // child 0.
    if (chosen < 0 || chosen >= items->transform().child_count()) chosen = 0;
    if (items->transform().child_count() > 0) items->transform().child(chosen)->game_object().set_active(true);
  }
}

void scrpit_position::showClickItem() {}

bc::GameObject* scrpit_position::item_holder(int slot) const {
  return slot >= 0 && slot < static_cast<int>(objItem.size()) ? objItem[static_cast<size_t>(slot)].get() : nullptr;
}
