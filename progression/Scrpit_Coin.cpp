/*
 * Keeps the coin balance in the preference store and counts the displayed number towards it. awake
 * reads the balance, start shows it, and addcoin then moves the display, the coin member and the
 * store together. CoinPending holds coins a run still owes: store_owed writes that debt and
 * settle_owed_payout moves it into the balance. The static methods work on the store alone, so
 * they do not update the coin member of a wallet that already exists.
 */
#include "progression/Scrpit_Coin.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/text.h"
#include "content/pref_keys.h"

void Scrpit_Coin::awake() {
  instance = this;
  coin = bc::PrefStore::instance().get_int(PrefKeys::CoinGame, 0);
}

void Scrpit_Coin::start() { show(coin); }

void Scrpit_Coin::show(int value) {
  shown_ = value;
  if (bc::Text* t = thisText.get()) t->text = std::to_string(value);
}

void Scrpit_Coin::addcoin(int amount) {
  int old = coin;
  // The balance is a 32-bit stored int: it stops at the top instead of wrapping to a debt.
  const long long sum = static_cast<long long>(old) + amount;
  // CoinNew is the change that really fits. With 2147483600 coins and 100 added, the sum is capped
  // at 2147483647 and CoinNew is 47.
  CoinNew = static_cast<int>(
      std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) - old);
  RunNumAnim(old, old + CoinNew);
  coin += CoinNew;
  bc::PrefStore& store = bc::PrefStore::instance();
  // The pending debt is read back and passed on because store_balance removes the key when given
  // 0.
  store_balance(amount, coin, store.get_int(PrefKeys::CoinPending, 0));
}

void Scrpit_Coin::saveCoin() {
  bc::PrefStore& store = bc::PrefStore::instance();
  store.set_int(PrefKeys::CoinGame, coin);
  store.flush();
}

bool Scrpit_Coin::store_balance(int amount, int balance, int still_owed, std::string_view note) {
  bc::PrefStore& store = bc::PrefStore::instance();
  store.set_int(PrefKeys::CoinGame, balance);
  if (still_owed > 0)
    store.set_int(PrefKeys::CoinPending, still_owed);
  else
    store.remove(PrefKeys::CoinPending);
  const bool stored = store.flush();
  const char* sign = amount >= 0 ? "+" : "";
  if (stored) {
    bc::log::info("wallet: ", sign, amount, " coins, balance ", balance, " stored", note);
  } else {
    bc::log::error("wallet: ", sign, amount, " coins, balance ", balance, note,
                   ", not saved yet: ", store.last_failure(),
                   " (kept in memory, written with the next save that works)");
  }
  return stored;
}

// Replaces an earlier debt instead of adding to it; zero or less clears the key.
void Scrpit_Coin::store_owed(int coins) {
  bc::PrefStore& store = bc::PrefStore::instance();
  if (coins > 0)
    store.set_int(PrefKeys::CoinPending, coins);
  else
    store.remove(PrefKeys::CoinPending);
  if (!store.flush())
    bc::log::error("wallet: the ", coins, " coins owed by this run are not saved yet: ", store.last_failure());
}

int Scrpit_Coin::settle_owed_payout() {
  bc::PrefStore& store = bc::PrefStore::instance();
  const int owed = store.get_int(PrefKeys::CoinPending, 0);
  // An absent key returns without a disk write, while a stored zero or negative debt is removed
  // below.
  if (!store.has(PrefKeys::CoinPending)) return 0;
  if (owed <= 0) {
    store.remove(PrefKeys::CoinPending);
    store.flush();
    return 0;
  }
  const long long sum = static_cast<long long>(store.get_int(PrefKeys::CoinGame, 0)) + owed;
  const int balance = static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
  bc::log::info("wallet: paying the ", owed, " coins owed by a run that was stopped before its payout");
  // Balance and cleared debt share one flush, so the debt is not paid twice: 50 coins with 30 owed
  // become 80 with no key.
  store_balance(owed, balance, 0, " (owed by an earlier run)");
  return owed;
}

void Scrpit_Coin::RunNumAnim(int fromNum, int toNum) {
  // A count still running would keep writing its own numbers over the new one.
  stop_all_routines();
  if (!game_object().active_in_hierarchy() || game_object().destroying()) {
    show(toNum);  // nothing can count on an inactive wallet, or one whose scene is going
    return;
  }
  if (std::abs(toNum - fromNum) > 20)
    start_routine(RunningNum2(fromNum, toNum));
  else
    start_routine(RunningNum(fromNum, toNum));
}

bc::Routine Scrpit_Coin::RunningNum(int fromNum, int toNum) {
  show(fromNum);
  int direction = toNum - fromNum > 0 ? 1 : -1;
  int steps = std::abs(toNum - fromNum);
  const float total = 1.0f;
  if (steps == 0) {
    show(toNum);
    co_return;
  }
  // From 5 to 8 this shows 5, 6 and 7 for a third of a second each, then 8.
  for (int made = 0; made < steps;) {
    show(fromNum);
    co_await bc::realtime(total / static_cast<float>(steps));
    fromNum += direction;
    ++made;
  }
  show(toNum);
}

bc::Routine Scrpit_Coin::RunningNum2(int fromNum, int toNum) {
  show(fromNum);
  // Integer division drops the remainder: 100 to 125 steps by 2, shows 100 to 118, and the final
  // show jumps to 125.
  int increment = (toNum - fromNum) / 10;
  // Keep this and step_wait as float; in double, ten subtractions of 0.1 leave a tiny positive
  // rest and cause an eleventh step.
  float remaining = 1.0f;
  const float step_wait = 0.1f;
  do {
    show(fromNum);
    co_await bc::realtime(step_wait);
    fromNum += increment;
    remaining -= step_wait;  // 32-bit: the tenth subtraction lands just below zero
  } while (remaining > 0.0f);
  show(toNum);
}
