/*
 * Connects the rider panel's buttons to shop_list, with click carrying the rider from a look to a
 * later purchase. The stored Save_ChaPlay picks the preview when the panel starts or reopens.
 * Choosing or buying a rider ends by leaving for the play scene, so storing and redrawing come
 * before that.
 */
#include "progression/controll_shopChar.h"

#include "content/vehicle_counts.h"
#include "engine/storage/pref_store.h"
#include "presentation/controll_sound.h"
#include "content/pref_keys.h"

controll_shopChar::controll_shopChar()
    : shop_list(PrefKeys::Save_Char_okBuy, PrefKeys::Save_Char_True, PrefKeys::Save_ChaPlay) {
  namecharall.assign(kRiderNames.begin(), kRiderNames.end());
  Coincharall.assign(kRiderPrices.begin(), kRiderPrices.end());
}

void controll_shopChar::start() {
  first_start_marking();
  showcharOne(bc::PrefStore::instance().get_int(PrefKeys::Save_ChaPlay, 0));
  loadingshopChar();
}

void controll_shopChar::loadingnew() {
  showcharOne(bc::PrefStore::instance().get_int(PrefKeys::Save_ChaPlay, 0));
  loadingshopChar();
}

// Riders need no offset, unlike vehicles: rider k has preview k, and rider 0 has one of its own.
void controll_shopChar::loadingshopChar() { refresh_list(true, 0); }

void controll_shopChar::showcharOne(int a) { preview(a, 0); }

void controll_shopChar::buttonclick_look(int a) {
  controll_sound::Play2D(EffectName::button_click, 0, 1.0f);
  click = a;
  showcharOne(a);
}

void controll_shopChar::buttonclick_char(int a) {
  controll_sound::Play2D(EffectName::button_click, 0, 1.0f);
  select(a);
  loadingshopChar();
  showcharOne(a);
  clickbackChar();
}

void controll_shopChar::clickBuy() {
  // The click sound only when the purchase goes through, before the coins are taken.
  if (!can_afford(click)) {
    mark_only(click);
    return;
  }
  controll_sound::Play2D(EffectName::button_click, 0, 1.0f);
  // The result can be ignored because can_afford has just accepted the same rider.
  pay_for(click);
  bc::PrefStore::instance().set_int(indexedKey(okBuy_, click), 1);
  select(click);
  show_price_tag(false);
  loadingshopChar();
  clickbackChar();
}

void controll_shopChar::clickbackChar() { leave_run_for("SampleScene"); }
