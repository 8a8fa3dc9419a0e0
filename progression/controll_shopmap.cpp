/*
 * Offers the maps on the home screen and starts the play scene, either on a chosen map or on a
 * random one. Work that depends on an ad sits in a callback that may run after the shop has gone,
 * so callbacks that need the shop hold a Ref and check it. The earning path has separate stages:
 * the video sets coinff and opens objBlack, and xxx later sends the coins and starts the payment.
 */
#include "progression/controll_shopmap.h"

#include "content/map_counts.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "presentation/controll_sound.h"
#include "progression/coin_payout.h"
#include "progression/controll_home.h"
#include "content/pref_keys.h"
#include "services/BridgeController.h"

controll_shopmap::controll_shopmap()
    : shop_list(PrefKeys::Save_Map_okBuy, PrefKeys::Save_Map_True, PrefKeys::Save_MapPlay) {
  namecharall.assign(kMapNames.begin(), kMapNames.end());
  Coincharall.assign(kMapPrices.begin(), kMapPrices.end());
  // A map that costs nothing still wants a tap on its lock: say so rather than "0".
  free_label = "FREE";
}

std::string controll_shopmap::too_dear_message(int price) {
  return "YOU NEED <color=orange>" + std::to_string(price) + "</color> TO OPEN THIS MAP";
}

void controll_shopmap::start() {
  first_start_marking();
  loadingshopMap();
}

// The labels have to be copied before refresh_list, which works on the shop_list members and knows
// nothing of the map's own lists.
void controll_shopmap::loadingshopMap() {
  // The map shop names its labels txtCoinMap / txtNameMap.
  txtCoinchar = txtCoinMap;
  txtNameChar = txtNameMap;
  refresh_list(false, 0);
}

// A tap on the lock buys at once, with a taken directly instead of through click. When payment
// fails, the panel objCant opens with the price the map needs.
void controll_shopmap::buttonclick_look(int a) {
  controll_sound::Play2D(EffectName::button_click, 0, 1.0f);
  if (pay_for(a)) {
    bc::PrefStore::instance().set_int(indexedKey(okBuy_, a), 1);
    select(a);
    loadingshopMap();
    return;
  }
  mark_only(a);
  set_shown(objCant, true);
  set_text(txtopenCoin, too_dear_message(price(a)));
}

void controll_shopmap::buttonclick_Map(int a) {
  bc::Ref<controll_shopmap> self(this);
  BridgeController::interstitial([self, a] {
    controll_shopmap* shop = self.get();
    controll_sound::Play2D(EffectName::button_click, 0, 1.0f);
    if (shop) {
      shop->select(a);
      shop->loadingshopMap();
    } else {
      // With the shop gone there is no list to refresh, but the chosen map still has to be stored
      // for the scene about to load.
      bc::PrefStore::instance().set_int(PrefKeys::Save_MapPlay, a);
    }
    bc::Time::set_time_scale(1.0f);
    // The flag is static and outlives the scene, so an earlier random choice would otherwise still
    // apply to this run.
    controll_home::checkrdmap = false;
    if (bc::World* w = bc::World::current_or_null()) w->load_scene("SampleScene");
  });
}

void controll_shopmap::maprd() {
  // The callback captures nothing because it touches only static state, so it works even when the
  // shop no longer exists.
  BridgeController::rewarded([] {
    bc::log::info("xem video");
    bc::Time::set_time_scale(1.0f);
    controll_home::checkrdmap = true;
    if (bc::World* w = bc::World::current_or_null()) w->load_scene("SampleScene");
  });
}

void controll_shopmap::clickXEmvideoCoin() {
  bc::Ref<controll_shopmap> self(this);
  BridgeController::rewarded([self] {
    controll_shopmap* shop = self.get();
    if (!shop) return;
    // The amount is kept in a member because the text shows it now and xxx pays it later; both
    // have to use the same number.
    shop->coinff = bc::random::range(100, 250);
    shop->addeffectCoin();
    set_shown(shop->objCant, false);
  });
}

void controll_shopmap::addeffectCoin() {
  set_text(txtCoin, "+" + std::to_string(coinff));
  set_shown(objBlack, true);
}

// objBlack has to be showing at this point, as the coins start from it. pay_after hides it once
// the amount is added.
void controll_shopmap::xxx() {
  fly_five_coins(objBlack.get(), ObjPrefabsCoin, EndRun);
  addeffct1111CoinShop(1, coinff);
}

void controll_shopmap::addeffct1111CoinShop(float seconds, int coinx) {
  start_routine(pay_after(seconds, coinx, objBlack));
}
