/*
 * Connects the vehicle panel's buttons to the common shop_list logic. A look only stores the
 * vehicle in click and previews it; clickBuy later acts on that stored number, so the look has to
 * come first. Buying and choosing both end in clickbackCar, which leaves for the play scene and is
 * therefore the last step.
 */
#include "progression/controll_shopCar.h"

#include "content/vehicle_counts.h"
#include "engine/storage/pref_store.h"
#include "presentation/controll_sound.h"
#include "content/pref_keys.h"

namespace {
// Vehicle k's preview is ObjCharOne[k - 1]; vehicle 0 has none (the fallback picture shows it).
constexpr int kPreviewOffset = -1;
}  // namespace

controll_shopCar::controll_shopCar()
    : shop_list(PrefKeys::Save_Car_okBuy, PrefKeys::Save_Car_True, PrefKeys::Save_CarPlay) {
  // The content's names, the rider alone's included: its entry shows the rider and says so.
  namecharall.assign(kVehicleNames.begin(), kVehicleNames.end());
  Coincharall.assign(kVehiclePrices.begin(), kVehiclePrices.end());
}

void controll_shopCar::start() {
  first_start_marking();
  showcarOne(bc::PrefStore::instance().get_int(PrefKeys::Save_CarPlay, 0));
  loadingshopCar();
}

void controll_shopCar::loadingnew() {
  showcarOne(bc::PrefStore::instance().get_int(PrefKeys::Save_CarPlay, 0));
  loadingshopCar();
}

void controll_shopCar::loadingshopCar() { refresh_list(true, kPreviewOffset); }

// With the offset of -1, vehicle 5 uses preview 4, and vehicle 0 falls outside the list.
void controll_shopCar::showcarOne(int a) { preview(a, kPreviewOffset); }

void controll_shopCar::buttonclick_look(int a) {
  controll_sound::Play2D(EffectName::button_click, 0, 1.0f);
  click = a;
  showcarOne(a);
}

void controll_shopCar::buttonclick_car(int a) {
  controll_sound::Play2D(EffectName::button_click, 0, 1.0f);
  select(a);
  loadingshopCar();
  showcarOne(a);
  clickbackCar();
}

void controll_shopCar::clickBuy() {
  // pay_for tests and takes the coins in one call. When it fails, the entry is only marked and
  // nothing is stored as bought.
  if (!pay_for(click)) {
    mark_only(click);
    return;
  }
  // Ownership is stored under a key made from the vehicle number, before the choice is made and
  // the list redrawn.
  bc::PrefStore::instance().set_int(indexedKey(okBuy_, click), 1);
  select(click);
  loadingshopCar();
  show_price_tag(false);
  clickbackCar();
}

void controll_shopCar::clickbackCar() { leave_run_for("SampleScene"); }
