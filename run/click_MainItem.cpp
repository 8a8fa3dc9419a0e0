/*
 * A tap passes this slot's index to the shop on the run controller's interface slot 4, then shows
 * that panel; without controller or panel nothing happens.
 */
#include "run/click_MainItem.h"

#include "engine/core/log.h"
#include "run/controll_game.h"

void click_MainItem::on_pointer_tap() {
  controll_game* run = controll_game::instance.get();
  if (!run || run->objAll.size() <= 4 || !run->objAll[4]) return;
  bc::GameObject* panel = run->objAll[4].get();
  if (bc::Component* shop = panel->get_component("controll_shopItem"))
    shop->call("loadingnew", intclick);
  else
    bc::log::error("click_MainItem: interface slot 4 has no item shop (controll_shopItem) to open for slot ", intclick);
  panel->set_active(true);
}
