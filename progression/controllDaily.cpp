/*
 * Decides once per start of the home scene whether a new daily reward is due, shows the week's
 * panel for it and hands the amount to controll_home. The streak is a day index kept in the
 * preferences and mirrored in Mapmo, while the date comes from SaveLoad through the statics
 * time_Day and hasFile. awake reads the index before show_Day runs, because show_Day advances it.
 * The claim buttons then share paid_, so a single payment goes out whichever is pressed.
 */
#include "progression/controllDaily.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "progression/SaveLoad.h"
#include "progression/controll_home.h"
#include "content/pref_keys.h"
#include "progression/shop_list.h"
#include "services/BridgeController.h"

namespace {
constexpr int kSecondsPerDay = 24 * 60 * 60;

void store_streak_day(int day) {
  bc::PrefStore& p = bc::PrefStore::instance();
  p.set_int(PrefKeys::selectMap, day);
  p.flush();
}
}  // namespace

// A second component destroys itself without touching the streak. Its on_destroy leaves instance
// alone, because that still points at the first one.
void controllDaily::awake() {
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
  Mapmo = bc::PrefStore::instance().get_int(PrefKeys::selectMap, 0);
  show_Day();
}

void controllDaily::on_destroy() {
  if (instance.get() == this) instance = nullptr;
}

void controllDaily::show_Day() {
  // The load has to come before the comparison below, which uses the time_Day it leaves behind.
  SaveLoad().loadDay();
  const bc::DateTime now = bc::DateTime::now();
  const auto elapsed_days = (now - time_Day).count() / kSecondsPerDay;
  // Only the day of the month is compared: month and year take no part.
  if (now.day != time_Day.day) {
    hasFile = false;
    SaveLoad().saveDay();
  }
  if (Mapmo > 6 || hasFile) return;
  // A gap of 47 hours is still under two days and continues the streak, while 48 hours restarts it
  // at index 0. With no date read, time_Day is the earliest date, so a first start also takes this
  // branch.
  if (elapsed_days >= 2) {
    store_streak_day(0);
    Mapmo = bc::PrefStore::instance().get_int(PrefKeys::selectMap, 0);
    selectmap();
    contollSelect(0);
    return;
  }
  // A stored index of 2 becomes 3 here: selectmap shows the first three entries of lookMap, and
  // contollSelect(3) opens the fourth day with "+4000".
  store_streak_day(Mapmo + 1);
  Mapmo = bc::PrefStore::instance().get_int(PrefKeys::selectMap, 0);
  if (Mapmo > 6) {
    // An eighth day in a row: the week is complete and the table has no eighth reward.
    bc::log::info("controllDaily: the seven-day streak is complete; no daily reward today");
    return;
  }
  selectmap();
  contollSelect(Mapmo);
}

void controllDaily::selectmap() {
  for (int i = 0; i < static_cast<int>(lookMap.size()); ++i) set_shown(lookMap[i], i < Mapmo);
  set_shown(OBJ_Daily, true);
}

// Days before map get their tick and lose their number, day map gets its button and glow, and
// later days keep the look the scene gave them. Each list is checked against its own size, so a
// shorter one is simply skipped past its end.
void controllDaily::contollSelect(int map) {
  if (Mapmo >= map) store_streak_day(map);
  const int days = static_cast<int>(coinday.size());
  for (int i = 0; i < days; ++i) {
    if (i < map) {
      if (i < static_cast<int>(obj_true.size())) set_shown(obj_true[i], true);
      if (i < static_cast<int>(obj_num.size())) set_shown(obj_num[i], false);
    } else if (i == map) {
      if (i < static_cast<int>(obj_true.size())) set_shown(obj_true[i], false);
      if (i < static_cast<int>(buttonclick.size()))
        if (bc::Button* b = buttonclick[i].get()) b->interactable = true;
      if (i < static_cast<int>(objglow.size())) set_shown(objglow[i], true);
    }
  }
  if (map >= 0 && map < days) set_text(txtcoin, "+" + std::to_string(coinday[map]));
}

int controllDaily::reward_today() const {
  return Mapmo >= 0 && Mapmo < static_cast<int>(coinday.size()) ? coinday[Mapmo] : 0;
}

void controllDaily::disable_day_buttons() {
  for (auto& b : buttonclick)
    if (bc::Button* x = b.get()) x->interactable = false;
}

void controllDaily::clickDaily(int) { clickDailyClaim(); }

void controllDaily::clickDailyClaim() {
  // The day tile and CLAIM are both on screen: the second press must not pay the day again.
  if (paid_) return;
  // Set before the payout starts, so a video that finishes later finds the day already paid.
  paid_ = true;
  disable_day_buttons();
  if (controll_home* home = controll_home::instance.get()) home->showCoinDaily(reward_today());
}

void controllDaily::clickDailyClaimx2() {
  if (paid_) {
    set_shown(OBJ_Daily, false);  // paid already: no video for nothing
    return;
  }
  bc::Ref<controllDaily> self(this);
  BridgeController::rewarded([self] {
    controllDaily* d = self.get();
    // Tested again because the day may have been claimed in the normal way between the press and
    // this callback. The Ref covers a home scene that has closed by then.
    if (!d || d->paid_) return;
    d->paid_ = true;
    bc::log::info("video quang cao");
    d->disable_day_buttons();
    if (controll_home* home = controll_home::instance.get()) home->showCoinDaily(2 * d->reward_today());
    set_shown(d->OBJ_Daily, false);
  });
}
